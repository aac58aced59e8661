// The registration form's checks and where a registration leads; the marketplace binding's status view.
#include "features/account/presentation/xianyu_page.h"
#include "features/auth/data/auth_service.h"
#include "features/auth/presentation/register_page.h"
#include "features/account/account_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace register_and_xianyu_page_test {

// Checks the registration form's rules as a plain function, then drives two real pages with mouse
// clicks. The form rules need no fixture because they work on strings alone; the page tests take
// the window, the navigator and the test backend from the account fixture. A page test fills or
// opens its page, waits for the asynchronous result, and judges it by route names, widget texts
// and the requests the backend recorded.
class RegisterAndXianyuPageTest : public AccountFixture
{
};

} // namespace register_and_xianyu_page_test
} // namespace

using register_and_xianyu_page_test::RegisterAndXianyuPageTest;

// The rows follow the order of the form and pin the limits from both sides: a code of 3 digits is
// refused and one of 4 passes, a store name may have 100 characters but not 101, and a password
// needs 6. The row with an empty confirmation breaks two rules at once, missing and different, and
// the missing one is reported.
TEST(RegisterFormRules, FirstProblemWins)
{
    const QString ok6 = QStringLiteral("abcdef");
    const struct {
        const char *phone;
        const char *code;
        const char *owner;
        // A length instead of a text, so that a row can ask for 100 or 101 letters; the loop
        // builds the name from that many x.
        int storeLength;
        const char *password;
        const char *confirm;
        const char *problem;
    } cases[] = {
        {"12812345678", "123456", "店主", 0, "abcdef", "abcdef", "请输入正确的手机号"},
        {"13812345678", "123", "店主", 0, "abcdef", "abcdef", "请输入验证码"},
        {"13812345678", "1234", "王", 0, "abcdef", "abcdef", "店主名称至少2个字符"},
        {"13812345678", "12345", "王五", 101, "abcdef", "abcdef", "门店名称不能超过100个字符"},
        {"13812345678", "123456", "王五", 100, "abcde", "abcde", "密码至少6位"},
        {"13812345678", "123456", "王五", 0, "abcdef", "", "请确认密码"},
        {"13812345678", "123456", "王五", 0, "abcdef", "abcdeg", "两次密码输入不一致"},
        {"13812345678", "123456", "王五", 0, "abcdef", "abcdef", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RegisterPage::formProblem(QString::fromUtf8(c.phone), QString::fromUtf8(c.code),
                                            QString::fromUtf8(c.owner), QString(c.storeLength, QLatin1Char('x')),
                                            QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)),
                  QString::fromUtf8(c.problem))
            << c.problem;
}

TEST_F(RegisterAndXianyuPageTest, ARegistrationWithATokenEntersTheAppAndOneWithoutLeadsToTheLogin)
{
    // Declared outside the loop because the pages of both rows keep using its address.
    AuthService auth;
    const struct {
        const char *phone;
        // The expected route names from bottom to top. With a token the app's index replaces the
        // whole stack; without one only the registration page gives way to the login, and /home
        // stays below it.
        QStringList stack;
    } cases[] = {{"13712345671", {"/pages/index/index"}}, {"13712345670", {"/home", "/pages/login/login"}}};
    for (const auto &c : cases) {
        AppNavigator *navigator = makeNavigator([&auth](const QString &name) -> QWidget * {
            return name == QLatin1String("/pages/register") ? new RegisterPage(&auth, nullptr, 5) : nullptr;
        });
        navigator->pushNamed(QStringLiteral("/home"));
        navigator->pushNamed(QStringLiteral("/pages/register"));
        auto *page = qobject_cast<RegisterPage *>(navigator->currentRoute()->page());
        ASSERT_NE(page, nullptr);
        page->findChild<QLineEdit *>(QStringLiteral("registerPhone"))->setText(QString::fromUtf8(c.phone));
        page->findChild<QLineEdit *>(QStringLiteral("registerCode"))->setText(QStringLiteral("123456"));
        page->findChild<QLineEdit *>(QStringLiteral("registerOwner"))->setText(QStringLiteral("新店主"));
        page->findChild<QLineEdit *>(QStringLiteral("registerPassword"))->setText(QStringLiteral("secret1"));
        page->findChild<QLineEdit *>(QStringLiteral("registerConfirm"))->setText(QStringLiteral("secret1"));
        // Only the row with a token expects a single route, so the picture is taken once.
        if (c.stack.size() == 1)
            saveShot(page, QStringLiteral("register_zh"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("registerSubmit")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return routeNames(navigator) == c.stack; }))
            << routeNames(navigator).join(QLatin1Char(',')).toStdString();
        const json::object body = bodyOf(backend.requestsTo("/api/auth/register.php").back());
        EXPECT_FALSE(body.contains("store_name")); // an empty store name is not sent
        // Both rows share the window, so the first row's widgets have to go before the second
        // builds its own. The host is reached through the navigator and is therefore deleted
        // before it.
        delete navigator->host();
        delete navigator;
        delete window->layout();
    }
}

TEST_F(RegisterAndXianyuPageTest, ABoundExpiredAccountShowsItsCountsAndIsReadAgainOnReturn)
{
    signIn();
    auto *page = new XianyuPage(window.get());
    page->resize(720, 760);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    // Bound and valid are separate answers: an expired authorization keeps the binding, its
    // nickname and its count.
    EXPECT_TRUE(page->isBound());
    EXPECT_FALSE(page->isTokenValid());
    EXPECT_EQ(page->nickname(), QStringLiteral("演示店的闲鱼"));
    EXPECT_EQ(page->publishedCount(), 12);
    const QStringList texts = textsOf(page);
    EXPECT_TRUE(texts.contains(QStringLiteral("账号：演示店的闲鱼")));
    EXPECT_TRUE(texts.contains(QStringLiteral("授权状态：已过期")));
    EXPECT_TRUE(texts.contains(QStringLiteral("重新授权")));
    saveShot(page, QStringLiteral("xianyu_bound_zh"));

    // Renewing copies the link and opens nothing.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("xianyuRenew")), Qt::LeftButton);
    QPushButton *known = waitFor<QPushButton>(QStringLiteral("appDialogButton"));
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://auth.example.com/xianyu/authorize?state=demo"));
    QTest::mouseClick(known, Qt::LeftButton);

    // Counted just before the signal, so that the first load is left out and exactly one new
    // request is required.
    const int before = backend.countTo("/api/xianyu/get-auth-status.php");
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/xianyu/get-auth-status.php") == before + 1; }));
    EXPECT_FALSE(page->isLoading());

    // Flags may come as text in any of these forms, trimmed and without regard to case; a fraction
    // is cut, so 12.9 gives 12 and not 13.
    const json::value text1("1"), number0(0), yes(" Yes "), real(12.9);
    EXPECT_TRUE(XianyuPage::readBool(&text1));
    EXPECT_FALSE(XianyuPage::readBool(&number0));
    EXPECT_TRUE(XianyuPage::readBool(&yes));
    EXPECT_EQ(XianyuPage::readInt(&real), 12);
}
