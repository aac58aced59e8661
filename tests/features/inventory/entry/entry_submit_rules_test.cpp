// The stock-in request bodies, the attribute pairs they take, the operator, the names and the quantity stepper,
// and how a failed request is read.
#include "core/auth/session_fixture.h"
#include "core/network/api_exception.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/entry/entry_submit_rules.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

using namespace Qt::StringLiterals;

namespace {
namespace entry_submit_rules_test {

// JSON objects here iterate in the order their keys were inserted, so the returned list shows the
// order in which a body was built.
QStringList keysOf(const json::object &body)
{
    QStringList keys;
    for (const auto &entry : body)
        keys << toQString(entry.key());
    return keys;
}

// The input most tests start from and then alter. Its IMEI has blanks around it, its cost has a
// thousands comma, and its model differs from the category name in letter case only, so trimming,
// number reading and duplicate names are exercised by default. Supplier, peer and retail price
// stay unset.
EntryBodyInput usedPhone()
{
    EntryBodyInput in;
    in.storeId = u"store_user_12"_s;
    in.categoryId = u"2015"_s;
    in.categoryName = u"iPhone 15"_s;
    in.selectedBrandName = u"苹果二手"_s;
    in.productType = u"used"_s;
    in.imei = u" 356789012345678 "_s;
    in.costText = u"1,299.50"_s;
    in.quantityText = u"1"_s;
    in.operatorId = u"12"_s;
    in.operatorName = u"演示店主"_s;
    in.fields.model = u"iphone 15"_s;
    in.fields.color = u"黑色"_s;
    return in;
}

// Wraps the exception in a pointer, the form in which the error readers take it. The payload is
// dereferenced unchecked and has to be valid JSON; without a status, the exception carries none.
std::exception_ptr apiError(const QString &message, std::string_view payload, std::optional<int> status = std::nullopt)
{
    return std::make_exception_ptr(ApiException(message, status, *parseJson(payload)));
}

} // namespace entry_submit_rules_test
} // namespace

using namespace entry_submit_rules_test;

TEST(EntrySubmitRules, UsedPhoneBodyKeepsTheKeyOrderAndReadsPricesAndPhotos)
{
    EntryBodyInput in = usedPhone();
    // Seven photos, one more than a body takes: the first six are kept in order and the seventh is
    // dropped.
    in.images = {u"https://img/1.jpg"_s, u"https://img/2.jpg"_s, u"https://img/3.jpg"_s, u"https://img/4.jpg"_s,
                 u"https://img/5.jpg"_s, u"https://img/6.jpg"_s, u"https://img/7.jpg"_s};
    in.fields.batteryHealth = entry_submit::batteryHealthFromText(u"87%"_s);
    // Labels that are not keys of the request are appended at the end in their given order, after
    // images.
    in.attributes = {{u"颜色"_s, u"黑色"_s}, {u"电池"_s, u"87%"_s}};
    const json::object body = entry_submit::buildUsedEntryBody(in);

    // No supplier and no peer or retail price: those keys are left out, the rest keep their order.
    EXPECT_EQ(keysOf(body), QStringList({"store_id", "category_id", "name", "brand", "model", "color", "storage", "condition",
                                         "condition_level", "product_type", "imei", "battery_health", "description",
                                         "notes", "remark", "cost_price", "quantity", "operator", "operator_id",
                                         "operator_name", "publish_to_tonghangquan", "publish_to_shop", "photos",
                                         "images", "颜色", "电池"}));
    EXPECT_EQ(body.at("cost_price"), json::value(1299.5));
    EXPECT_EQ(body.at("battery_health"), json::value(87));
    EXPECT_EQ(body.at("name"), json::value("iPhone 15")); // the model repeats the category name in other letters
    EXPECT_EQ(body.at("brand"), json::value("苹果二手"));
    EXPECT_EQ(body.at("imei"), json::value("356789012345678"));
    const json::array &photos = body.at("photos").as_array();
    // Stops the test here if the count is wrong, since the indexes below would otherwise reach
    // past the end.
    ASSERT_EQ(photos.size(), 6u);
    // Only the first photo is the main one. The others carry isMain as false and do not leave it
    // out.
    EXPECT_EQ(photos[0], (json::value{{"url", "https://img/1.jpg"}, {"isMain", true}}));
    EXPECT_EQ(photos[5], (json::value{{"url", "https://img/6.jpg"}, {"isMain", false}}));
    EXPECT_EQ(body.at("images").as_array().size(), 6u);
}

