// End to end: the real `quindaroz` binary, offscreen, with a home of its own, against the sample backend
// binary on a free loopback port. The session is signed in beforehand through the client's own login and
// stored the way the application stores it on a box without a keychain (the token in the owner-only
// preferences file). The application is asked to capture its main window once the first module shows; the
// picture lands in the run's picture folder (e2e_main_window_<account>.png).
#include "e2e/captured_app_run.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct Account {
    const char *name;
    QString phone;
    QString password;
    QString userName;
    bool staff;
    QString language = QStringLiteral("zh");
};

bool hasChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Every text of the sample shop's own records (names, models, colours, staff): what may stay Chinese in English.
QSet<QString> sampleShopTexts()
{
    QSet<QString> out;
    std::function<void(const json::value &)> walk = [&](const json::value &value) {
        if (value.is_string())
            out.insert(valueText(value).trimmed());
        else if (value.is_array())
            for (const json::value &item : value.get_array())
                walk(item);
        else if (value.is_object())
            for (const auto &field : value.get_object())
                walk(field.value());
    };
    for (const char *file : {"products.json", "sales.json", "store.json", "staff.json"}) {
        QFile data(QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/shop/") + QLatin1String(file));
        if (data.open(QIODevice::ReadOnly))
            walk(parseJson(data.readAll()).value_or(nullptr));
    }
    return out;
}

void PrintTo(const Account &account, std::ostream *out) { *out << account.name; }

class MainWindowEndToEnd : public ::testing::TestWithParam<Account>
{
protected:
    void SetUp() override { ASSERT_TRUE(app.ready()) << app.problem(); }
    void TearDown() override { CapturedAppRun::closeStore(); }

    CapturedAppRun app;
};

TEST_P(MainWindowEndToEnd, AStoredSessionOpensTheRailAndTheDashboard)
{
    const Account &account = GetParam();

    // Sign in through the client's own login and store the session in the application's folder.
    const AuthResult login = app.signIn(account.phone, account.password);
    ASSERT_TRUE(login.success) << login.message.toStdString();
    ASSERT_EQ(AppStorage::isStaff(), account.staff);
    ASSERT_TRUE(AppStorage::tokenKeptInFile());
    runTask(AppStorage::setLanguage(account.language));
    CapturedAppRun::closeStore();

    const CapturedAppRun::Outcome run = app.run();
    const std::string &log = run.log;
    ASSERT_TRUE(run.finished) << log;
    ASSERT_EQ(run.exitStatus, QProcess::NormalExit) << log;
    EXPECT_EQ(run.exitCode, 0) << log;

    const json::value shown = app.report();
    ASSERT_TRUE(shown.is_object()) << log;

    EXPECT_EQ(valueText(member(shown, "shell")), QStringLiteral("true")) << log;
    // No dialog over the window (a failed start-up request, such as the account check, would show one).
    const json::value *over = member(shown, "windowsOver");
    ASSERT_TRUE(over && over->is_array());
    EXPECT_TRUE(over->get_array().empty()) << toJsonText(*over).toStdString();
    EXPECT_EQ(firstNonEmptyText(shown, {"route"}), QStringLiteral("/pages/index/index"));
    EXPECT_EQ(firstNonEmptyText(shown, {"module"}), QStringLiteral("dashboard"));
    EXPECT_EQ(valueText(member(shown, "pageVisible")), QStringLiteral("true"));
    // The home dashboard with the sample store's figures, its tools and its latest rows; no load banner.
    const QStringList pageTexts = CapturedAppRun::texts(shown, "pageTexts");
    SCOPED_TRACE(pageTexts.join(u'|').toStdString());
    EXPECT_TRUE(pageTexts.contains(QStringLiteral("Quindaroz 演示店")));
    EXPECT_FALSE(pageTexts.contains(QStringLiteral("--")));
    EXPECT_TRUE(std::any_of(pageTexts.begin(), pageTexts.end(), [](const QString &text) {
        return text.contains(QStringLiteral("演示店员"));
    })) << "a recent sale row with its seller";
    EXPECT_FALSE(std::any_of(pageTexts.begin(), pageTexts.end(), [](const QString &text) {
        return text.startsWith(QStringLiteral("首页数据")) || text.contains(QStringLiteral("失败"));
    }));
    EXPECT_TRUE(app.keepPicture(QStringLiteral("e2e_main_window_%1.png").arg(QLatin1String(account.name))));
    if (account.language == QLatin1String("en")) {
        EXPECT_TRUE(pageTexts.contains(QStringLiteral("Common Tools")));
        const QSet<QString> own = sampleShopTexts();
        for (const QString &text : pageTexts) {
            if (!hasChinese(text))
                continue;
            QString rest = text;
            if (rest.startsWith(QStringLiteral("Staff ")))
                rest = rest.mid(6);
            for (QString piece : rest.split(QStringLiteral(" · "))) {
                piece = piece.trimmed();
                if (piece.startsWith(QStringLiteral("Staff ")))
                    piece = piece.mid(6);
                EXPECT_TRUE(!hasChinese(piece) || own.contains(piece)) << text.toStdString();
            }
        }
        return;
    }
    EXPECT_TRUE(pageTexts.contains(QStringLiteral("常用工具")));
    EXPECT_EQ(firstNonEmptyText(shown, {"title"}), QStringLiteral("仪表盘"));
    const json::value *topBar = member(shown, "topBar");
    ASSERT_TRUE(topBar);
    EXPECT_EQ(firstNonEmptyText(*topBar, {"userName"}), account.userName);
    EXPECT_EQ(firstNonEmptyText(*topBar, {"secondLine"}), account.staff ? QStringLiteral("店员") : account.phone);
    EXPECT_EQ(firstNonEmptyText(*topBar, {"storeName"}), QStringLiteral("Quindaroz 演示店"));

    const QStringList rail = CapturedAppRun::texts(shown, "rail");
    SCOPED_TRACE(rail.join(u'|').toStdString());
    ASSERT_GE(rail.size(), 2);
    EXPECT_EQ(rail.at(0), QStringLiteral("仪表盘"));
    EXPECT_EQ(rail.at(1), QStringLiteral("库存管理"));
    EXPECT_TRUE(rail.contains(QStringLiteral("销售统计")));
    for (const QString &bossOnly : {QStringLiteral("记账本"), QStringLiteral("供应商管理"), QStringLiteral("店员管理")})
        EXPECT_EQ(rail.contains(bossOnly), !account.staff) << bossOnly.toStdString();

    const QImage picture(app.capturePath(QStringLiteral("main-window.png")));
    ASSERT_FALSE(picture.isNull());
    const json::value *window = member(shown, "window");
    ASSERT_TRUE(window);
    EXPECT_EQ(picture.width(), firstNonEmptyText(*window, {"width"}).toInt());
    EXPECT_EQ(picture.height(), firstNonEmptyText(*window, {"height"}).toInt());

    // The start-up requests (user record, rights, account status) kept the session, and the token stayed
    // in the file: no keychain was written.
    runTask(AppStorage::initForTesting(app.appDataFolder(), CapturedAppRun::noKeychain()));
    EXPECT_TRUE(AppStorage::isLoggedIn());
    EXPECT_EQ(AppStorage::isStaff(), account.staff);
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("10001"));
    EXPECT_EQ(AppStorage::token().value_or(QString()), login.token);
}

INSTANTIATE_TEST_SUITE_P(SampleAccounts, MainWindowEndToEnd,
                         ::testing::Values(Account{"boss", QStringLiteral("13800000000"), QStringLiteral("demo123456"),
                                                   QStringLiteral("演示店主"), false},
                                           Account{"staff", QStringLiteral("13900000000"), QStringLiteral("staff123456"),
                                                   QStringLiteral("演示店员"), true},
                                           Account{"boss_en", QStringLiteral("13800000000"), QStringLiteral("demo123456"),
                                                   QStringLiteral("演示店主"), false, QStringLiteral("en")}),
                         [](const ::testing::TestParamInfo<Account> &info) { return std::string(info.param.name); });

} // namespace
