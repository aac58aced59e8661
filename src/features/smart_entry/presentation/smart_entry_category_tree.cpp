// The category tree of smart stock-in and the scoring of category names.
#include "features/smart_entry/presentation/smart_entry_category_tree.h"

#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_reader_support.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <QHash>
#include <QSet>

#include <optional>

#include <vector>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_category_tree {

using namespace smart_entry::detail;

// Gathers a nested or flat category list into one table keyed by id, then rebuilds a tree from it.
// `normalize` fills the table and notes the nested children; the caller then adds the links given
// by parent ids, and only after that may `isRoot` and `attach` run, since a parent can arrive
// later than its child. `attach` copies records and leaves the table as it is.
struct Normalizer {
    std::vector<json::object> records; // by first insertion of their id
    // `ids` and `parentIds` run parallel to `records`: one position is one category in all three,
    // so they must grow together. Positions are stored in `index` and `pending`, so a record must
    // never be moved or erased.
    std::vector<QString> ids;
    // Empty for a record marked as root. The id may also name a parent that is not in the table;
    // `isRoot` settles that once the input is read.
    std::vector<QString> parentIds;
    QHash<QString, int> index;
    QHash<QString, std::vector<int>> pending; // child record positions per parent id, in order

    // The record's position, or -1 when it was dropped (no id or no name) with everything nested in it.
    int normalize(const json::object &raw, const QString &inheritedParentId, const QString &inheritedParentName)
    {
        const QString id = firstNonEmptyText(raw, {"id", "category_id"}, EmptyTexts::blankOrNull);
        const QString name = firstNonEmptyText(raw, {"name", "category_name"}, EmptyTexts::blankOrNull);
        // Returning before the nested list is read is what drops the children too: they never
        // reach the table through this entry.
        if (id.isEmpty() || name.isEmpty())
            return -1;
        QString parentId = firstNonEmptyText(raw, {"parent_id", "parent_category_id"}, EmptyTexts::blankOrNull);
        // A parent written on the entry itself wins over the one it is nested under. Such an entry
        // is later attached in both places: through the nesting and through its own parent id.
        if (parentId.isEmpty())
            parentId = inheritedParentId;
        QString parentName = firstNonEmptyText(raw,
                                               {"parent_name", "parent_category_name", "main_category_name", "brand"},
                                               EmptyTexts::blankOrNull);
        if (parentName.isEmpty())
            parentName = inheritedParentName;
        // A parent id of "0" stands for "no parent". The test comes after the inherited id is
        // filled in, and it clears the parent's name as well as its id.
        const bool rootMarker = parentId == u"0"_s;

        // Every raw key but the nested list, which is rebuilt below.
        json::object record;
        for (const auto &member : raw) {
            if (member.key() != "children")
                record.emplace(member.key(), member.value());
        }
        record["id"] = toJsonString(id);
        record["name"] = toJsonString(name);
        record["parent_id"] = toJsonString(rootMarker ? QString() : parentId);
        record["parent_name"] = toJsonString(rootMarker ? QString() : parentName);
        // A missing flag goes in as null, which `flagInt` turns into -1, so records in the table
        // hold a number for both flags.
        record["for_new_phone"] = smart_entry::flagInt(raw.contains("for_new_phone") ? raw.at("for_new_phone") : json::value());
        record["is_accessory"] = smart_entry::flagInt(raw.contains("is_accessory") ? raw.at("is_accessory") : json::value());
        record["children"] = json::array();

        // A repeated id keeps its first position but takes the later entry's data and parent. For
        // A, B, A' the order stays A, B, with the content of A' in the first place. Child links
        // noted for the earlier entry stay in `pending`.
        int position = index.value(id, -1);
        if (position >= 0) {
            records[std::size_t(position)] = std::move(record);
            parentIds[std::size_t(position)] = rootMarker ? QString() : parentId;
        } else {
            position = int(records.size());
            index.insert(id, position);
            records.push_back(std::move(record));
            ids.push_back(id);
            parentIds.push_back(rootMarker ? QString() : parentId);
        }

        // `subCategories` is read only when the `children` key is absent. A `children` that is
        // present but null or not an array ends the search and yields no nested entries.
        const json::value *nested = raw.if_contains("children");
        if (!nested)
            nested = raw.if_contains("subCategories");
        if (!nested || !nested->is_array())
            return position;
        for (const json::value &entry : nested->get_array()) {
            if (!entry.is_object() || entry.get_object().empty())
                continue;
            const int child = normalize(entry.get_object(), id, name);
            // The list in `pending` is looked up only after the recursive call has returned,
            // because that call can insert into the same hash and would invalidate a reference
            // taken earlier.
            if (child >= 0)
                pending[id].push_back(child);
        }
        return position;
    }

