/*
 * Reduces a loosely shaped product record to the short texts a label needs: title, spec line,
 * barcode value, price and remark. normalizeProduct runs the name, spec, code and remark resolvers
 * over a source record and writes their results into a copy, which small readers such as
 * productName and productCode then query with fallbacks. Spec data may be an object, an array or
 * free text, so decodeSpecMap first turns it into a map that is searched by normalised key. For
 * drawing, buildSpecSegments cuts the spec line into at most three parts, translateSpecLabels
 * swaps their labels and fitsNativeDistributedSpec estimates whether they fit in one row. The
 * functions share no changing state, only constant patterns and tables built on first use.
 */
#include "features/printing/presentation/barcode_print_texts.h"

#include "core/product/product_display.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QDateTime>

#include <cmath>

namespace {
namespace barcode_print_texts {

// Callers keep the result in a function-local static, so each pattern is built once and not on
// every call.
QRegularExpression re(const QString &pattern, bool caseInsensitive = false)
{
    return ecmaRegex(pattern, EcmaRegexOptions{caseInsensitive, false});
}

// Turns each run of whitespace, line breaks included, into one space and trims the ends, so " a \n
// b " becomes "a b". The title code relies on this when it splits on a single space and expects no
// empty words.
QString collapse(const QString &text)
{
    static const QRegularExpression spaces = re(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

// Loose spec keys recognised in labelled text.
const QStringList &looseSpecKeys()
{
    // These words become the alternation in extractSpecPairsFromText, where a colon or equals sign
    // must follow the key. That is why 电池 may stand beside 电池健康: the shorter word fails at 健康 and
    // the longer one is tried. A word not listed here does not end the value before it.
    static const QStringList keys{
        "battery_health", "condition_level", "conditionLevel", "condition_name", "conditionName", "storage_spec",
        "colour", "storage", "memory", "battery", "condition", "network", "version", QStringLiteral("电池健康"),
        QStringLiteral("颜色分类"), QStringLiteral("颜色"), QStringLiteral("内存"), QStringLiteral("存储"),
        QStringLiteral("容量"), QStringLiteral("成色"), QStringLiteral("成色等级"), "quality", "quality_level",
        "qualityLevel", "grade", "grade_name", "gradeName", QStringLiteral("电池"), QStringLiteral("版本"),
        QStringLiteral("网络")};
    return keys;
}

// One kind of spec the label can print, with the names a record may use for it.
struct PrintSpec {
    // Passed as the key to normalizePrintSpecValue, where "storage" and "battery" switch on the
    // unit rules. Renaming either would silently drop GB or %.
    const char *field;
    // Tried in order, so an earlier alias wins over a later one wherever the two are found.
    // Spelling variants that differ by case, spaces, underscores or hyphens compare equal after
    // normalizeSpecKey.
    QStringList aliases;
    // Given to Translate together with the Chinese text. formatSpec asks for the memory, battery
    // and condition keys again to recognise those pairs by label, so a key changed here must
    // change there too.
    const char *labelKey;
    QString chinese;
};

// The list order is the print order. formatSpec keeps the first three pairs found, so colour
// appears only when at least two of storage, battery, condition and version are missing.
const QList<PrintSpec> &printSpecs()
{
    static const QList<PrintSpec> specs{
        {"storage",
         {"storage", "memory", "storage_spec", "ram", "rom", QStringLiteral("内存"), QStringLiteral("存储"),
          QStringLiteral("容量"), QStringLiteral("规格")},
         "barcodePrintPage.spec.memory",
         QStringLiteral("内存")},
        {"battery",
         {"battery_health", "battery", QStringLiteral("电池健康"), QStringLiteral("电池")},
         "barcodePrintPage.spec.battery",
         QStringLiteral("电池")},
        {"condition",
         {"condition_level", "conditionLevel", "condition_name", "conditionName", "condition", "grade", "grade_name",
          "gradeName", "quality", "quality_level", "qualityLevel", QStringLiteral("成色"), QStringLiteral("成色等级"),
          QStringLiteral("外观"), "appearance"},
         "barcodePrintPage.spec.condition",
         QStringLiteral("成色")},
        {"version", {"version", QStringLiteral("版本")}, "productSharePage.specs.version", QStringLiteral("版本")},
        {"color",
         {"color", "colour", QStringLiteral("颜色"), QStringLiteral("颜色分类")},
         "saleDetailPage.specMap.color",
         QStringLiteral("颜色")},
        {"network",
         {"network", QStringLiteral("网络"), QStringLiteral("网络制式")},
         "saleDetailPage.specMap.network",
         QStringLiteral("网络")},
    };
    return specs;
}

// Accepts scalars only. An object, an array or null gives an empty text, which lookupSpecValue
// takes as "not here" and searches on.
QString valueAsText(const json::value &value)
{
    if (value.is_string() || value.is_number() || value.is_bool())
        return valueText(value);
    return {};
}

// The first value for a key stays and later duplicates are dropped, so the order in which callers
// add pairs is their priority. Keys are stored normalised: "Battery_Health" and "battery health"
// fill the same slot.
void addPair(json::object &map, const QString &key, const json::value &value)
{
    const QString normalized = BarcodePrintTexts::normalizeSpecKey(key);
    if (normalized.isEmpty() || map.contains(toJsonString(normalized)))
        return;
    map[toJsonString(normalized)] = value;
}

} // namespace barcode_print_texts
} // namespace

namespace BarcodePrintTexts {

using barcode_print_texts::re;

// A remark that is the literal word "null" counts as no remark. The comparison is exact, so "NULL"
// or "null." is kept as text.
QString normalizeRemarkText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed == QLatin1String("null") ? QString() : trimmed;
}

// Brings key spellings to one form by lowering case and removing whitespace, underscores, hyphens,
// slashes and colons: "Battery_Health：" becomes "batteryhealth". A key made only of such
// characters becomes empty, and callers skip it.
QString normalizeSpecKey(const QString &key)
{
    static const QRegularExpression noise = re(QStringLiteral("[\\s_\\-\\/\\\\:：]+"));
    QString out = key.trimmed().toLower();
    out.remove(noise);
    return out;
}

// Reads key and value pairs from free text in two passes, bracketed keys first and known labels
// second. Both fill one map where the first value wins, so a bracketed value beats a labelled one
// for the same key. "内存：256G 颜色：黑" gives 内存 = 256G and 颜色 = 黑.
json::object extractSpecPairsFromText(const QString &text)
{
    json::object map;
    static const QRegularExpression breaks = re(QStringLiteral("[\\n\\r|]+"));
    QString flat = text;
    flat.replace(breaks, QStringLiteral(" "));
    flat = barcode_print_texts::collapse(flat);
    if (flat.isEmpty())
        return map;
    // A pair is refused when its value is empty after normalising too, for example "null" or a
    // lone comma. The key then stays free for a later match.
    const auto add = [&map](const QString &key, const QString &value) {
        if (key.trimmed().isEmpty() || value.trimmed().isEmpty())
            return;
        const QString normalizedKey = normalizeSpecKey(key);
        // The key here is the one found in the text, so "storage: 256" becomes 256GB at once while
        // "内存: 256" stays 256. The latter gets its unit in buildOrderedPrintSpecs, which passes
        // the field name. Normalising twice does no harm, since "256GB" is no longer all digits.
        const QString normalizedValue = normalizePrintSpecValue(normalizedKey, value.trimmed());
        if (normalizedKey.isEmpty() || normalizedValue.isEmpty() || map.contains(toJsonString(normalizedKey)))
            return;
        map[toJsonString(normalizedKey)] = toJsonString(normalizedValue);
    };
    // Any words inside 【】 count as a key, not just the known ones, and the value runs up to the
    // next 【. "【内存】256G 【颜色】黑" yields two pairs.
    static const QRegularExpression brackets = re(QStringLiteral("【\\s*([^】]+?)\\s*】\\s*([^【]+)"));
    for (auto it = brackets.globalMatch(flat); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m.captured(1).trimmed(), m.captured(2).trimmed());
    }
    QStringList escaped;
    // Keys are escaped so that they match as plain text inside the pattern.
    for (const QString &key : barcode_print_texts::looseSpecKeys())
        escaped << QRegularExpression::escape(key);
    const QString k = escaped.join(QLatin1Char('|'));
    // A value runs to a run of separators followed by the next "key:" (or to the end). It is taken a whole run
    // of separators at a time where no key follows the run, so that a long run is not read again from each of
    // its characters by the test for the value's end; a run that a key follows is entered one character at a
    // time, and the value ends at its first character, as with one character at a time throughout. The text has
    // no line breaks (collapsed above), so this reads what ".+?" read.
    static const QRegularExpression labelled =
        re(QStringLiteral("(?:^|[\\s,，;；])(") + k // joined-text: ok (a pattern)
               + QStringLiteral(")\\s*[:：=]\\s*((?:[^\\s,，;；]|[\\s,，;；]++(?!(?:") + k
               + QStringLiteral(")\\s*[:：=])|[\\s,，;；])+?)(?=(?:[\\s,，;；]+(?:") + k + QStringLiteral(")\\s*[:：=])|$)"),
           true);
    // The pattern only looks ahead at the separators before the next key and does not consume
    // them. In "内存：256G 颜色：黑" the first match ends after 256G, and the space is left to serve as
    // the leading separator the second match requires.
    for (auto it = labelled.globalMatch(flat); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m.captured(1).trimmed(), m.captured(2).trimmed());
    }
    return map;
}

