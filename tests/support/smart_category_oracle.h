// The category match of a recognised phone as it was first written: every name and alias normalised again
// wherever it is compared (about 14,000 normalisations a containment test). An oracle for the prepared catalogue,
// used by its tests; the candidate lists and model texts come from SmartBrandCategory as they are. The two
// normalisations are remembered per text (they are pure), so that the sanitized tests can afford the large tree;
// every comparison is made as it was.
#pragma once

#include "core/product/smart_brand_category.h"
#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace smart_category_oracle {

using SBC = SmartBrandCategory;

// The order counts for stripCategoryBrandPrefix, which tries the words one after another on a text
// that shrinks: display name, key, then the aliases.
inline QStringList rowWords(const BrandAliasGroup &row)
{
    return QStringList{row.display, row.key} + row.aliases;
}

// The table is keyed by the raw text and kept until the program ends. An empty result is
// remembered too, as the lookup asks whether the key is there and not what it holds.
inline QString normalizeAlias(const QString &text)
{
    static QHash<QString, QString> remembered;
    const auto found = remembered.constFind(text);
    if (found != remembered.constEnd())
        return *found;
    return *remembered.insert(text, SBC::normalizeAlias(text));
}

inline QList<BrandAliasGroup> findBrandAliasGroups(const QString &text)
{
    const QString n = normalizeAlias(text);
    QList<BrandAliasGroup> found;
    if (n.isEmpty())
        return found;
    for (const BrandAliasGroup &row : SBC::brandAliasGroups()) {
        for (const QString &alias : row.aliases) {
            const QString key = normalizeAlias(alias);
            // Every text contains the empty string, so an alias that normalises to nothing would
            // otherwise match every name.
            if (!key.isEmpty() && n.contains(key)) {
                found.append(row);
                // One alias is enough; going on would list the same row once for each further
                // alias found.
                break;
            }
        }
    }
    return found;
}

// Turns a name that equals an alias as a whole into its row's key, the first such row winning; any
// other name comes back merely normalised. The remembered answers rely on the alias rows staying
// the same for the whole run.
inline QString normalizeCategoryName(const QString &name)
{
    static QHash<QString, QString> remembered;
    const auto found = remembered.constFind(name);
    if (found != remembered.constEnd())
        return *found;
    const QString n = normalizeAlias(name);
    for (const BrandAliasGroup &row : SBC::brandAliasGroups()) {
        for (const QString &alias : row.aliases) {
            if (normalizeAlias(alias) == n)
                return *remembered.insert(name, row.key);
        }
    }
    return *remembered.insert(name, n);
}

// A single pass over all rows in which each hit shortens the text the later words are tried on.
// With the words "ab" and "abc" in that order, "abc9" loses "ab" and leaves "c9", which "abc" no
// longer fits. A name made only of brand words ends up empty.
inline QString stripCategoryBrandPrefix(const QString &name)
{
    QString t = normalizeAlias(name);
    for (const BrandAliasGroup &row : SBC::brandAliasGroups()) {
        for (const QString &word : rowWords(row)) {
            const QString w = normalizeAlias(word);
            if (!w.isEmpty() && t.startsWith(w))
                t.remove(0, w.size());
        }
    }
    return t;
}

// `key` has to come from normalizeCategoryName, because both sides are compared in that form.
inline bool isBrandOnlyModel(const QString &key)
{
    for (const BrandAliasGroup &row : SBC::brandAliasGroups()) {
        if (normalizeCategoryName(row.display) == key)
            return true;
        for (const QString &alias : row.aliases) {
            if (normalizeCategoryName(alias) == key)
                return true;
        }
    }
    return false;
}

inline bool hasModelVariantConflict(const QString &name, const QString &candidate)
{
    // The lazy base stops at the earliest place where a whole suffix reaches the end, so
    // "x15promax" splits into "x15" and "promax"; a greedy one would give "x15pro" and "max".
    static const QRegularExpression variant =
        ecmaRegex(QStringLiteral(R"(^(.*?)(promax|pro|max|plus|mini|\+|ultra)$)"), {.caseInsensitive = true});
    const QString a = stripCategoryBrandPrefix(name);
    const QString b = stripCategoryBrandPrefix(candidate);
    if (a.isEmpty() || b.isEmpty() || a == b)
        return false;
    const QRegularExpressionMatch ma = variant.match(a);
    const QRegularExpressionMatch mb = variant.match(b);
    if (!ma.hasMatch() && !mb.hasMatch())
        return false;
    // A side without a suffix keeps its whole text as base and an empty suffix. So "x15" and
    // "x15pro" conflict (same base, "" against "pro"), while "x14pro" and "x15pro" don't, their
    // bases being different.
    const QString baseA = ma.hasMatch() ? ma.captured(1) : a;
    const QString baseB = mb.hasMatch() ? mb.captured(1) : b;
    const QString suffixA = ma.hasMatch() ? ma.captured(2).toLower() : QString();
    const QString suffixB = mb.hasMatch() ? mb.captured(2).toLower() : QString();
    return baseA == baseB && suffixA != suffixB;
}