    // Meaningful only after the whole input has been read, since a parent id counts as unknown
    // until its record is in `index`. A child whose parent never appears becomes a root and is not
    // lost.
    bool isRoot(int position) const
    {
        const QString &parentId = parentIds[std::size_t(position)];
        return parentId.isEmpty() || !index.contains(parentId);
    }

    // A copy of the record with its children attached; `path` holds the ids from the root down to it, so a chain
    // of parent ids that loops back stops at the record it started from.
    json::object attach(int position, QSet<QString> &attached, QSet<QString> &path) const
    {
        json::object copy = records[std::size_t(position)];
        const QString &id = ids[std::size_t(position)];
        path.insert(id);
        json::array children;
        QSet<QString> seenHere;
        const auto found = pending.constFind(id);
        if (found != pending.constEnd()) {
            // A child that is both nested and linked by its parent id stands in this list twice;
            // `seenHere` keeps the first. `attached` is only written here: it tells the caller
            // which ids were placed, and does not stop a second placement under another parent.
            for (const int child : *found) {
                const QString &childId = ids[std::size_t(child)];
                if (childId.isEmpty() || seenHere.contains(childId) || path.contains(childId))
                    continue;
                seenHere.insert(childId);
                attached.insert(childId);
                children.push_back(attach(child, attached, path));
            }
        }
        // Taking the id off again lets the same record appear in a sibling branch; only ancestors
        // are barred.
        path.remove(id);
        copy["children"] = std::move(children);
        return copy;
    }
};

} // namespace smart_entry_category_tree
} // namespace

