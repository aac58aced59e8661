#include "core/product/smart_brand_category.h"

#include "core/utils/ecma_regex.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
namespace smart_brand_category {

QString trimmed(const QString &text)
{
    return ecmaTrim(text);
}

QStringList longestFirst(QStringList words)
{
    std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words;
}

QStringList rowWords(const BrandAliasGroup &row)
{
    return QStringList{row.display, row.key} + row.aliases;
}

// The text with `word` and the blanks after it removed from its start (case-insensitive), trimmed; the
// text unchanged when it does not start with the word.
QString withoutLeadingWord(const QString &text, const QString &word)
{
    const QRegularExpression pattern =
        ecmaRegex(u"^"_s + QRegularExpression::escape(word) + uR"(\s*)"_s, {.caseInsensitive = true});
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    return trimmed(text.mid(match.capturedEnd()));
}

// A view of any value as a string-keyed map: a map as it is, anything else the empty map.
// Seam: the shared response reader's asMap does the same once it exists.
json::object asMap(const json::value &value)
{
    return value.is_object() ? value.get_object() : json::object();
}

QString nameOf(const json::object &category)
{
    const auto found = category.find("name");
    return found == category.end() ? QString() : valueText(found->value());
}

} // namespace smart_brand_category
} // namespace

const QList<BrandAliasGroup> &SmartBrandCategory::brandAliasGroups()
{
    static const QList<BrandAliasGroup> rows = {
        {u"apple"_s, u"Apple"_s, {u"Apple"_s, u"苹果"_s, u"iPhone"_s, u"iPad"_s}},
        {u"huawei"_s, u"华为"_s, {u"华为"_s, u"HUAWEI"_s, u"HarmonyOS"_s, u"鸿蒙"_s, u"EMUI"_s}},
        {u"honor"_s, u"荣耀"_s, {u"荣耀"_s, u"HONOR"_s, u"MagicOS"_s, u"Magic UI"_s}},
        {u"xiaomi"_s, u"小米"_s, {u"小米"_s, u"Xiaomi"_s, u"HyperOS"_s, u"MIUI"_s, u"澎湃OS"_s}},
        {u"redmi"_s, u"红米"_s, {u"红米"_s, u"Redmi"_s}},
        {u"meizu"_s, u"魅族"_s, {u"魅族"_s, u"MEIZU"_s, u"Flyme"_s, u"Flyme AIOS"_s}},
        {u"oppo"_s, u"OPPO"_s, {u"OPPO"_s, u"欧珀"_s, u"ColorOS"_s}},
        {u"vivo"_s, u"vivo"_s, {u"vivo"_s, u"OriginOS"_s, u"FuntouchOS"_s}},
        {u"iqoo"_s, u"iQOO"_s, {u"iQOO"_s, u"IQOO"_s, u"IQO0"_s, u"IQ00"_s}},
        {u"oneplus"_s, u"一加"_s, {u"一加"_s, u"OnePlus"_s, u"One Plus"_s, u"OxygenOS"_s, u"HydrogenOS"_s}},
        {u"samsung"_s, u"三星"_s, {u"三星"_s, u"Samsung"_s, u"Galaxy"_s, u"One UI"_s}},
        {u"realme"_s, u"真我"_s, {u"真我"_s, u"realme"_s, u"realme UI"_s}},
        {u"zte"_s, u"中兴"_s, {u"中兴"_s, u"ZTE"_s, u"MyOS"_s, u"MiFavor"_s}},
        {u"nubia"_s, u"努比亚"_s, {u"努比亚"_s, u"nubia"_s, u"Nubia UI"_s}},
        {u"redmagic"_s, u"红魔"_s, {u"红魔"_s, u"RedMagic"_s, u"Red Magic"_s, u"REDMAGIC OS"_s}},
        {u"lenovo"_s, u"联想"_s, {u"联想"_s, u"Lenovo"_s}},
        {u"motorola"_s, u"Motorola"_s, {u"摩托罗拉"_s, u"Motorola"_s}},
        {u"sony"_s, u"索尼"_s, {u"索尼"_s, u"Sony"_s}},
        {u"google"_s, u"Google"_s, {u"Google"_s, u"谷歌"_s, u"Pixel"_s, u"Pixel UI"_s}},
        {u"asus"_s, u"华硕"_s, {u"华硕"_s, u"ASUS"_s, u"ROG"_s, u"ZenUI"_s, u"ROG UI"_s}},
        {u"nokia"_s, u"诺基亚"_s, {u"诺基亚"_s, u"Nokia"_s}},
        {u"nothing"_s, u"Nothing"_s, {u"Nothing"_s, u"Nothing OS"_s}},
        {u"coolpad"_s, u"酷派"_s, {u"酷派"_s, u"Coolpad"_s}},
        {u"gionee"_s, u"金立"_s, {u"金立"_s, u"Gionee"_s}},
        {u"smartisan"_s, u"锤子"_s, {u"锤子"_s, u"坚果"_s, u"Smartisan"_s}},
        {u"blackshark"_s, u"黑鲨"_s, {u"黑鲨"_s, u"Black Shark"_s, u"JOYUI"_s}},
        {u"tecno"_s, u"TECNO"_s, {u"TECNO"_s, u"传音"_s, u"HiOS"_s}},
        {u"infinix"_s, u"Infinix"_s, {u"Infinix"_s, u"XOS"_s}},
        {u"itel"_s, u"itel"_s, {u"itel"_s, u"itel OS"_s}},
    };
    return rows;
}

