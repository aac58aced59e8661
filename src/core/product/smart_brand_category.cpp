/*
 * Matches a recognised brand and model to a two-level category tree and builds the label and form
 * values for the result. Texts are reduced to keys by normalizeAlias, the alias table folds the
 * names of one brand into one row key, and scores and ranks compare these keys. The alias tables
 * are built once, at first use, and shared. SmartCategoryCatalogue works out the tree's keys in
 * its constructor, so lookups need not repeat that. resolveCategoryState runs the whole path:
 * normalise the facts, look for a sub-category, then for a main category, and otherwise propose a
 * new one.
 */
#include "core/product/smart_brand_category.h"

#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
namespace smart_brand_category {

QString trimmed(const QString &text)
{
    return ecmaTrim(text);
}

// Puts a longer word before a shorter one it begins with; otherwise the short one would be cut off
// first and leave the rest of the long one in the model. The stable sort keeps table order among
// words of equal length.
QStringList longestFirst(QStringList words)
{
    std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words;
}

// Display first, then key, then aliases. Repeats are left in, since the display is usually an
// alias too; callers that need distinct words remove them.
QStringList rowWords(const BrandAliasGroup &row)
{
    return QStringList{row.display, row.key} + row.aliases;
}

// The text with `word` and the blanks after it removed from its start (case-insensitive), trimmed; the
// text unchanged when it does not start with the word.
// The pattern of a leading word, compiled once per word: a match tries a few brand words on every category of a
// tree, and compiling was most of its time. Kept per thread, emptied wholesale past 512 words.
QRegularExpression leadingWordPattern(const QString &word)
{
    // One cache per thread needs no lock. The function returns the pattern by value, so a later
    // clear does not touch a pattern that a caller still holds.
    thread_local QHash<QString, QRegularExpression> patterns;
    const auto found = patterns.constFind(word);
    if (found != patterns.constEnd())
        return *found;
    // The words include brands passed in by callers and not only those of the table, so without a
    // limit the cache could grow for as long as the thread lives.
    if (patterns.size() >= 512)
        patterns.clear();
    // The word is escaped so that characters such as "+" or "." in a brand stand for themselves.
    // The blanks are optional, so a brand written directly against the number is removed as well.
    return *patterns.insert(word, ecmaRegex(u"^"_s + QRegularExpression::escape(word) + uR"(\s*)"_s, {.caseInsensitive = true}));
}

QString withoutLeadingWord(const QString &text, const QString &word)
{
    const QRegularExpression pattern = leadingWordPattern(word);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    // The pattern is anchored at the start, so the end of the match is where the rest begins. A
    // text that is nothing but the word gives an empty result, which callers have to tell apart
    // from a real model.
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
    // A category without a name reads as an empty text. Its key is then empty too, and scoreOf
    // gives an empty key 0.
    const auto found = category.find("name");
    return found == category.end() ? QString() : valueText(found->value());
}

} // namespace smart_brand_category
} // namespace