// The best score over all candidates: 100 for an equal name, 70 for a short candidate that is
// equal with or without its brand, 60 for containment, 0 for none. Candidates are compared as they
// come, so they must already be normalised.
inline int scoreCategoryName(const QString &name, const QStringList &candidates)
{
    const QString n = normalizeCategoryName(name);
    if (n.isEmpty())
        return 0;
    int best = 0;
    for (const QString &c : candidates) {
        if (c.isEmpty())
            continue;
        const bool shortCandidate = SBC::isShortModelCandidate(c);
        if (c == n) {
            best = std::max(best, shortCandidate ? 70 : 100);
            continue;
        }
        if (shortCandidate && stripCategoryBrandPrefix(n) == stripCategoryBrandPrefix(c)) {
            best = std::max(best, 70);
            continue;
        }
        // Containment is the loosest test, hence its guards: without them a bare brand name would
        // match every model holding it, and "x15" would match "x15pro".
        if (c.size() >= 4 && !isBrandOnlyModel(normalizeCategoryName(n)) && !isBrandOnlyModel(normalizeCategoryName(c))
            && !hasModelVariantConflict(n, c) && (n.contains(c) || c.contains(n)))
            best = std::max(best, 60);
    }
    return best;
}

// Breaks ties between equal scores: 4 for a full branded name, 3 for equality once a brand prefix
// is taken off the category, 2 for equality without one or through an alias, 0 otherwise.
inline int getCategoryModelMatchRank(const QString &categoryName, const QString &mainCategoryName, const QString &model)
{
    const QString n = normalizeAlias(categoryName);
    if (n.isEmpty())
        return 0;
    for (const QString &candidate : SBC::buildBrandedModelNameCandidates(mainCategoryName, model)) {
        if (normalizeAlias(candidate) == n)
            return 4;
    }
    QString s = SBC::stripBrandFromModelText(model, mainCategoryName);
    // A model that is nothing but its brand strips to nothing; its trimmed text is compared
    // instead.
    if (s.isEmpty())
        s = ecmaTrim(model);
    const QString strippedCategory = stripCategoryBrandPrefix(categoryName);
    // An unchanged name means that no brand prefix was there to remove, which ranks lower.
    if (!strippedCategory.isEmpty() && strippedCategory == stripCategoryBrandPrefix(s))
        return strippedCategory == n ? 2 : 3;
    if (normalizeCategoryName(categoryName) == normalizeCategoryName(s))
        return 2;
    return 0;
}

inline QString nameOf(const json::object &category)
{
    const auto found = category.find("name");
    return found == category.end() ? QString() : valueText(found->value());
}

inline json::object asMap(const json::value &value)
{
    // Anything but an object becomes an empty one, whose name is empty and scores 0.
    return value.is_object() ? value.get_object() : json::object();
}

inline std::optional<SmartCategoryMatch> findMatchingCategory(const json::array &categories, const QString &brand,
                                                              const QString &model)
{
    if (categories.empty() || (ecmaTrim(brand).isEmpty() && ecmaTrim(model).isEmpty()))
        return std::nullopt;
    const QStringList brandCandidates = SBC::buildBrandCandidates(brand, model);
    const QStringList modelCandidates = SBC::buildModelCandidates(model, brand);
    // Points into `categories`, which outlives the call, so the trees aren't copied.
    QList<const json::value *> pool;
    for (const json::value &main : categories) {
        if (scoreCategoryName(nameOf(asMap(main)), brandCandidates) > 0)
            pool.append(&main);
    }
    // When no main category fits the brand, all are searched, but then without the brand's 20
    // points.
    if (pool.isEmpty()) {
        for (const json::value &main : categories)
            pool.append(&main);
    }
    std::optional<SmartCategoryMatch> best;
    for (const json::value *mainValue : std::as_const(pool)) {
        const json::object main = asMap(*mainValue);
        const QString mainName = nameOf(main);
        const bool brandMatches = scoreCategoryName(mainName, brandCandidates) > 0;
        for (const json::object &sub : SBC::getSubCategories(*mainValue)) {
            const QString subName = nameOf(sub);
            const int leaf = scoreCategoryName(subName, modelCandidates);
            if (leaf == 0)
                continue;
            const int total = leaf + (brandMatches ? 20 : 0);
            const int rank = getCategoryModelMatchRank(subName, mainName.isEmpty() ? brand : mainName, model);
            // Score decides first, then rank; on a full tie the earlier category stays.
            if (!best || total > best->score || (total == best->score && rank > best->rank))
                best = SmartCategoryMatch{main, sub, total, rank};
        }
    }
    // With the brand's 20 points even containment passes (60 + 20 = 80); without them 70 falls
    // short and only an equal name, at 100, gets through.
    if (best && best->score >= 80)
        return best;
    return std::nullopt;
}

inline std::optional<json::object> findMatchingMainCategory(const json::array &categories, const QString &brand,
                                                            const QString &model)
{
    if (categories.empty() || (ecmaTrim(brand).isEmpty() && ecmaTrim(model).isEmpty()))
        return std::nullopt;
    const QStringList brandCandidates = SBC::buildBrandCandidates(brand, model);
    std::optional<json::object> best;
    int bestScore = 0;
    for (const json::value &mainValue : categories) {
        const json::object main = asMap(mainValue);
        const int score = scoreCategoryName(nameOf(main), brandCandidates);
        if (score > bestScore) {
            bestScore = score;
            best = main;
        }
    }
    // No brand points are added here, so of the possible scores 60, 70 and 100 only the last
    // passes: the name must equal a candidate that isn't short.
    if (best && bestScore >= 80)
        return best;
    return std::nullopt;
}

} // namespace smart_category_oracle