QString SmartBrandCategory::normalizeAlias(const QString &value)
{
    QString out;
    for (const QChar c : value.toLower()) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || (u >= 0x4E00 && u <= 0x9FA5))
            out += c;
    }
    return out;
}

QList<BrandAliasGroup> SmartBrandCategory::findBrandAliasGroups(const QString &text)
{
    const QString n = normalizeAlias(text);
    QList<BrandAliasGroup> found;
    if (n.isEmpty())
        return found;
    for (const BrandAliasGroup &row : brandAliasGroups()) {
        for (const QString &alias : row.aliases) {
            const QString key = normalizeAlias(alias);
            if (!key.isEmpty() && n.contains(key)) {
                found.append(row);
                break;
            }
        }
    }
    return found;
}

QString SmartBrandCategory::normalizeBrandDisplay(const QString &brand)
{
    const QList<BrandAliasGroup> rows = findBrandAliasGroups(brand);
    return rows.isEmpty() ? smart_brand_category::trimmed(brand) : rows.constFirst().display;
}

QString SmartBrandCategory::detectBrandFromModel(const QString &model)
{
    const QList<BrandAliasGroup> rows = findBrandAliasGroups(model);
    return rows.isEmpty() ? QString() : rows.constFirst().display;
}

QString SmartBrandCategory::normalizeCategoryName(const QString &name)
{
    const QString n = normalizeAlias(name);
    for (const BrandAliasGroup &row : brandAliasGroups()) {
        for (const QString &alias : row.aliases) {
            if (normalizeAlias(alias) == n)
                return row.key;
        }
    }
    return n;
}

QString SmartBrandCategory::stripCategoryBrandPrefix(const QString &name)
{
    QString t = normalizeAlias(name);
    for (const BrandAliasGroup &row : brandAliasGroups()) {
        for (const QString &word : smart_brand_category::rowWords(row)) {
            const QString w = normalizeAlias(word);
            if (!w.isEmpty() && t.startsWith(w))
                t.remove(0, w.size());
        }
    }
    return t;
}

QString SmartBrandCategory::cleanModelText(const QString &model)
{
    static const QRegularExpression spaces = ecmaRegex(uR"(\s+)"_s);
    static const QRegularExpression edges = ecmaRegex(uR"(^\s*[-_/|]+\s*|\s*[-_/|]+\s*$)"_s);
    QString text = model;
    text.replace(spaces, u" "_s);
    text.remove(edges);
    return smart_brand_category::trimmed(text);
}