TEST(EntrySubmitRules, PeerAndRetailPricesDifferBetweenPhoneAndAccessory)
{
    // A null stands for two different things: for the phone the key must be missing, for the
    // accessory the key must be there with a null value.
    struct Case {
        const char *peer;
        json::value phone;     // nullptr: the key is absent
        json::value accessory; // always present
    };
    // An empty peer price leaves the phone's key out, while a typed 0 is sent as 0.0. The
    // accessory sends null for both, so only a price above zero reaches it as a number.
    const Case cases[] = {
        {"", nullptr, nullptr},
        {"0", 0.0, nullptr},
        {"0.00", 0.0, nullptr},
        {"1,200", 1200.0, 1200.0},
    };
    for (const Case &c : cases) {
        EntryBodyInput in = usedPhone();
        in.peerText = QString::fromUtf8(c.peer);
        const json::object phone = entry_submit::buildUsedEntryBody(in);
        const json::object accessory = entry_submit::buildAccessoryEntryBody(in, false);
        // at() throws on a missing key, so absence has to be asked with contains.
        if (c.phone.is_null())
            EXPECT_FALSE(phone.contains("wholesale_price")) << c.peer;
        else
            EXPECT_EQ(phone.at("wholesale_price"), c.phone) << c.peer;
        EXPECT_EQ(accessory.at("wholesale_price"), c.accessory) << c.peer;
        // The retail price follows the same accessory rule: it was never typed, and the key is
        // still present as null.
        EXPECT_TRUE(accessory.at("retail_price").is_null()) << c.peer;
    }
}

TEST(EntrySubmitRules, AttributePairsNeverRewriteTheRequestsOwnKeys)
{
    EntryBodyInput in = usedPhone();
    in.supplierId = u"8"_s;
    // Labels come from spec rows and may equal any request key. Those naming the store, money,
    // operator, supplier, photos or quantity must lose; color only describes the goods and may
    // win. The padded quantity label shows that labels are trimmed before they are compared.
    in.attributes = {{u"store_id"_s, u"store_user_99"_s}, {u"cost_price"_s, u"1"_s}, {u"operator_id"_s, u"1"_s},
                     {u"publish_to_shop"_s, u"1"_s},     {u"images"_s, u"x"_s},      {u"supplier_id"_s, u"9"_s},
                     {u" quantity "_s, u"500"_s},        {u"color"_s, u"远峰蓝"_s}, {u"版本"_s, u"国行"_s}};
    // Both builders are run on the same input, because the protection must hold for phones and
    // accessories alike.
    for (const json::object &body : {entry_submit::buildUsedEntryBody(in), entry_submit::buildAccessoryEntryBody(in, false)}) {
        EXPECT_EQ(body.at("store_id"), json::value("store_user_12"));
        EXPECT_EQ(body.at("cost_price"), json::value(1299.5));
        EXPECT_EQ(body.at("operator_id"), json::value("12"));
        EXPECT_EQ(body.at("supplier_id"), json::value("8"));
        EXPECT_EQ(body.at("quantity"), json::value(1));
        EXPECT_TRUE(body.at("images").is_array());
        // The padded label must not slip in as a key of its own beside the real quantity.
        EXPECT_FALSE(body.contains(" quantity "));
        // A descriptive key is still replaced, and a new label added.
        EXPECT_EQ(body.at("color"), json::value("远峰蓝"));
        EXPECT_EQ(body.at("版本"), json::value("国行"));
    }
    // Kept out of the loop because the accessory body has no such key.
    EXPECT_EQ(entry_submit::buildUsedEntryBody(in).at("publish_to_shop"), json::value(0));
}