namespace smart_entry {

using namespace smart_entry::detail;

// Maps a name to the key used for comparing: the brand group's id when the whole reduced text is
// one of its aliases, else the reduced text itself. A brand followed by a model is therefore not
// replaced, unless that full text is an alias. Blank input gives an empty key, which callers treat
// as no name.
QString normalizeCategoryName(const QString &text)
{
    // Reduced alias -> the key of the first group (in table order) that writes it so.
    static const QHash<QString, QString> aliasKeys = [] {
        QHash<QString, QString> keys;
        for (const SmartBrandAliasGroup &row : brandAliasGroups()) {
            for (const QString &alias : row.aliases) {
                const QString reduced = normalizeBrandAlias(alias);
                if (!reduced.isEmpty() && !keys.contains(reduced))
                    keys.insert(reduced, row.id);
            }
        }
        return keys;
    }();
    const QString reduced = normalizeBrandAlias(text);
    if (reduced.isEmpty())
        return {};
    return aliasKeys.value(reduced, reduced);
}

// -1 means unknown: null, a boolean, or text that is not a whole number. The text "1" gives 1 and
// "1.5" gives -1; `true` gives -1 too, not 1.
int flagInt(const json::value &value)
{
    if (value.is_null())
        return -1;
    if (value.is_number())
        return intOfNumber(value).value_or(-1);
    if (value.is_bool())
        return -1;
    bool ok = false;
    const int parsed = ecmaTrim(valueText(value)).toInt(&ok);
    return ok ? parsed : -1;
}

// Accepts nested input, flat input linked by parent ids, or a mix, and returns roots with their
// children nested. Order follows the first appearance of each id.
json::array normalizeCategoryTree(const json::array &raw)
{
    smart_entry_category_tree::Normalizer n;
    for (const json::value &entry : raw) {
        if (entry.is_object() && !entry.get_object().empty())
            n.normalize(entry.get_object(), {}, {});
    }
    // Parent links are added after all nested ones, so nested children come first under a parent.
    // This must wait until the table is full, or a child listed ahead of its parent would be taken
    // for a root.
    for (int i = 0; i < int(n.records.size()); ++i) {
        if (!n.isRoot(i))
            n.pending[n.parentIds[std::size_t(i)]].push_back(i);
    }
    json::array roots;
    QSet<QString> attached;
    QSet<QString> rootIds;
    for (int i = 0; i < int(n.records.size()); ++i) {
        if (!n.isRoot(i))
            continue;
        QSet<QString> path;
        rootIds.insert(n.ids[std::size_t(i)]);
        roots.push_back(n.attach(i, attached, path));
    }
    // Records that no root reaches sit on a loop of parent ids or below one. If A names B as
    // parent and B names A, neither is a root; A, being first, is made one here with B as its
    // child, and B is then skipped because it is in `attached`.
    for (int i = 0; i < int(n.records.size()); ++i) {
        const QString &id = n.ids[std::size_t(i)];
        if (attached.contains(id) || rootIds.contains(id))
            continue;
        QSet<QString> path;
        rootIds.insert(id);
        roots.push_back(n.attach(i, attached, path));
    }
    return roots;
}

json::array categoryChildren(const json::object &category)
{
    json::array out;
    const json::value *children = category.if_contains("children");
    if (!children || !children->is_array())
        return out;
    for (const json::value &child : children->get_array()) {
        if (child.is_object() && !child.get_object().empty())
            out.push_back(child);
    }
    return out;
}

namespace {
// Must use the same test for a usable child as the loop in `visitCategory`. A node whose children
// are all empty or not objects then counts as a leaf and is still emitted.
bool hasChildRecords(const json::object &node)
{
    const json::value *children = node.if_contains("children");
    if (!children || !children->is_array())
        return false;
    for (const json::value &child : children->get_array()) {
        if (child.is_object() && !child.get_object().empty())
            return true;
    }
    return false;
}

// Walks depth first and emits only leaves. Each child is copied and completed from its parent
// before the descent, so values pass down through any number of levels.
void visitCategory(const json::object &node, json::array &out)
{
    if (!hasChildRecords(node)) {
        json::object copy = node;
        copy["parent_id"] = toJsonString(firstNonEmptyText(node, {"parent_id"}, EmptyTexts::blankOrNull));
        copy["parent_name"] = toJsonString(firstNonEmptyText(node, {"parent_name"}, EmptyTexts::blankOrNull));
        out.push_back(std::move(copy));
        return;
    }
    const QString nodeId = firstNonEmptyText(node, {"id"}, EmptyTexts::blankOrNull);
    const QString nodeName = firstNonEmptyText(node, {"name"}, EmptyTexts::blankOrNull);
    // `at` would throw on a missing key; the `hasChildRecords` check above guarantees that the key
    // exists and holds an array.
    for (const json::value &value : node.at("children").get_array()) {
        if (!value.is_object() || value.get_object().empty())
            continue;
        const json::object &child = value.get_object();
        json::object copy = child;
        copy["id"] = toJsonString(firstNonEmptyText(child, {"id", "category_id"}, EmptyTexts::blankOrNull));
        copy["name"] = toJsonString(firstNonEmptyText(child, {"name", "category_name"}, EmptyTexts::blankOrNull));
        const QString parentId = firstNonEmptyText(child, {"parent_id"}, EmptyTexts::blankOrNull);
        const QString parentName = firstNonEmptyText(child, {"parent_name"}, EmptyTexts::blankOrNull);
        copy["parent_id"] = toJsonString(parentId.isEmpty() ? nodeId : parentId);
        copy["parent_name"] = toJsonString(parentName.isEmpty() ? nodeName : parentName);
        for (const char *flag : {"for_new_phone", "is_accessory"}) {
            const json::value *own = child.if_contains(flag);
            // Only a missing or null flag is inherited. A number counts as the child's own,
            // including 0 and the -1 that `normalizeCategoryTree` writes.
            if (own && !own->is_null())
                copy[flag] = *own;
            else if (const json::value *inherited = node.if_contains(flag))
                copy[flag] = *inherited;
        }
        visitCategory(copy, out);
    }
}
} // namespace

// Leaves of the whole tree in tree order, each with the parent's id and name. Leaves with a blank
// id are dropped, as `findCategoryById` could not find them.
json::array flattenCategories(const json::array &tree)
{
    json::array visited;
    for (const json::value &node : tree) {
        if (node.is_object())
            visitCategory(node.get_object(), visited);
    }
    json::array out;
    for (json::value &entry : visited) {
        if (!valueText(entry.get_object().if_contains("id")).trimmed().isEmpty())
            out.push_back(std::move(entry));
    }
    return out;
}

// Looks only at the top level of the list, so it needs the output of `flattenCategories`, not a
// tree. The first match is returned as a copy; a blank id matches nothing.
std::optional<json::object> findCategoryById(const json::array &flat, const QString &id)
{
    const QString wanted = ecmaTrim(id);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const json::value &entry : flat) {
        if (entry.is_object() && firstNonEmptyText(entry.get_object(), {"id"}, EmptyTexts::blankOrNull) == wanted)
            return entry.get_object();
    }
    return std::nullopt;
}