const QList<BrandAliasGroup> &SmartBrandCategory::brandAliasGroups()
{
    // Row order matters: where a text names several brands, the callers that want one take the
    // first row found. An alias is looked for anywhere inside a text, so a new short one can also
    // match in the middle of other words.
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

// Keeps only a-z, 0-9 and the characters U+4E00 to U+9FA5, after lower-casing. Blanks, hyphens and
// other punctuation vanish, so "A-15 Pro" and "a15pro" share the key "a15pro". A text with none of
// the kept characters gives an empty key, which the searches treat as no match. Normalising a key
// again leaves it unchanged.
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

namespace {
namespace smart_brand_category {

// The alias table's keys, each worked out once: every search of the table compares keys, and normalising the
// some 120 aliases again for every name compared was most of a match's time.
struct AliasTables {
    std::vector<QStringList> aliasKeys;   // per row: the alias key of each alias, in order
    std::vector<QStringList> prefixWords; // per row: the alias keys of its display, key and aliases, in order
    QHash<QString, QString> categoryKeys; // an alias key -> the key of the first row (in table order) with it
    QSet<QString> brandKeys;              // the category keys of every row's display and aliases
};

const AliasTables &aliasTables()
{
    // The lambda runs once, on the first call. Nothing in it may call aliasTables() again,
    // directly or through normalizeCategoryName, stripCategoryBrandPrefix or isBrandOnlyModel,
    // because entering a static's initialisation from within itself is undefined.
    static const AliasTables tables = [] {
        AliasTables t;
        const QList<BrandAliasGroup> &rows = SmartBrandCategory::brandAliasGroups();
        for (const BrandAliasGroup &row : rows) {
            QStringList keys;
            for (const QString &alias : row.aliases) {
                const QString key = SmartBrandCategory::normalizeAlias(alias);
                keys.append(key);
                // Aliases that differ only in case or blanks produce the same key. The first one
                // stays, so a key shared by two rows belongs to the earlier row.
                if (!t.categoryKeys.contains(key))
                    t.categoryKeys.insert(key, row.key);
            }
            // One entry is pushed for every row, even if its list is empty: findBrandAliasGroups
            // uses the same index for this list and for the rows.
            t.aliasKeys.push_back(keys);
            QStringList words;
            for (const QString &word : rowWords(row))
                words.append(SmartBrandCategory::normalizeAlias(word));
            t.prefixWords.push_back(words);
        }
        // Does what normalizeCategoryName does, but on the table under construction, which that
        // method cannot reach yet.
        const auto categoryKey = [&t](const QString &text) {
            const QString key = SmartBrandCategory::normalizeAlias(text);
            return t.categoryKeys.value(key, key);
        };
        // A second pass, because categoryKeys must be complete before a display or alias can be
        // turned into its final category key.
        for (const BrandAliasGroup &row : rows) {
            t.brandKeys.insert(categoryKey(row.display));
            for (const QString &alias : row.aliases)
                t.brandKeys.insert(categoryKey(alias));
        }
        return t;
    }();
    return tables;
}

} // namespace smart_brand_category
} // namespace

// Returns every row with an alias somewhere in the text, in table order. Because keys are
// compared, case, blanks and punctuation in the text make no difference. A text whose key is empty
// finds nothing.
QList<BrandAliasGroup> SmartBrandCategory::findBrandAliasGroups(const QString &text)
{
    const QString n = normalizeAlias(text);
    QList<BrandAliasGroup> found;
    if (n.isEmpty())
        return found;
    const smart_brand_category::AliasTables &tables = smart_brand_category::aliasTables();
    const QList<BrandAliasGroup> &rows = brandAliasGroups();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (const QString &key : tables.aliasKeys[std::size_t(row)]) {
            // Every text contains the empty text, so an alias that normalises to nothing would
            // otherwise match all input. The break keeps a row from being added twice when several
            // of its aliases occur.
            if (!key.isEmpty() && n.contains(key)) {
                found.append(rows[row]);
                break;
            }
        }
    }
    return found;
}

// A text that names a known brand, even through a system name from the aliases, becomes the
// display of the first row found. An unknown brand is kept as typed, only trimmed, so the result
// is empty only for blank input.
QString SmartBrandCategory::normalizeBrandDisplay(const QString &brand)
{
    const QList<BrandAliasGroup> rows = findBrandAliasGroups(brand);
    return rows.isEmpty() ? smart_brand_category::trimmed(brand) : rows.constFirst().display;
}

// Unlike normalizeBrandDisplay, this gives an empty text when no row matches, so callers can tell
// "no known brand" from a brand name.
QString SmartBrandCategory::detectBrandFromModel(const QString &model)
{
    const QList<BrandAliasGroup> rows = findBrandAliasGroups(model);
    return rows.isEmpty() ? QString() : rows.constFirst().display;
}

// The whole key must equal an alias to become the row key. A brand followed by a model, such as
// "brand15", stays as it is. Names and candidates must both pass through here before scoreOf can
// compare them.
QString SmartBrandCategory::normalizeCategoryName(const QString &name)
{
    const QString n = normalizeAlias(name);
    return smart_brand_category::aliasTables().categoryKeys.value(n, n);
}

