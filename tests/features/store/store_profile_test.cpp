// The store profile rules: which reply holds the store, how a record fills the form, the cache record, the
// save body and its checks, and the place texts of the location hand-off.
#include "core/localization/translation_catalog.h"
#include "features/store/data/store_profile.h"

#include "core/utils/json_value.h"

#include <gtest/gtest.h>

namespace {
namespace store_profile_test {

// A text that isn't a JSON object records a failure that shows the text and gives back an empty
// object, so the calling test runs on instead of reading an empty value.
json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

} // namespace store_profile_test
} // namespace

TEST(StoreProfileRules, StoreRecordOfReplies)
{
    using store_profile_test::obj;
    // The same store arrives in six shapes: the data as a map, as JSON text, as a one-entry list,
    // nested under "store", nested as JSON text under "storeInfo", and beside a missing "data" as
    // "store_info".
    const char *replies[] = {
        R"({"success":true,"data":{"name":"A店","address":"x"}})",
        R"({"success":true,"data":"{\"name\":\"A店\",\"address\":\"x\"}"})",
        R"({"success":true,"data":[{"name":"A店","address":"x"}]})",
        R"({"success":true,"data":{"store":{"name":"A店","address":"x"}}})",
        R"({"success":true,"data":{"storeInfo":"{\"name\":\"A店\",\"address\":\"x\"}"}})",
        R"({"success":true,"store_info":{"name":"A店","address":"x"}})",
    };
    for (const char *reply : replies)
        EXPECT_EQ(valueText(StoreProfile::extractStoreMap(obj(reply)).if_contains("name")), QStringLiteral("A店")) << reply;
    // A data map that holds nothing of a store must give an empty map, not the data map itself;
    // otherwise a stray reply would count as a record.
    EXPECT_TRUE(StoreProfile::extractStoreMap(obj(R"({"success":true,"data":{"foo":1}})")).empty());
}

TEST(StoreProfileRules, ApplyingARecordKeepsWhatItLacks)
{
    using store_profile_test::obj;
    StoreProfileForm form;
    form.name = QStringLiteral("旧名");
    form.phone = QStringLiteral("13800000000");
    form.location = QStringLiteral("已选位置");
    // One record mixes the awkward cases: the word "null" as a name, an empty storePhone beside a
    // filled phone, one coordinate sent as text and one that is no number.
    StoreProfile::applyStoreMap(form, obj(R"({"name":"null","address":"新疆乌鲁木齐市天山区","storePhone":"","phone":"13911112222",
        "location":"后台位置","latitude":"43.8","longitude":"abc","storefront":"//cdn/f.png"})"), true);
    EXPECT_EQ(form.name, QStringLiteral("旧名")) << "\"null\" counts as empty";
    EXPECT_EQ(form.phone, QString()) << "a present store phone key wins, even empty";
    EXPECT_EQ(form.location, QStringLiteral("已选位置")) << "a filled location stays during a load";
    // The record has no city key and a fresh form's city is empty, so the city has to be worked
    // out from another text such as the address.
    EXPECT_FALSE(form.city.isEmpty());
    EXPECT_EQ(form.latitude, 43.8);
    // Text that is no number leaves the coordinate unset; a 0 would be a real place.
    EXPECT_FALSE(form.longitude.has_value());
    EXPECT_EQ(form.storefront, QStringLiteral("//cdn/f.png"));

    // The first record left the phone empty, so the number seen here can only come from this
    // record's "phone".
    StoreProfile::applyStoreMap(form, obj(R"({"phone":"13911112222","NAME":"x"})"), false);
    EXPECT_EQ(form.phone, QStringLiteral("13911112222")) << "without store phone keys the phone comes from phone";

    StoreProfileForm empty;
    // An empty "position" doesn't count as a location, so on a form without one the address fills
    // it.
    StoreProfile::applyStoreMap(empty, obj(R"({"position":"","address":"某路1号"})"), true);
    EXPECT_EQ(empty.location, QStringLiteral("某路1号"));
}

TEST(StoreProfileRules, CacheRecordBelongsToItsUser)
{
    using store_profile_test::obj;
    StoreProfileForm form;
    // The spaces show that texts are trimmed on the way into the record: " A " is stored as "A".
    form.name = QStringLiteral(" A ");
    const json::object record = StoreProfile::cacheRecord(form, QStringLiteral("12"), 5);
    // Comparing the whole text pins the key order, the default hours, null for unset coordinates
    // and the third argument, 5, as "ts".
    EXPECT_EQ(toJsonText(record),
              QStringLiteral(R"({"user_id":"12","store":{"name":"A","address":"","city":"","location":"","latitude":null,)"
                             R"("longitude":null,"phone":"","storePhone":"","storefront":"","serviceQrCode":"","license":"",)"
                             R"("openTime":"09:00","closeTime":"21:00","description":""},"ts":5})"));
    EXPECT_TRUE(StoreProfile::cachedStore(record, QStringLiteral("12")).has_value());
    EXPECT_FALSE(StoreProfile::cachedStore(record, QStringLiteral("13")).has_value());
    // A record without a user_id is accepted for whichever user asks; a user_id that differs, as
    // above, rejects it.
    EXPECT_TRUE(StoreProfile::cachedStore(obj(R"({"store":{"name":"B"}})"), QStringLiteral("13")).has_value());
    // The user id is trimmed before it joins the key, so " 12 " and "12" share one cache entry.
    EXPECT_EQ(StoreProfile::cacheKey(QStringLiteral(" 12 ")), QStringLiteral("cache_store_page_v3_12"));
}