// Accepts the shapes in which specs are stored and returns one map. An object comes back as it is
// with its own key spelling, while arrays and text produce normalised keys, so a lookup must
// normalise the map's keys as well. Null, numbers and booleans give an empty map.
json::object decodeSpecMap(const json::value &value)
{
    if (value.is_object())
        return value.get_object();
    json::object map;
    if (value.is_array()) {
        for (const json::value &element : value.get_array()) {
            if (element.is_object()) {
                const json::object &item = element.get_object();
                const QString name = firstField(item, {"name", "label", "key", "title"});
                const QString itemValue = firstField(item, {"value", "text", "content", "desc"});
                // An element with both a name and a value is one named pair, such as {"name":
                // "内存", "value": "256G"}. Otherwise each of its fields is taken as a pair of its
                // own, which covers {"内存": "256G"}.
                if (!name.isEmpty() && !itemValue.isEmpty()) {
                    barcode_print_texts::addPair(map, name, toJsonString(itemValue));
                } else {
                    for (const auto &entry : item)
                        barcode_print_texts::addPair(map, toQString(entry.key()), entry.value());
                }
            } else if (element.is_string()) {
                for (const auto &entry : extractSpecPairsFromText(toQString(element.get_string())))
                    barcode_print_texts::addPair(map, toQString(entry.key()), entry.value());
            }
        }
        return map;
    }
    if (value.is_string() && !toQString(value.get_string()).trimmed().isEmpty()) {
        const QString text = toQString(value.get_string());
        json::object decoded = decodeMap(text);
        // When decodeMap gives an empty object, the text is read as labelled pairs instead.
        const json::object source = decoded.empty() ? extractSpecPairsFromText(text) : decoded;
        for (const auto &entry : source)
            barcode_print_texts::addPair(map, toQString(entry.key()), entry.value());
    }
    return map;
}

// Cleans one value and adds the unit its key calls for. "256" under storage becomes "256GB" and
// "89 ％" under battery becomes "89%", while "12+256" under storage is returned unchanged. An empty
// result means there is nothing to print. The key must already be in its field form, since it is
// compared exactly.
QString normalizePrintSpecValue(const QString &key, const QString &value)
{
    QString out = value.trimmed();
    // Done before the battery pattern below, which knows only the half-width percent sign.
    out.replace(QStringLiteral("％"), QStringLiteral("%"));
    // Cuts off record fields that were joined behind the value: "256G price: 3000" becomes "256G".
    // Whitespace must precede the field name, so a value that itself begins with "status:" is not
    // cut.
    static const QRegularExpression trailingFields = re(
        QStringLiteral("\\s+(?:operator_id|images?|photos?|store_id|user_id|product_id|created_at|updated_at|status|"
                       "quantity|price|cost|retail|wholesale|transfer|imei|barcode|code)\\s*[:=].*$"),
        true);
    out.remove(trailingFields);
    // Runs after the cut above because the cut can leave a separator behind: "黑色， imei: 1" first
    // becomes "黑色，" and then "黑色".
    static const QRegularExpression edges = re(QStringLiteral("^[,，;；\\s]+|[,，;；\\s]+$"));
    out.remove(edges);
    if (out.isEmpty() || out == QLatin1String("null"))
        return {};
    static const QRegularExpression digits = re(QStringLiteral("^\\d+$"));
    if (key == QLatin1String("storage") && digits.match(out).hasMatch())
        return out + QStringLiteral("GB");
    // The percent sign is optional and is written back once, so "89" and "89%" give the same text.
    // Text of another shape, such as a word, falls through unchanged.
    static const QRegularExpression percent = re(QStringLiteral("^(\\d{1,3})\\s*%?$"));
    if (key == QLatin1String("battery")) {
        const QRegularExpressionMatch m = percent.match(out);
        if (m.hasMatch())
            return m.captured(1) + QStringLiteral("%");
    }
    return out;
}