// One pass over all rows, removing each word found at the start at that moment. Several brand
// words in a row can go this way, also from different rows, if they stand in table order; words of
// a row already passed are not tried again. Unlike stripBrandFromModelText it also removes the
// product-line aliases of the "apple" row. A bare brand gives an empty text.
QString SmartBrandCategory::stripCategoryBrandPrefix(const QString &name)
{
    QString t = normalizeAlias(name);
    for (const QStringList &words : smart_brand_category::aliasTables().prefixWords) {
        for (const QString &w : words) {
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
    // Every run of white space becomes one space first, then separators are cut from both ends. "
    // - X  5 / " becomes "X 5", while the hyphen inside "X-5" stays.
    text.replace(spaces, u" "_s);
    text.remove(edges);
    return smart_brand_category::trimmed(text);
}

// Removes at most one leading brand word, the longest that fits, and tidies what remains. With a
// blank brand the brand is detected from the model itself. A model that consists only of a brand
// word comes back unchanged, so the result is empty only when nothing but blanks and separators is
// left.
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
    // The caller's own spelling is tried as well, which is what lets a brand missing from the
    // table be removed. It bypasses the filter above: a brand given as a product-line word is cut
    // off the model like any other.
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
        // An empty rest means the model is only this word, and an unchanged one means that the
        // word does not lead it. In both cases the next word is tried, and after the last one the
        // cleaned model itself is returned.
        if (!rest.isEmpty() && rest != m)
            return cleanModelText(rest);
    }
    return cleanModelText(m);
}

// Turns values into category keys in order of first appearance. All aliases of one brand collapse
// into a single entry, the row key, and blank values disappear.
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

// If brand and model point to different rows, the keys of both become candidates. A main category
// named after either brand can then match. With a blank brand the model alone supplies them.
QStringList SmartBrandCategory::buildBrandCandidates(const QString &brand, const QString &model)
{
    QStringList list{brand, detectBrandFromModel(model)};
    for (const BrandAliasGroup &row : findBrandAliasGroups(smart_brand_category::joinNonBlank({brand, model})))
        list += smart_brand_category::rowWords(row);
    return uniqueNormalizedCandidates(list);
}

bool SmartBrandCategory::isShortModelCandidate(const QString &text)
{
    // Up to four letters and one to three digits, in either order, with no blanks: "15", "x100"
    // and "15pro" are short, "15promax" has too many letters and "1000" too many digits. Such
    // names can occur under several brands, which is why scoreOf gives them 70 and not 100.
    static const QRegularExpression pattern = ecmaRegex(uR"(^(?:[a-z]{0,4}\d{1,3}|\d{1,3}[a-z]{0,4})$)"_s);
    return pattern.match(text.toLower()).hasMatch();
}

// Writes the model behind every name of its brand, so that a category can be found whichever alias
// its name uses. The display comes first, then the words of each row found in the brand or model.
// The results are readable texts, not keys.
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
                // The spaced and the joined form have the same alias key, so the loop below keeps
                // the one that comes first, the spaced form.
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

// Collects the model as given, the model behind each brand name, and the model without its brand,
// all as category keys. For a brand with row key "brand" and the model "brand 15", the keys
// include "brand15" and, after removal of the leading word, "15".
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
        // A key that only names the brand would match brand categories and say nothing about the
        // model.
        if (brandCandidates.contains(entry))
            continue;
        // A key below four characters counts only when some brand is known and it has the shape of
        // a short model. "15" with a known brand stays; "15" with a blank brand is dropped,
        // leaving no candidate.
        if (entry.size() >= 4 || (!brandCandidates.isEmpty() && isShortModelCandidate(entry)))
            out.append(entry);
    }
    return out;
}

// With a brand the form is "brand > model"; with no brand it is the cleaned model alone, and with
// no model the brand alone. It is empty when both are blank, which resolveCategoryState reads as
// "pending".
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
    // This list is wider than the alias row of the same brand: it also holds computer, player and
    // watch names. A match anywhere in brand or model is enough.
    static const QRegularExpression pattern =
        ecmaRegex(u"apple|苹果|iphone|ipad|ipod|iwatch|macbook|imac"_s, {.caseInsensitive = true});
    const QString text = (smart_brand_category::trimmed(brand) + u' ' + smart_brand_category::trimmed(model)).toLower();
    if (smart_brand_category::trimmed(text).isEmpty())
        return false;
    return pattern.match(text).hasMatch();
}

