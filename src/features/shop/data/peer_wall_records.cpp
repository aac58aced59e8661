/*
 * Turns the rows of a backend reply into wall items and derives from those items what other views
 * need. parseRows picks the usable rows; normalizeProduct settles a row's peer-price right, strips
 * a copy of the row to match, reads the item's fields from that copy and keeps it as
 * `originalData`. The shop and share functions then take such an item and combine its normalised
 * fields with `originalData`, so normalizeProduct has to come first. No state is kept between
 * calls apart from constant statics.
 */
#include "features/shop/data/peer_wall_records.h"

#include "core/images/app_image_url.h"
#include "core/network/response_parser.h"
#include "core/product/community_city_helper.h"
#include "core/product/product_display.h"
#include "core/utils/date_text.h"
#include "core/utils/money_text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {
namespace peer_wall_records {

QString firstText(const QStringList &texts)
{
    return firstNonEmptyText(texts, EmptyTexts::loose);
}

// The peer-price test on a record key as stored (UTF-8), without building a QString for the usual ASCII keys.
bool isPeerPriceKeyBytes(std::string_view key)
{
    std::size_t first = 0;
    std::size_t last = key.size();
    while (first < last && static_cast<unsigned char>(key[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(key[last - 1]) <= ' ')
        --last;
    const std::string_view trimmed = key.substr(first, last - first);
    char compact[32];
    std::size_t length = 0;
    for (const char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) // any other script: the full rule
            return peer_wall::isPeerPriceKey(toQString(key));
        // Case and punctuation are dropped before comparing, so "Wholesale_Price" and
        // "wholesale-price" both become "wholesaleprice".
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            // The longest word looked for has 14 letters, so a key with more than 32 letters and
            // digits cannot match; refusing it here also keeps the write below inside the buffer.
            if (length == sizeof compact)
                return false;
            compact[length++] = lower;
        }
    }
    const std::string_view word(compact, length);
    return word == "wholesaleprice" || word == "transfer" || word == "transferprice" || word == "peerprice" ||
           word == "tradeprice";
}

// Removes every peer-price key at every depth, in place (the copy was made whole first, which is far cheaper
// than rebuilding it key by key). The order of the other keys stays.
void stripPeerPrices(json::value &value)
{
    if (json::object *map = value.if_object()) {
        for (auto it = map->begin(); it != map->end();) {
            if (isPeerPriceKeyBytes(it->key())) {
                // stable_erase keeps the order of the remaining keys and returns the entry after
                // the removed one, so advancing again would skip a key. The whole value under the
                // key goes with it, nested or not.
                it = map->stable_erase(it);
                continue;
            }
            stripPeerPrices(it->value());
            ++it;
        }
    } else if (json::array *list = value.if_array()) {
        for (json::value &element : *list)
            stripPeerPrices(element);
    }
}

void addImage(QStringList &out, const QString &raw)
{
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return;
    // Duplicates are compared after conversion to a display address, so two spellings that lead to
    // the same address give one picture, at the place of the first.
    const QString address = AppImageUrl::displayUrl(trimmed);
    if (!address.isEmpty() && !out.contains(address))
        out << address;
}

void walkImages(const json::value *value, int depth, QStringList &out)
{
    // The root is depth 0 and values at depth 6 are ignored, which bounds the recursion. For
    // {"images":[{"url":"a"}]} the object is depth 0, the list 1 and the inner object 2, where "a"
    // is added.
    if (!value || value->is_null() || depth >= 6)
        return;
    if (const json::array *list = value->if_array()) {
        for (const json::value &element : *list)
            walkImages(&element, depth + 1, out);
        return;
    }
    if (const json::object *map = value->if_object()) {
        // Only the first of these keys with a non-null value counts, so an entry holding both
        // `url` and `thumb` gives one picture, not two. The search then still goes on into the
        // lists below.
        for (std::string_view key : {"url", "image", "src", "path", "thumb"}) {
            const json::value *entry = member(*map, key);
            if (entry && !entry->is_null()) {
                addImage(out, valueText(*entry));
                break;
            }
        }
        for (std::string_view key : {"images", "image_urls", "photos", "pics", "list", "items", "data"})
            if (const json::value *entry = member(*map, key))
                walkImages(entry, depth + 1, out);
        return;
    }
    if (const json::string *string = value->if_string()) {
        const QString text = toQString(*string).trimmed();
        if (text.isEmpty() || text == QLatin1String("null"))
            return;
        // A text that is itself JSON, such as ["a","b"], is walked as the parsed value. This has
        // to come before the split at commas, which would cut the brackets and quotes into the
        // addresses. The extra depth keeps JSON texts nested in one another within the limit.
        if (std::optional<json::value> decoded = parseJson(text)) {
            walkImages(&*decoded, depth + 1, out);
            return;
        }
        // A run of separators counts as one, so "a,b|c" gives three pieces. An empty piece, as
        // after a trailing comma, is dropped by addImage.
        static const QRegularExpression separators(QStringLiteral("[,|\\x{FF0C}\\n]+"));
        if (text.contains(separators)) {
            for (const QString &piece : text.split(separators))
                addImage(out, piece);
            return;
        }
        addImage(out, text);
        return;
    }
    addImage(out, valueText(*value));
}

json::array textList(const QStringList &texts)
{
    json::array list;
    for (const QString &text : texts)
        list.push_back(json::value(toJsonString(text)));
    return list;
}

const json::object &originalOf(const json::object &item)
{
    // A static empty object stands in when there is no `originalData`, so callers always get a
    // valid reference and simply find no keys. Otherwise the reference points into `item`, which
    // must outlive it.
    static const json::object empty;
    const json::object *original = memberObject(item, "originalData");
    return original ? *original : empty;
}

QStringList imageTexts(const json::object &item)
{
    QStringList images;
    // Reads the list normalizeProduct wrote, whose entries are already display addresses, so they
    // are not converted a second time.
    const json::array *list = memberArray(item, "imageUrls");
    if (!list)
        return images;
    for (const json::value &value : *list)
        if (const QString text = valueText(value).trimmed(); !text.isEmpty())
            images << text;
    return images;
}

} // namespace peer_wall_records
} // namespace