TEST(EntrySubmitRules, AccessoryBodyAndItsEditRequest)
{
    EntryBodyInput in = usedPhone();
    in.categoryName = u"手机壳"_s;
    in.selectedBrandName = u"手机配件"_s;
    // Blanks around the id are trimmed, so the edit sends 41.
    in.productIdField = u" 41 "_s;
    in.remark = u"透明款"_s;
    in.fields.model = u"iPhone 15 Pro"_s;
    in.fields.batteryHealth = std::nullopt;
    in.images = {u"https://img/a.jpg"_s};
    // 说明, Remarks and 备注 all count as the remark. The pairs under these labels are dropped and the
    // remark field's own text is used, so of the four only 材质 survives as a spec.
    in.attributes = {{u"材质"_s, u"TPU"_s}, {u"说明"_s, u"旧说明"_s}, {u"Remarks"_s, u"x"_s}, {u"备注"_s, u"旧备注"_s}};

    const json::object added = entry_submit::buildAccessoryEntryBody(in, false);
    EXPECT_EQ(keysOf(added).first(), "store_id");
    // The accessory's name joins the selected brand and the category, and its brand key is then
    // left empty.
    EXPECT_EQ(added.at("name"), json::value("手机配件 手机壳"));
    EXPECT_EQ(added.at("brand"), json::value(""));
    // Model and colour go into the description as labelled lines, one for each value.
    EXPECT_EQ(added.at("description"), json::value("适用机型：iPhone 15 Pro\n颜色：黑色"));
    EXPECT_EQ(added.at("product_type"), json::value("accessory"));
    EXPECT_EQ(added.at("材质"), json::value("TPU"));
    EXPECT_FALSE(added.contains("publish_to_shop"));

    // The same input as an edit: the id comes first, the product type is left out, and the free
    // pairs move from the top level into custom_specs.
    const json::object edited = entry_submit::buildAccessoryEntryBody(in, true);
    EXPECT_EQ(keysOf(edited).first(), "id");
    EXPECT_EQ(edited.at("id"), json::value("41"));
    EXPECT_FALSE(edited.contains("product_type"));
    EXPECT_FALSE(edited.contains("材质"));
    // custom_specs is JSON text inside the body. It is parsed before the comparison, so the order
    // of its keys does not matter.
    EXPECT_EQ(*parseJson(valueText(edited.at("custom_specs"))), (json::value{{"材质", "TPU"}, {"备注", "透明款"}}));

    // Turns the photo and image lists into JSON text for the update request, while a null price
    // passes through as null.
    const json::object request = entry_submit::accessoryEditRequest(edited);
    EXPECT_EQ(request.at("images"), json::value(R"(["https://img/a.jpg"])"));
    EXPECT_EQ(*parseJson(valueText(request.at("photos"))), *parseJson(std::string_view(R"([{"url":"https://img/a.jpg","isMain":true}])")));
    EXPECT_TRUE(request.at("wholesale_price").is_null());
}

TEST(EntrySubmitRules, BatteryOperatorNamesAndQuantities)
{
    // A number with an optional percent sign is read and rounded, so 87.5 gives 88. Words, or text
    // after the sign as in 80%以下, give no value, and neither does 3000000000, which does not fit
    // an int.
    const std::pair<const char *, std::optional<int>> batteries[] = {
        {"87%", 87}, {"87.5", 88}, {" 100 ", 100}, {"", std::nullopt}, {"八成新", std::nullopt}, {"80%以下", std::nullopt},
        {"3000000000", std::nullopt}};
    for (const auto &[text, expected] : batteries)
        EXPECT_EQ(entry_submit::batteryHealthFromText(QString::fromUtf8(text)), expected) << text;

    // staff_id comes before id and loses its store_user_ prefix. The text "null" counts as
    // missing, so the second case moves on to user_id 7. With an empty profile the second argument
    // is used, its prefix removed as well.
    EXPECT_EQ(entry_submit::entryOperatorId(jsonObj(R"({"staff_id":"store_user_12","id":"5"})"), u"5"_s), "12");
    EXPECT_EQ(entry_submit::entryOperatorId(jsonObj(R"({"staff_id":"null","user_id":7})"), u"5"_s), "7");
    EXPECT_EQ(entry_submit::entryOperatorId(json::object(), u"store_user_5"_s), "5");
    EXPECT_EQ(entry_submit::entryOperatorName(jsonObj(R"({"name":"小王"})")), "小王");
    EXPECT_EQ(entry_submit::entryOperatorName(json::object()), "店主");

    // Parts are trimmed and compared without regard to letter case; the first spelling is the one
    // kept.
    EXPECT_EQ(entry_submit::joinUniqueEntryParts({u"iPhone 15"_s, u"iphone 15"_s, u"  Pro "_s}), "iPhone 15 Pro");
    // When both parts are blank, a general name stands in, so the name is not sent empty.
    EXPECT_EQ(entry_submit::buildUsedEntryProductName(u""_s, u"  "_s), "手机商品");

    // Empty or unreadable text counts as 1, but a typed 0 counts as 0, so one step up gives 1
    // there and 2 for abc. Results stay between 1 and 99999.
    const std::tuple<const char *, int, int> steps[] = {
        {"abc", 1, 2}, {"abc", -1, 1}, {"", 1, 2}, {"99999", 1, 99999}, {"1", -1, 1}, {"0", 1, 1}, {"7", 1, 8}};
    for (const auto &[text, delta, expected] : steps)
        EXPECT_EQ(entry_submit::changedQuantity(QString::fromUtf8(text), delta), expected) << text << " " << delta;

    // Text that is not a number is treated like zero here, not as an error.
    for (const char *peer : {"", "0", "0.00", "abc"})
        EXPECT_FALSE(entry_submit::peerPriceAboveZero(QString::fromUtf8(peer))) << peer;
    EXPECT_TRUE(entry_submit::peerPriceAboveZero(u"1,200"_s));
}

TEST(EntrySubmitRules, ErrorCodesAndMessagesAreFoundInTheReply)
{
    // The code of the first map level that has one wins; the search stops five levels down.
    const std::pair<const char *, const char *> codes[] = {
        {R"({"data":{"error_code":"NO_PERMISSION"}})", "NO_PERMISSION"},
        {R"({"code":403,"data":{"error_code":"NO_PERMISSION"}})", "403"},
        {R"({"data":{"data":{"data":{"data":{"code":"X4"}}}}})", "X4"},
        {R"({"data":{"data":{"data":{"data":{"data":{"code":"X5"}}}}}})", ""},
        {R"({"result":[{"errorCode":"E1"}]})", "E1"},
        {R"({"error_code":"null","payload":"NO_PERMISSION here"})", "NO_PERMISSION"},
    };
    for (const auto &[payload, code] : codes)
        EXPECT_EQ(entry_submit::findErrorCode(*parseJson(std::string_view(payload))), QString::fromUtf8(code)) << payload;
    // A message of blanks only is passed over, and the search goes on into data, where msg is
    // accepted as well.
    EXPECT_EQ(entry_submit::findErrorMessage(*parseJson(std::string_view(R"({"message":" ","data":{"msg":"库存已满"}})"))),
              "库存已满");

    // Two prefixes are removed in a row, the first with its status in brackets, and runs of blanks
    // shrink to one.
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(u"ApiException (500): Exception:   分类   不存在 "_s), "分类 不存在");
    // The bare code comes through unchanged and is not replaced by a general sentence, so it can
    // still be recognised afterwards.
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(u"NO_PERMISSION"_s), "NO_PERMISSION");
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(u"null"_s), "");
    // The client's own failure text and the older client names lose their prefix alike.
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(u"HttpClientError [bad response]: 库存已满"_s), "库存已满");
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(u"DioException [bad response]: Exception: 库存已满"_s), "库存已满");

    // No permission: by the code, or by the wording only when the code found first is another one.
    EXPECT_TRUE(entry_submit::isNoPermission(apiError(u"NO_PERMISSION"_s, R"({"data":{"error_code":"NO_PERMISSION"}})")));
    // The reply has no error code, so the wording of its message decides.
    EXPECT_TRUE(entry_submit::isNoPermission(apiError(u"failed"_s, R"({"message":"您没有入库权限，请联系店主开通"})", 403)));
    // The code found first is 403 and the text is only "failed". Neither the code nor the wording
    // speaks of a permission, and the status 403 alone is not enough.
    EXPECT_FALSE(entry_submit::isNoPermission(apiError(u"failed"_s, R"({"code":403,"data":{"error_code":"NO_PERMISSION"}})", 403)));
    // The message in the reply goes before the exception's own text, here "x".
    EXPECT_EQ(entry_submit::errorMessage(apiError(u"x"_s, R"({"data":{"message":"IMEI 已存在"}})", 400)), "IMEI 已存在");
    // No reply came: the network's sentence, not the envelope the client made of the missing reply.
    EXPECT_EQ(entry_submit::errorMessage(std::make_exception_ptr(
                  ApiException(u"Connection refused"_s, std::nullopt,
                               *parseJson(std::string_view(R"({"success":false,"message":"Invalid response format"})")),
                               HttpClientError::Kind::connectionError))),
              "网络连接失败，请检查网络后重试");
}

