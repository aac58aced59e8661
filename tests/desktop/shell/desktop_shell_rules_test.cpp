/*
 * Feeds fixed widths, JSON records and a date to the shell's display helpers and compares what
 * they return, without building a window.
 */
#include "desktop/shell/desktop_shell_rules.h"

#include "core/utils/date_text.h"
#include "core/utils/json_value.h"

#include <gtest/gtest.h>

namespace {

json::object record(std::string_view text)
{
    auto value = parseJson(text);
    // Text that fails to parse or isn't an object becomes an empty record, so a typo in a test's
    // JSON acts like missing fields.
    return value && value->is_object() ? value->as_object() : json::object();
}

} // namespace

TEST(DesktopShellRules, WidthClasses)
{
    // Widths sit on both sides of each break: 759 still gives 72, 760 gives 176.
    const std::vector<std::pair<int, int>> cases = {{0, 72}, {759, 72}, {760, 176}, {1099, 176}, {1100, 208}, {2560, 208}};
    for (const auto &[windowWidth, railWidth] : cases)
        EXPECT_EQ(desktopRailWidth(desktopWidthClassFor(windowWidth)), railWidth) << windowWidth;
}

TEST(DesktopShellRules, NamesAndSecondLines)
{
    EXPECT_EQ(desktopUserDisplayName(record(R"({"nickname":"null","username":"阿明"})")), "阿明");
    EXPECT_EQ(desktopUserDisplayName(record(R"({"nickname":"  ","phone":138})")), "138");
    EXPECT_EQ(desktopUserSecondLine(record(R"({})"), true, true), "店员");
    EXPECT_EQ(desktopUserSecondLine(record(R"({"role":"收银"})"), true, true), "收银");
    EXPECT_EQ(desktopUserSecondLine(record(R"({})"), true, false), "老板");
    EXPECT_EQ(desktopUserSecondLine(record(R"({"mobile":"139"})"), true, false), "139");
    // With the first flag false, the role is ignored.
    EXPECT_EQ(desktopUserSecondLine(record(R"({"role":"收银"})"), false, true), "点击登录");
    EXPECT_EQ(desktopStoreName(record(R"({"storeName":"NULL"})"), "老街店"), "老街店");
    EXPECT_EQ(desktopStoreName(record(R"({})"), ""), "");
}

TEST(DesktopShellRules, AvatarInitialAndDate)
{
    EXPECT_EQ(desktopAvatarInitial("  李四"), "李");
    EXPECT_EQ(desktopAvatarInitial("   "), "店");
    // The emoji is two UTF-16 units in a QString; taking one would split it.
    EXPECT_EQ(desktopAvatarInitial(QString::fromUtf8("😀x")), QString::fromUtf8("😀"));
    EXPECT_EQ(dayText(QDate(2026, 3, 7)), "2026-03-07");
}