namespace peer_wall {

QString first(const json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::loose);
}

bool peerPricePermission(const json::value &value)
{
    if (value.is_bool())
        return value.as_bool();
    if (value.is_number()) {
        bool ok = false;
        // The number is compared through its text, so integer and floating kinds follow one rule:
        // 1 grants the right, 0 and 2 do not.
        return valueText(value).toDouble(&ok) == 1.0 && ok;
    }
    const QString text = valueText(value).trimmed().toLower();
    // Any other text, "on" or "2" for instance, refuses the right.
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

std::optional<bool> explicitPeerPricePermission(const json::object &map)
{
    // `found` tells a level that names the right from one that is silent, which the empty answer
    // alone cannot. The first key present decides, even when its value is null.
    const auto search = [](const json::object &level, bool &found) -> std::optional<bool> {
        for (std::string_view key : {"can_view_peer_price", "canViewPeerPrice"}) {
            const json::value *value = member(level, key);
            if (!value)
                continue;
            found = true;
            if (value->is_null())
                return std::nullopt;
            return peerPricePermission(*value);
        }
        return std::nullopt;
    };
    bool found = false;
    std::optional<bool> answer = search(map, found);
    // A null under the map's own key ends the search with no answer:
    // {"can_view_peer_price":null,"permissions":{"can_view_peer_price":1}} gives nullopt, and
    // `permissions` is not consulted.
    if (found)
        return answer;
    if (const json::object *permissions = memberObject(map, "permissions"))
        return search(*permissions, found);
    return std::nullopt;
}

bool payloadCanViewPeerPrice(const json::object &reply)
{
    return explicitPeerPricePermission(reply).value_or(false);
}

bool rowCanViewPeerPrice(const json::object &row, bool replyRight)
{
    const std::optional<bool> own = explicitPeerPricePermission(row);
    if (!own.has_value())
        return replyRight;
    // Both sides must agree: a reply without the right stays without it even when the row says
    // true.
    return replyRight && *own;
}

bool isPeerPriceKey(const QString &key)
{
    // The Chinese names must match the whole trimmed key. The Latin ones are compared further down
    // with everything but letters and digits dropped, so "transfer_price" matches as
    // "transferprice".
    const QString trimmed = key.trimmed().toLower();
    if (trimmed == QStringLiteral("同行价") || trimmed == QStringLiteral("批发价") || trimmed == QStringLiteral("转售价") ||
        trimmed == QStringLiteral("转让价"))
        return true;
    QString compact;
    compact.reserve(key.size());
    for (const QChar c : key.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            compact.append(c);
    // isPeerPriceKeyBytes holds the same five words and answers for plain ASCII keys without
    // coming here. A word added to only one of the lists would make the two tests disagree, and
    // the stripping goes through the byte version.
    return compact == QLatin1String("wholesaleprice") || compact == QLatin1String("transfer") ||
           compact == QLatin1String("transferprice") || compact == QLatin1String("peerprice") ||
           compact == QLatin1String("tradeprice");
}

json::object sanitizeSource(const json::object &row, bool canViewPeerPrice)
{
    json::object copy = row;
    // The top level is walked here because `copy` is an object and stripPeerPrices takes a value;
    // each value that stays is handed to it for the deeper levels.
    if (!canViewPeerPrice)
        for (auto it = copy.begin(); it != copy.end();) {
            if (peer_wall_records::isPeerPriceKeyBytes(it->key())) {
                it = copy.stable_erase(it);
                continue;
            }
            peer_wall_records::stripPeerPrices(it->value());
            ++it;
        }
    // Overwrites whatever the row said with the right already decided. explicitPeerPricePermission
    // looks at a record's own keys before `permissions`, and at this spelling first, so reading
    // the copy again gives this answer.
    copy["can_view_peer_price"] = canViewPeerPrice;
    if (!canViewPeerPrice) {
        // Looked up only after the flag is written, since inserting a key can move the object's
        // entries and invalidate an earlier iterator.
        const auto specs = copy.find("specs");
        if (specs != copy.end() && specs->value().is_string()) {
            const QString text = toQString(specs->value().get_string());
            // Only a text the rule changes is rebuilt: one with a peer-price line or line breaks other than single "\n".
            if (text.contains(QStringLiteral("同行价")) || text.contains(QLatin1Char('\r')) ||
                text.contains(QLatin1String("\n\n"))) {
                QStringList kept;
                qsizetype start = 0;
                // Takes the line from `start` up to `end` and drops it when it names the peer
                // price. `start` is captured by reference, so each call sees the line begun after
                // the last break.
                const auto keep = [&](qsizetype end) {
                    const QString line = text.mid(start, end - start);
                    if (!line.contains(QStringLiteral("同行价")))
                        kept << line;
                };
                for (qsizetype i = 0; i < text.size(); ++i) {
                    if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
                        continue;
                    keep(i);
                    // A run of line breaks is passed as one, so "A\r\n同行价 5\n\nB" leaves the lines
                    // "A" and "B" and becomes "A\nB".
                    while (i + 1 < text.size() && (text[i + 1] == QLatin1Char('\r') || text[i + 1] == QLatin1Char('\n')))
                        ++i;
                    start = i + 1;
                }
                // The last line has no break after it, so the loop does not reach it and it is
                // kept or dropped here.
                keep(text.size());
                specs->value() = toJsonString(kept.join(QLatin1Char('\n')));
            }
        }
    }
    return copy;
}

QStringList extractImages(const json::value *value)
{
    QStringList out;
    peer_wall_records::walkImages(value, 0, out);
    // The cut comes after duplicates are gone, so the six are distinct addresses, in the order
    // they were found.
    return out.mid(0, 6);
}

QString formatTime(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString replaced = text;
    replaced.replace(QLatin1Char('T'), QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char('-'));
    QString iso = replaced.trimmed();
    // Two forms are needed: the parser gets the "T" between date and time, while `replaced` keeps
    // the space for the text shown when parsing fails.
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(iso, Qt::ISODate);
        // When only the date can be read, the time becomes midnight of that day.
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0));
    }
    if (!parsed.isValid())
        return replaced.left(16);
    // A time with an offset is shown in the viewer's zone: "2024-05-06T00:00:00Z" reads 08:00 at
    // UTC+8. A time without one is taken as local and stays as it is.
    return minuteText(parsed.toLocalTime());
}

