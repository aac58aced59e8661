/*
 * Turns the plain values of a form into the JSON body of a request, and turns a failed request
 * back into a code or a sentence. The two body builders fill an object key by key from one
 * EntryBodyInput and drop null keys as their last step, so helpers express "not given" simply by
 * returning null. On the failure side errorCode and errorMessage unpack the exception, search its
 * payload recursively, and fall back to its texts; isNoPermission combines both answers. No
 * changeable state is kept between calls.
 */
#include "features/inventory/entry/entry_submit_rules.h"

#include "core/network/api_exception.h"
#include "core/network/http_client_error.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/message_cleaning.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/entry/entry_attribute_pairs.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
namespace entry_submit_rules {

// Only a text of length zero becomes null and so loses its key; a text of blanks is sent as it is.
json::value optionalText(const QString &text)
{
    return text.isEmpty() ? json::value(nullptr) : json::value(toJsonString(text));
}

// An absent number becomes null instead of 0, so a price nobody typed stays distinct from a price
// of zero.
json::value optionalNumber(const std::optional<double> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

json::value optionalInt(const std::optional<int> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

json::array imageTexts(const QStringList &images)
{
    json::array list;
    for (const QString &url : images)
        list.emplace_back(toJsonString(url));
    return list;
}

// Removes null members of the top level only; nulls inside nested arrays or objects stay. Keys
// named in keep survive as explicit nulls.
void dropNulls(json::object &body, std::initializer_list<std::string_view> keep = {})
{
    // stable_erase already returns the element after the removed one, so the iterator advances
    // only when nothing was erased. Advancing in both cases would skip an element and could step
    // past the end.
    for (auto it = body.begin(); it != body.end();) {
        const bool kept = std::find(keep.begin(), keep.end(), std::string_view(it->key())) != keep.end();
        if (it->value().is_null() && !kept)
            it = body.stable_erase(it); // erase() would move the last key into the gap
        else
            ++it;
    }
}

// The specific handlers stand before std::exception, which would otherwise take any type derived
// from it and yield what() instead of toString(). A null pointer or an unknown thrown type gives
// an empty text.
QString errorText(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.toString();
    } catch (const HttpClientError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

// The exception is copied into the caller's holder because the caught reference should not be used
// after its handler ends. The returned pointer is valid only while that holder lives and is not
// reassigned.
const ApiException *apiException(std::exception_ptr error, std::optional<ApiException> &holder)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        holder.emplace(e);
        return &*holder;
    } catch (...) {
    }
    return nullptr;
}

// A missing member, blanks and the literal text "null" all count as empty, which lets the searches
// below go on to their next key.
QString meaningfulText(const json::value *value)
{
    if (!value)
        return {};
    const QString text = valueText(*value).trimmed();
    return text == u"null"_s ? QString() : text;
}

// The wrapper members the searches descend into, tried in this order; objects under other names
// are not entered.
constexpr std::string_view nestedKeys[] = {"data", "result", "payload", "response"};

} // namespace entry_submit_rules
} // namespace

namespace entry_submit {

std::optional<int> batteryHealthFromText(const QString &text)
{
    const std::optional<qint64> whole =
        inventory_operation::wholePercentText(text, inventory_operation::FractionRule::halfAwayFromZero);
    // The range is tested before narrowing: 3000000000 fits qint64 but not int, so it gives no
    // value instead of a wrapped one.
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*whole);
}

// Whole parts are compared, not words: {"Phone", " phone ", "X"} gives "Phone X", while {"Phone",
// "Phone X"} gives "Phone Phone X". The first spelling wins.
QString joinUniqueEntryParts(const QStringList &parts)
{
    QStringList kept;
    QStringList seen;
    for (const QString &part : parts) {
        const QString t = part.trimmed();
        if (t.isEmpty() || seen.contains(t.toLower()))
            continue;
        seen.append(t.toLower());
        kept.append(t);
    }
    return kept.join(u' ').trimmed();
}

QString buildUsedEntryProductName(const QString &base, const QString &model)
{
    const QString name = joinUniqueEntryParts({base, model});
    return name.isEmpty() ? u"手机商品"_s : name;
}

int changedQuantity(const QString &text, int delta)
{
    bool ok = false;
    const qint64 current = text.trimmed().toLongLong(&ok);
    // The sum is formed in 64 bits and clamped before the cast, so "9999999999" plus 1 ends at
    // 99999. "1" with delta -1 stays 1, and "abc" with delta 1 gives 2.
    return int(std::clamp<qint64>((ok ? current : 1) + delta, 1, 99999));
}

