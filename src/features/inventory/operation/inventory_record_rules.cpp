#include "features/inventory/operation/inventory_record_rules.h"

#include "core/images/app_image_url.h"
#include "core/storage/identity_rules.h"

#include <cmath>

namespace {
namespace inventory_record_rules {

bool isPlaceholderText(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed == QLatin1String("null") || trimmed == QLatin1String("undefined");
}

void addImage(QStringList &out, const QString &raw, const QSet<QString> &failed)
{
    const QString url = AppImageUrl::resolveMediaUrl(raw);
    if (url.isEmpty() || failed.contains(url) || out.contains(url))
        return;
    out << url;
}

void addImageList(QStringList &out, const json::array &list, const QSet<QString> &failed)
{
    for (const json::value &entry : list) {
        if (entry.is_string())
            addImage(out, toQString(entry.as_string()), failed);
        else if (entry.is_object())
            addImage(out, valueText(member(entry, "url")), failed);
    }
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Strict percent-decoding: a "%" without two hex digits, or bytes that are not UTF-8, fail.
std::optional<QString> percentDecodeStrict(const QString &text)
{
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(QChar::fromLatin1(utf8.at(i + 1)));
        const int low = hexValue(QChar::fromLatin1(utf8.at(i + 2)));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return decoded;
}

std::optional<bool> permissionReading(const json::value &value)
{
    if (value.is_bool())
        return value.as_bool();
    if (value.is_int64())
        return value.as_int64() != 0;
    if (value.is_uint64())
        return value.as_uint64() != 0;
    if (value.is_double())
        return value.as_double() != 0;
    const QString text = valueText(value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes")
           || text == QLatin1String("on");
}

std::optional<bool> explicitPermission(const json::object &record, int depth)
{
    for (const char *key : {"can_view_peer_price", "canViewPeerPrice"}) {
        if (const auto it = record.find(key); it != record.end())
            return permissionReading(it->value());
    }
    if (depth < 4) {
        if (const auto it = record.find("permissions"); it != record.end() && it->value().is_object())
            return explicitPermission(it->value().as_object(), depth + 1);
    }
    return std::nullopt;
}

} // namespace inventory_record_rules
} // namespace

namespace inventory_operation {

bool isMeaningfulValue(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_string())
        return !inventory_record_rules::isPlaceholderText(toQString(value->as_string()).trimmed());
    if (value->is_array())
        return !value->as_array().empty();
    if (value->is_object())
        return !value->as_object().empty();
    return true;
}

const json::value *firstMeaningfulValue(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const auto it = record.find(key);
        if (it != record.end() && isMeaningfulValue(&it->value()))
            return &it->value();
    }
    return nullptr;
}

void putFirstMeaningful(json::object &target, std::string_view key,
                        std::initializer_list<const json::value *> candidates)
{
    for (const json::value *candidate : candidates) {
        if (isMeaningfulValue(candidate)) {
            target[key] = *candidate;
            return;
        }
    }
}

json::object asStringMap(const json::value *value)
{
    return value && value->is_object() ? value->as_object() : json::object();
}

json::object mergeMeaningfulMaps(const json::object &base, const json::object &over)
{
    json::object merged = base;
    for (const auto &entry : over) {
        if (isMeaningfulValue(&entry.value()))
            merged[entry.key()] = entry.value();
    }
    return merged;
}

json::object mergeMissingMeaningfulMaps(const json::object &base, const json::object &extra)
{
    json::object merged = base;
    for (const auto &entry : extra) {
        if (!isMeaningfulValue(&entry.value()))
            continue;
        const auto it = merged.find(entry.key());
        if (it == merged.end() || !isMeaningfulValue(&it->value()))
            merged[entry.key()] = entry.value();
    }
    return merged;
}

json::object normalizeDetailMap(const json::object &detail)
{
    json::object current = detail;
    for (int round = 0; round < 4; ++round) {
        const json::object *next = nullptr;
        for (const char *key : {"product", "detail", "item", "record"}) {
            const auto it = current.find(key);
            if (it != current.end() && it->value().is_object()) {
                next = &it->value().as_object();
                break;
            }
        }
        if (!next || next->empty())
            break;
        json::object copy = *next;
        current = std::move(copy);
    }
    return current;
}

json::object extractMap(const json::object &reply)
{
    json::object current = reply;
    for (int round = 0; round < 4; ++round) {
        const auto it = current.find("data");
        if (it == current.end() || !it->value().is_object())
            break;
        json::object copy = it->value().as_object();
        current = std::move(copy);
    }
    return current;
}

void redactLocalCostFields(json::object &detail)
{
    detail.erase("cost_price");
    detail.erase("cost");
    detail.erase("purchase_price");
}

std::optional<qint64> wholePercentText(const QString &text, FractionRule rule)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('%'));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 whole = cleaned.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(rule == FractionRule::towardZero ? std::trunc(number) : std::round(number)); // round: halves away from zero
}