QString SmartBrandCategory::stripBrandFromModelText(const QString &model, const QString &brand)
{
    static const QRegularExpression meizuWord = ecmaRegex(u"^MEIZU$"_s, {.caseInsensitive = true});
    static const QRegularExpression meizuNumbered = ecmaRegex(uR"(^MEIZU\s*\d)"_s, {.caseInsensitive = true});

    const QString m = cleanModelText(model);
    if (m.isEmpty())
        return {};
    const QString b = smart_brand_category::trimmed(brand).isEmpty() ? detectBrandFromModel(m) : brand;

    QStringList words;
    for (const BrandAliasGroup &row : findBrandAliasGroups(b)) {
        for (const QString &word : smart_brand_category::rowWords(row)) {
            if (smart_brand_category::trimmed(word).isEmpty())
                continue;
            // "iPhone" and "iPad" name the model, not only the brand: they stay.
            if (row.key == u"apple"_s) {
                const QString key = normalizeAlias(word);
                if (key != u"apple"_s && key != u"苹果"_s)
                    continue;
            }
            words.append(word);
        }
    }
    if (!smart_brand_category::trimmed(brand).isEmpty())
        words.append(brand);
    QStringList kept;
    for (const QString &word : std::as_const(words)) {
        if (!smart_brand_category::trimmed(word).isEmpty() && !kept.contains(word))
            kept.append(word);
    }

    for (const QString &word : smart_brand_category::longestFirst(kept)) {
        // Meizu's numbered models keep the name: "MEIZU 21".
        if (meizuWord.match(word).hasMatch() && meizuNumbered.match(m).hasMatch())
            continue;
        const QString rest = smart_brand_category::withoutLeadingWord(m, word);
        if (!rest.isEmpty() && rest != m)
            return cleanModelText(rest);
    }
    return cleanModelText(m);
}

QStringList SmartBrandCategory::uniqueNormalizedCandidates(const QStringList &values)
{
    QStringList keys;
    for (const QString &value : values) {
        const QString key = normalizeCategoryName(value);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

namespace {
namespace smart_brand_category {

QString joinNonBlank(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!ecmaTrim(part).isEmpty())
            kept.append(part);
    }
    return kept.join(u' ');
}

} // namespace smart_brand_category
} // namespace

QStringList SmartBrandCategory::buildBrandCandidates(const QString &brand, const QString &model)
{
    QStringList list{brand, detectBrandFromModel(model)};
    for (const BrandAliasGroup &row : findBrandAliasGroups(smart_brand_category::joinNonBlank({brand, model})))
        list += smart_brand_category::rowWords(row);
    return uniqueNormalizedCandidates(list);
}

bool SmartBrandCategory::isShortModelCandidate(const QString &text)
{
    static const QRegularExpression pattern = ecmaRegex(uR"(^(?:[a-z]{0,4}\d{1,3}|\d{1,3}[a-z]{0,4})$)"_s);
    return pattern.match(text.toLower()).hasMatch();
}

QStringList SmartBrandCategory::buildBrandedModelNameCandidates(const QString &brand, const QString &model)
{
    const QString bd = normalizeBrandDisplay(brand);
    QString s = stripBrandFromModelText(model, bd.isEmpty() ? brand : bd);
    if (s.isEmpty())
        s = smart_brand_category::trimmed(model);
    QStringList entries;
    if (!bd.isEmpty() && !s.isEmpty())
        entries << bd + u' ' + s << bd + s;
    if (!s.isEmpty()) {
        for (const BrandAliasGroup &row : findBrandAliasGroups(smart_brand_category::joinNonBlank({bd, brand, model}))) {
            for (const QString &word : smart_brand_category::rowWords(row)) {
                if (smart_brand_category::trimmed(word).isEmpty())
                    continue;
                entries << word + u' ' + s << word + s;
            }
        }
    }
    QStringList out;
    QStringList seenKeys;
    for (const QString &entry : std::as_const(entries)) {
        const QString t = smart_brand_category::trimmed(entry);
        const QString key = normalizeAlias(t);
        if (key.isEmpty() || seenKeys.contains(key))
            continue;
        seenKeys.append(key);
        out.append(t);
    }
    return out;
}

