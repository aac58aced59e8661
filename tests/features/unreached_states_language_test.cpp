// The states of the feature screens that the untranslated-text walk does not reach (a failure, an empty list, a
// picture that did not load, a page opened by a location service, a route refused) read in English and in
// Uyghur: each screen is opened in that state and every text it shows is read with the walk's own check
// (tests/support/untranslated_texts.h).
#include "features/account/presentation/account_page_kit.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "features/imei/presentation/imei_trace_page.h"
#include "features/sharing/presentation/tool_product_share_page.h"
#include "features/store/presentation/store_location_picker_page.h"

#include "core/channels/method_channel.h"
#include "core/routing/route_pages.h"
#include "core/widgets/spec_action_row.h"
#include "features/shop/shop_sample_fixture.h"
#include "features/store/denied_positions.h"
#include "support/untranslated_texts.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <functional>

namespace {
namespace unreached_states_language_test {

using namespace Qt::StringLiterals;

DeviceLocationService deniedLocations()
{
    return DeviceLocationService(nullptr, std::make_shared<DeniedPositions>());
}

// A screen in the state under test: how it is made and when it has come to that state; `data` are the texts it
// was given, which stay as they stand.
struct StateCase {
    // Names the case in failure messages and, with its spaces and commas replaced, in the file
    // name of the kept picture, so two cases must not share a name.
    const char *name;
    // Called once for each language, so it has to build a new screen each time, and any backend
    // reply it needs must be set inside it.
    std::function<QWidget *(QWidget *window)> make;
    // Polled until it returns true, so it must not change the screen. Its cast has to name the
    // same type that make creates, because nothing checks it.
    std::function<bool(QWidget *screen)> reached;
    QStringList data;
};

class UnreachedStates : public SampleShopWidgetFixture
{
protected:
    void TearDown() override
    {
        // The handler is registered by channel name outside the fixture, so without this a later
        // test would get its failing lookup.
        MethodChannelRegistry::removeHandler(DeviceLocationService::channelName);
        SampleShopWidgetFixture::TearDown();
    }
};

// A label counts only when it and all its parents are shown, so one that was created early and is
// still hidden does not end the wait.
bool showsLabel(const QWidget *screen, const QString &objectName)
{
    for (const QLabel *label : screen->findChildren<QLabel *>(objectName))
        if (label->isVisible())
            return true;
    return false;
}

} // namespace unreached_states_language_test
} // namespace

using unreached_states_language_test::UnreachedStates;