// Makes printable text from spec data in which formatSpec recognised no pair. Arrays are read
// recursively and contribute their first three usable elements, joined by spaces. Values that are
// neither text nor array give an empty result, which sends the caller to its next field.
QString sanitizeLooseSpecText(const json::value &value)
{
    if (value.is_array()) {
        QStringList kept;
        for (const json::value &element : value.get_array()) {
            const QString text = sanitizeLooseSpecText(element);
            if (!text.isEmpty())
                kept << text;
            if (kept.size() == 3)
                break;
        }
        return kept.join(QLatin1Char(' '));
    }
    if (!value.is_string())
        return {};
    static const QRegularExpression breaks = re(QStringLiteral("[\\n\\r|]+"));
    QString text = toQString(value.get_string());
    text.replace(breaks, QStringLiteral(" "));
    text = barcode_print_texts::collapse(text);
    // Text that starts like a JSON object or array is rejected, so braces and quotes do not end up
    // on the label.
    if (text.isEmpty() || text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))
        return {};
    // One record field name followed by a colon or equals sign rejects the whole text. This is
    // stricter than normalizePrintSpecValue, which keeps what stands before such a field.
    static const QRegularExpression recordField =
        re(QStringLiteral("(operator_id|images?|photos?|store_id|user_id|product_id|created_at|updated_at)\\s*[:=]"),
           true);
    if (recordField.match(text).hasMatch())
        return {};
    // Takes the model entry out of the spec text, up to the next known label: "型号：A1 内存：128G"
    // leaves "内存：128G". With no known label behind it, everything to the end goes. The model is
    // looked up for the title in formatInventoryProductName.
    static const QRegularExpression model = re(
        QStringLiteral("(?:^|[\\s,，;；])(?:规格型号|型号|model)\\s*[:：=]\\s*.+?(?=(?:[\\s,，;；]+(?:内存|memory|storage|存储|"
                       "容量|电池|battery|电池健康|成色|condition|颜色|color|colour|版本|version|网络|network)\\s*[:：=])|$)"),
        true);
    text.replace(model, QStringLiteral(" "));
    return barcode_print_texts::collapse(text);
}

// Adds the condition to a spec text unless it is already there. "128G" with "95新" gives "128G
// 成色：95新", "128G 规格：" gives "128G 规格：95新", and an empty text or a bare "规格：" gives "规格：95新".
QString mergeConditionIntoSpecText(const QString &spec, const QString &condition)
{
    const QString s = barcode_print_texts::collapse(spec);
    const QString c = barcode_print_texts::collapse(condition);
    // The colon is optional, so a text such as "128G 成色95新" also counts as stating its condition
    // and is left alone.
    static const QRegularExpression conditionLabel = re(QStringLiteral("(?:^|[\\s,，;；])(?:成色|condition)\\s*[:：]?"), true);
    if (c.isEmpty() || s.contains(c) || conditionLabel.match(s).hasMatch())
        return s;
    static const QRegularExpression bareLabel = re(QStringLiteral("^规格\\s*[:：]?\\s*$"));
    static const QRegularExpression endsWithLabel = re(QStringLiteral("规格\\s*[:：]\\s*$"));
    // The bare label is tested first because it also ends with the label. Such a text is rebuilt
    // from scratch below and not appended to.
    if (!s.isEmpty() && !bareLabel.match(s).hasMatch()) {
        if (endsWithLabel.match(s).hasMatch())
            return s + c;
        return s + QStringLiteral(" 成色：") + c; // joined-text: ok (the label's spec text: translateSpecLabels)
    }
    return QStringLiteral("规格：") + c; // joined-text: ok (as above)
}

namespace {
// Searches alias by alias and, for each alias, map by map. A preferred alias in a later map
// therefore beats a weaker one in an earlier map: "storage" in the specs wins over "memory" in the
// product itself. Blank and non-scalar values are passed over, and the text returned is trimmed
// and not empty.
std::optional<QString> lookupSpecValue(const QList<json::object> &maps, const QStringList &aliases)
{
    for (const QString &alias : aliases) {
        const QString key = normalizeSpecKey(alias);
        if (key.isEmpty())
            continue;
        for (const json::object &map : maps) {
            for (const auto &entry : map) {
                if (normalizeSpecKey(toQString(entry.key())) != key)
                    continue;
                const QString text = barcode_print_texts::valueAsText(entry.value()).trimmed();
                if (!text.isEmpty())
                    return text;
            }
        }
    }
    return std::nullopt;
}

// The product's own fields come first, so for the same alias they outrank the nested spec fields.
// The nested ones follow in the order of the list.
QList<json::object> specSources(const json::object &product)
{
    QList<json::object> sources{product};
    for (const char *key : {"formattedSpecs", "custom_specs", "specs", "spec", "specifications"}) {
        const auto it = product.find(key);
        if (it != product.end())
            sources << decodeSpecMap(it->value());
    }
    return sources;
}
} // namespace

// Gives label and value pairs in the order of printSpecs, at most one for each kind. A product
// with storage "256" and color "黑" gives 内存 with 256GB and 颜色 with 黑. The labels are already
// translated, so a caller that wants to recognise a kind must compare against the translated text.
QList<std::pair<QString, QString>> buildOrderedPrintSpecs(const json::object &product, const Translate &t)
{
    const QList<json::object> sources = specSources(product);
    QList<std::pair<QString, QString>> pairs;
    for (const auto &spec : barcode_print_texts::printSpecs()) {
        const std::optional<QString> found = lookupSpecValue(sources, spec.aliases);
        if (!found)
            continue;
        // The field name, not the alias that was found, selects the unit rule. This is where a
        // plain "256" stored under 内存 gains its GB.
        const QString value = normalizePrintSpecValue(QString::fromLatin1(spec.field), *found);
        if (!value.isEmpty())
            pairs.append({t(QString::fromLatin1(spec.labelKey), spec.chinese), value});
    }
    return pairs;
}