QString SmartBrandCategory::normalizeAppleStorage(const QString &storage, const QString &brand, const QString &model)
{
    // Needs a G or GB after the first figure and a unit after the second, with nothing before or
    // behind. "8GB + 256GB" gives 8, 256 and GB; a single "256GB" does not match and is returned
    // trimmed.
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
    // Only a first figure from 1 to 32 is taken for memory: "8GB+256GB" becomes "256GB", while
    // "64GB+128GB" stays whole. A figure too long for toLongLong reads as 0 and so leaves the text
    // alone too.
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
    // The values are given by position, so their order has to follow the fields of the struct.
    // Storage is normalised with the finished brand and model, so a brand found only through the
    // model counts there as well.
    return {brand,
            model,
            smart_brand_category::trimmed(facts.color),
            normalizeAppleStorage(facts.storage, brand, model),
            smart_brand_category::trimmed(facts.imei),
            smart_brand_category::trimmed(facts.serialNumber)};
}

// ---- category matching -------------------------------------------------------------------------------------

namespace {
namespace smart_brand_category {

// A stripped key read as a model with a variant ending ("15pro": base "15", suffix "pro").
struct Variant {
    bool matched = false;
    QString base;
    QString suffix; // lower-case
};

Variant variantOf(const QString &stripped)
{
    // The base is matched lazily and the suffix must reach the end, so the longest suffix wins:
    // "15promax" splits into "15" and "promax", not "15pro" and "max". The base is empty when the
    // key is only a suffix.
    static const QRegularExpression variant =
        ecmaRegex(uR"(^(.*?)(promax|pro|max|plus|mini|\+|ultra)$)"_s, {.caseInsensitive = true});
    const QRegularExpressionMatch match = variant.match(stripped);
    if (!match.hasMatch())
        return {};
    return {true, match.captured(1), match.captured(2).toLower()};
}

// What the scores read of a category key (a name's or a candidate's): the key, the key without brand words,
// whether it is a bare brand, and its variant.
struct KeyFacts {
    QString key;
    QString stripped;
    bool bareBrand = false;
    Variant variant;
    bool shortModel = false; // candidates only: isShortModelCandidate
};

// Expects a key already made by normalizeCategoryName. Scoring compares every name with every
// candidate, so these facts are worked out once for each side. shortModel stays false here;
// factsOfCandidates sets it.
KeyFacts factsOfKey(const QString &key)
{
    KeyFacts facts;
    facts.key = key;
    facts.stripped = SmartBrandCategory::stripCategoryBrandPrefix(key);
    facts.bareBrand = SmartBrandCategory::isBrandOnlyModel(SmartBrandCategory::normalizeCategoryName(key));
    facts.variant = variantOf(facts.stripped);
    return facts;
}

std::vector<KeyFacts> factsOfCandidates(const QStringList &candidates)
{
    std::vector<KeyFacts> out;
    out.reserve(std::size_t(candidates.size()));
    for (const QString &candidate : candidates) {
        KeyFacts facts = factsOfKey(candidate);
        facts.shortModel = !candidate.isEmpty() && SmartBrandCategory::isShortModelCandidate(candidate);
        out.push_back(std::move(facts));
    }
    return out;
}

// hasModelVariantConflict over two stripped keys and their variants.
bool variantsConflict(const QString &a, const Variant &va, const QString &b, const Variant &vb)
{
    // An empty stripped key comes from a bare brand or an empty name and has no model to disagree
    // about; equal keys cannot disagree either.
    if (a.isEmpty() || b.isEmpty() || a == b)
        return false;
    if (!va.matched && !vb.matched)
        return false;
    const QString &baseA = va.matched ? va.base : a;
    const QString &baseB = vb.matched ? vb.base : b;
    // A key without a variant ending takes part with its whole text as base and an empty suffix.
    // So "15" and "15pro" conflict, as do "15pro" and "15promax", while "15" and "16pro" do not,
    // because their bases differ.
    return baseA == baseB && va.suffix != vb.suffix;
}

// scoreCategoryName of a name whose key facts are `name`.
int scoreOf(const KeyFacts &name, const std::vector<KeyFacts> &candidates)
{
    if (name.key.isEmpty())
        return 0;
    int best = 0;
    for (const KeyFacts &c : candidates) {
        if (c.key.isEmpty())
            continue;
        if (c.key == name.key) {
            // The scores 100, 70 and 60 work together with the bonus of 20 and the threshold of 80
            // in the catalogue. 60 + 20 just reaches 80, while 70 without the bonus does not.
            // Changing one of these numbers changes which kinds of match are accepted.
            best = std::max(best, c.shortModel ? 70 : 100);
            continue;
        }
        // Lets the short candidate "15" find a category named "brand 15": the keys differ, but
        // both are "15" without the brand word.
        if (c.shortModel && name.stripped == c.stripped) {
            best = std::max(best, 70);
            continue;
        }
        // One key inside the other is the weakest match. Bare brands are excluded, as a brand's
        // key is part of many model names, and so are variants: "brand60" must not match
        // "brand60pro". Candidate keys below four characters would occur by chance in too many
        // names.
        if (c.key.size() >= 4 && !name.bareBrand && !c.bareBrand
            && (name.key.contains(c.key) || c.key.contains(name.key))
            && !variantsConflict(name.stripped, name.variant, c.stripped, c.variant))
            best = std::max(best, 60);
    }
    return best;
}

// What getCategoryModelMatchRank reads of the main category's name (or the brand) and the model, once per main
// category.
struct RankContext {
    QSet<QString> brandedKeys; // the alias keys of buildBrandedModelNameCandidates
    QString strippedModel;     // stripCategoryBrandPrefix of the model without the brand
    QString modelKey;          // normalizeCategoryName of the same
};

// The name of the main category takes the place of the brand here, so the same model can have a
// different context, and a sub-category a different rank, under each main category.
RankContext rankContext(const QString &mainCategoryName, const QString &model)
{
    RankContext context;
    for (const QString &candidate : SmartBrandCategory::buildBrandedModelNameCandidates(mainCategoryName, model))
        context.brandedKeys.insert(SmartBrandCategory::normalizeAlias(candidate));
    QString s = SmartBrandCategory::stripBrandFromModelText(model, mainCategoryName);
    if (s.isEmpty())
        s = trimmed(model);
    context.strippedModel = SmartBrandCategory::stripCategoryBrandPrefix(s);
    context.modelKey = SmartBrandCategory::normalizeCategoryName(s);
    return context;
}

// A sub-category's name as the rank reads it.
struct RankFacts {
    QString aliasKey;     // normalizeAlias
    QString strippedName; // stripCategoryBrandPrefix
    QString key;          // normalizeCategoryName
};

RankFacts rankFactsOf(const QString &name)
{
    return {SmartBrandCategory::normalizeAlias(name), SmartBrandCategory::stripCategoryBrandPrefix(name),
            SmartBrandCategory::normalizeCategoryName(name)};
}

// For the model "brand 15" under that brand, a sub-category "brand 15" ranks 4 and a bare "15"
// ranks 2. A name that carries another brand word but also strips to "15" ranks 3, unless it is
// one of the branded forms.
int rankOf(const RankFacts &name, const RankContext &context)
{
    if (name.aliasKey.isEmpty())
        return 0;
    if (context.brandedKeys.contains(name.aliasKey))
        return 4;
    if (!name.strippedName.isEmpty() && name.strippedName == context.strippedModel)
        return name.strippedName == name.aliasKey ? 2 : 3;
    // Reached, for example, when name and model are both aliases of the same brand: their stripped
    // texts are empty, but their category keys are equal.
    if (name.key == context.modelKey)
        return 2;
    return 0;
}

} // namespace smart_brand_category
} // namespace