QStringList SmartBrandCategory::buildModelCandidates(const QString &model, const QString &brand)
{
    QStringList list{model};
    list += buildBrandedModelNameCandidates(brand, model);
    const QStringList brandCandidates = buildBrandCandidates(brand, model);
    const QString trimmedModel = smart_brand_category::trimmed(model);
    for (const QString &candidate : brandCandidates) {
        if (!smart_brand_category::trimmed(candidate).isEmpty())
            list.append(smart_brand_category::withoutLeadingWord(trimmedModel, candidate));
    }
    QStringList out;
    for (const QString &entry : uniqueNormalizedCandidates(list)) {
        if (brandCandidates.contains(entry))
            continue;
        if (entry.size() >= 4 || (!brandCandidates.isEmpty() && isShortModelCandidate(entry)))
            out.append(entry);
    }
    return out;
}

QString SmartBrandCategory::buildCategoryText(const QString &brand, const QString &model)
{
    const QString bd = normalizeBrandDisplay(brand);
    if (bd.isEmpty())
        return cleanModelText(model);
    QString m = stripBrandFromModelText(model, bd);
    if (m.isEmpty())
        m = cleanModelText(model);
    return m.isEmpty() ? bd : bd + u" > "_s + m;
}

bool SmartBrandCategory::looksLikeAppleDevice(const QString &brand, const QString &model)
{
    static const QRegularExpression pattern =
        ecmaRegex(u"apple|苹果|iphone|ipad|ipod|iwatch|macbook|imac"_s, {.caseInsensitive = true});
    const QString text = (smart_brand_category::trimmed(brand) + u' ' + smart_brand_category::trimmed(model)).toLower();
    if (smart_brand_category::trimmed(text).isEmpty())
        return false;
    return pattern.match(text).hasMatch();
}

QString SmartBrandCategory::normalizeAppleStorage(const QString &storage, const QString &brand, const QString &model)
{
    static const QRegularExpression ramPlusStorage =
        ecmaRegex(uR"(^(\d+)\s*G(?:B)?\s*\+\s*(\d+)\s*(G(?:B)?|TB)$)"_s, {.caseInsensitive = true});
    const QString s = smart_brand_category::trimmed(storage);
    if (s.isEmpty() || !looksLikeAppleDevice(brand, model))
        return s;
    const QRegularExpressionMatch match = ramPlusStorage.match(s);
    if (!match.hasMatch())
        return s;
    // Apple phones are sold by storage alone: a RAM figure read from a label goes.
    const qint64 ram = match.captured(1).toLongLong();
    if (ram >= 1 && ram <= 32)
        return match.captured(2) + match.captured(3);
    return s;
}

SmartRecognizedPrefill SmartBrandCategory::normalizeRecognizedPrefill(const SmartRecognizedFacts &facts)
{
    const QString m = smart_brand_category::trimmed(facts.model);
    QString b = smart_brand_category::trimmed(facts.brand);
    if (b.isEmpty())
        b = detectBrandFromModel(m);
    QString brand = normalizeBrandDisplay(b);
    QString model = stripBrandFromModelText(m, brand);
    if (model.isEmpty())
        model = cleanModelText(m);
    if (brand.isEmpty())
        brand = detectBrandFromModel(model);
    return {brand,
            model,
            smart_brand_category::trimmed(facts.color),
            normalizeAppleStorage(facts.storage, brand, model),
            smart_brand_category::trimmed(facts.imei),
            smart_brand_category::trimmed(facts.serialNumber)};
}

// ---- category matching -------------------------------------------------------------------------------------

int SmartBrandCategory::scoreCategoryName(const QString &name, const QStringList &candidates)
{
    const QString n = normalizeCategoryName(name);
    if (n.isEmpty())
        return 0;
    int best = 0;
    for (const QString &c : candidates) {
        if (c.isEmpty())
            continue;
        const bool shortCandidate = isShortModelCandidate(c);
        if (c == n) {
            best = std::max(best, shortCandidate ? 70 : 100);
            continue;
        }
        if (shortCandidate && stripCategoryBrandPrefix(n) == stripCategoryBrandPrefix(c)) {
            best = std::max(best, 70);
            continue;
        }
        if (c.size() >= 4 && !isBrandOnlyModel(normalizeCategoryName(n)) && !isBrandOnlyModel(normalizeCategoryName(c))
            && !hasModelVariantConflict(n, c) && (n.contains(c) || c.contains(n)))
            best = std::max(best, 60);
    }
    return best;
}

