/*
 * Turns small JSON profile records into the address of their picture and compares it with a table
 * of expected results. Each row is parsed first, then given to profileAvatarUrl for the remote
 * address or to profileAvatarSource for what should be shown, which may be a local file. The first
 * test uses records that name no local file, so both calls must agree. The second writes a real
 * file to a temporary folder and varies the pending flag around it.
 */
#include "core/images/profile_avatar.h"

#include "core/utils/json_value.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Text that does not parse, or is not an object, becomes an empty record, so a mistyped row shows
// up as an empty address and not as a parse error.
json::object record(const std::string &text)
{
    auto value = parseJson(std::string_view(text));
    return value && value->is_object() ? value->as_object() : json::object();
}

} // namespace

TEST(ProfileAvatar, RemoteAddressIsHttpsWithItsVersion)
{
    // The version joins with ? or with & when the address already has a query: a.png?x=1 and
    // version 7 give a.png?x=1&v=7. An empty or "null" field passes the choice on to the next
    // spelling.
    const std::vector<std::pair<std::string, QString>> cases = {
        {R"({"avatar":"http://h/a.png","avatar_version":7})", "https://h/a.png?v=7"},
        {R"({"avatar":"http://h/a.png?x=1","avatar_version":7})", "https://h/a.png?x=1&v=7"},
        {R"({"avatar":"","avatar_url":"//h/b.png","avatar_updated_at":"2024"})", "https://h/b.png?v=2024"},
        {R"({"avatar_url":"https://h/a.png?s=1","avatarVersion":"x"})", "https://h/a.png?s=1&v=x"},
        {R"({"avatar":" https://h/c.png "})", "https://h/c.png"},
        // the other spellings of the address, in order
        {R"({"avatarUrl":"https://h/d.png","photo":"https://h/e.png"})", "https://h/d.png"},
        {R"({"headimgurl":"http://h/f.png"})", "https://h/f.png"},
        {R"({"head_img":"null","photo":"//h/g.png"})", "https://h/g.png"},
        // placeholders and addresses no picture can be loaded from
        {R"({"avatar":"null"})", ""},
        {R"({"avatar":"NULL","avatar_version":3})", ""},
        {R"({"avatar":"/uploads/x.png"})", ""},
        {R"({"avatar":"ftp://h/x.png"})", ""},
        {R"({})", ""},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(profileAvatarUrl(record(text)), expected) << text;
        EXPECT_EQ(profileAvatarSource(record(text)), expected) << text; // no local copy: the remote one
    }
}

TEST(ProfileAvatar, PendingLocalCopyWinsOverTheRemoteOne)
{
    QTemporaryDir dir;
    // The file has to exist on disk, because a path that leads to no file is not shown even when
    // it is pending.
    const std::string local = dir.filePath(QStringLiteral("me.png")).toStdString();
    QFile file(QString::fromStdString(local));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const std::string remote = R"("avatar":"https://h/a.png")";
    const std::string path = R"("avatar_local_path":")" + local + "\"";
    // Text "yes", the number 1 and true all count as pending; false or no flag leaves the remote
    // address in place.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{" + remote + "," + path + R"(,"avatar_local_pending":"yes"})", local},
        {"{" + remote + "," + path + R"(,"avatarLocalPending":1})", local},
        {"{" + remote + "," + path + R"(,"avatar_local_pending":true})", local},
        {"{" + remote + "," + path + R"(,"avatar_local_pending":false})", "https://h/a.png"},
        {"{" + remote + "," + path + "}", "https://h/a.png"},
        // a null flag does not decide: the other spelling does
        {"{" + remote + "," + path + R"(,"avatar_local_pending":null,"avatarLocalPending":"true"})", local},
        // without a remote picture the local file is shown anyway; a missing file or a folder never is
        {R"({"avatarLocalPath":")" + local + "\"}", local},
        {R"({"avatar":"","avatar_local_path":"/nope/x.png","avatar_local_pending":1})", ""},
        {R"({"avatar_local_path":")" + dir.path().toStdString() + R"(","avatar_local_pending":1})", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(profileAvatarSource(record(text)), QString::fromStdString(expected)) << text;
}