// The name is normalised here but the candidates are not: they must already be keys such as
// buildBrandCandidates and buildModelCandidates return.
int SmartBrandCategory::scoreCategoryName(const QString &name, const QStringList &candidates)
{
    return smart_brand_category::scoreOf(smart_brand_category::factsOfKey(normalizeCategoryName(name)),
                                         smart_brand_category::factsOfCandidates(candidates));
}

// The key must come from normalizeCategoryName. The set holds category keys, so an alias that maps
// to a different row key is not found under its own spelling.
bool SmartBrandCategory::isBrandOnlyModel(const QString &key)
{
    return smart_brand_category::aliasTables().brandKeys.contains(key);
}

// Takes names as written and compares them without their brand words, so "15" and "15 Pro"
// conflict even when the two names spell the brand differently.
bool SmartBrandCategory::hasModelVariantConflict(const QString &name, const QString &candidate)
{
    const QString a = stripCategoryBrandPrefix(name);
    const QString b = stripCategoryBrandPrefix(candidate);
    return smart_brand_category::variantsConflict(a, smart_brand_category::variantOf(a), b,
                                                  smart_brand_category::variantOf(b));
}

int SmartBrandCategory::getCategoryModelMatchRank(const QString &categoryName, const QString &mainCategoryName,
                                                  const QString &model)
{
    return smart_brand_category::rankOf(smart_brand_category::rankFactsOf(categoryName),
                                        smart_brand_category::rankContext(mainCategoryName, model));
}