bool SmartBrandCategory::isBrandOnlyModel(const QString &key)
{
    for (const BrandAliasGroup &row : brandAliasGroups()) {
        if (normalizeCategoryName(row.display) == key)
            return true;
        for (const QString &alias : row.aliases) {
            if (normalizeCategoryName(alias) == key)
                return true;
        }
    }
    return false;
}

bool SmartBrandCategory::hasModelVariantConflict(const QString &name, const QString &candidate)
{
    static const QRegularExpression variant =
        ecmaRegex(uR"(^(.*?)(promax|pro|max|plus|mini|\+|ultra)$)"_s, {.caseInsensitive = true});
    const QString a = stripCategoryBrandPrefix(name);
    const QString b = stripCategoryBrandPrefix(candidate);
    if (a.isEmpty() || b.isEmpty() || a == b)
        return false;
    const QRegularExpressionMatch ma = variant.match(a);
    const QRegularExpressionMatch mb = variant.match(b);
    if (!ma.hasMatch() && !mb.hasMatch())
        return false;
    const QString baseA = ma.hasMatch() ? ma.captured(1) : a;
    const QString baseB = mb.hasMatch() ? mb.captured(1) : b;
    const QString suffixA = ma.hasMatch() ? ma.captured(2).toLower() : QString();
    const QString suffixB = mb.hasMatch() ? mb.captured(2).toLower() : QString();
    return baseA == baseB && suffixA != suffixB;
}

int SmartBrandCategory::getCategoryModelMatchRank(const QString &categoryName, const QString &mainCategoryName,
                                                  const QString &model)
{
    const QString n = normalizeAlias(categoryName);
    if (n.isEmpty())
        return 0;
    for (const QString &candidate : buildBrandedModelNameCandidates(mainCategoryName, model)) {
        if (normalizeAlias(candidate) == n)
            return 4;
    }
    QString s = stripBrandFromModelText(model, mainCategoryName);
    if (s.isEmpty())
        s = smart_brand_category::trimmed(model);
    const QString strippedCategory = stripCategoryBrandPrefix(categoryName);
    if (!strippedCategory.isEmpty() && strippedCategory == stripCategoryBrandPrefix(s))
        return strippedCategory == n ? 2 : 3;
    if (normalizeCategoryName(categoryName) == normalizeCategoryName(s))
        return 2;
    return 0;
}

QList<json::object> SmartBrandCategory::getSubCategories(const json::value &mainCategory)
{
    QList<json::object> subCategories;
    if (!mainCategory.is_object())
        return subCategories;
    const json::object &main = mainCategory.get_object();
    const json::value *list = main.if_contains("subCategories");
    if (!list)
        list = main.if_contains("children");
    if (!list || !list->is_array())
        return subCategories;
    for (const json::value &item : list->get_array()) {
        json::object sub = smart_brand_category::asMap(item);
        if (!sub.empty())
            subCategories.append(std::move(sub));
    }
    return subCategories;
}

std::optional<SmartCategoryMatch> SmartBrandCategory::findMatchingCategory(const json::array &categories,
                                                                           const QString &brand, const QString &model)
{
    if (categories.empty() || (smart_brand_category::trimmed(brand).isEmpty() && smart_brand_category::trimmed(model).isEmpty()))
        return std::nullopt;
    const QStringList brandCandidates = buildBrandCandidates(brand, model);
    const QStringList modelCandidates = buildModelCandidates(model, brand);

    QList<const json::value *> pool;
    for (const json::value &main : categories) {
        if (scoreCategoryName(smart_brand_category::nameOf(smart_brand_category::asMap(main)), brandCandidates) > 0)
            pool.append(&main);
    }
    if (pool.isEmpty()) {
        for (const json::value &main : categories)
            pool.append(&main);
    }

    std::optional<SmartCategoryMatch> best;
    for (const json::value *mainValue : std::as_const(pool)) {
        const json::object main = smart_brand_category::asMap(*mainValue);
        const QString mainName = smart_brand_category::nameOf(main);
        const bool brandMatches = scoreCategoryName(mainName, brandCandidates) > 0;
        for (const json::object &sub : getSubCategories(*mainValue)) {
            const QString subName = smart_brand_category::nameOf(sub);
            const int leaf = scoreCategoryName(subName, modelCandidates);
            if (leaf == 0)
                continue;
            const int total = leaf + (brandMatches ? 20 : 0);
            const int rank = getCategoryModelMatchRank(subName, mainName.isEmpty() ? brand : mainName, model);
            if (!best || total > best->score || (total == best->score && rank > best->rank))
                best = SmartCategoryMatch{main, sub, total, rank};
        }
    }
    if (best && best->score >= 80)
        return best;
    return std::nullopt;
}