TEST(StoreProfileRules, SaveChecksAndBody)
{
    // The first has the right eleven digits but begins with 12; the other two begin well but have
    // ten and twelve digits.
    for (const char *bad : {"12812345678", "1381234567", "138123456789"})
        EXPECT_FALSE(StoreProfile::isValidStorePhone(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(StoreProfile::isValidStorePhone(QStringLiteral("13912345678")));

    const QString location = QStringLiteral("纬度:22.5431 经度:114.0579");
    EXPECT_EQ(StoreProfile::latitudeIn(location), 22.5431);
    // Full-width colons, a space before the number and a minus sign are read as well.
    EXPECT_EQ(StoreProfile::longitudeIn(QStringLiteral("纬度：1 经度： -3.5")), -3.5);
    // A digit in an address is no coordinate: without the label before it nothing is found.
    EXPECT_FALSE(StoreProfile::latitudeIn(QStringLiteral("某路1号")).has_value());

    StoreProfileForm form;
    form.location = location;
    // The longitude is passed as unset to show that the body leaves its key out, whereas the cache
    // record writes null.
    const json::object body = StoreProfile::saveBody(form, QStringLiteral("12"), QStringLiteral("深圳"),
                                                     StoreProfile::latitudeIn(location), std::nullopt);
    QStringList keys;
    for (const auto &entry : body)
        keys << toQString(entry.key());
    // Several values go out under more than one name: the phone under two, the service code under
    // three, and both hours under two. Dropping a spelling or changing the order fails here.
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("user_id,name,address,city,region,location,latitude,phone,storePhone,storefront,serviceQrCode,"
                             "service_qrcode,service_qr_code,license,openTime,closeTime,open_time,close_time,description"));
    EXPECT_EQ(toJsonText(body.at("region")), QStringLiteral("[]"));
}

TEST(StoreProfileRules, PlaceTexts)
{
    // The unit follows the unrounded value: 999.6 is below 1000, so it stays in metres although it
    // rounds to 1000. A distance of 0 gives no text, just like an unknown one.
    const struct {
        std::optional<double> meters;
        const char *text;
    } distances[] = {{350.5, "351m内"}, {999.6, "1000m内"}, {1500, "1.5km内"}, {0, ""}, {std::nullopt, ""}};
    for (const auto &d : distances)
        EXPECT_EQ(StoreProfile::distanceText(d.meters), QString::fromUtf8(d.text));
    // The words around the number are the client's: in the page's language.
    const auto english = [](const QString &text) {
        // A text without an English entry comes back unchanged.
        return TranslationCatalog::builtIn()->literal(QStringLiteral("en"), text).value_or(text);
    };
    EXPECT_EQ(StoreProfile::distanceText(350.5, english), QStringLiteral("Within 351 m"));
    EXPECT_EQ(StoreProfile::distanceText(1500, english), QStringLiteral("Within 1.5 km"));
    EXPECT_EQ(StoreProfile::displaySubtitle({QStringLiteral("平安银行"), 350, QString(), QStringLiteral("深圳"), {22.5, 114.1}}, english),
              QStringLiteral("Within 350 m | 深圳"));

    AddressResult place{QStringLiteral("平安银行"), 350, QString(), QStringLiteral("深圳"), {22.5, 114.1}};
    EXPECT_EQ(StoreProfile::displaySubtitle(place), QStringLiteral("350m内 | 深圳"));
    place.city.clear();
    // Without an address and a city the distance isn't shown alone; the coordinates take over,
    // with four decimals.
    EXPECT_EQ(StoreProfile::displaySubtitle(place), QStringLiteral("纬度:22.5000 经度:114.1000"));
    place.address = QStringLiteral("深圳福田区");
    place.city = QStringLiteral("深圳");
    place.distanceMeters.reset();
    // The address already names the city, and the city isn't repeated after it.
    EXPECT_EQ(StoreProfile::displaySubtitle(place), QStringLiteral("深圳福田区"));
    EXPECT_EQ(StoreProfile::locationDisplay(place), QStringLiteral("深圳福田区 平安银行"));
    // A place without texts is written in the form that latitudeIn and longitudeIn read back,
    // rounded to four decimals: 22.54313 becomes 22.5431.
    EXPECT_EQ(StoreProfile::locationDisplay(AddressResult{QString(), {}, QString(), QString(), {22.54313, 114.05792}}),
              QStringLiteral("纬度:22.5431 经度:114.0579"));
    // The closing 市 is dropped, so a city compares equal however it was written.
    EXPECT_EQ(StoreProfile::nextStoreCity(QString(), QStringLiteral("深圳市")), QStringLiteral("深圳"));
}
