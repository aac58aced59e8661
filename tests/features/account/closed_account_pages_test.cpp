// An account page that is closed while its read keeps failing: nothing more of that read goes to the backend
// once the page is gone (no retry for a screen nobody looks at).
#include "core/network/api_client.h"
#include "features/account/presentation/deletion_log_detail_page.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "features/account/presentation/xianyu_page.h"
#include "features/account/account_fixture.h"

#include <QTest>

#include <functional>

namespace {
namespace closed_account_pages_test {

class ClosedAccountPagesTest : public AccountFixture
{
};

} // namespace closed_account_pages_test
} // namespace

using closed_account_pages_test::ClosedAccountPagesTest;

TEST_F(ClosedAccountPagesTest, APageClosedWhileItsReadFailsSendsNothingMore)
{
    signIn();
    const struct {
        const char *page;
        std::string method;
        std::string path;
        std::function<QWidget *(QWidget *)> build;
    } cases[] = {
        {"XianyuPage", "GET", "/api/xianyu/get-auth-status.php", [](QWidget *parent) { return new XianyuPage(parent); }},
        {"DeletionLogsPage", "POST", "/api/get-deletion-logs.php",
         [](QWidget *parent) { return new DeletionLogsPage(DeletionLogsPage::Options{true, 20}, parent); }},
        {"DeletionLogDetailPage", "POST", "/api/get-deletion-log-detail.php",
         [](QWidget *parent) { return new DeletionLogDetailPage(QStringLiteral("9"), parent); }},
    };
    // The pages ask again when the application becomes active (the user is back from the browser). The window is
    // active before the first page opens, whatever the test before left, so that each page asks once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto &c : cases) {
        // A failure the client tries again for a read (a server error).
        backend.on(c.method, c.path, TestBackend::json(R"({"success":false,"message":"busy"})", 503));
        backend.clearRequests();
        QWidget *page = c.build(window.get());
        page->show();
        ASSERT_TRUE(waitUntil([&] { return backend.answeredTo(c.path) == 1; })) << c.page;
        delete page;
        // Every request the page asked for has ended, its pauses between tries included.
        ASSERT_TRUE(waitUntil([] { return ApiClient::instance().runningRequests() == 0; })) << c.page;
        EXPECT_EQ(backend.countTo(c.path), 1) << c.page;
    }
}