namespace {
namespace entry_submit_rules_test {

// The leading prefixes as the stock-in has always removed them: one pattern at a time, the text copied each time.
QString withoutLeadingPrefixesByPatterns(QString t)
{
    // Each pattern is anchored to the start, so the same words further inside a message stay.
    // Being static, they are compiled once for all rounds.
    static const QRegularExpression prefixes[] = {
        ecmaRegex(uR"(^ApiException(?:\s*\(\d+\))?:\s*)"_s),
        ecmaRegex(uR"(^Exception:\s*)"_s),
        ecmaRegex(uR"(^(?:HttpClientError|DioException|DioError|HttpException)(?:\s*\[[^\]]*\])?:\s*)"_s),
    };
    static const QRegularExpression blanks = ecmaRegex(uR"(\s+)"_s);
    // A leading blank would keep the anchored patterns from matching, so the text is trimmed
    // before the first pass and after each removal.
    t = ecmaTrim(t);
    for (bool changed = true; changed;) {
        changed = false;
        for (const QRegularExpression &prefix : prefixes) {
            // remove() edits the string in place, so it works on a copy and t stays available for
            // the comparison.
            const QString next = ecmaTrim(QString(t).remove(prefix));
            if (next != t) {
                t = next;
                changed = true;
            }
        }
    }
    // Blanks are folded only after the prefixes are gone; the patterns themselves accept any run
    // of blanks.
    return ecmaTrim(t.replace(blanks, u" "_s));
}

} // namespace entry_submit_rules_test
} // namespace