// Builds the spec line in three steps, each used only if the one before gave nothing: recognised
// pairs, then loose text with the condition merged in, then the condition alone. Without any of
// these the result is empty.
QString formatSpec(const json::object &product, const Translate &t)
{
    // Used only by the two fallbacks. When recognised pairs exist, the condition comes from them.
    const QString condition =
        firstField(product, {"condition_level", "conditionLevel", "condition_name", "conditionName", "condition",
                             "quality_level", "qualityLevel", "grade_name", "gradeName", "appearance", "外观"});
    QList<std::pair<QString, QString>> specs = buildOrderedPrintSpecs(product, t);
    if (!specs.isEmpty()) {
        // Storage and battery lead the order of printSpecs, so this cut cannot remove them and the
        // test below sees them whenever they were found.
        specs = specs.mid(0, 3);
        const QString memory = t(QStringLiteral("barcodePrintPage.spec.memory"), QStringLiteral("内存"));
        const QString battery = t(QStringLiteral("barcodePrintPage.spec.battery"), QStringLiteral("电池"));
        const QString conditionLabel = t(QStringLiteral("barcodePrintPage.spec.condition"), QStringLiteral("成色"));
        bool hasMemoryOrBattery = false;
        for (const auto &[label, value] : specs)
            if (label == memory || label == battery || label == QStringLiteral("规格") || label == QStringLiteral("内存")
                || label == QStringLiteral("电池"))
                hasMemoryOrBattery = true;
        QStringList parts;
        for (const auto &[label, value] : specs) {
            // Without memory or battery the condition takes over the general label 规格. Condition
            // 95新 and colour 黑 print as "规格：95新 颜色：黑", whereas with 128GB present the condition
            // keeps its own label.
            const QString shown = !hasMemoryOrBattery && label == conditionLabel ? QStringLiteral("规格") : label;
            parts << shown + QStringLiteral("：") + value; // joined-text: ok (the label's spec text: translateSpecLabels)
        }
        return parts.join(QLatin1Char(' '));
    }
    // The first field that leaves usable text decides, and the others are not joined to it.
    for (const char *key : {"formattedSpecs", "custom_specs", "specs", "spec", "specifications"}) {
        const auto it = product.find(key);
        if (it == product.end())
            continue;
        const QString loose = sanitizeLooseSpecText(it->value());
        if (!loose.isEmpty())
            return mergeConditionIntoSpecText(loose, condition);
    }
    return condition.isEmpty() ? QString() : QStringLiteral("规格：") + condition; // joined-text: ok (as above)
}

namespace {
// Picks the remark out of a spec text written as one line. The remark runs to the next known spec
// label or to the end: "内存：128G 备注：屏幕有划痕 颜色：黑" gives "屏幕有划痕".
QString notesFromJoinedSpecText(const QString &value)
{
    const QString text = normalizeRemarkText(firstNonEmpty({value}));
    if (text.isEmpty())
        return {};
    static const QRegularExpression notes = re(
        QStringLiteral("(?:^|[\\s,，;；|])(?:备注|notes|note|remarks|说明|商品备注)\\s*[:：]\\s*(.+?)(?=(?:[\\s,，;；|]+(?:内存|颜色|成色|"
                       "电池|storage|memory|color|condition|battery|版本|网络|型号|model)\\s*[:：])|$)"),
        true);
    const QRegularExpressionMatch m = notes.match(text);
    return m.hasMatch() ? normalizeRemarkText(m.captured(1)) : QString();
}
} // namespace

// Looks for a remark in three places, from explicit to vague: the product's own remark fields,
// then remark keys inside the spec maps, then a remark embedded in spec text. A "null" text counts
// as absent at each step, so the search goes on to the next place.
QString resolveProductRemark(const json::object &product)
{
    const QString direct =
        normalizeRemarkText(firstField(product, {"notes", "remark", "note", "remarks", "memo", "comment", "description"}));
    if (!direct.isEmpty())
        return direct;
    QList<json::object> maps;
    for (const char *key : {"custom_specs", "specs", "formattedSpecs"}) {
        const auto it = product.find(key);
        maps << (it == product.end() ? json::object{} : decodeSpecMap(it->value()));
    }
    // The product goes last, so for the same alias a remark in the specs comes before one in the
    // product. It is included because the aliases hold Chinese names that the direct lookup above
    // does not try.
    maps << product;
    if (const std::optional<QString> found =
            lookupSpecValue(maps, {QStringLiteral("备注"), "notes", "note", "remarks", "description", QStringLiteral("说明"),
                                   QStringLiteral("商品备注")})) {
        const QString remark = normalizeRemarkText(*found);
        if (!remark.isEmpty())
            return remark;
    }
    for (const char *key : {"custom_specs", "specs", "formattedSpecs", "spec"}) {
        const QString remark = notesFromJoinedSpecText(fieldText(product, key));
        if (!remark.isEmpty())
            return remark;
    }
    return {};
}

// ---- product texts ---------------------------------------------------------------------------------------------

QString productTitleKey(const QString &text)
{
    // A key for comparing titles, not for showing them: "iPhone-15 Pro" and "iphone15pro" both
    // become "iphone15pro".
    static const QRegularExpression noise = re(QStringLiteral("[\\s\\-_\\/]+"));
    QString key = text.trimmed().toLower();
    key.remove(noise);
    return key;
}

// Joins texts with spaces and drops those whose title key has been seen, keeping the first
// spelling. "手机", "iPhone 15" and "iphone-15" give "手机 iPhone 15".
QString joinUniqueText(const QStringList &texts)
{
    QStringList kept;
    QStringList seen;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString key = productTitleKey(trimmed);
        if (seen.contains(key))
            continue;
        seen << key;
        kept << trimmed;
    }
    return kept.join(QLatin1Char(' '));
}

QString normalizePrice(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        return QString::number(value, 'f', 2);
    return text.trimmed().isEmpty() ? QStringLiteral("0.00") : text;
}

// Brings store ids to the prefixed form: "12" becomes "store_user_12", while an id that has the
// prefix or is not all digits stays as it is. Blank and "null" give an empty id.
QString normalizeStoreId(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    if (trimmed.startsWith(QLatin1String("store_user_"), Qt::CaseInsensitive))
        return trimmed;
    static const QRegularExpression digits = re(QStringLiteral("^\\d+$"));
    return digits.match(trimmed).hasMatch() ? QStringLiteral("store_user_") + trimmed : trimmed;
}

