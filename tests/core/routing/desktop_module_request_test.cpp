// The module request slot and the one-time finance query.
#include "core/routing/desktop_module_request.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Checks a process-wide slot that holds one module request until it is taken, and a finance query
// that can be taken once. Both live behind static calls and outlast a test, so the fixture resets
// them before and after each one.
class DesktopModuleRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { DesktopModuleRequest::resetForTesting(); }
    void TearDown() override { DesktopModuleRequest::resetForTesting(); }
};

TEST_F(DesktopModuleRequestTest, OpenTrimsAndRenotifiesTheSameId)
{
    // The spy has to be attached before the first open to count everything. The blank request
    // emits nothing, the first real one emits once, and repeating it emits twice, which makes
    // three.
    QSignalSpy spy(DesktopModuleRequest::slot(), &DesktopModuleRequestSlot::pendingModuleChanged);
    DesktopModuleRequest::open(QStringLiteral("  "));
    EXPECT_EQ(spy.size(), 0);
    DesktopModuleRequest::open(QStringLiteral(" inventory "));
    EXPECT_EQ(DesktopModuleRequest::pendingModule(), QStringLiteral("inventory"));
    DesktopModuleRequest::open(QStringLiteral("inventory")); // not taken yet: emptied, then set again
    EXPECT_EQ(spy.size(), 3);
    EXPECT_EQ(DesktopModuleRequest::take(), QStringLiteral("inventory"));
    // Taking from an empty slot gives a null string and emits no signal.
    EXPECT_TRUE(DesktopModuleRequest::take().isNull());
    EXPECT_EQ(spy.size(), 4); // one more: the slot was emptied by the first take
}

TEST_F(DesktopModuleRequestTest, FinanceQueryGoesOnlyToTheMatchingMode)
{
    EXPECT_FALSE(DesktopModuleRequest::takeFinanceQuery(false));
    EXPECT_FALSE(DesktopModuleRequest::takeFinanceQuery(true));
    DesktopModuleRequest::setPendingFinanceQuery({{QStringLiteral("type"), QStringLiteral("debt")}});
    // Asking in the wrong mode leaves the query in place, so the matching call after it still
    // succeeds and uses it up. A debt query belongs to true, an income query to false.
    EXPECT_FALSE(DesktopModuleRequest::takeFinanceQuery(false));
    EXPECT_TRUE(DesktopModuleRequest::takeFinanceQuery(true));
    EXPECT_FALSE(DesktopModuleRequest::takeFinanceQuery(true));
    DesktopModuleRequest::setPendingFinanceQuery({{QStringLiteral("type"), QStringLiteral("income")}});
    EXPECT_FALSE(DesktopModuleRequest::takeFinanceQuery(true));
    EXPECT_EQ(DesktopModuleRequest::takeFinanceQuery(false)->value(QStringLiteral("type")), QStringLiteral("income"));
}
