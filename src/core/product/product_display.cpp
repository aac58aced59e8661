#include "core/product/product_display.h"

#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {
namespace product_display {

// ---- text forms --------------------------------------------------------------------------------------------

// Fractional numbers keep their decimal point (1.0 -> "1.0"); very large or very small ones use an exponent.
QString fractionalText(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    std::array<char, 64> buffer{};
    const double magnitude = std::fabs(number);
    const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    if (!exponent && !text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

QString rawText(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::null:
        return {};
    case json::kind::string:
        return toQString(value.get_string());
    case json::kind::int64:
        return QString::number(value.get_int64());
    case json::kind::uint64:
        return QString::number(value.get_uint64());
    case json::kind::double_:
        return fractionalText(value.get_double());
    case json::kind::bool_:
        return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case json::kind::array: {
        QStringList items;
        for (const json::value &item : value.get_array())
            items << normalizeProductText(item);
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case json::kind::object: {
        QStringList items;
        for (const auto &entry : value.get_object())
            items << toQString(entry.key()) + QLatin1String(": ") + normalizeProductText(entry.value());
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

const json::value *find(const json::object &record, std::string_view key)
{
    return record.if_contains(key);
}

// A member that is present and not null.
const json::value *holding(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

const json::value *findByText(const json::object &record, const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    return record.if_contains(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// Every run of white space becomes one blank.
QString collapseWhiteSpace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (isEcmaWhiteSpace(c)) {
            if (!inRun)
                out += QLatin1Char(' ');
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

QString removeWhiteSpace(const QString &text)
{
    static const QRegularExpression runs = ecmaRegex(QStringLiteral("\\s+"));
    return QString(text).remove(runs);
}

// Lower-cased with every run of white space or hyphens turned into one underscore.
QString underscoredKey(const QString &text)
{
    static const QRegularExpression runs = ecmaRegex(QStringLiteral("[\\s-]+"));
    return text.toLower().replace(runs, QStringLiteral("_"));
}

// Text form, all white space removed, lower-cased.
QString productSpecCompareText(const QString &text)
{
    return removeWhiteSpace(text).toLower();
}

bool isEmptyProductSpecValue(const json::value &value)
{
    if (value.is_array() || value.is_object())
        return false;
    static const QStringList emptyWords = {
        QString(),
        QStringLiteral("null"),
        QStringLiteral("undefined"),
        QStringLiteral("array"),
        QStringLiteral("object"),
        QStringLiteral("[object object]"),
        QStringLiteral("[]"),
        QStringLiteral("{}"),
    };
    return emptyWords.contains(normalizeProductText(value).toLower());
}

bool isEmptyProductSpecValue(const json::value *value)
{
    return !value || isEmptyProductSpecValue(*value);
}

// ---- vocabulary tables -------------------------------------------------------------------------------------

const QList<QPair<QString, QStringList>> &fieldKeyTable()
{
    static const QList<QPair<QString, QStringList>> table = [] {
        const struct {
            const char *key;
            const char *synonyms; // '|' separated, already lower-case
        } rows[] = {
            {"product_name", "商品名称|产品名称|货品名称|product_name|goods_name|display_name|original_name"},
            {"condition", "成色|品相|外观|condition|condition_level"},
            {"color", "颜色|配色|机身颜色|机身配色|color|colour"},
            {"applicable_model", "适用机型|适配机型|兼容机型|applicable_model|applicable model"},
            {"barcode", "条码|编码|barcode|bar_code|sku"},
            {"serial_number", "序列号|串号|sn|s/n|serial|serial_number|serial number"},
            {"model", "型号|model|model_name|model name"},
            {"storage", "内存|存储容量|存储|storage|memory|capacity|rom"},
            {"battery", "电池|电池健康|电池健康度|battery|battery_health|battery health"},
            {"repair_status", "维修状态|维修情况|维修记录|保修情况|保修状态|保修|repair_status|repair status|"
                              "repair history|warranty"},
            {"description", "描述|商品描述|description"},
            {"notes", "备注|note|notes|remark|remarks"},
            {"brand", "品牌|brand|brand_name|brand name"},
            {"network", "网络|网络制式|network|network_type|network type"},
            {"version", "版本|系统版本|version|system_version|system version"},
        };
        QList<QPair<QString, QStringList>> built;
        for (const auto &row : rows)
            built.append({QString::fromUtf8(row.key), QString::fromUtf8(row.synonyms).split(QLatin1Char('|'))});
        return built;
    }();
    return table;
}

QString canonicalKeyOfText(const QString &text)
{
    const QString candidate = ecmaTrim(text.toLower());
    if (candidate.isEmpty())
        return {};
    for (const auto &row : fieldKeyTable()) {
        if (row.second.contains(candidate))
            return row.first;
    }
    return {};
}

// Label of a definition map: displayName, name, spec_name.
QString definitionLabel(const json::object &definition)
{
    return pickFirstProductField(definition, {"displayName", "name", "spec_name"});
}

QString definitionId(const json::object &definition)
{
    return pickFirstProductField(definition, {"id", "spec_id"});
}

const json::object &asObject(const json::value &value)
{
    return objectOrEmpty(value);
}

int displayRank(const QString &fieldKey)
{
    static const QHash<QString, int> ranks = {
        {QStringLiteral("model"), 0},   {QStringLiteral("applicable_model"), 0}, {QStringLiteral("brand"), 1},
        {QStringLiteral("color"), 2},   {QStringLiteral("storage"), 3},          {QStringLiteral("battery"), 4},
        {QStringLiteral("condition"), 5}, {QStringLiteral("network"), 6},        {QStringLiteral("version"), 7},
        {QStringLiteral("description"), 8}, {QStringLiteral("notes"), 9},
    };
    return ranks.value(fieldKey, 90);
}

void sortByDisplayRank(QList<ProductSpecification> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ProductSpecification &a, const ProductSpecification &b) {
        return displayRank(a.fieldKey) < displayRank(b.fieldKey);
    });
}

// Record keys where a configured specification's value may stand as a plain field.
QStringList storedFieldAliases(const QString &fieldKey)
{
    static const QHash<QString, QStringList> aliases = {
        {QStringLiteral("model"), {QStringLiteral("model"), QStringLiteral("model_name"), QStringLiteral("applicable_model")}},
        {QStringLiteral("applicable_model"),
         {QStringLiteral("applicable_model"), QStringLiteral("model"), QStringLiteral("model_name")}},
        {QStringLiteral("color"), {QStringLiteral("color"), QStringLiteral("colour")}},
        {QStringLiteral("storage"),
         {QStringLiteral("storage"), QStringLiteral("memory"), QStringLiteral("capacity"), QStringLiteral("rom")}},
        {QStringLiteral("battery"), {QStringLiteral("battery_health"), QStringLiteral("battery")}},
        {QStringLiteral("condition"), {QStringLiteral("condition_level"), QStringLiteral("condition")}},
        {QStringLiteral("network"), {QStringLiteral("network"), QStringLiteral("network_type")}},
        {QStringLiteral("version"), {QStringLiteral("version"), QStringLiteral("system_version")}},
        {QStringLiteral("serial_number"),
         {QStringLiteral("serial_number"), QStringLiteral("serial"), QStringLiteral("sn")}},
        {QStringLiteral("description"), {QStringLiteral("description")}},
        {QStringLiteral("notes"), {QStringLiteral("notes"), QStringLiteral("note"), QStringLiteral("remarks")}},
    };
    const auto it = aliases.constFind(fieldKey);
    return it != aliases.constEnd() ? *it : QStringList{fieldKey};
}

// Product editing: the record field written for a configured specification, by its label.
const QList<QPair<QString, QStringList>> &editFieldTable()
{
    static const QList<QPair<QString, QStringList>> table = {
        {QStringLiteral("model"), {QStringLiteral("型号"), QStringLiteral("model"), QStringLiteral("model_name")}},
        {QStringLiteral("color"),
         {QStringLiteral("颜色"), QStringLiteral("配色"), QStringLiteral("机身颜色"), QStringLiteral("机身配色"),
          QStringLiteral("color"), QStringLiteral("colour")}},
        {QStringLiteral("storage"),
         {QStringLiteral("内存"), QStringLiteral("存储容量"), QStringLiteral("存储"), QStringLiteral("storage"),
          QStringLiteral("memory"), QStringLiteral("capacity"), QStringLiteral("rom")}},
        {QStringLiteral("battery"),
         {QStringLiteral("电池"), QStringLiteral("电池健康度"), QStringLiteral("battery"),
          QStringLiteral("battery_health")}},
        {QStringLiteral("condition"),
         {QStringLiteral("成色"), QStringLiteral("品相"), QStringLiteral("外观"), QStringLiteral("condition"),
          QStringLiteral("condition_level")}},
        {QStringLiteral("description"),
         {QStringLiteral("描述"), QStringLiteral("商品描述"), QStringLiteral("description")}},
        {QStringLiteral("notes"), {QStringLiteral("备注"), QStringLiteral("note"), QStringLiteral("notes")}},
    };
    return table;
}

QStringList editValueAliases(const QString &editField)
{
    static const QHash<QString, QStringList> aliases = {
        {QStringLiteral("model"), {QStringLiteral("model")}},
        {QStringLiteral("color"), {QStringLiteral("color"), QStringLiteral("colour")}},
        {QStringLiteral("storage"),
         {QStringLiteral("storage"), QStringLiteral("memory"), QStringLiteral("capacity"), QStringLiteral("rom")}},
        {QStringLiteral("battery"), {QStringLiteral("battery_health"), QStringLiteral("battery")}},
        {QStringLiteral("condition"), {QStringLiteral("condition_level"), QStringLiteral("condition")}},
        {QStringLiteral("description"), {QStringLiteral("description")}},
        {QStringLiteral("notes"), {QStringLiteral("notes"), QStringLiteral("note")}},
    };
    return aliases.value(editField);
}

bool isCustomValueContainerName(const QString &label)
{
    static const QStringList names = {
        QStringLiteral("custom_specs"), QStringLiteral("customspecs"),    QStringLiteral("specs"),
        QStringLiteral("specifications"), QStringLiteral("attributes"), QStringLiteral("formattedspecs"),
        QStringLiteral("productspecs"),
    };
    return names.contains(productSpecCompareText(label));
}

// ---- extraction steps --------------------------------------------------------------------------------------

struct Candidate {
    QString name;
    QString rawKey;
    QString value;
};

// A text that is JSON becomes what it encodes; anything else passes unchanged.
json::value decodeProductSpecSource(const json::value &value)
{
    if (!value.is_string())
        return value;
    const QString trimmed = ecmaTrim(toQString(value.get_string()));
    if (trimmed.isEmpty())
        return value;
    if (std::optional<json::value> decoded = parseJson(trimmed))
        return std::move(*decoded);
    return value;
}

// Item label of an item map: name, label, key.
QString itemLabel(const json::object &item)
{
    return pickFirstProductField(item, {"name", "label", "key"});
}

// Item value: `value` when the map has that key, else `text`, else `content`.
const json::value *itemValue(const json::object &item)
{
    if (const json::value *value = find(item, "value"))
        return value;
    if (const json::value *text = find(item, "text"))
        return text;
    return find(item, "content");
}

void collectProductSpecValues(const json::value &source, const QString &label, const QString &rawKey,
                              QList<Candidate> &out)
{
    const json::value decoded = decodeProductSpecSource(source);
    if (isEmptyProductSpecValue(decoded))
        return;
    if (const json::array *list = decoded.if_array()) {
        for (std::size_t i = 0; i < list->size(); ++i)
            collectProductSpecValues((*list)[i], label, rawKey + QLatin1Char('.') + QString::number(i), out);
        return;
    }
    if (const json::object *map = decoded.if_object()) {
        const QString name = itemLabel(*map);
        const json::value *value = itemValue(*map);
        if (!name.isEmpty() && !isEmptyProductSpecValue(value)) {
            out.append({name, rawKey, normalizeProductText(*value)});
            return;
        }
        for (const auto &entry : *map) {
            const QString key = ecmaTrim(toQString(entry.key()));
            const json::value entryValue = decodeProductSpecSource(entry.value());
            if (entryValue.is_object() || entryValue.is_array()) {
                collectProductSpecValues(entryValue, key, key, out);
                continue;
            }
            if (isEmptyProductSpecValue(entry.value()))
                continue;
            out.append({key, key, normalizeProductText(entry.value())});
        }
        return;
    }
    const QString text = normalizeProductText(decoded);
    static const QRegularExpression separators = ecmaRegex(QStringLiteral("[\\r\\n]+|\\s*\\|\\s*"));
    static const QRegularExpression bracketed = ecmaRegex(QStringLiteral("^【([^】]+)】\\s*(.*)$"));
    static const QRegularExpression colon = ecmaRegex(QStringLiteral("^([^：:]+)[：:]\\s*(.*)$"));
    const qsizetype before = out.size();
    for (const QString &rawPiece : text.split(separators)) {
        const QString piece = ecmaTrim(rawPiece);
        if (piece.isEmpty())
            continue;
        QRegularExpressionMatch match = bracketed.match(piece);
        if (!match.hasMatch())
            match = colon.match(piece);
        if (!match.hasMatch())
            continue;
        const QString value = ecmaTrim(match.captured(2));
        if (value.isEmpty())
            continue;
        const QString pieceLabel = ecmaTrim(match.captured(1));
        out.append({pieceLabel, pieceLabel, value});
    }
    if (out.size() == before)
        out.append({label, rawKey, text});
}

std::optional<ProductSpecification> findConfiguredProductSpec(const json::array &configuredSpecs,
                                                              const QString &label, const QString &rawKey)
{
    const QString labelCompare = productSpecCompareText(label);
    for (const json::value &item : configuredSpecs) {
        const json::object &definition = asObject(item);
        const QString id = definitionId(definition);
        const QString definitionName = definitionLabel(definition);
        const QString definitionCompare = productSpecCompareText(definitionName);
        if ((!id.isEmpty() && id == rawKey) || (!labelCompare.isEmpty() && definitionCompare == labelCompare))
            return ProductSpecification{id, definitionName, {}, rawKey, productSpecificationFieldKey(item)};
    }
    QString fieldKey = canonicalKeyOfText(label);
    if (fieldKey.isEmpty())
        fieldKey = canonicalKeyOfText(rawKey);
    if (fieldKey.isEmpty())
        return std::nullopt;
    for (const json::value &item : configuredSpecs) {
        const json::object &definition = asObject(item);
        const QString definitionName = definitionLabel(definition);
        if (productSpecificationFieldKey(item) == fieldKey && canonicalKeyOfText(definitionName) == fieldKey)
            return ProductSpecification{definitionId(definition), definitionName, {}, rawKey, fieldKey};
    }
    return std::nullopt;
}

bool isStoredSpecValue(const json::value *value)
{
    return value && !isEmptyProductSpecValue(*value);
}

const json::value *storedProductSpecValue(const json::object &product, const json::value &definition)
{
    for (const QString &key : storedFieldAliases(productSpecificationFieldKey(definition))) {
        const json::value *value = findByText(product, key);
        if (isStoredSpecValue(value))
            return value;
    }
    const json::object &map = asObject(definition);
    for (std::string_view aliasKey : {std::string_view("id"), std::string_view("name")}) {
        const QString key = normalizeProductText(find(map, aliasKey));
        if (key.isEmpty())
            continue;
        const json::value *value = findByText(product, key);
        if (isStoredSpecValue(value))
            return value;
    }
    return nullptr;
}

// The common acceptance step of extractProductSpecifications.
class SpecAccumulator
{
public:
    void accept(const QString &label, const QString &value, const QString &rawKey,
                const std::optional<ProductSpecification> &configured)
    {
        if (isEmptyProductSpecValue(json::value(toJsonString(value))))
            return;
        if (isProductSpecContainerKey(rawKey) || isProductSpecContainerKey(label))
            return;
        if (isProductSystemMetadataSpecification(rawKey) || isProductSystemMetadataSpecification(label))
            return;
        QString name;
        for (const QString &candidate : {configured ? configured->name : QString(), label, rawKey}) {
            if (!ecmaTrim(candidate).isEmpty()) {
                name = ecmaTrim(candidate);
                break;
            }
        }
        const QString valueText = ecmaTrim(value);
        if (name.isEmpty() || valueText.isEmpty())
            return;
        QString id = configured ? configured->id : QString();
        QString fieldKey = configured ? configured->fieldKey : QString();
        if (fieldKey.isEmpty()) {
            fieldKey = canonicalKeyOfText(name);
            if (fieldKey.isEmpty())
                fieldKey = canonicalKeyOfText(rawKey);
        }
        const QString identity = id.isEmpty() ? QLatin1String("name:") + productSpecCompareText(name)
                                              : QLatin1String("id:") + id;
        if (m_identities.contains(identity))
            return;
        m_identities.insert(identity);
        if (id.isEmpty())
            id = QLatin1String("actual_") + QString::number(m_rows.size());
        m_rows.append({id, name, valueText, rawKey, fieldKey});
    }

    QList<ProductSpecification> takeRows() { return std::move(m_rows); }

private:
    QList<ProductSpecification> m_rows;
    QSet<QString> m_identities;
};

// Ordered label -> value text map of the custom values of an edited product.
class CustomSpecValues
{
public:
    void store(const QString &label, const QString &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first == label) {
                entry.second = value;
                return;
            }
        }
        m_entries.append({label, value});
    }
    const QList<QPair<QString, QString>> &entries() const { return m_entries; }

    void visit(const json::value &source)
    {
        if (source.is_string()) {
            const QString trimmed = ecmaTrim(toQString(source.get_string()));
            if (trimmed.isEmpty())
                return;
            if (std::optional<json::value> decoded = parseJson(trimmed))
                visit(*decoded);
            return;
        }
        if (const json::array *list = source.if_array()) {
            for (const json::value &item : *list)
                visit(item);
            return;
        }
        const json::object *map = source.if_object();
        if (!map)
            return;
        const QString label = itemLabel(*map);
        const json::value *value = itemValue(*map);
        if (!label.isEmpty() && value && !value->is_null()) {
            if (isCustomValueContainerName(label)) {
                visit(*value);
                return;
            }
            const QString text = normalizeProductText(*value);
            if (!text.isEmpty())
                store(label, text);
            return;
        }
        for (const auto &entry : *map) {
            const QString key = ecmaTrim(toQString(entry.key()));
            const json::value &entryValue = entry.value();
            if (isCustomValueContainerName(key) || entryValue.is_object() || entryValue.is_array()) {
                visit(entryValue);
                continue;
            }
            if (entryValue.is_string()) {
                const QString trimmed = ecmaTrim(toQString(entryValue.get_string()));
                if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
                    visit(json::value(toJsonString(trimmed)));
                    continue;
                }
            }
            const QString text = normalizeProductText(entryValue);
            if (!key.isEmpty() && !text.isEmpty())
                store(key, text);
        }
    }

private:
    QList<QPair<QString, QString>> m_entries;
};

// Where a specification value ends in a text of "label: value" pairs and bracketed labels: before blanks and
// another "label:", before an optional line break and a bracketed "【label】", or at the end of the text; a value
// stays on its line. As one pattern, "(?:name[：:]|【name】)\s*(.+?)(?=\s+word[：:]|\n?【[^】]+】|$)", every place a
// value could end would read ahead to the next "】" or across the next word, which grows with the square of a
// text without them; here what each place can see ahead is worked out once, from the end of the text back.
class SpecValueEnds
{
public:
    explicit SpecValueEnds(const QString &text)
        : m_text(text)
    {
        const qsizetype n = text.size();
        m_nextEnd.resize(n + 1);
        m_nextBreak.resize(n + 1);
        QList<qsizetype> spacesEnd(n + 1), wordEnd(n + 1), nextClose(n + 1);
        spacesEnd[n] = wordEnd[n] = n;
        nextClose[n] = -1;
        m_nextBreak[n] = n;
        for (qsizetype i = n - 1; i >= 0; --i) {
            const QChar c = text.at(i);
            spacesEnd[i] = isEcmaWhiteSpace(c) ? spacesEnd[i + 1] : i;
            wordEnd[i] = isWordPart(c) ? wordEnd[i + 1] : i;
            nextClose[i] = c == u'\u3011' ? i : nextClose[i + 1];
            m_nextBreak[i] = isEcmaLineTerminator(c) ? i : m_nextBreak[i + 1];
        }
        const auto bracketedAt = [&](qsizetype at) {
            // "【", at least one character that is not "】", then "】".
            return at + 1 < n && text.at(at) == u'\u3010' && nextClose[at + 1] > at + 1;
        };
        const auto endsAt = [&](qsizetype at) {
            if (at == n)
                return true;
            const QChar c = text.at(at);
            if (isEcmaWhiteSpace(c)) {
                const qsizetype word = spacesEnd[at];
                if (word < n && isWordStart(text.at(word))) {
                    const qsizetype colon = wordEnd[word];
                    if (colon < n && (text.at(colon) == u':' || text.at(colon) == u'\uff1a'))
                        return true;
                }
            }
            return bracketedAt(at) || (c == u'\n' && bracketedAt(at + 1));
        };
        m_nextEnd[n] = n;
        for (qsizetype i = n - 1; i >= 0; --i)
            m_nextEnd[i] = endsAt(i) ? i : m_nextEnd[i + 1];
    }

    // The value after the first "name:" or "【name】" that a value follows and ends on its line, untrimmed; empty
    // when there is none.
    QString valueAfter(const QString &name) const
    {
        if (name.isEmpty())
            return {};
        const QString bracketed = QStringLiteral("\u3010") + name + QStringLiteral("\u3011");
        const qsizetype n = m_text.size();
        const QStringView text(m_text);
        for (qsizetype at = 0; at < n; ++at) {
            // Each way a label can stand here, in the pattern's order: "name:" first, then "【name】".
            qsizetype afters[2] = {-1, -1};
            const QStringView rest = text.sliced(at);
            if (rest.size() > name.size() && rest.startsWith(name)
                && (rest.at(name.size()) == u':' || rest.at(name.size()) == u'\uff1a'))
                afters[0] = at + name.size() + 1;
            if (rest.startsWith(bracketed))
                afters[1] = at + bracketed.size();
            for (const qsizetype after : afters) {
                if (after < 0)
                    continue;
                // The blanks before the value are taken greedily and given back one by one, as the pattern would.
                qsizetype blanksEnd = after;
                while (blanksEnd < n && isEcmaWhiteSpace(m_text.at(blanksEnd)))
                    ++blanksEnd;
                for (qsizetype start = blanksEnd; start >= after; --start) {
                    if (start >= n || isEcmaLineTerminator(m_text.at(start)))
                        continue;
                    const qsizetype end = m_nextEnd[start + 1];
                    if (end <= m_nextBreak[start])
                        return m_text.sliced(start, end - start);
                }
            }
        }
        return {};
    }

private:
    static bool isWordStart(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x4e00 && u <= 0x9fa5) || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
    }
    static bool isWordPart(QChar c) { return isWordStart(c) || (c.unicode() >= u'0' && c.unicode() <= u'9'); }

    const QString &m_text;
    QList<qsizetype> m_nextEnd;   // the first place at or after each where a value may end
    QList<qsizetype> m_nextBreak; // the first line break at or after each (the text's size when none)
};

// Entries (label, raw text, value) of a specification source, for extractProductSpecValue.
struct SpecValueEntry {
    QString label;
    QString raw;
    QString value;
};

QString firstHoldingText(const json::object &map, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (const json::value *value = holding(map, key))
            return normalizeProductText(*value);
    }
    return {};
}

QString valueOrTextOf(const json::object &map)
{
    if (const json::value *value = holding(map, "value"))
        return normalizeProductText(*value);
    return normalizeProductText(holding(map, "text"));
}

void collectSpecValueEntries(const json::value &source, QList<SpecValueEntry> &out)
{
    if (source.is_null())
        return;
    if (const json::array *list = source.if_array()) {
        for (const json::value &item : *list)
            collectSpecValueEntries(item, out);
        return;
    }
    if (const json::object *map = source.if_object()) {
        const QString label = firstHoldingText(*map, {"name", "label", "key"});
        const QString value = valueOrTextOf(*map);
        if (!label.isEmpty() && !value.isEmpty()) {
            out.append({label, {}, value});
            return;
        }
        for (const auto &entry : *map) {
            const QString key = normalizeProductText(json::value(entry.key()));
            if (const json::object *inner = entry.value().if_object()) {
                QString innerLabel = firstHoldingText(*inner, {"name", "label", "key"});
                bool named = false;
                for (std::string_view k : {"name", "label", "key"})
                    named = named || holding(*inner, k);
                if (!named)
                    innerLabel = key;
                out.append({innerLabel, {}, valueOrTextOf(*inner)});
            } else {
                out.append({key, {}, normalizeProductText(entry.value())});
            }
        }
        return;
    }
    const QString text = normalizeProductText(source);
    if (text.isEmpty())
        return;
    if (std::optional<json::value> decoded = parseJson(text)) {
        if (decoded->is_object() || decoded->is_array()) {
            collectSpecValueEntries(*decoded, out);
            return;
        }
    }
    out.append({{}, text, text});
}

} // namespace product_display
} // namespace

// ---- reading primitives ------------------------------------------------------------------------------------

QString normalizeProductText(const json::value &value)
{
    return ecmaTrim(product_display::rawText(value));
}

QString normalizeProductText(const json::value *value)
{
    return value ? normalizeProductText(*value) : QString();
}

QString pickFirstProductText(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        const QString text = normalizeProductText(value);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString pickFirstProductField(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const QString text = normalizeProductText(product_display::find(record, key));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString pickFirstFilledProductField(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const QString text = normalizeProductText(product_display::find(record, key));
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return {};
}

// ---- specification vocabulary ------------------------------------------------------------------------------

QString productSpecificationFieldKey(const QString &text)
{
    return product_display::canonicalKeyOfText(text);
}

QString productSpecificationFieldKey(const json::value &value)
{
    if (const json::object *map = value.if_object())
        return product_display::canonicalKeyOfText(pickFirstProductField(*map, {"fieldKey", "displayName", "name", "spec_name"}));
    return product_display::canonicalKeyOfText(normalizeProductText(value));
}

QString productSpecificationFieldKey(const ProductSpecification &spec)
{
    return product_display::canonicalKeyOfText(spec.fieldKey.isEmpty() ? spec.name : spec.fieldKey);
}

namespace {
namespace product_display {

QString mergeKeyOf(const QString &fieldKey, const QString &label)
{
    if (!fieldKey.isEmpty())
        return QLatin1String("field:") + fieldKey;
    const QString compare = productSpecCompareText(label);
    return compare.isEmpty() ? QString() : QLatin1String("name:") + compare;
}

} // namespace product_display
} // namespace

QString productSpecificationMergeKey(const QString &text)
{
    return product_display::mergeKeyOf(productSpecificationFieldKey(text), ecmaTrim(text));
}

QString productSpecificationMergeKey(const json::value &value)
{
    if (const json::object *map = value.if_object())
        return product_display::mergeKeyOf(productSpecificationFieldKey(value), product_display::definitionLabel(*map));
    return product_display::mergeKeyOf(productSpecificationFieldKey(value), normalizeProductText(value));
}

QString productSpecificationMergeKey(const ProductSpecification &spec)
{
    return product_display::mergeKeyOf(productSpecificationFieldKey(spec), spec.name);
}

bool isProductSpecContainerKey(const QString &key)
{
    return product_display::underscoredKey(ecmaTrim(key)).remove(QLatin1Char('_')) == QLatin1String("customspecs");
}

bool isProductSystemMetadataSpecification(const QString &key)
{
    static const QStringList keys = {
        QStringLiteral("supplier_id"),   QStringLiteral("supplier_name"), QStringLiteral("supplier_note"),
        QStringLiteral("supplier_notes"), QStringLiteral("supplier_remark"), QStringLiteral("operator_id"),
        QStringLiteral("operator_name"), QStringLiteral("inventory_operator_name"),
    };
    return keys.contains(product_display::underscoredKey(ecmaTrim(key)));
}

bool isProductIdentitySpecification(const json::value &definition)
{
    const QString key = productSpecificationFieldKey(definition);
    return key == QLatin1String("product_name") || key == QLatin1String("brand") || key == QLatin1String("model");
}

bool isProductIdentitySpecification(const ProductSpecification &spec)
{
    const QString key = productSpecificationFieldKey(spec);
    return key == QLatin1String("product_name") || key == QLatin1String("brand") || key == QLatin1String("model");
}

bool isInternalProductDescription(const QString &text)
{
    static const QRegularExpression marker = ecmaRegex(
        QStringLiteral("^\\[TEST_DEMO_[^\\]]+\\]\\s+source=\\S+\\s+type=\\S+"), {.caseInsensitive = true});
    const QString trimmed = ecmaTrim(text);
    return !trimmed.isEmpty() && marker.match(trimmed).hasMatch();
}

// ---- specification extraction ------------------------------------------------------------------------------

QList<ProductSpecification> extractProductSpecifications(const json::object &product,
                                                         const ExtractSpecOptions &options)
{
    static const char *const containers[] = {"custom_specs", "specs", "specifications",
                                             "attributes",   "formattedSpecs", "productSpecs"};
    const json::array &configured = options.configuredSpecs;
    product_display::SpecAccumulator rows;

    for (const char *container : containers) {
        if (!options.includeLegacySpecContainers && std::string_view(container) != "custom_specs")
            continue;
        const json::value *value = product_display::find(product, container);
        if (!value || product_display::isEmptyProductSpecValue(*value))
            continue;
        QList<product_display::Candidate> candidates;
        product_display::collectProductSpecValues(*value, QStringLiteral("规格"), QString::fromLatin1(container), candidates);
        for (const product_display::Candidate &c : candidates)
            rows.accept(c.name, c.value, c.rawKey, product_display::findConfiguredProductSpec(configured, c.name, c.rawKey));
    }

    if (const json::value *description = product_display::find(product, "description");
        description && !product_display::isEmptyProductSpecValue(*description)) {
        QList<product_display::Candidate> candidates;
        product_display::collectProductSpecValues(*description, QStringLiteral("描述"), QStringLiteral("description"), candidates);
        const bool configuredDescription = std::any_of(configured.begin(), configured.end(), [](const json::value &d) {
            return productSpecificationFieldKey(d) == QLatin1String("description");
        });
        const bool labelled = std::any_of(candidates.begin(), candidates.end(),
                                          [](const product_display::Candidate &c) { return c.name != QStringLiteral("描述"); });
        if (configuredDescription || labelled) {
            for (const product_display::Candidate &c : candidates)
                rows.accept(c.name, c.value, c.rawKey, product_display::findConfiguredProductSpec(configured, c.name, c.rawKey));
        }
    }

    for (const json::value &item : configured) {
        const json::value *stored = product_display::storedProductSpecValue(product, item);
        if (!stored)
            continue;
        const json::object &definition = product_display::asObject(item);
        const ProductSpecification row{product_display::definitionId(definition), product_display::definitionLabel(definition), {},
                                       pickFirstProductField(definition, {"id", "name"}),
                                       productSpecificationFieldKey(item)};
        rows.accept(row.name, normalizeProductText(*stored), row.rawKey, row);
    }

    QList<ProductSpecification> result = rows.takeRows();
    product_display::sortByDisplayRank(result);
    return result;
}

QList<ProductSpecification> extractExistingProductSpecifications(const json::object &product)
{
    QList<ProductSpecification> rows;
    QSet<QString> identities;
    const auto accept = [&](const ProductSpecification &row) {
        if (ecmaTrim(row.name).isEmpty() || ecmaTrim(row.initialValue).isEmpty())
            return;
        const QString identity = row.fieldKey.isEmpty()
                                     ? QLatin1String("name:") + product_display::productSpecCompareText(row.name)
                                     : QLatin1String("field:") + row.fieldKey;
        if (identities.contains(identity))
            return;
        identities.insert(identity);
        rows.append(row);
    };

    for (const ProductSpecification &row : extractProductSpecifications(product))
        accept(row);

    const struct {
        const char *label;
        const char *key;
        const char *fallbackKey;
        const char *fieldKey;
        const char *rawKey;
    } plainFields[] = {
        {"型号", "model", nullptr, "model", "model"},
        {"适用机型", "applicable_model", nullptr, "applicable_model", "applicable_model"},
        {"颜色", "color", nullptr, "color", "color"},
        {"内存", "storage", nullptr, "storage", "storage"},
        {"电池健康", "battery_health", "battery", "battery", "battery_health"},
        {"成色", "condition_level", "condition", "condition", "condition_level"},
        {"网络", "network", "network_type", "network", "network"},
        {"版本", "version", "system_version", "version", "version"},
        {"描述", "description", nullptr, "description", "description"},
        {"备注", "notes", "note", "notes", "notes"},
    };
    for (const auto &field : plainFields) {
        const json::value *value = product_display::holding(product, field.key);
        if (!value && field.fallbackKey)
            value = product_display::holding(product, field.fallbackKey);
        const QString text = normalizeProductText(value);
        if (text.isEmpty())
            continue;
        accept({QLatin1String("actual_") + QString::number(rows.size()), QString::fromUtf8(field.label), text,
                QString::fromLatin1(field.rawKey), QString::fromLatin1(field.fieldKey)});
    }

    product_display::sortByDisplayRank(rows);
    return rows;
}

QList<ProductSpecification> buildEditableProductSpecifications(const json::object &product,
                                                               const EditableSpecOptions &options)
{
    QList<json::object> definitions;
    for (const json::value &item : options.configuredSpecs) {
        json::object copy = product_display::asObject(item);
        copy.erase("field_key");
        copy["fieldKey"] = toJsonString(product_display::canonicalKeyOfText(product_display::definitionLabel(copy)));
        copy["isConfiguredSpec"] = true;
        definitions.append(std::move(copy));
    }

    product_display::CustomSpecValues customs;
    if (const json::value *source = product_display::find(product, "custom_specs"))
        customs.visit(*source);
    QHash<QString, QString> byCompactLabel;
    QHash<QString, QString> byMergeKey;
    for (const auto &[label, value] : customs.entries()) {
        byCompactLabel.insert(product_display::productSpecCompareText(label), value);
        const QString mergeKey = productSpecificationMergeKey(label);
        if (!mergeKey.isEmpty())
            byMergeKey.insert(mergeKey, value);
    }

    QList<ProductSpecification> rows;
    for (qsizetype i = 0; i < definitions.size(); ++i) {
        const json::object &definition = definitions.at(i);
        const QString label = product_display::definitionLabel(definition);
        if (label.isEmpty())
            continue;
        const QString id = product_display::definitionId(definition);
        const QString name = normalizeProductText(product_display::find(definition, "name"));
        const json::value definitionValue(definition);

        QString value;
        for (const QString &compactSource : {id, name}) {
            const QString compact = product_display::productSpecCompareText(compactSource);
            if (value.isEmpty() && !compact.isEmpty())
                value = byCompactLabel.value(compact);
        }
        if (value.isEmpty()) {
            const QString mergeKey = productSpecificationMergeKey(definitionValue);
            if (!mergeKey.isEmpty())
                value = byMergeKey.value(mergeKey);
        }
        if (value.isEmpty()) {
            for (const QString &key : product_display::editValueAliases(productEditInventoryFieldKey(definition))) {
                value = normalizeProductText(product_display::findByText(product, key));
                if (!value.isEmpty())
                    break;
            }
        }
        if (value.isEmpty()) {
            for (std::string_view aliasKey : {std::string_view("id"), std::string_view("name")}) {
                const QString key = normalizeProductText(product_display::find(definition, aliasKey));
                if (key.isEmpty())
                    continue;
                value = normalizeProductText(product_display::findByText(product, key));
                if (!value.isEmpty())
                    break;
            }
        }
        rows.append({id.isEmpty() ? QLatin1String("configured_") + QString::number(i) : id, label, value,
                     id.isEmpty() ? label : id, product_display::canonicalKeyOfText(label)});
    }

    if (options.includeUnconfiguredExisting) {
        QSet<QString> configuredMergeKeys;
        for (const json::object &definition : definitions) {
            const QString mergeKey = productSpecificationMergeKey(json::value(definition));
            if (!mergeKey.isEmpty())
                configuredMergeKeys.insert(mergeKey);
        }
        for (const auto &[label, value] : customs.entries()) {
            if (ecmaTrim(label).isEmpty())
                continue;
            const QString mergeKey = productSpecificationMergeKey(label);
            if (!mergeKey.isEmpty() && configuredMergeKeys.contains(mergeKey))
                continue;
            if (isProductSpecContainerKey(label))
                continue;
            const QString fieldKey = product_display::canonicalKeyOfText(label);
            if (fieldKey == QLatin1String("product_name") || fieldKey == QLatin1String("brand")
                || fieldKey == QLatin1String("model"))
                continue;
            rows.append({QLatin1String("actual_custom_") + QString::number(rows.size()), label, value, label, fieldKey});
        }
    }
    return rows;
}

json::array mergeConfiguredProductSpecifications(const json::array &first, const json::array &second)
{
    json::array merged;
    QHash<QString, std::size_t> positions;
    for (const json::array *list : {&first, &second}) {
        for (const json::value &item : *list) {
            if (!item.is_object())
                continue;
            QString identity = productSpecificationMergeKey(item);
            if (identity.isEmpty()) {
                const QString id = product_display::definitionId(item.get_object());
                if (id.isEmpty())
                    continue;
                identity = QLatin1String("id:") + id;
            }
            const auto seen = positions.constFind(identity);
            if (seen != positions.constEnd()) {
                merged[*seen] = item;
            } else {
                positions.insert(identity, merged.size());
                merged.push_back(item);
            }
        }
    }
    return merged;
}

QString productEditInventoryFieldKey(const json::object &definition)
{
    const json::value *flag = product_display::find(definition, "isConfiguredSpec");
    if (!flag || !flag->is_bool() || !flag->get_bool())
        return {};
    const QString label = product_display::underscoredKey(product_display::definitionLabel(definition));
    for (const auto &row : product_display::editFieldTable()) {
        if (row.second.contains(label))
            return row.first;
    }
    return {};
}

bool isConfiguredProductEditSpecification(const ProductSpecification &row,
                                          const QList<ProductSpecification> &configured)
{
    const QString id = ecmaTrim(row.id);
    if (!id.isEmpty()) {
        for (const ProductSpecification &item : configured) {
            if (ecmaTrim(item.id) == id)
                return true;
        }
    }
    const QString name = ecmaTrim(row.name).toLower();
    if (!name.isEmpty()) {
        for (const ProductSpecification &item : configured) {
            if (ecmaTrim(item.name).toLower() == name)
                return true;
        }
    }
    return false;
}

bool isConfiguredProductEditSpecification(const ProductSpecification &row, const json::array &configured)
{
    const QString id = ecmaTrim(row.id);
    if (!id.isEmpty()) {
        for (const json::value &item : configured) {
            if (product_display::definitionId(product_display::asObject(item)) == id)
                return true;
        }
    }
    const QString name = ecmaTrim(row.name).toLower();
    if (!name.isEmpty()) {
        for (const json::value &item : configured) {
            if (product_display::definitionLabel(product_display::asObject(item)).toLower() == name)
                return true;
        }
    }
    return false;
}

QString extractProductSpecValue(const json::value &source, const QStringList &names)
{
    QList<product_display::SpecValueEntry> entries;
    product_display::collectSpecValueEntries(source, entries);
    for (const product_display::SpecValueEntry &entry : entries) {
        if (!entry.value.isEmpty() && names.contains(entry.label))
            return entry.value;
    }

    QStringList lines;
    for (const product_display::SpecValueEntry &entry : entries) {
        const QString line = entry.raw.isEmpty() ? entry.value : entry.raw;
        if (!ecmaTrim(line).isEmpty())
            lines << line;
    }
    const QString joined = lines.join(QLatin1Char('\n'));
    if (joined.isEmpty())
        return {};

    const product_display::SpecValueEnds ends(joined);
    for (const QString &name : names) {
        const QString value = ecmaTrim(ends.valueAfter(name));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// ---- display names and type tests --------------------------------------------------------------------------

QString unknownProductName()
{
    return QStringLiteral("未知商品");
}

namespace {
namespace product_display {

// The characters a name key drops besides white space: - _ / \ | · • , . ， 。 : ： ; ； ( ) [ ] { }
// (full-width brackets stay). Lower-casing never makes or unmakes one of them.
constexpr bool isNameKeySeparator(char16_t u)
{
    switch (u) {
    case u'-': case u'_': case u'/': case u'\\': case u'|': case 0x00B7: case 0x2022: case u',': case u'.':
    case 0xFF0C: case 0x3002: case u':': case 0xFF1A: case u';': case 0xFF1B: case u'(': case u')': case u'[':
    case u']': case u'{': case u'}':
        return true;
    default:
        return false;
    }
}

// isEcmaWhiteSpace with the printable ASCII and the CJK range answered inline: names are mostly made of those.
inline bool isWhite(char16_t u)
{
    if (u < 0x80)
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    if (u >= 0x3001 && u < 0xFEFF)
        return false;
    return isEcmaWhiteSpace(QChar(u));
}

// Plain forward search: keys are a few characters long, where this beats the general search.
bool containsKey(QStringView text, QStringView part)
{
    const std::u16string_view haystack(text.utf16(), std::size_t(text.size()));
    return haystack.find(std::u16string_view(part.utf16(), std::size_t(part.size()))) != std::u16string_view::npos;
}

// The name key of each ASCII character: itself, lower-cased, or nothing (kNoKey) for white space and separators.
constexpr char16_t kNoKey = 0xFFFF;
constexpr std::array<char16_t, 0x80> asciiNameKeys = [] {
    std::array<char16_t, 0x80> keys{};
    for (char16_t u = 0; u < 0x80; ++u) {
        if (u == u' ' || (u >= 0x09 && u <= 0x0D) || isNameKeySeparator(u))
            keys[u] = kNoKey;
        else if (u >= u'A' && u <= u'Z')
            keys[u] = char16_t(u + (u'a' - u'A'));
        else
            keys[u] = u;
    }
    return keys;
}();

// Writes the name key of `text` at `out` (room for text.size() characters) when the text holds only ASCII and the
// CJK block from U+3000 (symbols, kana, enclosed and compatibility forms, the unified ideographs up to U+9FFF), and
// returns its size; -1 for a text with anything else. ASCII is lower-cased in place and that CJK block has no case.
qsizetype writeSimpleNameKey(QStringView text, char16_t *out)
{
    char16_t *const begin = out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (asciiNameKeys[u] != kNoKey)
                *out++ = asciiNameKeys[u];
        } else if (u >= 0x3000 && u <= 0x9FFF) {
            // Of this block, only the ideographic space and full stop are white space or separators.
            if (u != 0x3000 && u != 0x3002)
                *out++ = u;
        } else {
            return -1;
        }
    }
    return out - begin;
}

// Appends the name key of `text` to `key`. Lower-casing maps character by character, so the key of a text is the
// keys of its pieces joined; a text beyond ASCII and CJK goes through QString::toLower.
void appendNameKey(QStringView text, QString &key)
{
    const qsizetype start = key.size();
    key.resize(start + text.size());
    const qsizetype simple = writeSimpleNameKey(text, reinterpret_cast<char16_t *>(key.data()) + start);
    if (simple >= 0) {
        key.resize(start + simple);
        return;
    }
    const QString lower = text.toString().toLower();
    key.resize(start + lower.size());
    QChar *out = key.data() + start;
    for (const QChar c : lower) {
        if (!isWhite(c.unicode()) && !isNameKeySeparator(c.unicode()))
            *out++ = c;
    }
    key.resize(out - key.constData());
}

// Whether `value` is trimmed and every run of white space in it is one blank.
bool isTrimmedSingleSpaced(QStringView value)
{
    const qsizetype size = value.size();
    const char16_t *data = value.utf16();
    if (size > 0 && (isWhite(data[0]) || isWhite(data[size - 1])))
        return false;
    for (qsizetype i = 1; i < size; ++i) {
        if (isWhite(data[i]) && (data[i] != u' ' || isWhite(data[i - 1])))
            return false;
    }
    return true;
}

// One word of a name: a run of a trimmed, single-spaced text between blanks (never empty, no white space in it)
// and its key. A name title, and the result of combining titles, is a list of such words: its text is the words
// joined by single blanks, and its key the words' keys joined (the key of a text is the keys of its pieces joined,
// and the blanks have none).
struct NameWord {
    qsizetype source;   // which text of the NameWork it is a piece of
    qsizetype start;    // where in that text
    qsizetype size;
    qsizetype keyStart; // where its key is in the NameWork's key buffer
    qsizetype keySize;
};

struct NameWords {
    QVarLengthArray<NameWord, 12> words;
    bool titled = false; // known to be its own title
};

using KeyText = QVarLengthArray<char16_t, 128>;

// Titles and their combination worked out over words: every text given is split and keyed once, and the titles
// of titles and of combined names (which naming works out again at every step, since titling a title does not
// always give it back) are taken over the words already keyed, and not at all when the words are known to be
// their own title (a title that came back unchanged). The text of a result is joined once, at the end.
//
// As text: title(t) trims t, makes every run of white space one blank and then returns its first half when it
// is written twice over (same key), else drops each word whose key the words kept before it already hold (equal,
// or holding it when it is at least two characters long) or that has no key; it is t when nothing is dropped or
// nothing would be kept. The words of such a result are always those of the input, in order.
//
// A NameWork lives within one call: it views the texts it is given, which outlive it.
class NameWork
{
public:
    NameWords split(const QString &value)
    {
        NameWords result;
        const qsizetype source = m_sources.size();
        if (isTrimmedSingleSpaced(value)) {
            if (value.isEmpty())
                return result;
            m_sources.append({QStringView(value), &value});
        } else {
            QString text = collapseWhiteSpace(ecmaTrim(value));
            if (text.isEmpty())
                return result;
            m_owned.append(std::move(text));
            m_sources.append({QStringView(m_owned.back()), nullptr});
        }
        const QStringView view = m_sources.back().text;
        const QChar *data = view.data();
        const qsizetype size = view.size();
        // Room for the keys of all the words: a key of ASCII and CJK is never longer than its word.
        qsizetype used = m_keys.size();
        m_keys.resize(used + size);
        qsizetype start = 0;
        while (start < size) {
            qsizetype end = start;
            while (end < size && data[end] != QLatin1Char(' '))
                ++end;
            const QStringView word(data + start, end - start);
            qsizetype keySize = writeSimpleNameKey(word, m_keys.data() + used);
            if (keySize < 0) {
                QString key;
                appendNameKey(word, key);
                keySize = key.size();
                m_keys.resize(std::max(m_keys.size(), used + keySize + (size - end)));
                std::copy_n(reinterpret_cast<const char16_t *>(key.constData()), keySize, m_keys.data() + used);
            }
            result.words.append({source, start, end - start, used, keySize});
            used += keySize;
            start = end + 1;
        }
        m_keys.resize(used);
        return result;
    }

    // Makes `input` its own title.
    void title(NameWords &input) const
    {
        auto &words = input.words;
        if (input.titled || words.isEmpty()) {
            input.titled = true;
            return;
        }
        KeyText scratch;
        const QStringView allKeys = keyOf(input, scratch);
        const qsizetype count = words.size();
        // A title written twice over ("iPhone 15 iPhone 15") is its first half.
        if (count >= 2 && count % 2 == 0) {
            qsizetype half = 0;
            for (qsizetype i = 0; i < count / 2; ++i)
                half += words[i].keySize;
            const QStringView firstKey = allKeys.left(half);
            if (!firstKey.isEmpty() && firstKey == allKeys.mid(half)) {
                words.resize(count / 2);
                return;
            }
        }
        // A word whose key the words kept before it already hold is dropped. Until a word with a key is dropped,
        // the kept words' keys are the keys of all the words before (a word without a key adds nothing). The kept
        // words are moved to the front as they are found (never past one still to be read).
        KeyText accumulated;
        bool dropped = false; // a word with a key was dropped: `accumulated` holds the kept keys
        bool keyless = false; // a word without a key was left out
        qsizetype kept = 0;
        qsizetype at = 0; // where the word's key starts in the key of all the words
        for (qsizetype i = 0; i < count; at += words[i].keySize, ++i) {
            const QStringView wordKey = allKeys.mid(at, words[i].keySize);
            if (wordKey.isEmpty()) {
                keyless = true;
                continue;
            }
            const QStringView before =
                dropped ? QStringView(accumulated.constData(), accumulated.size()) : allKeys.left(at);
            if (!before.isEmpty() && (before == wordKey || (wordKey.size() >= 2 && containsKey(before, wordKey)))) {
                if (!dropped) {
                    accumulated.append(before.utf16(), before.size());
                    dropped = true;
                }
                continue;
            }
            if (dropped)
                accumulated.append(wordKey.utf16(), wordKey.size());
            words[kept++] = words[i];
        }
        if (kept == 0 || (!dropped && !keyless)) {
            // Nothing dropped (or nothing kept): the words are what they were, their own title.
            input.titled = true;
            return;
        }
        words.resize(kept);
    }

    // Two titles made one name, in `left`: the one when the other is empty, has no key or the same key (the longer
    // text), the one whose key holds the other's (of two characters or more), else both in order.
    void combine(NameWords &left, const NameWords &right) const
    {
        if (right.words.isEmpty())
            return;
        if (left.words.isEmpty()) {
            left = right;
            return;
        }
        KeyText leftScratch;
        KeyText rightScratch;
        const QStringView leftKey = keyOf(left, leftScratch);
        const QStringView rightKey = keyOf(right, rightScratch);
        bool takeRight = false;
        if (leftKey.isEmpty())
            takeRight = true;
        else if (rightKey.isEmpty())
            takeRight = false;
        else if (leftKey == rightKey)
            takeRight = textSize(right) > textSize(left);
        else if (rightKey.size() >= 2 && containsKey(leftKey, rightKey))
            takeRight = false;
        else if (leftKey.size() >= 2 && containsKey(rightKey, leftKey))
            takeRight = true;
        else {
            left.words.append(right.words.constData(), right.words.size());
            left.titled = false;
            return;
        }
        if (takeRight)
            left = right;
    }

    // The key of a title, as a view: of the key buffer when the words' keys lie end to end there, else of
    // `scratch`.
    QStringView keyOf(const NameWords &input, KeyText &scratch) const
    {
        const auto &words = input.words;
        if (words.isEmpty())
            return {};
        bool adjacent = true;
        qsizetype size = words.front().keySize;
        for (qsizetype i = 1; i < words.size(); ++i) {
            size += words[i].keySize;
            if (words[i].keyStart != words[i - 1].keyStart + words[i - 1].keySize)
                adjacent = false;
        }
        if (adjacent)
            return QStringView(m_keys.constData() + words.front().keyStart, size);
        scratch.reserve(size);
        for (const NameWord &word : words)
            scratch.append(m_keys.constData() + word.keyStart, word.keySize);
        return QStringView(scratch.constData(), scratch.size());
    }

    // The text of a title: its words joined by single blanks (the text given, shared, when that is all of it).
    QString join(const NameWords &input) const
    {
        const auto &words = input.words;
        if (words.isEmpty())
            return {};
        const qsizetype size = textSize(input);
        const NameWord &first = words.front();
        const Source &firstSource = m_sources[first.source];
        const bool oneSource = std::all_of(words.cbegin(), words.cend(),
                                           [&first](const NameWord &word) { return word.source == first.source; });
        // Words of one text in order, a blank apart, are a piece of it.
        if (oneSource && words.back().start + words.back().size - first.start == size) {
            if (size == firstSource.text.size())
                return firstSource.given ? *firstSource.given : firstSource.text.toString();
            return firstSource.text.mid(first.start, size).toString();
        }
        QString text(size, Qt::Uninitialized);
        QChar *out = text.data();
        for (const NameWord &word : words) {
            if (out != text.constData())
                *out++ = QLatin1Char(' ');
            out = std::copy_n(m_sources[word.source].text.data() + word.start, word.size, out);
        }
        return text;
    }

    static qsizetype textSize(const NameWords &input)
    {
        qsizetype size = input.words.size() - 1;
        for (const NameWord &word : input.words)
            size += word.size;
        return size;
    }

private:
    struct Source {
        QStringView text; // trimmed and single-spaced
        const QString *given; // the text given, when it was that already
    };
    QVarLengthArray<Source, 6> m_sources;
    QVarLengthArray<QString, 2> m_owned; // the texts that trimming or spacing changed
    QVarLengthArray<char16_t, 256> m_keys;
};

// The keys of the parts kept so far, end to end: a name has a handful of parts.
class SeenKeys
{
public:
    // Adds `key` unless it is there already; whether it was added.
    bool add(QStringView key)
    {
        const QStringView all(m_keys.constData(), m_keys.size());
        for (const auto &[start, size] : m_spans) {
            if (all.mid(start, size) == key)
                return false;
        }
        m_spans.append({m_keys.size(), key.size()});
        m_keys.append(key.utf16(), key.size());
        return true;
    }

private:
    KeyText m_keys;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 4> m_spans;
};

// As combineProductNameParts(uniqueProductNameParts(parts)): each part's title, the parts with no key or the key
// of a part kept before left out, combined left to right.
NameWords combineUniqueTitles(NameWork &work, std::initializer_list<const QString *> parts)
{
    NameWords combined;
    SeenKeys seen;
    for (const QString *part : parts) {
        NameWords title = work.split(*part);
        work.title(title);
        KeyText scratch;
        const QStringView key = work.keyOf(title, scratch);
        if (key.isEmpty() || !seen.add(key))
            continue;
        work.title(combined);
        work.title(title);
        work.combine(combined, title);
    }
    return combined;
}

// As combineProductNameParts(parts).
NameWords combineTitles(NameWork &work, std::initializer_list<const QString *> parts)
{
    NameWords combined;
    for (const QString *part : parts) {
        NameWords title = work.split(*part);
        work.title(combined);
        work.title(title);
        work.combine(combined, title);
    }
    return combined;
}

} // namespace product_display
} // namespace

QString compactProductNameKey(const QString &value)
{
    // Removes white space, - _ / \\ | · • , . ， 。 : ： ; ； ( ) [ ] { } (full-width brackets stay). A plain
    // character filter: this runs several times per row when a list of products is named.
    QString key;
    key.reserve(value.size());
    product_display::appendNameKey(value, key);
    return key;
}

int productNameTextLength(const QString &value)
{
    return int(compactProductNameKey(value).size());
}

bool isSameProductNamePart(const QString &left, const QString &right)
{
    if (ecmaTrim(left).isEmpty() || ecmaTrim(right).isEmpty())
        return false;
    return compactProductNameKey(left) == compactProductNameKey(right);
}

QString normalizeProductNameTitle(const QString &value)
{
    product_display::NameWork work;
    product_display::NameWords title = work.split(value);
    work.title(title);
    return work.join(title);
}

QStringList uniqueProductNameParts(const QStringList &parts)
{
    QStringList result;
    product_display::NameWork work;
    product_display::SeenKeys seen;
    for (const QString &part : parts) {
        product_display::NameWords title = work.split(part);
        work.title(title);
        product_display::KeyText scratch;
        const QStringView key = work.keyOf(title, scratch);
        if (!key.isEmpty() && seen.add(key))
            result << work.join(title);
    }
    return result;
}

QString combineProductNamePart(const QString &left, const QString &right)
{
    product_display::NameWork work;
    product_display::NameWords combined = work.split(left);
    product_display::NameWords title = work.split(right);
    work.title(combined);
    work.title(title);
    work.combine(combined, title);
    return work.join(combined);
}

QString combineProductNameParts(const QStringList &parts)
{
    product_display::NameWork work;
    product_display::NameWords combined;
    for (const QString &part : parts) {
        product_display::NameWords title = work.split(part);
        work.title(combined);
        work.title(title);
        work.combine(combined, title);
    }
    return work.join(combined);
}

namespace {
namespace product_display {

// Where a sale-list suffix may start when it is to reach the last line (it ends in ".*$", and "." stops at a
// line break): only its blanks join lines, so the words before the blanks that end at the last line are, from
// the last to the first, among the unit, the count, "出库" and the opening bracket, with blanks between.
qsizetype saleListSuffixSearchStart(const QString &text)
{
    qsizetype i = text.size();
    while (i > 0 && !isEcmaLineTerminator(text.at(i - 1)))
        --i;
    const auto skipBlanks = [&] {
        while (i > 0 && isEcmaWhiteSpace(text.at(i - 1)))
            --i;
    };
    const auto skipOneOf = [&](QStringView chars) {
        if (i > 0 && chars.contains(text.at(i - 1)))
            --i;
    };
    skipBlanks();
    skipOneOf(u"台件个");
    skipBlanks();
    while (i > 0 && text.at(i - 1) >= u'0' && text.at(i - 1) <= u'9')
        --i;
    skipBlanks();
    if (i >= 2 && QStringView(text).sliced(i - 2, 2) == u"出库")
        i -= 2;
    skipBlanks();
    skipOneOf(u"（(");
    return i;
}

} // namespace product_display
} // namespace

QString stripSaleListSuffix(const QString &value)
{
    // The blanks before a suffix go with the final trim, so the patterns start at its first word: a run of
    // blanks is not read again from each of its characters. A suffix runs to the end of the text on one line,
    // so the patterns are tried from where a suffix can still reach the last line.
    static const QRegularExpression bracketed = ecmaRegex(QStringLiteral("[（(]\\s*出库\\s*\\d+\\s*[台件个]\\s*[）)].*$"));
    static const QRegularExpression plain = ecmaRegex(QStringLiteral("出库\\s*\\d+\\s*[台件个]\\b.*$"));
    QString text = ecmaTrim(value);
    if (text.isEmpty())
        return {};
    if (!text.contains(QStringLiteral("出库"))) // both suffix forms need it; skips the patterns for most names
        return ecmaTrim(product_display::collapseWhiteSpace(text));
    for (const QRegularExpression *suffix : {&bracketed, &plain}) {
        // Each pattern reads the text the one before left: its last line may be an earlier one of the name.
        const QRegularExpressionMatch match = suffix->match(text, product_display::saleListSuffixSearchStart(text));
        if (match.hasMatch()) {
            text.truncate(match.capturedStart());
            // The blanks (line breaks too) the pattern's leading "\s*" took: the next one must see where the
            // line before now ends.
            while (!text.isEmpty() && isEcmaWhiteSpace(text.back()))
                text.chop(1);
        }
    }
    return ecmaTrim(product_display::collapseWhiteSpace(text));
}

bool includesProductKeyword(const QList<const json::value *> &values, const QStringList &keywords)
{
    for (const json::value *value : values) {
        const QString text = normalizeProductText(value);
        if (text.isEmpty())
            continue;
        for (const QString &keyword : keywords) {
            if (text.contains(keyword))
                return true;
        }
    }
    return false;
}

namespace {
namespace product_display {

QList<const json::value *> categoryFields(const json::object &product)
{
    return {find(product, "category_name"), find(product, "parent_category_name"), find(product, "parent_name"),
            find(product, "main_category_name")};
}

QString productType(const json::object &product)
{
    return pickFirstProductField(product, {"product_type", "type", "inventory_type"}).toLower();
}

QString productCategoryName(const json::object &product)
{
    return pickFirstProductField(product,
                                 {"category_name", "parent_category_name", "parent_name", "main_category_name"});
}

QString accessorySpecValue(const json::object &product)
{
    const json::value *source = holding(product, "specs");
    if (!source)
        source = find(product, "description");
    if (!source)
        return {};
    return extractProductSpecValue(*source, {QStringLiteral("商品名称"), QStringLiteral("名称"),
                                             QStringLiteral("适用机型"), QStringLiteral("型号")});
}

} // namespace product_display
} // namespace

bool isTruthyProductFlag(const json::value *value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_int64())
        return value->get_int64() != 0;
    if (value->is_uint64())
        return value->get_uint64() != 0;
    if (value->is_double())
        return value->get_double() != 0;
    const QString text = normalizeProductText(*value).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

bool isNewPhoneProduct(const json::object &product)
{
    if (product.empty())
        return false;
    if (product_display::productType(product) == QLatin1String("new"))
        return true;
    if (isTruthyProductFlag(product_display::find(product, "for_new_phone")) || isTruthyProductFlag(product_display::find(product, "is_new_phone")))
        return true;
    if (normalizeProductText(product_display::find(product, "condition_level")) == QStringLiteral("全新"))
        return true;
    return includesProductKeyword(product_display::categoryFields(product), {QStringLiteral("新机"), QStringLiteral("全新")});
}

bool isAccessoryProduct(const json::object &product)
{
    if (product.empty())
        return false;
    if (product_display::productType(product) == QLatin1String("accessory"))
        return true;
    if (isTruthyProductFlag(product_display::find(product, "is_accessory")))
        return true;
    return includesProductKeyword(product_display::categoryFields(product), {QStringLiteral("配件"), QStringLiteral("维修工具")});
}

QString getAccessoryOriginalName(const json::object &product)
{
    if (product.empty())
        return {};
    const QString category = product_display::productCategoryName(product);
    const QString categoryKey = compactProductNameKey(category);
    for (std::string_view key : {"original_name", "product_name", "goods_name", "title", "name"}) {
        const QString candidate = normalizeProductText(product_display::find(product, key));
        if (candidate.isEmpty())
            continue;
        if (category.isEmpty() || compactProductNameKey(candidate) != categoryKey)
            return candidate;
    }
    return {};
}

QString getAccessoryDisplayName(const json::object &product)
{
    if (product.empty())
        return unknownProductName();
    const QString original = getAccessoryOriginalName(product);
    if (!original.isEmpty())
        return original;
    const QString category = product_display::productCategoryName(product);
    QString fallback = normalizeProductText(product_display::find(product, "model"));
    if (fallback.isEmpty())
        fallback = product_display::accessorySpecValue(product);
    if (fallback.isEmpty())
        fallback = pickFirstProductField(product, {"display_name", "displayName"});
    if (!fallback.isEmpty() && !isSameProductNamePart(fallback, category))
        return fallback;
    return category.isEmpty() ? unknownProductName() : category;
}

namespace {
namespace product_display {

// The members a product's name is made of.
enum class NameField : std::uint8_t {
    CategoryName,
    ParentCategoryName,
    ParentName,
    MainCategoryName,
    ProductType,
    Type,
    InventoryType,
    IsAccessory,
    Model,
    ParentCategoryNameCamel,
    MainCategoryNameCamel,
    Brand,
    BrandName,
    BrandNameCamel,
    SubCategoryName,
    SubCategoryNameCamel,
    ChildCategoryName,
    ChildCategoryNameCamel,
    OriginalName,
    ProductName,
    GoodsName,
    Title,
    DisplayName,
    Name,
    ForNewPhone,
    IsNewPhone,
    ConditionLevel,
    Count
};

// Whether `key` (of the same size) is `name`.
template <std::size_t N>
inline bool isKey(std::string_view key, const char (&name)[N])
{
    return std::memcmp(key.data(), name, N - 1) == 0;
}

// Which of them a member's key names, or Count.
NameField nameFieldOf(std::string_view key)
{
    using F = NameField;
    switch (key.size()) {
    case 4:
        if (isKey(key, "name"))
            return F::Name;
        if (isKey(key, "type"))
            return F::Type;
        break;
    case 5:
        if (isKey(key, "model"))
            return F::Model;
        if (isKey(key, "brand"))
            return F::Brand;
        if (isKey(key, "title"))
            return F::Title;
        break;
    case 9:
        if (isKey(key, "brandName"))
            return F::BrandNameCamel;
        break;
    case 10:
        if (isKey(key, "brand_name"))
            return F::BrandName;
        if (isKey(key, "goods_name"))
            return F::GoodsName;
        break;
    case 11:
        if (isKey(key, "parent_name"))
            return F::ParentName;
        break;
    case 12:
        if (isKey(key, "product_type"))
            return F::ProductType;
        if (isKey(key, "is_accessory"))
            return F::IsAccessory;
        if (isKey(key, "product_name"))
            return F::ProductName;
        if (isKey(key, "display_name"))
            return F::DisplayName;
        if (isKey(key, "is_new_phone"))
            return F::IsNewPhone;
        break;
    case 13:
        if (isKey(key, "category_name"))
            return F::CategoryName;
        if (isKey(key, "original_name"))
            return F::OriginalName;
        if (isKey(key, "for_new_phone"))
            return F::ForNewPhone;
        break;
    case 14:
        if (isKey(key, "inventory_type"))
            return F::InventoryType;
        break;
    case 15:
        if (isKey(key, "condition_level"))
            return F::ConditionLevel;
        if (isKey(key, "subCategoryName"))
            return F::SubCategoryNameCamel;
        break;
    case 16:
        if (isKey(key, "mainCategoryName"))
            return F::MainCategoryNameCamel;
        break;
    case 17:
        if (isKey(key, "sub_category_name"))
            return F::SubCategoryName;
        if (isKey(key, "childCategoryName"))
            return F::ChildCategoryNameCamel;
        break;
    case 18:
        if (isKey(key, "parentCategoryName"))
            return F::ParentCategoryNameCamel;
        if (isKey(key, "main_category_name"))
            return F::MainCategoryName;
        break;
    case 19:
        if (isKey(key, "child_category_name"))
            return F::ChildCategoryName;
        break;
    case 20:
        if (isKey(key, "parent_category_name"))
            return F::ParentCategoryName;
        break;
    default:
        break;
    }
    return F::Count;
}

// The members of one record that its name is made of, found in one walk over the record, and their trimmed
// texts, each read once however many of the naming rules ask for it.
class NameFields
{
public:
    explicit NameFields(const json::object &record)
    {
        for (const json::key_value_pair &member : record) {
            const json::string_view key = member.key();
            const NameField field = nameFieldOf(std::string_view(key.data(), key.size()));
            if (field != NameField::Count && !m_values[index(field)])
                m_values[index(field)] = &member.value();
        }
    }

    // The member itself (null or not), or nullptr when the record has none.
    const json::value *value(NameField field) const { return m_values[index(field)]; }

    const QString &text(NameField field)
    {
        const std::size_t i = index(field);
        if (!(m_read & (1u << i))) {
            m_read |= 1u << i;
            if (m_values[i])
                m_texts[i] = normalizeProductText(*m_values[i]);
        }
        return m_texts[i];
    }

    // The first of the members whose text is not empty, as pickFirstProductField reads it.
    const QString &first(std::initializer_list<NameField> fields)
    {
        for (NameField field : fields) {
            const QString &read = text(field);
            if (!read.isEmpty())
                return read;
        }
        return m_none;
    }

    // Whether the category fields hold an accessory word ("配件", "维修工具") or a new-phone word ("新机", "全新"),
    // as includesProductKeyword over them: both worked out in one pass over each text, once.
    struct CategoryWords {
        bool accessory = false;
        bool newPhone = false;
    };
    CategoryWords categoryWords()
    {
        if (m_categoryWordsRead)
            return m_categoryWords;
        m_categoryWordsRead = true;
        for (NameField field : {NameField::CategoryName, NameField::ParentCategoryName, NameField::ParentName,
                                NameField::MainCategoryName}) {
            const QString &read = text(field);
            const std::u16string_view view(reinterpret_cast<const char16_t *>(read.constData()),
                                           std::size_t(read.size()));
            for (std::size_t i = 0; i < view.size(); ++i) {
                switch (view[i]) {
                case u'配':
                    m_categoryWords.accessory |= view.substr(i).starts_with(u"配件");
                    break;
                case u'维':
                    m_categoryWords.accessory |= view.substr(i).starts_with(u"维修工具");
                    break;
                case u'新':
                    m_categoryWords.newPhone |= view.substr(i).starts_with(u"新机");
                    break;
                case u'全':
                    m_categoryWords.newPhone |= view.substr(i).starts_with(u"全新");
                    break;
                default:
                    break;
                }
            }
        }
        return m_categoryWords;
    }

private:
    static constexpr std::size_t index(NameField field) { return std::size_t(field); }
    static_assert(std::size_t(NameField::Count) <= 32, "one bit of m_read per field");

    std::array<const json::value *, std::size_t(NameField::Count)> m_values{};
    std::array<QString, std::size_t(NameField::Count)> m_texts;
    const QString m_none;
    std::uint32_t m_read = 0;
    CategoryWords m_categoryWords;
    bool m_categoryWordsRead = false;
};

} // namespace product_display
} // namespace

QString getProductDisplayName(const json::object &product)
{
    if (product.empty())
        return unknownProductName();
    // The rules below are those of productCategoryName, isAccessoryProduct, isNewPhoneProduct and the title,
    // model, brand and sub-category readings, over one reading of each member; the title (the one reading
    // that runs patterns) only when a fallback needs it.
    using F = product_display::NameField;
    product_display::NameFields fields(product);
    const QString &category =
        fields.first({F::CategoryName, F::ParentCategoryName, F::ParentName, F::MainCategoryName});
    const QString type = fields.first({F::ProductType, F::Type, F::InventoryType}).toLower();
    const bool accessory = type == QLatin1String("accessory") || isTruthyProductFlag(fields.value(F::IsAccessory))
                           || fields.categoryWords().accessory;
    if (accessory) {
        const QString accessoryName = getAccessoryDisplayName(product);
        const QString combined = combineProductNamePart(category, accessoryName);
        if (!combined.isEmpty())
            return combined;
        if (!accessoryName.isEmpty())
            return accessoryName;
        return category.isEmpty() ? unknownProductName() : category;
    }

    const QString &model = fields.text(F::Model);
    const QString &parentOrBrand = fields.first({F::ParentCategoryName, F::ParentCategoryNameCamel, F::ParentName,
                                                 F::MainCategoryName, F::MainCategoryNameCamel, F::Brand, F::BrandName,
                                                 F::BrandNameCamel, F::CategoryName});
    const QString &subCategory = fields.first({F::SubCategoryName, F::SubCategoryNameCamel, F::ChildCategoryName,
                                               F::ChildCategoryNameCamel, F::CategoryName});
    const auto title = [&fields] {
        return stripSaleListSuffix(fields.first(
            {F::OriginalName, F::ProductName, F::GoodsName, F::Title, F::DisplayName, F::Name}));
    };

    const bool newPhone = type == QLatin1String("new") || isTruthyProductFlag(fields.value(F::ForNewPhone))
                          || isTruthyProductFlag(fields.value(F::IsNewPhone))
                          || fields.text(F::ConditionLevel) == QStringLiteral("全新")
                          || fields.categoryWords().newPhone;
    product_display::NameWork work;
    if (newPhone) {
        QString brand = fields.first({F::Brand, F::BrandName, F::BrandNameCamel});
        if (brand.isEmpty())
            brand = parentOrBrand;
        const QString combined =
            work.join(product_display::combineTitles(work, {&brand, model.isEmpty() ? &subCategory : &model}));
        if (!combined.isEmpty())
            return combined;
        const QString saleTitle = title();
        if (!saleTitle.isEmpty())
            return saleTitle;
    } else {
        const QString combined =
            work.join(product_display::combineUniqueTitles(work, {&parentOrBrand, &subCategory, &model}));
        if (!combined.isEmpty())
            return combined;
        const QString saleTitle = title();
        if (!saleTitle.isEmpty())
            return normalizeProductNameTitle(saleTitle);
    }
    if (!model.isEmpty())
        return model;
    return category.isEmpty() ? unknownProductName() : category;
}

QString getProductDetailDisplayName(const json::object &product)
{
    return product.empty() ? unknownProductName() : getProductDisplayName(product);
}

QString getSaleDisplayName(const json::object &row)
{
    if (row.empty())
        return unknownProductName();
    const QString displayName = getProductDisplayName(row);
    const QString title = pickFirstProductField(row, {"display_name", "name", "displayName", "finalName"});
    const QString cleanedTitle = title.isEmpty() ? QString() : normalizeProductNameTitle(stripSaleListSuffix(title));
    if (displayName != unknownProductName()) {
        if (cleanedTitle.isEmpty() || compactProductNameKey(cleanedTitle) == compactProductNameKey(displayName))
            return displayName;
        return cleanedTitle;
    }
    return cleanedTitle.isEmpty() ? unknownProductName() : cleanedTitle;
}