json::object normalizeProduct(const json::object &row, bool replyRight)
{
    // The right is settled from the untouched row, because sanitizeSource replaces the row's own
    // flag in the copy.
    const bool right = rowCanViewPeerPrice(row, replyRight);
    json::object source = sanitizeSource(row, right);
    // Points into `source`, so it has to be used before `source` is moved into the item. The first
    // non-null key wins even when it is an empty list; the later keys are then not tried.
    const json::value *imageSource = nullptr;
    for (std::string_view key : {"images", "image_urls", "imageUrls", "image"}) {
        const json::value *value = member(source, key);
        if (value && !value->is_null()) {
            imageSource = value;
            break;
        }
    }
    const QStringList images = extractImages(imageSource);
    const QString address = first(source, {"shop_address", "store_address", "address"});
    const QString rawCity = first(source, {"shop_city", "city", "store_city"});
    const QString comparable = getComparableCommunityCity(rawCity, address);
    // The comparable form comes first, then the formatted city name, and last a city found in the
    // address, so a row without a city field can still get one.
    const QString city = peer_wall_records::firstText(
        {comparable, formatCommunityCityName(rawCity), extractCommunityCityFromAddress(address)});
    const QString model = first(source, {"model", "name", "title", "product_name"});
    QString name = getProductDisplayName(source);
    if (name == unknownProductName())
        name = model;
    const QString brand = first(source, {"brand", "brand_name"});
    const QString storage = first(source, {"storage", "capacity", "memory"});
    const QString color = first(source, {"color", "colour"});
    const QString condition = first(source, {"condition_level", "condition"});
    const QString version = first(source, {"version", "version_name"});
    const QString avatar = first(source, {"shop_avatar", "avatar", "shop_logo", "headimgurl"});
    QStringList specs;
    for (const QString &text : {brand, storage, color, condition, version})
        if (!text.isEmpty())
            specs << text;
    const auto text = [](const QString &value) { return json::value(toJsonString(value)); };
    json::object item;
    item["id"] = text(first(source, {"id", "product_id", "tonghangquan_id"}));
    item["user_id"] = text(first(source, {"user_id", "publisher_user_id", "publish_user_id", "uid"}));
    item["shopName"] = text(first(source, {"shop_name", "store_name", "shopName", "seller_name"}));
    item["shopAddress"] = text(address);
    item["shopCity"] = text(city);
    item["comparableCity"] = text(comparable);
    item["shopAvatar"] = text(avatar.isEmpty() ? QString() : AppImageUrl::displayUrl(avatar));
    item["name"] = text(name);
    item["model"] = text(model);
    item["brand"] = text(brand);
    item["storage"] = text(storage);
    item["color"] = text(color);
    item["condition"] = text(condition);
    item["version"] = text(version);
    // The key is present either way, with an empty text for a viewer without the right.
    item["wholesalePrice"] = text(right ? first(source, {"wholesale_price", "transfer", "transfer_price"}) : QString());
    item["canViewPeerPrice"] = right;
    item["retailPrice"] = text(first(source, {"retail_price", "retail", "price"}));
    item["publishTime"] = text(formatTime(first(source, {"created_at", "publish_time", "create_time", "updated_at"})));
    item["images"] = peer_wall_records::textList(images);
    item["imageUrls"] = peer_wall_records::textList(images);
    item["formattedSpecs"] = peer_wall_records::textList(specs);
    // Moved last, since the fields above are read from `source` and it must not be used after
    // this.
    item["originalData"] = std::move(source);
    return item;
}