// Store fields are tried before user fields. A numeric user id then gets the same prefix as a
// numeric store id, so either source ends in one form.
QString resolveProductStoreId(const json::object &record)
{
    QString id = firstField(record, {"store_id", "storeId", "inventory_store_id", "inventoryStoreId", "store_user_id",
                                     "storeUserId"});
    if (id.isEmpty())
        id = firstField(record, {"operator", "operator_id", "user_id", "userId", "boss_user_id", "bossUserId",
                                 "owner_user_id", "ownerUserId"});
    return normalizeStoreId(id);
}

// The whole name must equal a listed word after productTitleKey, so 手机 is generic but 手机壳 is not.
// An empty name also counts as generic.
bool isGenericPrintCategoryName(const QString &name)
{
    static const QStringList generic{QStringLiteral("手机"),     QStringLiteral("二手机"), QStringLiteral("二手"),
                                     QStringLiteral("新机"),     QStringLiteral("全新"),   QStringLiteral("全新机"),
                                     QStringLiteral("库存"),     QStringLiteral("商品"),   QStringLiteral("配件"),
                                     QStringLiteral("维修工具"), QStringLiteral("其他"),   QStringLiteral("未分类"),
                                     QStringLiteral("数码"),     QStringLiteral("数码产品")};
    const QString key = productTitleKey(name);
    return key.isEmpty() || generic.contains(key);
}

// Prefers the name that contains the other: "iPhone 15" and "iPhone 15 Pro" give the second. For
// equal keys the longer spelling wins, so "iPhone 15" beats "iPhone15". Unrelated names give the
// first argument, so callers pass the preferred source first.
QString pickMoreCompleteProductName(const QString &a, const QString &b)
{
    const QString ka = productTitleKey(a);
    const QString kb = productTitleKey(b);
    if (ka.isEmpty())
        return b;
    if (kb.isEmpty())
        return a;
    if (ka == kb)
        return b.size() > a.size() ? b : a;
    if (ka.contains(kb))
        return a;
    if (kb.contains(ka))
        return b;
    return a;
}

// Removes category and maker words in front of the real name: "二手机 > 苹果 > iPhone 13" becomes
// "iPhone 13". The loop repeats until a pass changes nothing.
QString stripPrintTitleNoisePrefix(const QString &title)
{
    const QString start = barcode_print_texts::collapse(firstNonEmpty({title}));
    if (start.isEmpty())
        return {};
    // The category word goes only when a known brand, a Latin letter or a digit follows. That
    // condition keeps 手机壳 whole, where removing the prefix would leave just 壳.
    static const QRegularExpression category = re(
        QStringLiteral("^(?:手机|二手机|二手手机|新机|全新机|商品|库存)\\s*(?:[>›\\-/|\\\\]\\s*)?(?=(?:i\\s*Phone|iPhone|Apple|苹果|华为|"
                       "荣耀|小米|Redmi|红米|OPPO|vivo|iQOO|IQOO|一加|真我|三星|魅族|Mate|P\\d|nova|Magic|Find|Reno|K\\d|Note|"
                       "[A-Za-z0-9]))"),
        true);
    // The maker is dropped only before one of its own product lines, so "Apple iPad" becomes
    // "iPad" but "Apple 充电器" keeps its maker.
    static const QRegularExpression maker =
        re(QStringLiteral("^(?:苹果|Apple)\\s*(?:[>›\\-/|\\\\]\\s*)?(?=(?:i\\s*Phone|iPhone|iPad|iWatch|Watch|MacBook|AirPods))"),
           true);
    QString previous;
    QString current = start;
    while (!current.isEmpty() && current != previous) {
        QString next = current;
        next.remove(category);
        next.remove(maker);
        next = barcode_print_texts::collapse(next);
        previous = current;
        current = next;
    }
    return current.isEmpty() ? start : current;
}

// Strips the prefixes and then removes repetition. A title that is the same phrase twice is
// halved: "iPhone 15 iPhone 15" has four words, both halves are equal, and "iPhone 15" remains.
// Other titles go word by word through the shared product name helpers.
QString normalizePrintProductTitle(const QString &title)
{
    const QString t = stripPrintTitleNoisePrefix(title);
    if (t.isEmpty())
        return {};
    const QStringList words = t.split(QLatin1Char(' '));
    if (words.size() % 2 == 0) {
        const QString first = words.mid(0, words.size() / 2).join(QLatin1Char(' ')).trimmed();
        const QString second = words.mid(words.size() / 2).join(QLatin1Char(' ')).trimmed();
        if (!first.isEmpty() && first.compare(second, Qt::CaseInsensitive) == 0)
            return first;
    }
    return combineProductNameParts(uniqueProductNameParts(words));
}

// Composes a name from brand, model and the model written in the specs, for records whose display
// fields may be poor. An empty result tells formatProductName to try another source.
QString formatInventoryProductName(const json::object &product)
{
    const QString brand = firstField(product, {"parent_category_name", "parentCategoryName", "parent_name",
                                               "main_category_name", "mainCategoryName", "brand", "brand_name",
                                               "brandName"});
    const QString category = firstField(product, {"sub_category_name", "subCategoryName", "child_category_name",
                                                  "childCategoryName", "category_name", "categoryName",
                                                  "subcategory_name"});
    QString model = firstField(product, {"model", "model_name", "modelName"});
    // A specific category replaces the model field, so category "iPhone 15 Pro" is used in its
    // place, while a generic one such as 手机 leaves the model alone.
    if (!isGenericPrintCategoryName(category) && !category.isEmpty())
        model = category;
    QString specModel;
    for (const char *key : {"custom_specs", "specs", "formattedSpecs", "productSpecs", "description"}) {
        const auto it = product.find(key);
        if (it == product.end())
            continue;
        specModel = extractProductSpecValue(it->value(), {QStringLiteral("规格型号"), QStringLiteral("型号")});
        if (!specModel.isEmpty())
            break;
    }
    // A brand by itself is not accepted as a product name.
    if (!brand.isEmpty() && model.isEmpty() && specModel.isEmpty())
        return {};
    return combineProductNameParts(uniqueProductNameParts({brand, model, specModel}));
}