// ---- name scoring ------------------------------------------------------------------------------------------

QString joinUniqueParts(const QStringList &parts, const QString &separator, const QString &fallback)
{
    // Repeats are found without regard to case, and the first spelling is kept: "Abc", "abc " and
    // "X" joined with a space give "Abc X".
    QStringList kept;
    QSet<QString> seen;
    for (const QString &part : parts) {
        const QString t = ecmaTrim(part);
        if (t.isEmpty() || seen.contains(t.toLower()))
            continue;
        seen.insert(t.toLower());
        kept.append(t);
    }
    const QString joined = ecmaTrim(kept.join(separator));
    return joined.isEmpty() ? fallback : joined;
}

QStringList uniqueNormalizedCategoryCandidates(const QStringList &values)
{
    QStringList keys;
    for (const QString &value : values) {
        const QString key = normalizeCategoryName(value);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// The keys under which the brand may be written. The model text is searched as well, so a brand
// named only there is still found. `buildModelCandidates` uses the result both as prefixes to cut
// and as keys to leave out.
QStringList buildBrandCandidates(const QString &brand, const QString &model)
{
    QStringList values{brand, extractBrand(model)};
    for (const SmartBrandAliasGroup &row : findBrandAliasGroups(joinUniqueParts({brand, model}))) {
        values << row.displayName << row.id;
        values << row.aliases;
    }
    return uniqueNormalizedCategoryCandidates(values);
}

QStringList buildBrandedModelNameCandidates(const QString &brand, const QString &model)
{
    const QString display = normalizeBrandDisplay(ecmaTrim(brand).isEmpty() ? extractBrand(model) : brand);
    QString base = stripBrandFromModelText(model, display.isEmpty() ? brand : display);
    // When the model text is nothing but the brand, cutting it leaves nothing; the full model text
    // then serves as the base, so the forms below are not lost.
    if (base.isEmpty())
        base = ecmaTrim(model);
    QStringList texts;
    if (!display.isEmpty() && !base.isEmpty())
        texts << display + u' ' + base << display + base;
    for (const SmartBrandAliasGroup &row : findBrandAliasGroups(joinUniqueParts({display, brand, model}))) {
        QStringList names{row.displayName, row.id};
        names << row.aliases;
        for (const QString &name : names) {
            if (!ecmaTrim(name).isEmpty() && !base.isEmpty())
                texts << name + u' ' + base << name + base;
        }
    }
    QStringList out;
    QSet<QString> seen;
    // Repeats are judged by the reduced form, but the readable text is returned. The display
    // name's forms were added first, so they win over alias spellings.
    for (const QString &text : texts) {
        const QString t = ecmaTrim(text);
        const QString reduced = normalizeBrandAlias(t);
        if (reduced.isEmpty() || seen.contains(reduced))
            continue;
        seen.insert(reduced);
        out.append(t);
    }
    return out;
}

QStringList buildRawModelNameCandidates(const QString &brand, const QString &model)
{
    QStringList out;
    QSet<QString> seen;
    // The model as given goes first and so survives in its own spelling when a branded form
    // reduces to the same text.
    for (const QString &text : QStringList{model} + buildBrandedModelNameCandidates(brand, model)) {
        const QString t = ecmaTrim(text);
        const QString reduced = normalizeBrandAlias(t);
        if (reduced.isEmpty() || seen.contains(reduced))
            continue;
        seen.insert(reduced);
        out.append(t);
    }
    return out;
}

bool isShortModelCandidate(const QString &text)
{
    // Up to four letters then one to three digits, or one to three digits then up to four letters.
    const QString t = text.toLower();
    const auto letter = [](QChar c) { return c >= u'a' && c <= u'z'; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto run = [&t](qsizetype from, const auto &kind) {
        qsizetype end = from;
        while (end < t.size() && kind(t.at(end)))
            ++end;
        return end - from;
    };
    // Both forms must cover the whole text, hence the length checks. "k70" passes as 1 letter and
    // 2 digits, "13pro" as 2 digits and 3 letters, and "128" with no letters at all; "a1b" and
    // "2024" fail.
    const qsizetype leadLetters = run(0, letter);
    const qsizetype digitsAfter = run(leadLetters, digit);
    if (leadLetters <= 4 && digitsAfter >= 1 && digitsAfter <= 3 && leadLetters + digitsAfter == t.size())
        return true;
    const qsizetype leadDigits = run(0, digit);
    const qsizetype lettersAfter = run(leadDigits, letter);
    return leadDigits >= 1 && leadDigits <= 3 && lettersAfter <= 4 && leadDigits + lettersAfter == t.size();
}

// Model keys to compare with category names: the full model, its branded forms, and the model with
// a leading brand cut off. They are already normalized, which `scoreCategoryName` relies on.
QStringList buildModelCandidates(const QString &model, const QString &brand)
{
    const QString trimmedModel = ecmaTrim(model);
    QStringList values{trimmedModel};
    values << buildRawModelNameCandidates(brand, model);
    const QStringList brands = buildBrandCandidates(brand, model);
    for (const QString &candidate : brands) {
        if (candidate.isEmpty())
            continue;
        if (!trimmedModel.startsWith(candidate, Qt::CaseInsensitive)) {
            values << trimmedModel;
            continue;
        }
        qsizetype rest = candidate.size();
        while (rest < trimmedModel.size() && isEcmaWhiteSpace(trimmedModel.at(rest)))
            ++rest;
        values << trimmedModel.mid(rest);
    }
    QStringList out;
    for (const QString &key : uniqueNormalizedCategoryCandidates(values)) {
        // A key that is only a brand would fit every model of that brand, so it is left out. Keys
        // under 4 characters are kept only as short codes with a known brand: "x9" passes then,
        // "abc" never does.
        if (brands.contains(key))
            continue;
        if (key.size() >= 4 || (!brands.isEmpty() && isShortModelCandidate(key)))
            out.append(key);
    }
    return out;
}

namespace {
const QStringList &brandPrefixWords()
{
    static const QStringList words = [] {
        // A copy, so that sorting leaves the shared alias table in its order, on which
        // `normalizeCategoryName` depends for its first-group rule.
        QList<SmartBrandAliasGroup> rows = brandAliasGroups();
        std::stable_sort(rows.begin(), rows.end(),
                         [](const SmartBrandAliasGroup &a, const SmartBrandAliasGroup &b) { return a.id.size() > b.id.size(); });
        QStringList out;
        for (const SmartBrandAliasGroup &row : rows) {
            QStringList group;
            for (const QString &word : QStringList{row.id, row.displayName} + row.aliases) {
                const QString reduced = normalizeBrandAlias(word);
                if (!reduced.isEmpty())
                    group.append(reduced);
            }
            // Within a group longer words come first, so a short alias that begins a longer one
            // does not cut it in half. Across groups the order follows the length of the group id,
            // not of the word.
            std::stable_sort(group.begin(), group.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
            out << group;
        }
        return out;
    }();
    return words;
}

// The name keys of every brand's display name and aliases.
const QSet<QString> &brandOnlyKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const SmartBrandAliasGroup &row : brandAliasGroups()) {
            out.insert(normalizeCategoryName(row.displayName));
            for (const QString &alias : row.aliases)
                out.insert(normalizeCategoryName(alias));
        }
        // Blank names normalize to an empty key; it is taken out so that the set holds real brand
        // keys only.
        out.remove(QString());
        return out;
    }();
    return keys;
}
} // namespace

QString stripCategoryBrandPrefix(const QString &text)
{
    QString current = normalizeBrandAlias(text);
    if (current.isEmpty())
        return {};
    for (const QString &word : brandPrefixWords()) {
        // The word must be strictly shorter than the text, so the result is never emptied and a
        // name that is only a brand stays whole. With the word "abc", "abc12" becomes "12" and
        // "abc" stays. The pass goes on after a cut, so a later word in the list can be cut as
        // well.
        if (word.front() == current.front() && word.size() < current.size() && current.startsWith(word))
            current = current.mid(word.size());
    }
    return current;
}

bool isModelVariantSuffix(const QString &text)
{
    static const QRegularExpression named =
        ecmaRegex(uR"(^(?:pro|max|plus|ultra|mini|se|fold|flip|power|turbo|promax|proplus|pro\+|s|e)$)"_s);
    static const QRegularExpression plain = ecmaRegex(u"^[a-z0-9]+$"_s);
    const QString t = text.toLower();
    // The plain pattern takes any run of Latin letters and digits, so a further digit counts as a
    // variant too; "pro+" needs the named pattern because of its plus sign. Text in other scripts
    // is no variant.
    return !t.isEmpty() && (found(named, t) || found(plain, t));
}

// True when two names differ only by a variant ending, such as "k70" and "k70pro", which are
// different models although one contains the other. Without a digit in either name there is no
// conflict.
bool hasModelVariantConflict(const QString &a, const QString &b)
{
    static const QRegularExpression digit = ecmaRegex(uR"(\d)"_s);
    const QString x = stripCategoryBrandPrefix(a);
    const QString y = stripCategoryBrandPrefix(b);
    if (x.isEmpty() || y.isEmpty() || x == y)
        return false;
    if (!found(digit, x) && !found(digit, y))
        return false;
    const bool firstLonger = y.size() < x.size();
    const QString &longer = firstLonger ? x : y;
    const QString &shorter = firstLonger ? y : x;
    if (!longer.startsWith(shorter))
        return false;
    return isModelVariantSuffix(longer.mid(shorter.size()));
}

// Best score of a category name over the candidate keys: 100 for an equal key, 70 for an equal
// short code or a partial match, 0 for none. A short code never reaches 100, so a full name
// outranks it.
int scoreCategoryName(const QString &name, const QStringList &candidates)
{
    const QString key = normalizeCategoryName(name);
    if (key.isEmpty() || candidates.isEmpty())
        return 0;
    const bool keyIsBrand = brandOnlyKeys().contains(key);
    std::optional<QString> strippedKey; // computed once, when a short model code needs it
    int best = 0;
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        int score = 0;
        const bool shortCode = isShortModelCandidate(candidate);
        if (key == candidate) {
            score = shortCode ? 70 : 100;
        } else if (shortCode) {
            // Equal after the brand words are cut means equal endings: test the last letter first.
            if (key.back() == candidate.back()) {
                if (!strippedKey)
                    strippedKey = stripCategoryBrandPrefix(key);
                if (*strippedKey == stripCategoryBrandPrefix(candidate))
                    score = 70;
            }
        } else if (candidate.size() >= 4 && (key.contains(candidate) || candidate.contains(key))) {
            // A brand name is contained in many model names, so containment counts only when
            // neither side is just a brand. Candidate "watch7" gives 70 for the key "newwatch7",
            // but 0 for "watch7pro", where the ending "pro" is a conflict.
            const bool candidateIsBrand = brandOnlyKeys().contains(normalizeCategoryName(candidate));
            if (!keyIsBrand && !candidateIsBrand && !hasModelVariantConflict(key, candidate))
                score = 70;
        }
        best = std::max(best, score);
        if (best == 100)
            break;
    }
    return best;
}