// No clamping happens here, unlike in changedQuantity: "0" gives 0. A number too large for int
// fails to parse and reads as 1.
int quantityValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 1;
}

bool peerPriceAboveZero(const QString &peerText)
{
    return inventory_operation::parseDoubleText(peerText).value_or(0) > 0;
}

QString entryOperatorId(const json::object &userInfo, const QString &fallbackUserId)
{
    QString id = firstNonEmptyText({firstNonEmptyText(userInfo, {"staff_id", "id", "user_id"}, EmptyTexts::blankOrNull),
                                    fallbackUserId},
                                   EmptyTexts::blankOrNull);
    // 11 is the length of "store_user_", so the two must change together; "store_user_42" becomes
    // "42".
    if (id.startsWith(u"store_user_"_s))
        id = id.mid(11);
    return id.trimmed();
}

QString entryOperatorName(const json::object &userInfo)
{
    const QString name = firstNonEmptyText(userInfo, {"nickname", "name", "username"}, EmptyTexts::blankOrNull);
    return name.isEmpty() ? u"店主"_s : name;
}

json::array photoEntries(const QStringList &images)
{
    json::array photos;
    for (int i = 0; i < images.size(); ++i) {
        json::object photo;
        photo["url"] = toJsonString(images.at(i));
        photo["isMain"] = i == 0;
        photos.emplace_back(std::move(photo));
    }
    return photos;
}

// An unreadable cost is sent as 0, but unreadable peer and retail prices become null and their
// keys disappear. The attribute pairs join after the fixed fields, and nulls are dropped after
// both.
json::object buildUsedEntryBody(const EntryBodyInput &in)
{
    using namespace entry_submit_rules;
    const EntryFieldValues &f = in.fields;
    // Photos and images are both built from this one limited list, so they hold the same addresses
    // in the same order.
    const QStringList images = inventory_operation::limitProductImages(in.images);
    json::object body;
    body["store_id"] = toJsonString(in.storeId);
    body["category_id"] = toJsonString(in.categoryId);
    body["supplier_id"] = optionalText(in.supplierId);
    body["supplier_name"] = optionalText(in.supplierName);
    body["name"] = toJsonString(buildUsedEntryProductName(in.categoryName, f.model));
    // A brand typed in the form wins over the chosen one; the chosen one steps in only when the
    // field is blank or "null".
    body["brand"] = toJsonString(firstNonEmptyText({in.brandField, in.selectedBrandName}, EmptyTexts::blankOrNull));
    body["model"] = toJsonString(f.model.trimmed());
    body["color"] = toJsonString(f.color);
    body["storage"] = toJsonString(f.storage);
    body["condition"] = toJsonString(f.condition);
    body["condition_level"] = toJsonString(f.condition);
    body["product_type"] = toJsonString(in.productType);
    body["imei"] = toJsonString(in.imei.trimmed());
    body["battery_health"] = optionalInt(f.batteryHealth);
    body["description"] = toJsonString(f.description);
    body["notes"] = toJsonString(f.notes);
    body["remark"] = toJsonString(in.remark.trimmed());
    body["cost_price"] = inventory_operation::parseDoubleText(in.costText).value_or(0);
    body["wholesale_price"] = optionalNumber(inventory_operation::parseDoubleText(in.peerText));
    body["retail_price"] = optionalNumber(inventory_operation::parseDoubleText(in.retailText));
    body["quantity"] = quantityValue(in.quantityText);
    body["operator"] = toJsonString(in.operatorId);
    body["operator_id"] = toJsonString(in.operatorId);
    body["operator_name"] = toJsonString(in.operatorName);
    body["publish_to_tonghangquan"] = in.publishToTonghangquan ? 1 : 0;
    body["publish_to_shop"] = in.publishToShop ? 1 : 0;
    body["photos"] = photoEntries(images);
    body["images"] = imageTexts(images);
    entry_attribute_pairs::appendAttributePairs(body, in.attributes);
    dropNulls(body);
    return body;
}