QList<json::object> SmartBrandCategory::getSubCategories(const json::value &mainCategory)
{
    QList<json::object> subCategories;
    if (!mainCategory.is_object())
        return subCategories;
    const json::object &main = mainCategory.get_object();
    // "children" is read only when "subCategories" is absent; if that is present but not a list,
    // the result is empty. The catalogue's constructor repeats these rules, so a change here has
    // to be made there too.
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

// Prepares the whole tree anew on each call, like the two functions below. For many lookups in one
// tree, build a SmartCategoryCatalogue once and ask that.
std::optional<SmartCategoryMatch> SmartBrandCategory::findMatchingCategory(const json::array &categories,
                                                                           const QString &brand, const QString &model)
{
    return SmartCategoryCatalogue(categories).findMatchingCategory(brand, model);
}

std::optional<json::object> SmartBrandCategory::findMatchingMainCategory(const json::array &categories,
                                                                         const QString &brand, const QString &model)
{
    return SmartCategoryCatalogue(categories).findMatchingMainCategory(brand, model);
}

SmartCategoryState SmartBrandCategory::resolveCategoryState(const json::array &categories,
                                                            const SmartRecognizedFacts &facts)
{
    return SmartCategoryCatalogue(categories).resolveCategoryState(facts);
}

// ---- the prepared tree -------------------------------------------------------------------------------------

struct SmartCategoryCatalogue::Data {
    struct Sub {
        // Points into Data::tree and does not own the record, so it is valid only while that tree
        // lives and is not changed.
        const json::object *record = nullptr;
        QString name;
        smart_brand_category::KeyFacts keys;
        smart_brand_category::RankFacts rank;
    };
    struct Main {
        const json::object *record = nullptr; // nullptr: not a map, read as the empty one
        QString name;
        smart_brand_category::KeyFacts keys;
        std::vector<Sub> subs;
    };
    // A copy of Data would get its own tree while its entries still pointed into the old one. Data
    // is therefore built in place by make_shared and shared through the pointer.
    json::array tree; // the records the entries point into
    std::vector<Main> mains;
    // Where the sub-categories of each category key stand (main, sub), in tree order.
    QHash<QString, std::vector<std::pair<std::size_t, std::size_t>>> subsByKey;
};

// Holds an empty Data instead of a null pointer, so the lookups can read m_data without a check
// and find nothing.
SmartCategoryCatalogue::SmartCategoryCatalogue()
    : m_data(std::make_shared<const Data>())
{
}

SmartCategoryCatalogue::SmartCategoryCatalogue(const json::array &categories)
{
    auto data = std::make_shared<Data>();
    // The copy has to come before the loop: the records are taken from this array, not from the
    // argument, which may be gone before the catalogue is.
    data->tree = categories;
    data->mains.reserve(data->tree.size());
    for (const json::value &mainValue : data->tree) {
        Data::Main main;
        main.record = mainValue.if_object();
        main.name = main.record ? smart_brand_category::nameOf(*main.record) : QString();
        main.keys = smart_brand_category::factsOfKey(SmartBrandCategory::normalizeCategoryName(main.name));
        // The sub-categories as getSubCategories reads them: a list under "subCategories", else "children",
        // maps only, empty ones dropped.
        const json::value *list = main.record ? main.record->if_contains("subCategories") : nullptr;
        if (main.record && !list)
            list = main.record->if_contains("children");
        if (list && list->is_array()) {
            for (const json::value &item : list->get_array()) {
                const json::object *record = item.if_object();
                if (!record || record->empty())
                    continue;
                Data::Sub sub;
                sub.record = record;
                sub.name = smart_brand_category::nameOf(*record);
                sub.keys = smart_brand_category::factsOfKey(SmartBrandCategory::normalizeCategoryName(sub.name));
                sub.rank = smart_brand_category::rankFactsOf(sub.name);
                // Both sizes are the positions that this main and sub-category are about to take,
                // so the entry must be made before either push_back, and before the move empties
                // the key.
                data->subsByKey[sub.keys.key].emplace_back(data->mains.size(), main.subs.size());
                main.subs.push_back(std::move(sub));
            }
        }
        data->mains.push_back(std::move(main));
    }
    m_data = std::move(data);
}

std::optional<SmartCategoryMatch> SmartCategoryCatalogue::findMatchingCategory(const QString &brand,
                                                                               const QString &model) const
{
    using namespace smart_brand_category;
    if (m_data->mains.empty() || (trimmed(brand).isEmpty() && trimmed(model).isEmpty()))
        return std::nullopt;
    const std::vector<KeyFacts> brandCandidates = factsOfCandidates(SmartBrandCategory::buildBrandCandidates(brand, model));
    const std::vector<KeyFacts> modelCandidates = factsOfCandidates(SmartBrandCategory::buildModelCandidates(model, brand));

    std::vector<std::size_t> pool;
    for (std::size_t at = 0; at < m_data->mains.size(); ++at) {
        // Any match of the brand is enough here, even a partial one of 60;
        // findMatchingMainCategory asks for 80.
        if (scoreOf(m_data->mains[at].keys, brandCandidates) > 0)
            pool.push_back(at);
    }

    // The best sub-category: the highest total, on equal totals the higher rank, else the earlier one. The rank
    // is read once per main category, and only where it can decide.
    std::vector<std::optional<RankContext>> contexts(m_data->mains.size());
    const Data::Sub *bestSub = nullptr;
    std::size_t bestMain = 0;
    int bestScore = 0;
    int bestRank = 0;
    const auto consider = [&](std::size_t mainAt, const Data::Sub &sub, int total) {
        // A lower total cannot win, so it returns before the costlier rank context is built.
        if (bestSub && total < bestScore)
            return;
        const Data::Main &main = m_data->mains[mainAt];
        std::optional<RankContext> &context = contexts[mainAt];
        // An unnamed main category gives no brand to rank with, so the recognised one is used.
        if (!context)
            context = rankContext(main.name.isEmpty() ? brand : main.name, model);
        const int rank = rankOf(sub.rank, *context);
        // The total is not below bestScore at this point, so the rank decides only between equal
        // totals. When both are equal, the earlier sub-category stays.
        if (!bestSub || total > bestScore || rank > bestRank) {
            bestSub = &sub;
            bestMain = mainAt;
            bestScore = total;
            bestRank = rank;
        }
    };
    if (!pool.empty()) {
        // The brand's main categories: every sub-category counts, with the brand bonus.
        for (std::size_t mainAt : pool) {
            for (const Data::Sub &sub : m_data->mains[mainAt].subs) {
                // With the bonus the possible totals are 80 for a partial match, 90 for a short
                // model and 120 for a full name.
                const int leaf = scoreOf(sub.keys, modelCandidates);
                if (leaf > 0)
                    consider(mainAt, sub, leaf + 20);
            }
        }
    } else {
        // No main category names the brand: every one is looked at, without the bonus, so only a whole model
        // name (100, not a short one) reaches 80: the sub-categories whose key is such a candidate.
        std::vector<std::pair<std::size_t, std::size_t>> exact;
        for (const KeyFacts &candidate : modelCandidates) {
            if (candidate.key.isEmpty() || candidate.shortModel)
                continue;
            const auto found = m_data->subsByKey.constFind(candidate.key);
            if (found != m_data->subsByKey.constEnd())
                exact.insert(exact.end(), found->begin(), found->end());
        }
        // The entries were gathered in candidate order. Sorting the pairs restores tree order, on
        // which the rule that the earlier one wins depends. No pair occurs twice, since the
        // candidate keys are distinct and each sub-category is stored under one key.
        std::sort(exact.begin(), exact.end());
        for (const auto &[mainAt, subAt] : exact)
            consider(mainAt, m_data->mains[mainAt].subs[subAt], 100);
    }
    if (!bestSub || bestScore < 80)
        return std::nullopt;
    const Data::Main &main = m_data->mains[bestMain];
    return SmartCategoryMatch{main.record ? *main.record : json::object(), *bestSub->record, bestScore, bestRank};
}

std::optional<json::object> SmartCategoryCatalogue::findMatchingMainCategory(const QString &brand,
                                                                             const QString &model) const
{
    using namespace smart_brand_category;
    if (m_data->mains.empty() || (trimmed(brand).isEmpty() && trimmed(model).isEmpty()))
        return std::nullopt;
    const std::vector<KeyFacts> brandCandidates = factsOfCandidates(SmartBrandCategory::buildBrandCandidates(brand, model));
    const Data::Main *best = nullptr;
    int bestScore = 0;
    for (const Data::Main &main : m_data->mains) {
        const int score = scoreOf(main.keys, brandCandidates);
        // The strict comparison keeps the first of several equal main categories, and a score of 0
        // never selects one.
        if (score > bestScore) {
            bestScore = score;
            best = &main;
        }
    }
    // 80 rules out partial matches (60) and short names (70), so only a full key match (100)
    // counts. Candidates come from the model too, so a blank brand can still find its main
    // category.
    if (best && bestScore >= 80)
        return best->record ? *best->record : json::object();
    return std::nullopt;
}

SmartCategoryState SmartCategoryCatalogue::resolveCategoryState(const SmartRecognizedFacts &facts) const
{
    SmartRecognizedFacts withoutSerial = facts;
    // The serial number is cleared before normalising, so the prefill of every state returned
    // below has an empty one.
    withoutSerial.serialNumber.clear();
    const SmartRecognizedPrefill p = SmartBrandCategory::normalizeRecognizedPrefill(withoutSerial);
    const QString autoLabel = u"识别后自动匹配，点此选择"_s;

    SmartCategoryState state;
    // First outcome: the sub-category exists. The names in the tree replace the recognised ones in
    // the prefill, so that the form agrees with the category chosen; a blank name falls back to
    // the recognised value.
    if (const std::optional<SmartCategoryMatch> match = findMatchingCategory(p.brand, p.model)) {
        const QString mainName = smart_brand_category::trimmed(smart_brand_category::nameOf(match->mainCategory));
        const QString subName = smart_brand_category::trimmed(smart_brand_category::nameOf(match->subCategory));
        const QString brand = mainName.isEmpty() ? p.brand : mainName;
        const QString model = subName.isEmpty() ? p.model : subName;
        // A sub-category often repeats the brand: under a main category "brand", "brand 15" is
        // prefilled as "15". The label keeps both names as the tree has them.
        QString prefillModel = SmartBrandCategory::stripBrandFromModelText(model, brand);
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
    // Second outcome: only the brand's main category exists. The state carries it without a
    // sub-category, and the label shows the model to be created under it.
    if (const std::optional<json::object> main = findMatchingMainCategory(p.brand, p.model)) {
        const QString mainName = smart_brand_category::trimmed(smart_brand_category::nameOf(*main));
        const QString brand = mainName.isEmpty() ? p.brand : mainName;
        QString model = SmartBrandCategory::stripBrandFromModelText(p.model, brand);
        if (model.isEmpty())
            model = p.model;
        // Both parts are joined when present, otherwise the one that is not empty is used. If both
        // are empty the text is too, and the state becomes "pending".
        const QString text = (!brand.isEmpty() && !model.isEmpty()) ? brand + u" > "_s + model
                                                                    : (brand.isEmpty() ? model : brand);
        state.prefill = {brand, model, p.color, p.storage, p.imei, p.serial};
        state.mainCategory = *main;
        state.label = text.isEmpty() ? autoLabel : text;
        state.hint = text.isEmpty() ? u"待选择"_s : u"将新建型号"_s;
        state.mode = text.isEmpty() ? u"pending"_s : u"new"_s;
        return state;
    }
    // Last outcome: nothing in the tree fits, so both categories stay unset and the label is made
    // from the recognised facts alone. With neither brand nor model there is nothing to propose,
    // and the state waits for a choice by hand.
    const QString text = SmartBrandCategory::buildCategoryText(p.brand, p.model);
    state.prefill = p;
    state.label = text.isEmpty() ? autoLabel : text;
    state.hint = text.isEmpty() ? u"待选择"_s : u"将新建分类"_s;
    state.mode = text.isEmpty() ? u"pending"_s : u"new"_s;
    return state;
}
