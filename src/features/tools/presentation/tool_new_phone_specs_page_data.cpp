/*
 * Turns the arguments of a shared link into one ready-to-show state. load reads the ids and the
 * group, collects the units with their distinct colours and storages, and ends in updateMatched,
 * which derives the matching units, the two price texts and the pictures from the current choice.
 * Picking a unit later goes through selectItem, which changes the choice and the pictures but does
 * not run updateMatched again. Pictures arrive in many JSON shapes, so they are flattened by a
 * recursive walk and then made into full addresses without duplicates.
 */
#include "features/tools/presentation/tool_new_phone_specs_page_data.h"

#include "core/routing/app_routes.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

#include <QRegularExpression>

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>

namespace {
namespace tool_new_phone_specs_page_data {

// The first key of `keys` present in `arguments` (present even when empty), trimmed; null when none is.
std::optional<QString> argument(const QVariantMap &arguments, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority, and presence decides rather than content: with
    // targetUserId="" and userId="7" the result is "", not "7".
    for (const char *key : keys)
        if (arguments.contains(QString::fromLatin1(key)))
            return arguments.value(QString::fromLatin1(key)).toString().trimmed();
    return std::nullopt;
}

std::optional<double> price(const json::value *value)
{
    // Reads the value as text first, so the number 2999 and the string " 2999 " give the same
    // price.
    if (!value || value->is_null())
        return std::nullopt;
    bool ok = false;
    const double parsed = valueText(*value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed) || parsed <= 0)
        return std::nullopt;
    return parsed;
}

// Appends the picture addresses found in a value of any shape, depth first, so the order in `out`
// follows the order in the data. Arrays, objects and strings that themselves hold JSON all recurse
// here until plain text is left.
void walk(const json::value *value, const QString &adminBase, QStringList &out, int depth = 0)
{
    // Callers pass member() results straight in, so a null pointer is normal and ends the branch.
    // The depth limit bounds the recursion on deeply nested data.
    if (!value || value->is_null() || depth > 16)
        return;
    if (value->is_array()) {
        for (const json::value &element : value->get_array())
            walk(&element, adminBase, out, depth + 1);
        return;
    }
    if (value->is_object()) {
        const json::object &map = value->get_object();
        // These keys are alternatives for one picture, so the first non-null one wins and a "url"
        // hides the "thumb" beside it. Its value is wrapped as a JSON string to go through the
        // text branch below, where it may still be split or parsed.
        for (const char *key : {"url", "image", "src", "path", "thumb"}) {
            const json::value *found = member(map, key);
            if (found && !found->is_null()) {
                const json::value text = json::string(toJsonString(valueText(*found)));
                walk(&text, adminBase, out, depth + 1);
                break;
            }
        }
        // Nested lists are walked in addition to the object's own picture, which therefore comes
        // before them.
        for (const char *key : {"images", "photos", "list", "items"})
            walk(member(map, key), adminBase, out, depth + 1);
        return;
    }
    const QString text = valueText(*value).trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return;
    // A string such as "[\"a.jpg\",\"b.jpg\"]" is a list in disguise. Only arrays and objects are
    // followed; a text that parses as a plain number stays a path.
    if (const auto parsed = parseJson(text); parsed && (parsed->is_array() || parsed->is_object())) {
        walk(&*parsed, adminBase, out, depth + 1);
        return;
    }
    // A run of separators counts as one, so "a.jpg,|b.jpg" gives two pieces. A leading or trailing
    // separator leaves an empty piece, which normalizeImageUrl returns as empty and the loop
    // drops.
    static const QRegularExpression separators(QStringLiteral("[,|，]+"));
    const QStringList pieces = text.contains(separators) ? text.split(separators) : QStringList{text};
    for (const QString &piece : pieces) {
        const QString url = NewPhoneSpecsState::normalizeImageUrl(piece, adminBase);
        if (!url.isEmpty())
            out.append(url);
    }
}

} // namespace tool_new_phone_specs_page_data
} // namespace

QString NewPhoneSpecsState::normalizeShareToken(const QString &text)
{
    // An overlong token is dropped whole, not cut: 512 characters pass, 513 give an empty text.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 512 || trimmed == QLatin1String("null"))
        return {};
    return trimmed;
}

json::object NewPhoneSpecsState::decodePayloadMap(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    // The percent-decoded form is tried first and the text as given second, so a payload that was
    // already decoded, or that does not survive decoding, can still be read. Anything but a JSON
    // object ends as an empty map, which load takes as no group.
    if (const auto decoded = AppRoutes::decodeComponent(text))
        if (const auto value = parseJson(*decoded); value && value->is_object())
            return value->get_object();
    if (const auto value = parseJson(text); value && value->is_object())
        return value->get_object();
    return {};
}