// An edit differs from a new accessory in three ways: it carries the id, leaves out product_type,
// and sends its attributes as one JSON text under custom_specs instead of through
// appendAttributePairs.
json::object buildAccessoryEntryBody(const EntryBodyInput &in, bool editing)
{
    using namespace entry_submit_rules;
    const EntryFieldValues &f = in.fields;
    const QStringList images = inventory_operation::limitProductImages(in.images);
    const QString model = in.fields.model.trimmed();
    json::object body;
    if (editing)
        body["id"] = toJsonString(in.productIdField.trimmed());
    body["store_id"] = toJsonString(in.storeId);
    body["category_id"] = toJsonString(in.categoryId);
    body["supplier_id"] = optionalText(in.supplierId);
    body["supplier_name"] = optionalText(in.supplierName);
    // The first usable text wins: the typed name, then brand and category joined without repeats,
    // then the category alone, then the fixed word. Brand "Case" with category "case" therefore
    // gives "Case", not "Case case".
    body["name"] = toJsonString(
        firstNonEmptyText({in.nameField, joinUniqueEntryParts({in.selectedBrandName, in.categoryName}), in.categoryName,
                           u"配件商品"_s},
                          EmptyTexts::blankOrNull));
    body["brand"] = "";
    body["model"] = toJsonString(model);
    body["color"] = toJsonString(f.color);
    body["storage"] = toJsonString(f.storage);
    body["condition_level"] = toJsonString(f.condition);
    body["battery_health"] = optionalInt(f.batteryHealth);
    body["condition"] = toJsonString(f.condition);
    body["imei"] = toJsonString(in.imei.trimmed());
    // Model, colour and free description each take a line only when present, so an empty field
    // leaves no blank line. The description sent is thus not the form's text alone.
    QStringList lines;
    if (!model.isEmpty())
        lines << u"适用机型："_s + model; // joined-text: ok (the description sent to the backend)
    if (!f.color.isEmpty())
        lines << u"颜色："_s + f.color; // joined-text: ok (as above)
    if (!f.description.isEmpty())
        lines << f.description;
    body["description"] = toJsonString(lines.join(u'\n'));
    // Both keys take the form's remark; fields.notes, which the used-phone body sends as notes, is
    // not read here.
    body["notes"] = toJsonString(in.remark.trimmed());
    body["remark"] = toJsonString(in.remark.trimmed());
    body["cost_price"] = inventory_operation::parseDoubleText(in.costText).value_or(0);
    const json::value peer = optionalNumber(inventory_operation::parseDoubleText(in.peerText));
    const json::value retail = optionalNumber(inventory_operation::parseDoubleText(in.retailText));
    body["wholesale_price"] = optionalNumber(inventory_operation::optionalPriceValue(&peer));
    body["retail_price"] = optionalNumber(inventory_operation::optionalPriceValue(&retail));
    body["quantity"] = quantityValue(in.quantityText);
    if (!editing)
        body["product_type"] = "accessory";
    body["operator"] = toJsonString(in.operatorId);
    body["operator_id"] = toJsonString(in.operatorId);
    body["operator_name"] = toJsonString(in.operatorName);
    body["photos"] = photoEntries(images);
    body["images"] = imageTexts(images);
    if (!editing) {
        entry_attribute_pairs::appendAttributePairs(body, in.attributes);
    } else {
        // The remark travels as the one "备注" pair; older remark-like pairs are dropped so they cannot return.
        static const QStringList remarkNames = {u"备注"_s, u"说明"_s, u"商品备注"_s};
        static const QStringList remarkWords = {u"notes"_s, u"note"_s, u"remark"_s, u"remarks"_s};
        json::object pairs;
        for (const auto &[name, value] : in.attributes) {
            const QString t = name.trimmed();
            if (t.isEmpty() || remarkNames.contains(t) || remarkWords.contains(t.toLower()))
                continue;
            // When two names are equal the later value replaces the earlier one, as an object
            // holds each key once.
            pairs[std::string_view(toJsonString(name))] = toJsonString(value);
        }
        // With the old remark pairs already filtered out, an empty remark adds nothing, which is
        // how clearing the field removes the remark from the specs.
        if (!in.remark.trimmed().isEmpty())
            pairs["备注"] = toJsonString(in.remark.trimmed());
        body["custom_specs"] = toJsonString(toJsonText(pairs));
    }
    // The two prices are kept even when null, so a cleared price reaches the request as an
    // explicit null instead of a missing key.
    dropNulls(body, {"wholesale_price", "retail_price"});
    return body;
}

json::object accessoryEditRequest(const json::object &body)
{
    json::object request = body;
    for (std::string_view key : {std::string_view("photos"), std::string_view("images")}) {
        // A member that is already a text is left alone, so applying this twice does not encode it
        // twice; a missing one becomes the text "[]".
        const json::value *value = request.if_contains(key);
        if (value && value->is_string())
            continue;
        request[key] = toJsonString(value ? toJsonText(*value) : u"[]"_s);
    }
    return request;
}

