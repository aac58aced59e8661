/*
 * Condenses a nested warranty reply into one flat record and reads display values out of such
 * records. warrantyResolveResultData takes the reply apart into layers; for each one usefulFields
 * copies the plain fields and flattenNested lifts nested or differently named values to common
 * keys, later layers overwriting earlier ones. The read functions go through alternative keys in
 * order of preference and take the first that yields text, with lock values reduced to on or off
 * by warrantyLockStatusText where they are recognised. The label functions work on label text
 * alone and map its variants to fixed keys.
 */
#include "features/imei/data/warranty_result_mapper.h"

#include "core/utils/json_value.h"

#include <QRegularExpression>

#include <initializer_list>
#include <string_view>

namespace {
namespace warranty_result_mapper {

using Keys = std::initializer_list<std::string_view>;

// Gives a shared empty object when the key leads to no object, so lookups can be chained without
// null checks. Otherwise the reference comes from `layer`, which must outlive its use.
const json::object &objectAt(const json::object &layer, std::string_view key)
{
    static const json::object empty;
    const json::object *found = memberObject(layer, key);
    return found ? *found : empty;
}

// Stores `value` under `key` unless it is missing, an object, a list, or (not being a boolean) blank or "null".
void put(json::object &target, std::string_view key, const json::value *value)
{
    if (!value || value->is_null() || value->is_object() || value->is_array())
        return;
    if (!value->is_bool() && warrantyFieldText(value).isEmpty())
        return;
    // A usable value replaces what was stored under the key, while an unusable one leaves it
    // alone. In a run of calls for the same key the last usable value therefore wins. The JSON
    // type is kept, so a number stays a number.
    target[key] = *value;
}

void putText(json::object &target, std::string_view key, const QString &text)
{
    target[key] = toJsonString(text);
}

// Needs four digits in a row and a date separator: "2024-05-01" and "2024年5月" pass, "20240501" and
// "已激活" do not. It tells a date from a state and does not check that the date exists.
bool looksLikeDate(const QString &text)
{
    static const QRegularExpression fourDigits(QStringLiteral("\\d{4}"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !fourDigits.match(trimmed).hasMatch())
        return false;
    return trimmed.contains(u'-') || trimmed.contains(u'/') || trimmed.contains(u'年') || trimmed.contains(u'月');
}

// One word of letters, digits and underscores that starts with a letter, such as "apple". "iPhone
// 15" fails because of the space, as does Chinese text.
bool looksLikeBrandCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return code.match(text.trimmed()).hasMatch();
}

json::object usefulFields(const json::object &layer)
{
    // These keys describe the reply or the query and not the device. `type` is dropped here, but
    // flattenNested still reads it from the layer and may turn it into device_type.
    static const Keys envelope = {"success", "message", "msg",  "formatted_message", "brand",             "identifier",
                                  "type",    "raw",     "data", "code",              "smart_recognition"};
    json::object out;
    for (const auto &entry : layer) {
        // Nulls are left out so that a stronger layer's null cannot wipe out a value from a weaker
        // one.
        if (entry.value().is_null())
            continue;
        bool skip = false;
        for (const std::string_view key : envelope)
            skip = skip || entry.key() == key;
        if (!skip)
            out[entry.key()] = entry.value();
    }
    return out;
}

// The order of the statements is the order of precedence, because put overwrites. With
// purchase.country "US" and countryName "美国" the result holds "美国", and a name under resCountry
// would replace that again.
json::object flattenNested(const json::object &layer)
{
    json::object out;
    const json::object &purchase = objectAt(layer, "purchase");
    put(out, "purchase_date", member(purchase, "date"));
    put(out, "sold_by", member(purchase, "place"));
    put(out, "country", firstPresent(purchase, {"countryName", "country"}));
    if (const json::object *country = memberObject(layer, "country"))
        put(out, "country", firstPresent(*country, {"name", "value"}));
    put(out, "country", member(layer, "countryName"));

    // `type` may be an object with a name or a plain text. A text that looks like a brand code is
    // no device type and is skipped.
    if (const json::value *type = member(layer, "type")) {
        if (type->is_object())
            put(out, "device_type", member(type->get_object(), "name"));
        else if (type->is_string() && !looksLikeBrandCode(warrantyFieldText(type)))
            put(out, "device_type", type);
    }

    const json::object &warranty = objectAt(layer, "warranty");
    put(out, "warranty_status", firstPresent(warranty, {"status", "state"}));
    put(out, "warranty_date", firstPresent(warranty, {"endDate", "end_date", "date"}));
    // `coverage` comes in two shapes: an object with state and end date, or a bare value taken as
    // the date itself.
    if (const json::value *coverage = member(layer, "coverage")) {
        if (coverage->is_object()) {
            put(out, "warranty_status", firstPresent(coverage->get_object(), {"state", "status"}));
            put(out, "warranty_date", firstPresent(coverage->get_object(), {"endDate", "date"}));
        } else {
            put(out, "warranty_date", coverage);
        }
    }

    const json::object &resCountry = objectAt(layer, "resCountry");
    put(out, "country", member(resCountry, "name"));
    put(out, "device_type", member(objectAt(resCountry, "type"), "name"));

    put(out, "model", member(layer, "Model"));
    put(out, "warranty_status", firstPresent(layer, {"warrantyStatus", "WarrantyStatus"}));
    // A `coverage` object coming out of this lookup is ignored by put, so the date taken from
    // inside it above stands.
    put(out, "warranty_date", firstPresent(layer, {"repairExpiry", "WarrantyDate", "warrantyDate", "coverage"}));
    put(out, "warranty_days_remaining", firstPresent(layer, {"warrantyDaysRemaining", "daysLeft", "daysleft"}));
    // Either date stands in for the other. With only activeDate "2023-09-22" both purchase_date
    // and activation_date get it; with both present each field takes its own, thanks to the
    // reversed key order.
    put(out, "purchase_date", firstPresent(layer, {"estPurchaseDate", "activeDate"}));
    put(out, "activation_date", firstPresent(layer, {"activeDate", "estPurchaseDate"}));
    put(out, "first_boot_date", member(layer, "lastUnbrickedDate"));
    put(out, "last_activation_date", member(layer, "unlockDate"));
    put(out, "last_restore_date", member(layer, "lastRestoreDate"));
    put(out, "ios_version", member(layer, "iosVersion"));
    put(out, "sold_by", firstPresent(layer, {"soldBy", "sold_by"}));

    if (const json::value *care = firstPresent(layer, {"appleCare", "apple_care", "ac"})) {
        // A boolean becomes a readable label, since "true" would say nothing to the user; other
        // plain values are kept as they came.
        if (care->is_bool())
            putText(out, "apple_care", care->get_bool() ? QStringLiteral("已购买") : QStringLiteral("未购买"));
        else
            put(out, "apple_care", care);
    }
    // The field may hold a boolean, a state or a date. A text like "2023-09-22" goes to
    // activation_date and replaces the one set above; anything else that is not a boolean goes to
    // status.
    if (const json::value *activated = firstPresent(layer, {"activated"})) {
        if (activated->is_bool())
            putText(out, "status", activated->get_bool() ? QStringLiteral("已激活") : QStringLiteral("未激活"));
        else
            put(out, looksLikeDate(warrantyFieldText(activated)) ? "activation_date" : "status", activated);
    }
    return out;
}

// On a key present in both, `source` wins, so callers merge from the weakest layer to the
// strongest.
void mergeInto(json::object &target, const json::object &source)
{
    for (const auto &entry : source)
        target[entry.key()] = entry.value();
}

QString readLock(const json::object &record, Keys keys)
{
    for (const std::string_view key : keys) {
        const json::value *value = member(record, key);
        if (!value)
            continue;
        // A value that yields no text does not end the search, so a blank under a preferred key
        // lets a later key answer. A false does end it, because it means off.
        if (const std::optional<QString> text = warrantyLockStatusText(value); text && !text->isEmpty())
            return *text;
    }
    return {};
}

} // namespace warranty_result_mapper
} // namespace

