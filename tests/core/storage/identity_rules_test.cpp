/*
 * Pins the text rules that turn user types, ids, tokens and stored records into a plain id, using
 * small tables of inputs and results. Storage is not opened: text goes in and text comes out, and
 * an empty string means that no usable id was found. Tokens are encoded on the spot by a helper,
 * so the claims stay readable in the tables.
 */
#include "core/storage/identity_rules.h"

#include <gtest/gtest.h>

using namespace identity;

namespace {
namespace identity_rules_test {

// JWT parts use the URL alphabet without trailing equals signs, so the decoder under test has to
// restore the padding itself.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace identity_rules_test
} // namespace

TEST(IdentityRules, StaffTypes)
{
    // Case and outer spaces do not matter, and "2" counts as staff while "1" does not. The
    // literals hold UTF-8 Chinese words, hence fromUtf8.
    for (const char *type : {"staff", " STAFF ", "Employee", "clerk", "2", "senior_staff", "资深店员", "员工"})
        EXPECT_TRUE(isStaffType(QString::fromUtf8(type))) << type;
    for (const char *type : {"boss", "1", "", "  ", "owner", "manager"})
        EXPECT_FALSE(isStaffType(QString::fromUtf8(type))) << type;
}

TEST(IdentityRules, UserIdValuesAndStoreIds)
{
    // The prefix is cut first and the rest trimmed: "store_user_ 42 " becomes " 42 " and then
    // "42". The words "null" and "undefined" count as no id, also behind the prefix. A bare prefix
    // has nothing after it and stays as it is.
    const std::pair<const char *, const char *> cases[] = {
        {"42", "42"}, {" 42 ", "42"}, {"store_user_42", "42"}, {"store_user_ 42 ", "42"},
        {"null", ""}, {"undefined", ""}, {"store_user_null", ""}, {"store_user_", "store_user_"}, {"", ""},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(normalizeUserIdValue(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
    EXPECT_EQ(canonicalStoreId(QStringLiteral("store_user_42")), QStringLiteral("store_user_42"));
    // The prefix is added once, after trimming; an id that already has it is not prefixed again.
    EXPECT_EQ(canonicalStoreId(QStringLiteral(" 7 ")), QStringLiteral("store_user_7"));
    EXPECT_EQ(canonicalStoreId(QStringLiteral("null")), QString());
}

TEST(IdentityRules, Base64UrlFillsMissingPadding)
{
    // 1, 2 and 3 bytes encode to lengths 2, 3, 4 without padding.
    for (const QByteArray &plain : {QByteArray("a"), QByteArray("ab"), QByteArray("abc"), QByteArray("{\"sub\":\"?>\"}")})
        EXPECT_EQ(decodeBase64Url(identity_rules_test::base64Url(plain)), QString::fromUtf8(plain)) << plain.constData();
    EXPECT_EQ(decodeBase64Url(QStringLiteral("  ")), QString());
    // Characters outside the alphabet make the whole text invalid; they are not skipped.
    EXPECT_EQ(decodeBase64Url(QStringLiteral("a$b!")), QString());
    EXPECT_EQ(decodeBase64Url(identity_rules_test::base64Url(QByteArray("\xff\xfe"))), QString());  // not UTF-8
}

TEST(IdentityRules, UserIdFromToken)
{
    const auto jwt = [](const QByteArray &claims) {
        return identity_rules_test::base64Url(R"({"alg":"HS256"})") + QLatin1Char('.') + identity_rules_test::base64Url(claims) + QStringLiteral(".sig");
    };
    // Where both claims exist, uid goes before sub. Numbers come out as text, and the store prefix
    // is removed: "store_user_9" gives "9".
    const std::pair<QString, const char *> cases[] = {
        {jwt(R"({"sub":42})"), "42"},
        {jwt(R"({"uid":"u7","sub":42})"), "u7"},
        {jwt(R"({"id":"store_user_9"})"), "9"},
        {jwt(R"({"exp":1})"), ""},                        // no id claim; the whole token is no base64
        {identity_rules_test::base64Url(R"({"user_id":"15"})"), "15"},         // a bare claims object
        {identity_rules_test::base64Url("88:s3cr3t"), "88"},                    // "id:secret"
        {identity_rules_test::base64Url("[1,2]"), ""},
        {QStringLiteral("not base64 at all!"), ""},
        {QStringLiteral("   "), ""},
    };
    for (const auto &[token, expected] : cases)
        EXPECT_EQ(extractUserIdFromToken(token), QString::fromUtf8(expected)) << token.toStdString();
}

TEST(IdentityRules, IdsFromRawRecordText)
{
    // Decodable records: the typed fields only.
    EXPECT_EQ(extractUserIdFromRaw(QStringLiteral(R"({"user_id":" store_user_5 ","boss_user_id":"9"})")), QStringLiteral("5"));
    // The record parses, so the nested id 3 is not taken for the user's own.
    EXPECT_EQ(extractUserIdFromRaw(QStringLiteral(R"({"name":"x","extra":{"id":"3"}})")), QString());
    EXPECT_EQ(extractUserIdFromRaw(QStringLiteral(R"("{\"id\":12}")")), QStringLiteral("12"));
    // Damaged text: pattern search, boss id first.
    EXPECT_EQ(extractUserIdFromRaw(QStringLiteral(R"({"id": "3", "boss_user_id" : 44, )")), QStringLiteral("44"));
    // The text "null" does not end the search; the next field name is tried and gives 8.
    EXPECT_EQ(extractUserIdFromRaw(QStringLiteral(R"({"user_id":"null","id":"8",)")), QStringLiteral("8"));

    EXPECT_EQ(extractBossIdFromRaw(QStringLiteral(R"({"boss_user_id":" B7 "})")), QStringLiteral("B7"));
    // Unlike the user id, the boss id is also found inside a nested object.
    EXPECT_EQ(extractBossIdFromRaw(QStringLiteral(R"({"x":{"boss_user_id":"B8"}})")), QStringLiteral("B8"));
    EXPECT_EQ(extractBossIdFromRaw(QStringLiteral(R"("{\"boss_user_id\":\"B-9\",\"id\":1}")")), QStringLiteral("B-9"));
    // A JSON null is no id and must not become the text "null".
    EXPECT_EQ(extractBossIdFromRaw(QStringLiteral(R"({"boss_user_id":null})")), QString());

    EXPECT_EQ(extractStoreIdFromRaw(QStringLiteral(R"({"shop_id":"s1"})")), QStringLiteral("s1"));
    EXPECT_EQ(extractStoreIdFromRaw(QStringLiteral(R"({"storeId": " s2 ", )")), QStringLiteral("s2"));
    // The names are tried in the order given, and the nickname "null" is passed over for the name.
    EXPECT_EQ(extractTextField(QStringLiteral(R"({"nickname":"null","name":"老王",)"),
                               {QLatin1StringView("nickname"), QLatin1StringView("name")}),
              QStringLiteral("老王"));
}