json::array parseRows(const json::object &reply)
{
    static const ResponseParser::Keys keys = {"list", "items", "products", "records", "data"};
    json::array rows;
    for (const json::value &element : ResponseParser::extractList(reply, keys)) {
        const json::object *row = element.if_object();
        // Elements that are not objects, and empty objects, are dropped, so the result can be
        // shorter than the reply's list.
        if (row && !row->empty())
            rows.push_back(*row);
    }
    return rows;
}

QString itemKey(const json::object &item)
{
    const QString id = first(item, {"id", "tonghangquan_id", "product_id"});
    if (!id.isEmpty())
        return id;
    // Without an id the key is made of user, model and time, for example "7_X1_2024-05-06 07:08".
    // Items of one user with the same model and the same time text then share a key.
    return valueText(member(item, "user_id")) + QLatin1Char('_') + valueText(member(item, "model")) +
           QLatin1Char('_') + valueText(member(item, "publishTime"));
}

bool matchSameCity(const json::object &item, const QString &activeCity)
{
    if (activeCity.isEmpty())
        return true;
    const QString city = first(item, {"comparableCity", "shopCity"});
    // This test is needed because a text contains the empty text: without it an item with no city
    // would match every active city.
    if (city.isEmpty())
        return false;
    return getComparableCommunityCity(city) == activeCity || city.contains(activeCity) || activeCity.contains(city);
}