// Ranks how directly a category names the model: 4 for a brand and model form, 3 for equality
// after a brand word is cut from the category name, 2 for the bare model, 0 for no match.
int getCategoryModelMatchRank(const QString &categoryName, const QString &brand, const QString &model)
{
    const QString reducedName = normalizeBrandAlias(categoryName);
    if (reducedName.isEmpty())
        return 0;
    // Must come before the stripped comparison, which would also accept these names and rank them
    // lower.
    for (const QString &text : buildBrandedModelNameCandidates(brand, model)) {
        if (normalizeBrandAlias(text) == reducedName)
            return 4;
    }
    QString bare = stripBrandFromModelText(model, brand);
    if (bare.isEmpty())
        bare = ecmaTrim(model);
    const QString strippedName = stripCategoryBrandPrefix(categoryName);
    const QString strippedModel = stripCategoryBrandPrefix(bare);
    // If stripping changed nothing, the category name carried no brand word and ranks 2. Rank 3 is
    // left for names whose brand word is not among the forms tried above.
    if (!strippedName.isEmpty() && strippedName == strippedModel)
        return strippedName == reducedName ? 2 : 3;
    const QString nameKey = normalizeCategoryName(categoryName);
    // Compares through the alias table, so two different spellings from one alias group still
    // match here although their reduced texts differ.
    if (!nameKey.isEmpty() && nameKey == normalizeCategoryName(bare))
        return 2;
    return 0;
}

} // namespace smart_entry