// Returns a copy, or an empty object for null and for any other kind, so a missing layer simply
// adds nothing to the merge.
json::object warrantyAsMap(const json::value *value)
{
    return value && value->is_object() ? value->get_object() : json::object{};
}

json::object warrantyResolveResultData(const json::object &reply)
{
    using namespace warranty_result_mapper;
    const json::object d1 = warrantyAsMap(member(reply, "data"));
    const json::object d2 = warrantyAsMap(member(d1, "data"));
    const json::object raw = warrantyAsMap(member(reply, "raw"));
    const json::object w1 = warrantyAsMap(member(raw, "data"));
    const json::object w2 = warrantyAsMap(member(w1, "data"));

    json::object out = usefulFields(raw);
    mergeInto(out, flattenNested(raw));
    // The precedence from weakest to strongest is raw, raw.data.data, raw.data, the reply itself,
    // data.data, data. A color of "A" in raw.data and "B" in data ends as "B".
    for (const json::object *layer : {&w2, &w1, &reply, &d2, &d1}) {
        mergeInto(out, usefulFields(*layer));
        // Must follow usefulFields of the same layer: that copies {"country": {"name": "US"}} as
        // an object, and this replaces it with the text "US".
        mergeInto(out, flattenNested(*layer));
    }
    return out;
}