// Tries the sources from best to weakest: the accessory name, the stored display fields weighed
// against the composed inventory name, the general display name, category with model, and last the
// raw name fields. Candidates pass through normalizePrintProductTitle before they are compared, so
// prefixes and repeats do not sway the choice.
QString formatProductName(const json::object &product, const Translate &t)
{
    const QString fallback = t(QStringLiteral("barcodePrintPage.preview.productNameFallback"), QStringLiteral("商品名称"));
    const auto usable = [&fallback](const QString &text) {
        const QString trimmed = text.trimmed();
        return !trimmed.isEmpty() && trimmed != QStringLiteral("未知商品") && trimmed != fallback
               && trimmed != QStringLiteral("商品名称");
    };
    if (isAccessoryProduct(product)) {
        const QString accessory = normalizePrintProductTitle(getProductDisplayName(product));
        if (usable(accessory))
            return accessory;
    }
    QString display;
    // Reads on through the list after the first hit, because a later field may be fuller. With
    // list_display_name "iPhone 15" and name "iPhone 15 Pro", the second contains the first and
    // replaces it. An unrelated later name changes nothing.
    for (const char *key : {"list_display_name", "listDisplayName", "inventory_display_name", "inventoryDisplayName",
                            "listName", "list_name", "displayName", "display_name", "finalName", "product_name",
                            "goods_name", "name", "title"}) {
        const QString candidate = normalizePrintProductTitle(firstNonEmpty({fieldText(product, key)}));
        if (!usable(candidate))
            continue;
        display = display.isEmpty() ? candidate : pickMoreCompleteProductName(display, candidate);
    }
    const QString inventory = normalizePrintProductTitle(formatInventoryProductName(product));
    // The stored display name keeps priority here too. The inventory name replaces it only if it
    // contains it, or is a longer spelling of the same name.
    if (!display.isEmpty())
        return usable(inventory) ? pickMoreCompleteProductName(display, inventory) : display;
    if (usable(inventory))
        return inventory;
    const QString shown = normalizePrintProductTitle(getProductDisplayName(product));
    if (usable(shown))
        return shown;
    const QString category =
        firstField(product, {"category_name", "subcategory_name", "sub_category_name", "categoryName"});
    const QString joined = normalizePrintProductTitle(joinUniqueText({category, fieldText(product, "model")}));
    if (!joined.isEmpty())
        return joined;
    // Empty when the shop gave the product no name: the stand-in is the label's own word, shown in the language of
    // the moment and never stored in the record that goes to the printer and the print log.
    return normalizePrintProductTitle(firstNonEmpty({fieldText(product, "name"), fieldText(product, "displayName"),
                                                     fieldText(product, "display_name"), fieldText(product, "title"),
                                                     fieldText(product, "model")}));
}

// Accepts printable ASCII, codes 32 to 126. An empty text passes as well, so emptiness has to be
// tested separately, as firstBarcodeValue does.
bool isSupportedBarcodeValue(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// Returns the first value that can be encoded and skips the rest without altering them: from
// "手机01", "null" and "A-12" it picks "A-12". An empty result means none qualified.
QString firstBarcodeValue(const QStringList &values)
{
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
            continue;
        if (isSupportedBarcodeValue(trimmed))
            return trimmed;
    }
    return {};
}