QString NewPhoneSpecsState::text(std::initializer_list<const json::value *> values, const QString &fallback)
{
    // Takes the first value with visible text. Null pointers are allowed so that member() results
    // can be listed directly, and the word "null" is skipped like a missing value.
    for (const json::value *value : values) {
        if (!value)
            continue;
        const QString t = valueText(*value).trimmed();
        if (!t.isEmpty() && t != QLatin1String("null"))
            return t;
    }
    return fallback;
}

int NewPhoneSpecsState::storageSize(const QString &text)
{
    // Uses the first run of digits: "256GB" gives 256. Text without digits, or with a number too
    // large for int, gives 0 and so sorts first.
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int value = match.captured().toInt(&ok);
    return ok ? value : 0;
}

std::optional<QString> NewPhoneSpecsState::rangeText(const QList<double> &values)
{
    // No prices gives no value instead of an empty text, which lets updateMatched fall back to the
    // group's own wording.
    if (values.isEmpty())
        return std::nullopt;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Rounds halves up to whole units: 2999.5 becomes 3000. Prices 2999 and 3299 read "2999-3299",
    // while equal prices show once.
    const auto whole = [](double v) { return QString::number(int64OfNumber(std::floor(v + 0.5)).value_or(0)); };
    if (*high - *low >= 0.01)
        return whole(*low) + QLatin1Char('-') + whole(*high);
    return whole(*low);
}