// Depth-first search that prefers the nearest code: {"code":"A","data":{"code":"B"}} gives "A".
// Levels 0 to 4 are examined and level 5 ends the branch, which bounds the recursion on deep
// payloads.
QString findErrorCode(const json::value &value, int depth)
{
    using namespace entry_submit_rules;
    if (value.is_null() || depth >= 5)
        return {};
    if (const json::object *map = value.if_object()) {
        for (std::string_view key : {"error_code", "errorCode", "code"}) {
            const QString code = meaningfulText(map->if_contains(key));
            if (!code.isEmpty())
                return code;
        }
        for (std::string_view key : nestedKeys) {
            if (const json::value *nested = map->if_contains(key)) {
                const QString code = findErrorCode(*nested, depth + 1);
                if (!code.isEmpty())
                    return code;
            }
        }
        return {};
    }
    if (const json::array *list = value.if_array()) {
        for (const json::value &element : *list) {
            const QString code = findErrorCode(element, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        return {};
    }
    // A plain value is not taken as a code in itself; only a text containing NO_PERMISSION counts,
    // and it is reduced to that bare word. "Failed: NO_PERMISSION (x)" gives "NO_PERMISSION".
    return valueText(value).trimmed().contains(u"NO_PERMISSION"_s) ? u"NO_PERMISSION"_s : QString();
}

// Walks the payload as findErrorCode does, but a plain value reached on the way is itself the
// message: {"data":"Stock full"} gives "Stock full".
QString findErrorMessage(const json::value &value, int depth)
{
    using namespace entry_submit_rules;
    if (value.is_null() || depth >= 5)
        return {};
    if (const json::object *map = value.if_object()) {
        for (std::string_view key : {"message", "msg", "error"}) {
            const QString message = meaningfulText(map->if_contains(key));
            if (!message.isEmpty())
                return message;
        }
        for (std::string_view key : nestedKeys) {
            if (const json::value *nested = map->if_contains(key)) {
                const QString message = findErrorMessage(*nested, depth + 1);
                if (!message.isEmpty())
                    return message;
            }
        }
        return {};
    }
    if (const json::array *list = value.if_array()) {
        for (const json::value &element : *list) {
            const QString message = findErrorMessage(element, depth + 1);
            if (!message.isEmpty())
                return message;
        }
        return {};
    }
    return valueText(value);
}

QString sanitizeErrorMessage(const QString &text)
{
    static const QRegularExpression blanks = ecmaRegex(uR"(\s+)"_s);
    QString t = ecmaTrim(text);
    if (t.isEmpty() || t == u"null"_s)
        return {};
    t = withoutLeadingFailurePrefixes(t, {u"HttpClientError", u"DioException", u"DioError", u"HttpException"});
    t = ecmaTrim(t.replace(blanks, u" "_s));
    // The bare code returns before the user-facing step, because errorMessage compares against it
    // to pass on to its next candidate.
    if (t == u"NO_PERMISSION"_s)
        return t;
    return sanitizeUserFacingMessage(t, u"操作失败，请稍后重试"_s);
}

// The payload is searched first, then the API message, then the exception's text. The last two are
// wrapped as JSON strings and so can yield nothing but NO_PERMISSION or an empty text.
QString errorCode(std::exception_ptr error)
{
    using namespace entry_submit_rules;
    std::optional<ApiException> holder;
    if (const ApiException *api = apiException(error, holder)) {
        QString code = findErrorCode(api->payload());
        if (code.isEmpty())
            code = findErrorCode(json::value(toJsonString(api->message())));
        if (!code.isEmpty())
            return code;
    }
    return findErrorCode(json::value(toJsonString(errorText(error))));
}

QString errorMessage(std::exception_ptr error)
{
    using namespace entry_submit_rules;
    QStringList candidates;
    std::optional<ApiException> holder;
    if (const ApiException *api = apiException(error, holder)) {
        // No reply came: the network's failure has one sentence of its kind, whatever the payload says.
        if (api->networkFailure())
            return userFacingErrorMessage(error);
        candidates << findErrorMessage(api->payload()) << api->message();
    }
    candidates << errorText(error);
    // Candidates are cleaned one at a time from the most specific to the most general. A bare
    // NO_PERMISSION is skipped as no sentence for a user, so the result may be empty and the
    // caller must allow for that.
    for (const QString &candidate : candidates) {
        const QString message = sanitizeErrorMessage(candidate);
        if (!message.isEmpty() && message != u"NO_PERMISSION"_s)
            return message;
    }
    return {};
}

// A payload may carry another code that errorCode finds first, so the wording of the message is
// tested as well. A null error gives false.
bool isNoPermission(std::exception_ptr error)
{
    if (errorCode(error) == u"NO_PERMISSION"_s)
        return true;
    const QString message = errorMessage(error);
    return message.contains(u"无操作权限"_s) || message.contains(u"没有入库权限"_s)
           || message.contains(u"无入库权限"_s);
}

} // namespace entry_submit