// Uses an existing code if one can be encoded, and otherwise builds one from the date and the id:
// id 57 created on "2024-03-05 10:20:00" gives "2024030557". Without an id the result is empty, so
// a bare date is not passed off as a code.
QString generateProductCode(const json::object &product, const QDate &today)
{
    const QString code = firstBarcodeValue({fieldText(product, "product_code"), fieldText(product, "barcode"),
                                            fieldText(product, "imei"), fieldText(product, "code")});
    if (!code.isEmpty())
        return code;
    const QString id = firstField(product, {"id", "product_id", "productId"});
    if (id.isEmpty())
        return {};
    QString created = firstField(product, {"created_at", "added_at", "purchase_date", "createdAt"});
    // Puts the T of the ISO format between date and time, since stored times may have a space
    // there.
    created.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDate date;
    if (!created.isEmpty()) {
        QDateTime parsed = QDateTime::fromString(created, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(created, Qt::ISODate);
        // A time with a zone is converted to local time before its day is taken.
        // "2024-03-05T20:00:00Z" counts as 6 March at UTC+8, so the code depends on the machine's
        // zone. If the time does not parse, the first ten characters are tried as a date, and
        // failing that today is used.
        if (parsed.isValid())
            date = parsed.timeSpec() == Qt::LocalTime ? parsed.date() : parsed.toLocalTime().date();
        else
            date = QDate::fromString(created.left(10), Qt::ISODate);
    }
    if (!date.isValid())
        date = today;
    return date.toString(QStringLiteral("yyyyMMdd")) + id;
}

// Returns a copy of the record with the label fields filled in; fields not written here pass
// through. Values are computed from the source and not from the half-filled copy, so the order of
// the assignments does not matter. Keep it that way when adding a field, because several of them
// fall back on one another.
json::object normalizeProduct(const json::object &source, const Translate &t)
{
    json::object product = source;
    const QString code = generateProductCode(source);
    product["id"] = toJsonString(firstField(source, {"id", "product_id", "productId"}));
    product["name"] = toJsonString(formatProductName(source, t));
    product["spec"] = toJsonString(formatSpec(source, t));
    product["product_code"] = toJsonString(code);
    product["code"] = toJsonString(code);
    // Without an IMEI this field takes the record's code, then its barcode, then the generated
    // code. A record with only id 57 and a date therefore carries the same generated text in all
    // four code fields.
    product["imei"] = toJsonString(firstNonEmpty({fieldText(source, "imei"), fieldText(source, "code"),
                                                  fieldText(source, "barcode"), code}));
    product["barcode"] = toJsonString(firstNonEmpty({fieldText(source, "barcode"), fieldText(source, "code"), code}));
    // Selling prices are tried before cost, which stands in when they are missing; sale_price
    // comes after both. A numeric price is stored as text with two decimals.
    product["retail_price"] = toJsonString(normalizePrice(
        firstField(source, {"retail_price", "retail", "price", "cost_price", "cost", "sale_price"})));
    const QString remark = resolveProductRemark(source);
    product["remark"] = toJsonString(remark);
    product["notes"] = toJsonString(remark);
    // A null custom_specs is treated like a missing one and gives way to specs. The key is set in
    // every case, to null if neither exists, so readers of the result find it.
    const auto custom = source.find("custom_specs");
    if (custom != source.end() && !custom->value().is_null())
        product["custom_specs"] = custom->value();
    else if (const auto specs = source.find("specs"); specs != source.end())
        product["custom_specs"] = specs->value();
    else
        product["custom_specs"] = nullptr;
    return product;
}

json::object sampleProduct(const QString &productId)
{
    const QString id = productId.isEmpty() ? QStringLiteral("demo") : productId;
    const QString code = id == QLatin1String("demo") ? QStringLiteral("DEMO001") : id;
    json::object product;
    product["id"] = toJsonString(id);
    product["name"] = "";
    // The example spec is the client's: the preview shows it in the language of the moment, and it is never
    // stored in the record as if the shop had typed it.
    product["spec"] = "";
    // isSampleProduct recognises the record by this mark alone, so a copy must keep it.
    product[sampleProductKey] = true;
    product["remark"] = "";
    product["retail_price"] = "99.00";
    for (const char *key : {"product_code", "code", "imei", "barcode"})
        product[key] = toJsonString(code);
    return product;
}

// Only a boolean true counts. A missing key, the text "true" or the number 1 does not make a
// record a sample.
bool isSampleProduct(const json::object &product)
{
    const auto it = product.find(sampleProductKey);
    return it != product.end() && it->value().is_bool() && it->value().get_bool();
}

QString productName(const json::object &product)
{
    return firstNonEmpty({fieldText(product, "name"), fieldText(product, "displayName"),
                          fieldText(product, "display_name"), fieldText(product, "title"), fieldText(product, "model")});
}

QString productSpec(const json::object &product)
{
    return firstField(product, {"spec", "specs", "specifications"});
}

// Searches the same fields in the same order as generateProductCode but does not build a code, so
// it is empty when no field can be encoded.
QString productCode(const json::object &product)
{
    return firstBarcodeValue({fieldText(product, "product_code"), fieldText(product, "barcode"),
                              fieldText(product, "imei"), fieldText(product, "code")});
}

// Unlike productCode this does not test whether the text can be encoded, so it suits printed text
// and not the bars.
QString productImei(const json::object &product)
{
    return firstField(product, {"imei", "product_code", "code", "barcode"});
}

// Picks the first filled price field as it stands, without formatting. The closing "0.00" keeps
// the result from being empty.
QString productPrice(const json::object &product)
{
    return firstNonEmpty({fieldText(product, "retail_price"), fieldText(product, "retail"), fieldText(product, "price"),
                          fieldText(product, "cost_price"), fieldText(product, "cost"), QStringLiteral("0.00")});
}

QString productRemark(const json::object &product)
{
    return normalizeRemarkText(resolveProductRemark(product));
}

// ---- the label's own lines -------------------------------------------------------------------------------------

QString normalizePrintTitleForLabel(const QString &title)
{
    // Only prefixes are removed here. Repeated words were already handled by
    // normalizePrintProductTitle when the record was built.
    return stripPrintTitleNoisePrefix(title);
}

// Shortens a price for print: "1,299.00" becomes "1299", "12.50" becomes "12.5" and blank becomes
// "0". Text that is not a plain number, such as 面议, is returned trimmed with its commas intact.
QString formatPrintPriceText(const QString &price)
{
    QString trimmed = price.trimmed();
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("0");
    QString plain = trimmed;
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    static const QRegularExpression number = re(QStringLiteral("^-?\\d+(?:\\.\\d+)?$"));
    if (!number.match(plain).hasMatch())
        return trimmed;
    if (!plain.contains(QLatin1Char('.')))
        return plain;
    static const QRegularExpression zeros = re(QStringLiteral("\\.0+$"));
    if (zeros.match(plain).hasMatch())
        return plain.remove(zeros);
    // Keeps the decimals up to the last non-zero digit, so "10.050" becomes "10.05". Whole amounts
    // such as "12.00" were dealt with just above.
    static const QRegularExpression trailing = re(QStringLiteral("(\\.\\d*?[1-9])0+$"));
    return plain.replace(trailing, QStringLiteral("\\1"));
}

// Puts the price behind the cleaned title, as in "iPhone 15  ¥4999", with two spaces between them.
QString buildTitlePriceText(const QString &title, const QString &price, bool priceShown)
{
    const QString cleaned = normalizePrintTitleForLabel(title);
    if (!priceShown)
        return cleaned;
    return cleaned + QStringLiteral("  ¥") + formatPrintPriceText(price);
}

// Splits a spec line into at most three labelled segments, one for each known kind. "颜色：黑 成色：95新
// 电池：90% 内存：256GB" comes back as memory, battery and condition, and the colour is dropped by the
// limit. Unlabelled values are classified by their form, so "256G 90% 全新" gives "内存：256G",
// "电池：90%" and "成色：全新".
QStringList buildSpecSegments(const QString &specText)
{
    const QString labels = QStringLiteral("电池健康|battery_health|storage_spec|condition_level|颜色分类|成色|condition|规格|内存|"
                                          "memory|storage|存储|容量|电池|battery|颜色|color|colour|版本|version|网络|network");
    static const QRegularExpression labelPattern =
        re(QStringLiteral("^(?:") + labels + QStringLiteral(")\\s*[:：=]\\s*"), true); // joined-text: ok (a pattern)
    static const QRegularExpression splitBeforeLabel =
        re(QStringLiteral("[\\s,，;；|]+(?=(?:") + labels + QStringLiteral(")\\s*[:：=])"), true); // joined-text: ok (a pattern)
    static const QRegularExpression spaces = re(QStringLiteral("\\s+"));
    const QString text = specText.trimmed();
    // Text that starts with a label is cut only in front of known labels, so a value with spaces,
    // such as "成色：95新 有划痕", stays whole. Other text is cut at each run of whitespace.
    const QStringList parts = labelPattern.match(text).hasMatch() ? text.split(splitBeforeLabel) : text.split(spaces);

    // Pairs a kind's name with the labels that mark it; the names must match those in the ordering
    // loop below.
    struct Kind {
        const char *name;
        QRegularExpression pattern;
    };
    // 规格 is listed under memory, so "规格：95新" ranks as the memory segment, and a later 内存 segment
    // is dropped as a duplicate of that kind.
    static const QList<Kind> kinds{
        {"memory", re(QStringLiteral("^(?:内存|memory|规格|storage_spec|storage|存储|容量)\\s*[:：=]"), true)},
        {"battery", re(QStringLiteral("^(?:电池健康|电池|battery_health|battery)\\s*[:：=]"), true)},
        {"version", re(QStringLiteral("^(?:版本|version)\\s*[:：=]"), true)},
        {"condition", re(QStringLiteral("^(?:成色|condition_level|condition)\\s*[:：=]"), true)},
        {"color", re(QStringLiteral("^(?:颜色分类|颜色|color|colour)\\s*[:：=]"), true)},
        {"network", re(QStringLiteral("^(?:网络|network)\\s*[:：=]"), true)},
    };
    static const QRegularExpression memoryValue = re(QStringLiteral("^\\d+\\s*(?:GB|G|TB|T)$"), true);
    static const QRegularExpression batteryValue = re(QStringLiteral("^\\d{1,3}\\s*[%％]$"));
    static const QRegularExpression conditionWords = re(QStringLiteral("全新|二手|准新|成色"), true);
    static const QStringList conditionValues{QStringLiteral("全新"), QStringLiteral("二手"), QStringLiteral("准新"),
                                             QStringLiteral("靓机"), QStringLiteral("小花"), QStringLiteral("大花"),
                                             QStringLiteral("保修"), QStringLiteral("官换"), QStringLiteral("演示机"),
                                             QStringLiteral("优品"), QStringLiteral("良品"), QStringLiteral("旧")};
    const auto stripLabel = [](const QString &part) {
        QString stripped = part;
        stripped.remove(labelPattern);
        return stripped.trimmed();
    };
    // A label decides the kind first, and only a part without a known one is judged by its value.
    // "95新" without a label matches none of the value tests and is therefore "other".
    const auto kindOf = [&](const QString &part) -> QString {
        for (const Kind &kind : kinds)
            if (kind.pattern.match(part).hasMatch())
                return QString::fromLatin1(kind.name);
        const QString stripped = stripLabel(part);
        if (memoryValue.match(stripped).hasMatch())
            return QStringLiteral("memory");
        if (batteryValue.match(stripped).hasMatch())
            return QStringLiteral("battery");
        if (conditionWords.match(stripped).hasMatch() || conditionValues.contains(stripped))
            return QStringLiteral("condition");
        return QStringLiteral("other");
    };

    // These are the labels left as they are. Other aliases and an equals sign are rewritten, so
    // "storage: 256GB" becomes "内存：256GB" and "电池健康：90%" becomes "电池：90%". translateSpecLabels
    // depends on it, since it knows only a few labels followed by a colon.
    static const QRegularExpression memoryLabelled = re(QStringLiteral("^(?:内存|规格)\\s*[:：]"));
    static const QRegularExpression batteryLabelled = re(QStringLiteral("^电池\\s*[:：]"));
    static const QRegularExpression conditionLabelled = re(QStringLiteral("^(?:成色|规格)\\s*[:：]"));
    QStringList seen;
    QStringList first, later;
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const QString kind = kindOf(part);
        const QString stripped = stripLabel(part);
        if (stripped.isEmpty())
            continue;
        // The first segment of a kind wins. Unclassified parts are compared by their full text, so
        // several different ones can remain.
        const QString identity = kind == QLatin1String("other") ? QStringLiteral("other:") + part : kind;
        if (seen.contains(identity))
            continue;
        seen << identity;
        QString shown = part;
        if (kind == QLatin1String("memory") && !memoryLabelled.match(part).hasMatch())
            shown = QStringLiteral("内存：") + stripped; // joined-text: ok (a segment: translateSpecLabels shows it)
        else if (kind == QLatin1String("battery") && !batteryLabelled.match(part).hasMatch())
            shown = QStringLiteral("电池：") + stripped; // joined-text: ok (as above)
        else if (kind == QLatin1String("condition") && !conditionLabelled.match(part).hasMatch())
            shown = QStringLiteral("成色：") + stripped; // joined-text: ok (as above)
        // Network and unclassified parts get only the places the main kinds leave free.
        if (kind == QLatin1String("network") || kind == QLatin1String("other"))
            later << shown;
        else
            first << shown;
    }
    // Within the first group the order is memory, battery, condition, version, colour.
    QStringList ordered;
    // Kinds are worked out again from the text to be shown. This loses no segment, because each
    // label written above leads kindOf back to the same kind; a new rewritten label must keep that
    // property.
    for (const char *kind : {"memory", "battery", "condition", "version", "color"})
        for (const QString &segment : first)
            if (kindOf(segment) == QLatin1String(kind))
                ordered << segment;
    ordered << later;
    return ordered.mid(0, 3);
}