TEST_F(UnreachedStates, ReadInTheWindowsLanguage)
{
    using namespace unreached_states_language_test;
    // The location service: no search finds anything, nearby places fail.
    MethodChannelRegistry::setHandler(DeviceLocationService::channelName, [](QString method, ChannelValue) -> QCoro::Task<ChannelValue> {
        // Only the nearby lookup throws; any other method on this channel gets an empty list. The
        // exception is kept in the returned task and reaches the page when that task is awaited.
        if (method == QLatin1String("nearbyLocations"))
            throw std::runtime_error("nearby lookup down");
        co_return ChannelValue(ChannelValue::List{});
    });
    // A trace whose record has no status; the recently deleted list empty, then failing.
    backend.on("POST", "/api/imei-trace.php",
               TestBackend::json(R"({"success":true,"data":{"product":{"title":"旧的","product_id":"1"}}})"));
    // Sets the reply of one route that two cases share. They call it inside make, just before the
    // page is built, because a reply set while the table is filled would be overwritten by the
    // later case.
    const auto deletionLogs = [this](const char *reply) {
        backend.on("POST", "/api/get-deletion-logs.php", TestBackend::json(reply));
    };
    // The sample shop's address of that point.
    static constexpr GeoPoint here{34.2229, 108.9514};
    // The address comes from the backend and not from the program's own texts, so the cases that
    // show it list it as data. Otherwise it would count as untranslated in both languages.
    const QString hereAddress = u"陕西省西安市雁塔区小寨东路88号"_s;
    const StateCase cases[] = {
        {"location picker, position refused",
         [](QWidget *window) { return new StoreLocationPickerPage(deniedLocations(), QString(), std::nullopt, window); },
         [](QWidget *screen) { return !static_cast<StoreLocationPickerPage *>(screen)->loadingCurrent(); },
         {}},
        {"location picker, nearby places failed",
         [](QWidget *window) { return new StoreLocationPickerPage(deniedLocations(), QString(), here, window); },
         [](QWidget *screen) {
             auto *picker = static_cast<StoreLocationPickerPage *>(screen);
             // The address of the point and the nearby places are waited for separately, since
             // reading the texts after only one of them could miss the failure message.
             return picker->currentResult() && !picker->loadingNearby();
         },
         {hereAddress}},
        {"location picker, nothing found",
         [](QWidget *window) { return new StoreLocationPickerPage(deniedLocations(), u"不存在的地方"_s, here, window); },
         [](QWidget *screen) {
             auto *picker = static_cast<StoreLocationPickerPage *>(screen);
             return picker->currentResult() && !picker->searching();
         },
         {u"不存在的地方"_s, hereAddress}},
        {"product share, pictures that do not load",
         [](QWidget *window) {
             // The two relative picture paths name files meant to fail, and the case is reached
             // only when the failure label is visible, not merely when the page has finished
             // loading.
             return new ToolProductSharePage(
                 {{u"productData"_s,
                   u"{\"name\":\"旧手机\",\"images\":[\"products/missing1.png\",\"products/missing2.png\"]}"_s}},
                 window);
         },
         [](QWidget *screen) { return showsLabel(screen, u"productShareImageFailed"_s); },
         {u"旧手机"_s}},
        {"recently deleted, empty",
         [&](QWidget *window) {
             deletionLogs(R"({"success":true,"data":{"records":[],"total":0}})");
             return new DeletionLogsPage(DeletionLogsPage::Options{false, 20}, window);
         },
         [](QWidget *screen) { return !static_cast<DeletionLogsPage *>(screen)->isLoading(); },
         {}},
        {"recently deleted, failed",
         [&](QWidget *window) {
             // The message is the server's own wording and is shown as it came, so it is listed as
             // data. The texts the page adds around it must still be translated.
             deletionLogs(R"({"success":false,"message":"服务器维护中"})");
             return new DeletionLogsPage(DeletionLogsPage::Options{false, 20}, window);
         },
         [](QWidget *screen) { return !static_cast<DeletionLogsPage *>(screen)->isLoading(); },
         {u"服务器维护中"_s}},
        {"IMEI trace, a record without a status",
         [](QWidget *window) { return new ImeiTracePage(u"358035247431921"_s, window); },
         [](QWidget *screen) {
             auto *page = static_cast<ImeiTracePage *>(screen);
             // Both conditions are needed: a page that is not loading may simply not have started
             // its search yet.
             return page->hasSearched() && !page->isLoading();
         },
         {u"旧的"_s}},
        {"danger code block",
         [](QWidget *window) { return new DangerSmsBlock(u"注销前需短信二次验证，验证码仅发送到当前账号手机号"_s, [] { return u"clear"_s; }, window); },
         [](QWidget *) { return true; },
         {}},
        {"permission denied page",
         [](QWidget *window) {
             // The page is given Chinese texts but lists none of them as data, so it must show
             // their translations itself. The danger code block above follows the same rule.
             return new RouteMessagePage(u"无操作权限"_s, u"您没有修改删除权限，请联系店主开通。"_s, u"返回库存"_s, {}, window);
         },
         [](QWidget *) { return true; },
         {}},
        {"specification row, both modes",
         [](QWidget *window) {
             // A plain box holds the row in both modes, so one pass reads the two together and
             // deleting the box removes both.
             auto *box = new QWidget(window);
             auto *layout = new QVBoxLayout(box);
             layout->addWidget(new SpecActionRow(false, box));
             layout->addWidget(new SpecActionRow(true, box));
             return box;
         },
         [](QWidget *) { return true; },
         {}},
    };
    // The language is set before the screens are built, so they start in it. Ten cases in two
    // languages make twenty screens.
    for (const char *language : {"en", "ug"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        for (const StateCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            QWidget *screen = c.make(window.get());
            screen->resize(520, 760);
            screen->show();
            // A state that is never reached ends the whole test here, so the cases after it are
            // not read in that run.
            ASSERT_TRUE(waitUntil([&] { return c.reached(screen); }));
            settleEvents();
            // For the first case in English the name becomes
            // "unreached_location_picker_position_refused_en".
            test_shots::keep(screen, QStringLiteral("unreached_%1_%2")
                                         .arg(QString::fromLatin1(c.name).replace(u' ', u'_').remove(u','), language));
            const QStringList faults = untranslatedTexts(screen, c.data);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            // The window is the parent of each screen, so without this the earlier screens would
            // stay in it while later ones are tested and the language changes.
            delete screen;
        }
    }
}