QString cityOfStore(const json::object &store)
{
    const QString address = first(store, {"address", "shop_address", "store_address"});
    const QString city = first(store, {"city", "shop_city", "store_city", "city_name"});
    // The same three steps that give `shopCity` in normalizeProduct, so a store's city and an
    // item's city come out in the same form.
    return peer_wall_records::firstText({getComparableCommunityCity(city, address), formatCommunityCityName(city),
                                         extractCommunityCityFromAddress(address)});
}

QString money(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    QString plain = text;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double number = plain.toDouble(&ok);
    // A text that already begins with the sign, such as "¥5", does not parse as a number and is
    // returned as it is, not given a second sign.
    if (!ok || !std::isfinite(number))
        return text.startsWith(QChar(0xA5)) ? text : QString(QChar(0xA5)) + text;
    // The small tolerance lets an amount that is whole but for rounding noise lose its decimals:
    // "12.00" is shown with 12, "12.5" with 12.50.
    if (std::abs(number - std::round(number)) < 1e-9)
        return yuanText(QString::number(int64OfNumber(std::round(number)).value_or(0)));
    return yuanText(QString::number(number, 'f', 2));
}

ShopTarget resolveShopTarget(const json::object &item)
{
    const json::object &source = peer_wall_records::originalOf(item);
    const QString owner = first(source, {"boss_user_id", "bossUserId", "owner_user_id", "ownerUserId", "shop_user_id",
                                         "shopUserId", "seller_user_id", "sellerUserId"});
    const QString storeId = first(source, {"store_id", "storeId", "shop_id", "shopId"});
    static const QString prefix = QStringLiteral("store_user_");
    // "store_user_42" yields "42"; the bare prefix yields nothing. `storeId` in the result keeps
    // the full text.
    const QString fromStore =
        storeId.startsWith(prefix) && storeId.size() > prefix.size() ? storeId.mid(prefix.size()) : QString();
    ShopTarget target;
    // An owner named by the row wins, then the user inside the store id, then the publisher.
    // `ownerUserId` holds only the first of these, so it can be empty while `userId` is set.
    target.userId = peer_wall_records::firstText(
        {owner, fromStore, first(item, {"user_id"}),
         first(source, {"user_id", "publisher_user_id", "publish_user_id", "uid"})});
    target.ownerUserId = owner;
    target.storeId = storeId;
    return target;
}

