// An account page that is closed while its read keeps failing: nothing more of that read goes to the backend
// once the page is gone (no retry for a screen nobody looks at). Each read fails the way the client tries a read
// again (a server error); a control row leaves its page open and sees that failure tried again, so a closed page
// that went on trying would show in the other rows.
#include "core/network/api_client.h"
#include "core/utils/fire_and_forget.h"
#include "features/account/presentation/profile_edit_page.h"
#include "features/account/presentation/xianyu_page.h"
#include "features/account/account_fixture.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {
namespace closed_account_pages_test {

class ClosedAccountPagesTest : public AccountFixture
{
};

const std::string statusPath = "/api/xianyu/get-auth-status.php";

} // namespace closed_account_pages_test
} // namespace

using closed_account_pages_test::ClosedAccountPagesTest;

TEST_F(ClosedAccountPagesTest, APageClosedWhileItsReadFailsSendsNothingMore)
{
    signIn();
    using closed_account_pages_test::statusPath;
    const struct {
        const char *read;
        std::string path;
        bool closed;
        int sent;
        // Opens the page; the read of `path` starts then or once this has returned.
        std::function<QWidget *(QWidget *)> open;
    } cases[] = {
        {"the marketplace status", statusPath, true, 1, [](QWidget *parent) { return new XianyuPage(parent); }},
        {"the marketplace link", "/api/xianyu/get-oauth-url.php", true, 1,
         [](QWidget *parent) {
             auto *page = new XianyuPage(parent);
             page->show();
             // The status as the shop gives it first, then the link the binding asks for.
             EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
             startDetached(page->bind(), QStringLiteral("xianyu bind"));
             return page;
         }},
        {"the profile", "/api/get-user-info.php", true, 1, [](QWidget *parent) { return new ProfileEditPage(parent); }},
        // The control: left open, the failing read is tried three times in all.
        {"the marketplace status, page left open", statusPath, false, 3,
         [](QWidget *parent) { return new XianyuPage(parent); }},
    };
    // The pages ask again when the application becomes active (the user is back from the browser). The window is
    // active before the first page opens, whatever the test before left, so that each page asks once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        backend.on("GET", c.path, TestBackend::json(R"({"success":false,"message":"busy"})", 503));
        backend.clearRequests();
        std::unique_ptr<QWidget> page(c.open(window.get()));
        page->show();
        ASSERT_TRUE(waitUntil([&] { return backend.answeredTo(c.path) == 1; }));
        if (c.closed)
            page.reset();
        // Every request the page asked for has ended, its pauses between tries included.
        ASSERT_TRUE(waitUntil([] { return ApiClient::instance().runningRequests() == 0; }));
        EXPECT_EQ(backend.countTo(c.path), c.sent);
        page.reset();
        backend.clearRoutes();
        installSampleShop(*shop, backend);
    }
}