TEST(EntrySubmitRules, LeadingPrefixesGoInOneWalk)
{
    // A limit on time is part of the check: a reading whose cost grows with the square of the
    // length would show in the long texts at the end.
    boundThisTest(std::chrono::seconds(20));
    // The fixed seed gives the same 3000 texts on every run, so a failure can be repeated.
    std::mt19937 random(64);
    for (int round = 0; round < 3000; ++round) {
        // Whole prefixes are mixed with halves of them, such as a name without its colon or an
        // open bracket that may never close, so that near misses come up as often as real matches.
        static const char16_t *const pieces[] = {
            u"ApiException", u"ApiException (500):", u"(12)", u" (", u")", u"Exception", u"Exception:", u":", u" ",
            u"\t", u"HttpClientError", u"DioException", u"DioError", u"HttpException", u" [", u"[x]", u"]", u"]:",
            u"库存已满", u"NO_PERMISSION", u"x"};
        QString text;
        // Between 1 and 14 pieces, so the text has no chance to be empty, though it may be all
        // blanks.
        const int count = 1 + int(random() % 14);
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        const QString expected = entry_submit_rules_test::withoutLeadingPrefixesByPatterns(text);
        // Three outcomes are expected: blank text gives an empty string, the bare permission code
        // is returned as it is, and anything else goes through the general message cleaning with a
        // fallback sentence. Text made of prefixes alone takes that last way, because the blank
        // check looks at the original text.
        ASSERT_EQ(entry_submit::sanitizeErrorMessage(text),
                  ecmaTrim(text).isEmpty()                    ? QString()
                  : expected == u"NO_PERMISSION"_s           ? expected
                                                              : sanitizeUserFacingMessage(expected, u"操作失败，请稍后重试"_s))
            << text.toStdString();
    }
    // 200 KB of prefixes one after another: the text was once copied three times for each.
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(u"Exception: ApiException (500): "_s.repeated(6'500) + u"库存已满"_s),
              u"库存已满"_s);
    // 210,000 characters in which no bracket is ever closed, so nothing counts as a prefix and
    // nothing is removed. The message is cut to 240 characters, 237 of the text and three dots.
    const QString open = u"DioException ["_s.repeated(15'000);
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(open), open.left(237) + u"..."_s);
}