json::object shopSeedProduct(const json::object &item, const ShopTarget &target)
{
    const json::object &original = peer_wall_records::originalOf(item);
    // Stripped again with the right refused, because `originalData` of a viewer who holds the
    // right still contains the peer prices. The fields copied below leave out `wholesalePrice` for
    // the same reason.
    json::object seed = sanitizeSource(original, false);
    const auto text = [&item](std::string_view key) { return json::value(toJsonString(valueText(member(item, key)))); };
    seed["id"] = toJsonString(peer_wall_records::firstText({first(seed, {"id"}), first(item, {"id"})}));
    seed["user_id"] = toJsonString(target.userId);
    seed["shop_name"] = text("shopName");
    seed["shop_address"] = text("shopAddress");
    seed["shop_avatar"] = text("shopAvatar");
    seed["model"] = text("model");
    seed["brand"] = text("brand");
    seed["storage"] = text("storage");
    seed["color"] = text("color");
    seed["condition_level"] = text("condition");
    seed["version"] = text("version");
    seed["retail_price"] = text("retailPrice");
    seed["can_view_peer_price"] = false;
    const QStringList images = peer_wall_records::imageTexts(item);
    // When the item has no pictures, the seed keeps whatever picture fields the original row had.
    if (!images.isEmpty()) {
        seed["images"] = peer_wall_records::textList(images);
        seed["image"] = toJsonString(images.first());
    }
    return seed;
}

json::object shopStoreInfo(const json::object &item)
{
    const json::value name = toJsonString(valueText(member(item, "shopName")));
    const json::value address = toJsonString(valueText(member(item, "shopAddress")));
    // Name and address go out under two keys each, so a reader of either spelling finds them;
    // cityOfStore, for one, accepts both address keys.
    return json::object{{"name", name},
                        {"shop_name", name},
                        {"address", address},
                        {"shop_address", address},
                        {"storefront", toJsonString(valueText(member(item, "shopAvatar")))}};
}

QString shopOwnerName(const json::object &item)
{
    const json::object &source = peer_wall_records::originalOf(item);
    // `seller_name` is also a fallback for `shopName` in normalizeProduct, so the owner and the
    // shop can end up with the same text.
    return first(source, {"nickname", "username", "owner_name", "seller_name"});
}

json::object shareProductData(const json::object &item)
{
    const json::object &source = peer_wall_records::originalOf(item);
    // Prefers the row's own value with its JSON type, so a numeric id stays a number, where the
    // item holds it as text. Null or missing falls back to the item, then to an empty text.
    const auto fromSource = [&](std::string_view sourceKey, std::string_view itemKey) {
        const json::value *value = member(source, sourceKey);
        if (value && !value->is_null())
            return *value;
        const json::value *fallback = member(item, itemKey);
        return fallback ? *fallback : json::value(json::string());
    };
    const auto text = [&item](std::string_view key) { return json::value(toJsonString(valueText(member(item, key)))); };
    const QStringList images = peer_wall_records::imageTexts(item);
    // Built from named fields instead of a copy of the row, so neither `wholesalePrice` nor
    // `originalData` is carried along.
    json::object data;
    data["id"] = fromSource("id", "id");
    data["name"] = text("name");
    data["model"] = text("model");
    data["brand"] = text("brand");
    data["storage"] = text("storage");
    data["color"] = text("color");
    data["condition_level"] = text("condition");
    data["version"] = text("version");
    data["retail"] = text("retailPrice");
    data["image"] = toJsonString(images.isEmpty() ? QString() : images.first());
    data["images"] = peer_wall_records::textList(images);
    data["user_id"] = fromSource("user_id", "user_id");
    return data;
}

int gridColumns(int width)
{
    // Tested from the widest down, and each bound belongs to the larger count: 720 gives 5
    // columns, 719 gives 4. Widths below 520, zero included, give 3.
    if (width >= 1760)
        return 6;
    if (width >= 720)
        return 5;
    if (width >= 520)
        return 4;
    return 3;
}

} // namespace peer_wall