QString NewPhoneSpecsState::normalizeImageUrl(const QString &input, const QString &adminBase)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    // This test must come before the one for a single slash, or an address without a scheme would
    // be taken for a path and get adminBase in front.
    if (text.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + text;
    if (text.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + text.mid(7);
    if (text.startsWith(QLatin1String("https://")))
        return text;
    // The base is joined as it is here and with a slash below, so adminBase is expected without a
    // trailing slash.
    if (text.startsWith(QLatin1Char('/')))
        return adminBase + text;
    return adminBase + QLatin1Char('/') + text;
}

QStringList NewPhoneSpecsState::extractImages(const QList<const json::value *> &values, const QString &adminBase)
{
    QStringList out;
    for (const json::value *value : values)
        tool_new_phone_specs_page_data::walk(value, adminBase, out);
    // Duplicates are removed after the addresses are completed, so "a.jpg" and "/a.jpg" collapse
    // into one. The first occurrence stays, which keeps the order of the sources.
    out.removeDuplicates();
    return out;
}

QString NewPhoneSpecsState::selfUserId()
{
    // Candidates are listed by priority: the stored user id, then two preference keys, then the
    // saved user record. The first one that is not blank wins.
    QStringList candidates{AppStorage::userId(), AppStorage::getString(QStringLiteral("user_id")).value_or(QString()),
                           AppStorage::getString(QStringLiteral("userId")).value_or(QString())};
    if (const auto user = AppStorage::userInfo())
        for (const char *key : {"id", "user_id", "userId", "boss_user_id"})
            candidates.append(valueText(member(*user, key)));
    for (const QString &candidate : candidates)
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed();
    return {};
}

NewPhoneSpecsState NewPhoneSpecsState::load(const QVariantMap &arguments, const QString &adminBase)
{
    using namespace tool_new_phone_specs_page_data;
    NewPhoneSpecsState state;
    state.targetUserId = argument(arguments, {"targetUserId", "userId", "user_id"}).value_or(QString());
    state.shareType = argument(arguments, {"shareType"}).value_or(QStringLiteral("customer"));
    state.shareToken = normalizeShareToken(argument(arguments, {"share_token", "shareToken", "s"}).value_or(QString()));
    // The group in the link takes precedence; the stored one is read only when the link gives no
    // usable object.
    json::object group = decodePayloadMap(argument(arguments, {"groupData", "group_data"}).value_or(QString()));
    if (group.empty())
        group = AppStorage::getJson(QStringLiteral("newPhoneGroupData")).value_or(json::object());
    const json::array *items = memberArray(group, "items");
    // On this error the group stays empty, so the titles fall back to their default texts. An
    // "items" array that is present but empty is not an error.
    if (group.empty() || !items) {
        state.errorText = QStringLiteral("商品数据错误，无法加载规格");
        return state;
    }
    state.group = group;
    for (const json::value &element : *items) {
        if (!element.is_object())
            continue;
        const json::object &item = element.get_object();
        state.items.append(item);
        // A unit without a colour stays in `items` but adds no colour to choose from. Colours keep
        // the order in which they first appear.
        const QString color = text({member(item, "color")});
        if (!color.isEmpty() && !state.colors.contains(color))
            state.colors.append(color);
        const QString storage = text({member(item, "storage")});
        if (!storage.isEmpty() && !state.storages.contains(storage))
            state.storages.append(storage);
    }
    // The stable sort leaves storages of equal size in the order the group gave them.
    std::stable_sort(state.storages.begin(), state.storages.end(),
                     [](const QString &a, const QString &b) { return storageSize(a) < storageSize(b); });
    // A lone option is chosen beforehand. This has to happen before updateMatched, which filters
    // by the choice.
    if (state.colors.size() == 1)
        state.selectedColor = state.colors.first();
    if (state.storages.size() == 1)
        state.selectedStorage = state.storages.first();
    state.updateMatched(adminBase);
    return state;
}

void NewPhoneSpecsState::updateMatched(const QString &adminBase)
{
    QList<json::object> matched;
    // An empty choice filters nothing, so with a colour chosen and no storage all units of that
    // colour match.
    for (const json::object &item : std::as_const(items)) {
        if (!selectedColor.isEmpty() && text({member(item, "color")}) != selectedColor)
            continue;
        if (!selectedStorage.isEmpty() && text({member(item, "storage")}) != selectedStorage)
            continue;
        matched.append(item);
    }
    // A unit counts as selected here only when it is the single match; with two or more the choice
    // stays open.
    selectedItem = matched.size() == 1 ? std::optional<json::object>(matched.first()) : std::nullopt;
    QList<double> retail;
    QList<double> transfer;
    // "retail_price" stands in when "retail" is missing, null or blank. Units without a usable
    // price are left out of the range but remain matched.
    for (const json::object &item : std::as_const(matched)) {
        const json::value *retailValue = member(item, "retail");
        if (!retailValue || retailValue->is_null() || valueText(*retailValue).trimmed().isEmpty())
            retailValue = member(item, "retail_price");
        if (const auto p = tool_new_phone_specs_page_data::price(retailValue))
            retail.append(*p);
        if (const auto p = tool_new_phone_specs_page_data::price(member(item, "transfer")))
            transfer.append(*p);
    }
    retailRangeText = rangeText(retail).value_or(text({member(group, "retail"), member(group, "priceRange")}));
    transferRangeText = rangeText(transfer).value_or(text({member(group, "transfer")}));
    matchedItems = matched;
    // Pictures come from the selected unit, else from the matched units, else from all units when
    // nothing matches.
    const QList<json::object> sources = selectedItem ? QList<json::object>{*selectedItem} : !matched.isEmpty() ? matched : items;
    visibleImages = resolveVisibleImages(sources, adminBase);
}

QStringList NewPhoneSpecsState::resolveVisibleImages(const QList<json::object> &sources, const QString &adminBase) const
{
    // Unit pictures are listed before the group's, so they come first in the pager. Missing keys
    // add null pointers, which the walk skips.
    QList<const json::value *> values;
    for (const json::object &item : sources)
        for (const char *key : {"images", "photos", "image"})
            values.append(member(item, key));
    for (const char *key : {"images", "photos", "image", "mainImage"})
        values.append(member(group, key));
    return extractImages(values, adminBase);
}

void NewPhoneSpecsState::selectItem(const json::object &item, const QString &adminBase)
{
    // The matched units and the price texts stay as they were, so the list is not narrowed to the
    // picked unit. A unit without a colour or storage leaves that part of the earlier choice in
    // place.
    selectedItem = item;
    const QString color = text({member(item, "color")});
    if (!color.isEmpty())
        selectedColor = color;
    const QString storage = text({member(item, "storage")});
    if (!storage.isEmpty())
        selectedStorage = storage;
    visibleImages = resolveVisibleImages({item}, adminBase);
}

bool NewPhoneSpecsState::isSelected(const json::object &item) const
{
    if (!selectedItem)
        return false;
    // Units are compared by "id", or by "product_id" where "id" is blank, and not by their whole
    // content.
    return text({member(*selectedItem, "id"), member(*selectedItem, "product_id")})
           == text({member(item, "id"), member(item, "product_id")});
}

QString NewPhoneSpecsState::pageTitle() const
{
    return text({member(group, "name")}, QStringLiteral("选择规格"));
}

QString NewPhoneSpecsState::displayTitle() const
{
    return text({member(group, "name"), member(group, "model")}, QStringLiteral("新机"));
}

bool NewPhoneSpecsState::canViewTransferPrice() const
{
    // With target "42" and type "customer", the peer price shows only when selfUserId gives "42";
    // type "peer" shows it without that comparison.
    if (targetUserId.isEmpty() || shareType == QLatin1String("peer"))
        return true;
    const QString self = selfUserId();
    return !self.isEmpty() && self == targetUserId;
}

QString NewPhoneSpecsState::shareText(const QString &shopName) const
{
    // The text shared to another app, in Chinese as it is posted.
    QStringList lines{pageTitle() + QStringLiteral(" - ") + (shopName.isEmpty() ? QStringLiteral("小店") : shopName)}; // joined-text: ok
    // A range without text drops its whole line, so no bare currency sign is posted. The peer line
    // must also pass canViewTransferPrice, because the text leaves the app.
    if (!retailRangeText.isEmpty())
        lines.append(QStringLiteral("零售价：¥") + retailRangeText); // joined-text: ok (shared text)
    if (canViewTransferPrice() && !transferRangeText.isEmpty())
        lines.append(QStringLiteral("同行价：¥") + transferRangeText); // joined-text: ok (shared text)
    lines.append(QStringLiteral("来自Quindaroz小店"));
    return lines.join(QLatin1Char('\n'));
}