// Translates a spec text for display. The lookup is expected to return its input when it knows no
// translation, so an unchanged result means "none". A translation of the whole text wins, and
// otherwise labels are replaced one by one: with 内存 translated as Memory, "内存：256GB" becomes
// "Memory: 256GB".
QString translateSpecLabels(const QString &text, const std::function<QString(const QString &)> &literal)
{
    const QString whole = literal(text);
    if (whole != text)
        return whole;
    static const QRegularExpression labelled = re(QStringLiteral("(内存|电池|成色|规格)[:：]"));
    QString shown;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = labelled.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString label = match.captured(1);
        const QString translated = literal(label);
        shown += text.mid(from, match.capturedStart() - from);
        // An untranslated label is copied with its original colon, so Chinese text comes through
        // unchanged.
        shown += translated == label ? match.captured(0) : translated + QStringLiteral(": ");
        from = match.capturedEnd();
    }
    return shown + text.mid(from);
}

// Estimates a width in millimetres from the font size without measuring glyphs. "内存：8G" at 2 mm
// has three wide characters at 1.96 and two narrow ones at 1.16, together 8.2 mm. The full-width
// colon counts as wide.
double estimateNativeSpecTextWidthMm(const QString &text, double fontMm)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // The floor keeps a zero or negative font size from producing a width that fits anywhere.
    const double f = std::max(fontMm, 0.8);
    double width = 0;
    // Walks whole code points, so a character stored as a surrogate pair is counted once.
    for (const uint code : trimmed.toUcs4()) {
        if (code == ' ')
            width += 0.32 * f;
        else if (code > 0xFF)
            width += 0.98 * f;
        else
            width += 0.58 * f;
    }
    return std::round(width * 100) / 100;
}

// Tells whether the segments fit side by side with a minimum gap between neighbours. Three
// segments of 8.2 mm need 24.6 mm plus two gaps: about 27 mm in all on a 40 mm label and 26.2 mm
// on a 30 mm one. Fewer than two segments give false, as there is nothing to distribute.
bool fitsNativeDistributedSpec(const QStringList &segments, double fontMm, double availableMm, int labelWidthMm)
{
    if (segments.size() < 2)
        return false;
    double sum = 0;
    for (const QString &segment : segments)
        sum += estimateNativeSpecTextWidthMm(segment, fontMm);
    sum += (segments.size() - 1) * (labelWidthMm > 30 ? 1.2 : 0.8);
    return sum <= availableMm;
}

} // namespace BarcodePrintTexts