std::optional<json::object> SmartBrandCategory::findMatchingMainCategory(const json::array &categories,
                                                                         const QString &brand, const QString &model)
{
    if (categories.empty() || (smart_brand_category::trimmed(brand).isEmpty() && smart_brand_category::trimmed(model).isEmpty()))
        return std::nullopt;
    const QStringList brandCandidates = buildBrandCandidates(brand, model);
    std::optional<json::object> best;
    int bestScore = 0;
    for (const json::value &mainValue : categories) {
        const json::object main = smart_brand_category::asMap(mainValue);
        const int score = scoreCategoryName(smart_brand_category::nameOf(main), brandCandidates);
        if (score > bestScore) {
            bestScore = score;
            best = main;
        }
    }
    if (best && bestScore >= 80)
        return best;
    return std::nullopt;
}

SmartCategoryState SmartBrandCategory::resolveCategoryState(const json::array &categories,
                                                            const SmartRecognizedFacts &facts)
{
    SmartRecognizedFacts withoutSerial = facts;
    withoutSerial.serialNumber.clear();
    const SmartRecognizedPrefill p = normalizeRecognizedPrefill(withoutSerial);
    const QString autoLabel = u"识别后自动匹配，点此选择"_s;

    SmartCategoryState state;
    if (const std::optional<SmartCategoryMatch> match = findMatchingCategory(categories, p.brand, p.model)) {
        const QString mainName = smart_brand_category::trimmed(smart_brand_category::nameOf(match->mainCategory));
        const QString subName = smart_brand_category::trimmed(smart_brand_category::nameOf(match->subCategory));
        const QString brand = mainName.isEmpty() ? p.brand : mainName;
        const QString model = subName.isEmpty() ? p.model : subName;
        QString prefillModel = stripBrandFromModelText(model, brand);
        if (prefillModel.isEmpty())
            prefillModel = model;
        state.prefill = {brand, prefillModel, p.color, p.storage, p.imei, p.serial};
        state.mainCategory = match->mainCategory;
        state.subCategory = match->subCategory;
        state.label = smart_brand_category::nameOf(match->mainCategory) + u" > "_s + smart_brand_category::nameOf(match->subCategory);
        state.isExisting = true;
        state.hint = u"已有分类"_s;
        state.mode = u"existing"_s;
        return state;
    }
    if (const std::optional<json::object> main = findMatchingMainCategory(categories, p.brand, p.model)) {
        const QString mainName = smart_brand_category::trimmed(smart_brand_category::nameOf(*main));
        const QString brand = mainName.isEmpty() ? p.brand : mainName;
        QString model = stripBrandFromModelText(p.model, brand);
        if (model.isEmpty())
            model = p.model;
        const QString text = (!brand.isEmpty() && !model.isEmpty()) ? brand + u" > "_s + model
                                                                    : (brand.isEmpty() ? model : brand);
        state.prefill = {brand, model, p.color, p.storage, p.imei, p.serial};
        state.mainCategory = *main;
        state.label = text.isEmpty() ? autoLabel : text;
        state.hint = text.isEmpty() ? u"待选择"_s : u"将新建型号"_s;
        state.mode = text.isEmpty() ? u"pending"_s : u"new"_s;
        return state;
    }
    const QString text = buildCategoryText(p.brand, p.model);
    state.prefill = p;
    state.label = text.isEmpty() ? autoLabel : text;
    state.hint = text.isEmpty() ? u"待选择"_s : u"将新建分类"_s;
    state.mode = text.isEmpty() ? u"pending"_s : u"new"_s;
    return state;
}