// An empty result means there is nothing to show: missing, null, an object, a list, blank, or the
// word "null" in any case. Booleans become "true" and "false", which are never empty.
QString warrantyFieldText(const json::value *value)
{
    if (!value || value->is_null() || value->is_object() || value->is_array())
        return {};
    if (value->is_bool())
        return value->get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    const QString text = valueText(*value).trimmed();
    return text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

QString warrantyReadField(const json::object &record, const QStringList &keys)
{
    for (const QString &key : keys) {
        // The view passed to member points into these bytes, so they need a named variable that
        // lives through the lookup. Its length is counted in UTF-8 bytes, not in characters.
        const QByteArray utf8 = key.toUtf8();
        const QString text = warrantyFieldText(member(record, std::string_view(utf8.constData(), utf8.size())));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString warrantyReadQueryTime(const json::object &record)
{
    return warrantyReadField(record, {QStringLiteral("time"), QStringLiteral("query_time"), QStringLiteral("queryTime"),
                                      QStringLiteral("checked_at"), QStringLiteral("checkedAt")});
}

// The keys are in order of preference. {"fmi_status": "", "locked": true} gives on, because the
// blank is passed over.
QString warrantyReadActivationLock(const json::object &record)
{
    return warranty_result_mapper::readLock(record, {"fmi_status", "icloud_status", "locked", "fmi", "fmiOn", "fmi_on",
                                                     "activation_lock", "activationLock", "id_lock", "idLock", "find_my",
                                                     "findMy"});
}

QString warrantyReadMdmLock(const json::object &record)
{
    return warranty_result_mapper::readLock(record, {"mdm_status", "mdm", "mdmOn", "mdm_on", "mdmlock", "mdmLock", "mdm_lock"});
}

// A text that no rule recognises comes through unchanged: "Carrier A" is returned as it is, while
// "Unlocked" becomes the off text.
QString warrantyReadSimLock(const json::object &record)
{
    return warranty_result_mapper::readLock(record, {"simlock", "simLock", "sim_lock", "network_lock", "simlock_status"});
}

// No value means the field says nothing and the caller should look further. Recognised values
// become the on or off text, and any other text is handed back for display.
std::optional<QString> warrantyLockStatusText(const json::value *value)
{
    const QString on = QString::fromUtf16(warrantyLockOn);
    const QString off = QString::fromUtf16(warrantyLockOff);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_bool())
        return value->get_bool() ? on : off;
    if (value->is_number()) {
        // The getters demand the exact number kind, so each kind is read with its own and widened
        // to double. Numbers other than 0 and 1 go on to the text rules.
        const double number = value->is_double() ? value->get_double()
                              : value->is_int64() ? double(value->get_int64())
                                                  : double(value->get_uint64());
        if (number == 0)
            return off;
        if (number == 1)
            return on;
    }
    const QString text = warrantyFieldText(value);
    if (text.isEmpty())
        return std::nullopt;
    // Case and inner spaces are removed only for the comparison, so "已 开启" matches "已开启"; `text`
    // keeps its spelling for the final return.
    QString k = text.toLower();
    k.remove(QRegularExpression(QStringLiteral("\\s+")));
    static const QStringList onWords = {QStringLiteral("true"), QStringLiteral("1"),      QStringLiteral("on"),
                                        QStringLiteral("yes"),  QStringLiteral("locked"), QStringLiteral("open"),
                                        QStringLiteral("开启"), QStringLiteral("已开启"), QStringLiteral("打开"),
                                        QStringLiteral("开"),   QStringLiteral("是")};
    static const QStringList offWords = {QStringLiteral("false"), QStringLiteral("0"),      QStringLiteral("off"),
                                         QStringLiteral("no"),    QStringLiteral("unlocked"), QStringLiteral("close"),
                                         QStringLiteral("closed"), QStringLiteral("关闭"),  QStringLiteral("未开启"),
                                         QStringLiteral("没开"),  QStringLiteral("否")};
    // The whole text must match a word. A search inside it would find "开启" in "未开启" and report the
    // opposite state.
    if (onWords.contains(k))
        return on;
    if (offWords.contains(k))
        return off;
    // Must come before the test for "lock", which "unlock" contains: "Network Unlocked" becomes
    // "networkunlocked" and is off.
    if (k.contains(QLatin1String("unlock")) || k.contains(QStringLiteral("无锁")) || k.contains(QStringLiteral("未锁")))
        return off;
    if (k.contains(QLatin1String("lock")) || k.contains(QStringLiteral("有锁")))
        return on;
    return text;
}

QString warrantyNormalizeResultLabel(const QString &label)
{
    // The words below are searched in lower case, so the label has to be lowered first.
    const QString l = label.trimmed().toLower();
    const auto any = [&l](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (l.contains(QString::fromUtf16(word)))
                return true;
        return false;
    };
    if (any({u"查询类型", u"查询方式", u"query type"}))
        return QStringLiteral("queryType");
    if (any({u"输入内容", u"查询内容"}))
        return QStringLiteral("inputContent");
    // The order of the tests matters, since they look for parts of the label. "IMEI2" also
    // contains "imei" and has to be caught first, and "IMEI/SN" ends as imei because that test
    // precedes the one for "sn".
    if (any({u"imei2"}))
        return QStringLiteral("imei2");
    if (any({u"imei"}))
        return QStringLiteral("imei");
    if (any({u"序列号", u"sn"}))
        return QStringLiteral("serial");
    if (any({u"型号"}))
        return QStringLiteral("model");
    if (any({u"容量", u"storage"}))
        return QStringLiteral("storage");
    if (any({u"颜色", u"color"}))
        return QStringLiteral("color");
    // "locked" must be the entire label here; matching it as a part would take "MDM locked" away
    // from the mdmLock test below.
    if (any({u"激活锁", u"id锁", u"find my", u"fmi"}) || l == QLatin1String("locked") || any({u"icloud"}))
        return QStringLiteral("activationLock");
    if (any({u"监管锁", u"mdm"}))
        return QStringLiteral("mdmLock");
    if (any({u"网络锁", u"simlock", u"sim锁"}))
        return QStringLiteral("simLock");
    if (any({u"查询时间"}) || l == QLatin1String("time"))
        return QStringLiteral("queryTime");
    QString compact = l;
    // An unknown label becomes its own key without spaces, colons and slashes, so "保修 状态：" and
    // "保修状态" are treated as the same.
    compact.remove(QRegularExpression(QStringLiteral("[\\s：:/]+")));
    return compact;
}

bool warrantyIsRedundantResultLabel(const QString &label, bool headerShowsModel)
{
    const QString key = warrantyNormalizeResultLabel(label);
    if (key == QLatin1String("queryType") || key == QLatin1String("serial") || key == QLatin1String("inputContent"))
        return true;
    // The model row is redundant only while the header shows the model; otherwise dropping it
    // would lose the information.
    return key == QLatin1String("model") && headerShowsModel;
}