std::optional<double> parseDoubleText(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> optionalPriceValue(const json::value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const auto number = parseDoubleText(valueText(*value));
    if (!number || *number <= 0)
        return std::nullopt;
    return number;
}

QString formatCompactNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString firstEditOptionalPriceText(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (const auto number = optionalPriceValue(value))
            return formatCompactNumber(*number);
    }
    return {};
}

int flagInt(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_bool())
        return value->as_bool() ? 1 : 0;
    if (value->is_number())
        return intOfNumber(*value).value_or(0);
    const QString text = valueText(*value).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes"))
        return 1;
    bool ok = false;
    const int parsed = text.toInt(&ok);
    return ok ? parsed : 0;
}

QStringList detailImages(const json::object &record, const QSet<QString> &failed)
{
    QStringList out;
    if (const auto it = record.find("images"); it != record.end() && it->value().is_array())
        inventory_record_rules::addImageList(out, it->value().as_array(), failed);
    for (const char *key : {"photos", "images_json"}) {
        const auto it = record.find(key);
        if (it == record.end() || !it->value().is_string())
            continue;
        const QString text = toQString(it->value().as_string()).trimmed();
        if (text.isEmpty())
            continue;
        const auto parsed = parseJson(text);
        if (parsed && parsed->is_array())
            inventory_record_rules::addImageList(out, parsed->as_array(), failed);
    }
    for (const char *key : {"mainImage", "image", "photo", "thumb"})
        inventory_record_rules::addImage(out, valueText(member(json::value(record), key)), failed);
    return out;
}

QStringList limitProductImages(const QStringList &urls)
{
    QStringList out;
    for (const QString &url : urls) {
        const QString trimmed = url.trimmed();
        if (trimmed.isEmpty())
            continue;
        out << trimmed;
        if (out.size() == 6)
            break;
    }
    return out;
}

bool hasRenderableDetail(const json::object &detail, const QSet<QString> &failed)
{
    if (detail.empty())
        return false;
    if (!firstNonEmptyText(detail, {"id", "product_id", "name", "display_name", "original_name", "model"},
                           EmptyTexts::blankOrNull)
             .isEmpty())
        return true;
    return !detailImages(detail, failed).isEmpty();
}

std::optional<bool> explicitPeerPricePermission(const json::object &record)
{
    return inventory_record_rules::explicitPermission(record, 0);
}

QString decodeRouteText(const std::optional<QString> &value)
{
    if (!value)
        return {};
    const QString trimmed = value->trimmed();
    return inventory_record_rules::percentDecodeStrict(trimmed).value_or(trimmed);
}

json::object decodeQueryMap(const std::optional<QString> &value)
{
    const QString trimmed = value ? value->trimmed() : QString();
    if (trimmed.isEmpty())
        return {};
    if (const auto parsed = parseJson(trimmed); parsed && parsed->is_object())
        return parsed->as_object();
    const QString decoded = decodeRouteText(trimmed);
    if (decoded != trimmed) {
        if (const auto parsed = parseJson(decoded); parsed && parsed->is_object())
            return parsed->as_object();
    }
    return {};
}

QString normalizeUserId(const QString &text)
{
    return identity::normalizeUserIdValue(text);
}

} // namespace inventory_operation
