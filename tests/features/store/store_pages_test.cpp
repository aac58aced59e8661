// The store page over the sample shop (load, the phone check, the save with the picked location) and the
// location picker with a fake place search.
#include "features/store/presentation/store_location_picker_page.h"
#include "features/store/presentation/store_page.h"

#include "core/channels/method_channel.h"
#include "core/network/image_upload_client.h"
#include "core/share/file_dialogs.h"
#include "core/storage/app_storage.h"
#include "features/store/data/store_profile.h"
#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "features/store/denied_positions.h"
#include "support/popup_menus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QPushButton>

namespace {
namespace store_pages_test {

// Runs the store page and the location picker as widgets against the test backend, then checks the
// form, the app storage and the requests sent. Loads, toasts and cache requests arrive through the
// event loop, so the cases wait for a state before they assert on it. The place picker, the file
// dialogs, the image upload and the location channel are replaced through static hooks, which
// outlive a single case and therefore have to be reset after it. Closing after a save is switched
// off so that a saved page can still be examined.
class StorePagesTest : public SampleShopWidgetFixture
{
protected:
    void SetUp() override
    {
        SampleShopWidgetFixture::SetUp();
        StorePage::setCloseAfterSaveForTesting(false);
    }
    void TearDown() override
    {
        StorePage::setCloseAfterSaveForTesting(true);
        StorePage::setPickPlaceForTesting(nullptr);
        MethodChannelRegistry::removeHandler(DeviceLocationService::channelName);
        SampleShopWidgetFixture::TearDown();
    }
    // Polls for up to 20 seconds and dismisses the toast it has read, so that the next call cannot
    // pick up the same one. On a timeout it returns an empty string, which fails the caller's
    // comparison.
    QString waitToast()
    {
        QString text;
        (void)QTest::qWaitFor([&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        }, 20000);
        AppToast::dismiss();
        return text;
    }
};

} // namespace store_pages_test
} // namespace

using store_pages_test::StorePagesTest;

TEST_F(StorePagesTest, StorePageLoadsChecksThePhoneAndSavesThePickedPlace)
{
    auto *page = new StorePage(window.get());
    page->resize(520, 900);
    page->show();
    // The end of loading alone would not tell a filled form from an empty one, so the name is
    // waited for too.
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading() && !page->form().name.isEmpty(); }, 20000))
        << page->loadNotice().toStdString() << " user " << page->resolvedUserId().toStdString() << " loading " << page->isLoading() << " gets " << backend.countTo("/api/get-store-simple.php") << " requests " << backend.requests().size();
    EXPECT_EQ(page->form().name, QStringLiteral("Quindaroz 演示店"));
    EXPECT_EQ(page->form().phone, QStringLiteral("18909186666"));
    // The city has its own wait because it may be filled in after the name.
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->form().city.isEmpty(); }, 20000));
    settleEvents();
    keepShot(page, QStringLiteral("store_page_zh"));
    // Typing in the address redraws the page; the city tile keeps the one look of a set city.
    auto *city = page->findChild<QPushButton *>(QStringLiteral("storeCity"));
    const QString cityLook = city->styleSheet();
    EXPECT_TRUE(cityLook.contains(QStringLiteral("#202124"))) << cityLook.toStdString();
    // Key events go through the field as a user's typing would. The look is compared with the one
    // taken before, so a redraw that restyles the tile would show.
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("storeAddress")), QStringLiteral(" 88"));
    EXPECT_EQ(city->styleSheet(), cityLook);

    auto *phone = page->findChild<QLineEdit *>(QStringLiteral("storePhone"));
    phone->clear();
    // This number has eleven digits, so the check looks at more than the length. It refuses before
    // any request is made, hence the count of zero below.
    QTest::keyClicks(phone, QStringLiteral("12812345678"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("storeSave")), Qt::LeftButton);
    EXPECT_EQ(waitToast(), QStringLiteral("请输入11位手机号"));
    EXPECT_EQ(backend.countTo("/api/save-store-simple.php"), 0);

    // Typed keys add to what the field holds, so the refused number has to be cleared first.
    phone->clear();
    QTest::keyClicks(phone, QStringLiteral("13912345678"));
    // The location picker hands back a bare position: the location text holds its coordinates.
    StorePage::setPickPlaceForTesting([](QWidget *, QString, std::optional<GeoPoint>) -> QCoro::Task<std::optional<AddressResult>> {
        co_return AddressResult{QString(), std::nullopt, QString(), QString(), GeoPoint{22.54313, 114.05792}};
    });
    runTask(page->openLocationPicker());
    // With no name or address to show, the text is made of the coordinates at four decimals:
    // 22.54313 becomes 22.5431 and 114.05792 becomes 114.0579. The save sends the same shortened
    // numbers.
    EXPECT_EQ(page->form().location, QStringLiteral("纬度:22.5431 经度:114.0579"));
    // Runs the save to its end instead of clicking, so the request and the stored record can be
    // checked straight away.
    runTask(page->saveStoreInfo());
    const auto saves = backend.requestsTo("/api/save-store-simple.php");
    ASSERT_EQ(saves.size(), 1u);
    const json::object sent = bodyOf(saves.front());
    EXPECT_EQ(valueText(sent.if_contains("latitude")), QStringLiteral("22.5431"));
    EXPECT_EQ(valueText(sent.if_contains("longitude")), QStringLiteral("114.0579"));
    EXPECT_EQ(valueText(sent.if_contains("phone")), QStringLiteral("13912345678"));
    // The record is stored under two keys, "storeInfo" and "store_info", and both must hold the
    // same JSON. The region is written as an empty list, not left out.
    const std::optional<json::object> stored = AppStorage::getJson(QStringLiteral("storeInfo"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(toJsonText(stored->at("region")), QStringLiteral("[]"));
    EXPECT_EQ(valueText(stored->if_contains("latitude")), QStringLiteral("22.5431"));
    EXPECT_EQ(toJsonText(*AppStorage::getJson(QStringLiteral("store_info"))), toJsonText(*stored));
    // The save does not promise that this request has already arrived when it returns, so it is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/manage-combined-poster-cache.php") == 1; }, 20000));
    EXPECT_EQ(valueText(bodyOf(backend.requestsTo("/api/manage-combined-poster-cache.php").front()).if_contains("reason")),
              QStringLiteral("store_info_saved"));

    setEnglish(true);
    // The saved page is still open; it is hidden and shown again after the language change, before
    // its second picture is taken.
    page->hide();
    page->show();
    settleEvents();
    keepShot(page, QStringLiteral("store_page_en"));
}

TEST_F(StorePagesTest, PickerSearchesNearbyAndFallsBackOnRefusals)
{
    int searches = 0;
    MethodChannelRegistry::setHandler(DeviceLocationService::channelName, [&](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
        ChannelValue place;
        // A search answers with the query inside the name, so a result tells which query was sent.
        // Any other method gets one fixed nearby place, and only searches are counted.
        if (method == QLatin1String("searchLocations")) {
            ++searches;
            place.insert(QStringLiteral("name"), arguments.value(QStringLiteral("query")).toString() + QStringLiteral("大厦"));
        } else {
            place.insert(QStringLiteral("name"), QStringLiteral("小寨数码广场"));
            place.insert(QStringLiteral("address"), QStringLiteral("雁塔区小寨东路1号"));
            place.insert(QStringLiteral("distance"), 350.5);
        }
        place.insert(QStringLiteral("latitude"), 34.22);
        place.insert(QStringLiteral("longitude"), 108.95);
        co_return ChannelValue(ChannelValue::List{place});
    });
    // The provider refuses the permission, so the current result can only come from the point
    // passed in here.
    auto *picker = new StoreLocationPickerPage(DeviceLocationService(nullptr, std::make_shared<DeniedPositions>()),
                                               QString(), GeoPoint{34.2229, 108.9514}, window.get());
    picker->resize(480, 760);
    picker->setDebounceMs(60);
    picker->show();
    ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->currentResult().has_value() && !picker->nearbyResults().empty(); }, 20000));
    EXPECT_EQ(picker->currentResult()->address, QStringLiteral("陕西省西安市雁塔区小寨东路88号"));
    // The distance 350.5 is rounded up to 351 and put before the address.
    EXPECT_EQ(StoreProfile::displaySubtitle(picker->nearbyResults().front()), QStringLiteral("351m内 | 雁塔区小寨东路1号"));
    settleEvents();
    keepShot(picker, QStringLiteral("store_location_picker"));

    // Two characters typed less than the pause apart: one search, for both.
    picker->searchField()->setText(QStringLiteral("银"));
    // No events run between the two setText calls, so the 60 ms pause cannot end in between. The
    // second text replaces the first, and the name 银行大厦 proves that the full query was sent.
    picker->searchField()->setText(QStringLiteral("银行"));
    ASSERT_TRUE(QTest::qWaitFor([picker] { return !picker->searchResults().empty(); }, 20000));
    EXPECT_EQ(searches, 1) << "typing quickly sends one search";
    EXPECT_EQ(picker->searchResults().front().name, QStringLiteral("银行大厦"));

    // Without a saved point and with the permission denied for good: the refusal shows, search still works.
    auto *refused = new StoreLocationPickerPage(DeviceLocationService(nullptr, std::make_shared<DeniedPositions>()),
                                                QStringLiteral("商场"), std::nullopt, window.get());
    // This picker is not shown by the test: the search for its starting text and the position read
    // both begin without that. The refusal ends the loading but leaves the search results alone.
    ASSERT_TRUE(QTest::qWaitFor([refused] { return !refused->loadingCurrent() && !refused->searchResults().empty(); }, 20000));
    EXPECT_EQ(refused->currentError(), QStringLiteral("定位权限已被永久拒绝，请到系统设置开启"));
}

TEST_F(StorePagesTest, ALoginWithoutAUserIsClearedWhenThePageShows)
{
    runTask(AppStorage::clearAuth());
    // Leaves a token whose user object is empty, so no user id can be worked out from the login.
    runTask(AppStorage::saveAuth(QStringLiteral("tok-without-user"), json::object(), QStringLiteral("boss")));
    // Proves that the token was stored; otherwise the wait below would succeed at once without the
    // page doing anything.
    ASSERT_FALSE(AppStorage::token().value_or(QString()).isEmpty());
    auto *page = new StorePage(window.get());
    page->show();
    EXPECT_TRUE(QTest::qWaitFor([] { return AppStorage::token().value_or(QString()).isEmpty(); }, 20000));
    // Without a user the page must not ask for a store at all.
    EXPECT_EQ(backend.countTo("/api/get-store-simple.php"), 0);
}

namespace {
namespace store_pages_test {

// Answers the open dialog at once with the file in `path`, without showing a window, and answers
// the save dialog as if it were cancelled. The path has to be set before an upload button is
// pressed.
class OnePicture : public FileDialogs
{
public:
    QCoro::Task<QStringList> chooseFilesToOpen(QWidget *, FileOpenOptions) override { co_return QStringList{path}; }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget *, FileSaveOptions) override { co_return std::nullopt; }
    QString path;
};

// Presses the visible button `name` once it shows; false when none shows.
bool pressWhenShown(const char *name)
{
    // Looks through all widgets of the application, since dialogs and the crop page need not be
    // children of the store page. The cast is unchecked, so the name must belong to a button.
    return waitUntil([name] {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String(name) && widget->isVisible() && widget->isEnabled()) {
                static_cast<QAbstractButton *>(widget)->click();
                return true;
            }
        return false;
    }, 20000);
}

// Presses "完成" of the crop page until the page has taken it (its picture loads after it shows).
bool finishCrop()
{
    // Succeeds when no visible "cropDone" is left, which is also the case before the crop page
    // appears. Callers must therefore have seen the button first.
    return waitUntil([] {
        bool shown = false;
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String("cropDone") && widget->isVisible()) {
                // Set for a disabled button as well, so the wait goes on while the picture loads.
                // After a click another round has to find the button gone.
                shown = true;
                if (widget->isEnabled())
                    static_cast<QAbstractButton *>(widget)->click();
            }
        return !shown;
    }, 20000);
}

} // namespace store_pages_test
} // namespace

// Each slot's picture: an upload shows it and stores the store record at once; a confirmed delete removes it.
// Only the storefront writes the change marks (time, address, "storeInfoUpdated"), drops the shop display and
// dashboard caches and asks for the posters to be cleared with the reason of the change.
TEST_F(StorePagesTest, StoreImagesUploadAndDeleteWithTheirChangeMarks)
{
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("pic.png"));
    QImage image(240, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    auto dialogs = std::make_shared<store_pages_test::OnePicture>();
    dialogs->path = picture;
    FileDialogs::setSharedForTesting(dialogs);
    // A failed ASSERT returns from the test body at once; the destructor still runs then and takes
    // the static replacements away.
    struct Restore {
        ~Restore()
        {
            FileDialogs::setSharedForTesting(nullptr);
            AppImageUploadClient::setRoadForTesting({});
        }
    } restore;
    // The upload function is kept in a static hook and holds its own share of this list, while the
    // test reads it through the reference.
    auto uploaded = std::make_shared<QStringList>();
    QStringList &uploadedKinds = *uploaded;
    // The pictures live on the test backend's host (the page shows them: never from a host outside this
    // machine); the upload service answers plain HTTP, the page keeps HTTPS.
    const QString host = QUrl(backend.baseUrl()).authority();
    AppImageUploadClient::setRoadForTesting([uploaded, host](PreparedUploadImage, json::object fields, int)
                                                -> QCoro::Task<AppImageUploadResult> {
        const QString kind = valueText(fields.if_contains("type"));
        *uploaded << kind + QLatin1Char('@') + valueText(fields.if_contains("store_id"));
        // The answer carries an http address on purpose: the form is expected to hold the https
        // one.
        co_return AppImageUploadResult(200, json::object{{"success", true},
                                                         {"data", json::object{{"url", toJsonString("http://" + host + '/' + kind + ".png")}}}});
    });
    auto *page = new StorePage(window.get());
    page->resize(520, 900);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading() && !page->form().name.isEmpty(); }, 20000));
    const QString userId = page->resolvedUserId();
    // The storage keys below are built from the user id, so an empty one would make their checks
    // meaningless.
    ASSERT_FALSE(userId.isEmpty());
    const QString markedUrl = StoreProfile::perUserKey(QStringLiteral("shop_storefront_changed_url_v1"), userId);
    const QString markedAt = StoreProfile::perUserKey(QStringLiteral("shop_storefront_changed_at_v1"), userId);
    const QString dashboardCache = StoreProfile::perUserKey(QStringLiteral("cache_dashboard_v1"), userId);
    const QStringList kinds{QStringLiteral("service_qrcode"), QStringLiteral("license"), QStringLiteral("storefront")};
    // Reads the form anew at each call, so it can be used inside a wait.
    auto fieldOf = [page](const QString &kind) {
        return kind == QLatin1String("storefront")       ? page->form().storefront
               : kind == QLatin1String("service_qrcode") ? page->form().serviceQrCode
                                                          : page->form().license;
    };
    // Start from empty slots, so that every slot offers its upload tile.
    for (const QString &kind : kinds)
        runTask(page->deleteImage(kind, true));
    // Emptying the storefront slot also sends a poster request. Waiting for it here keeps it from
    // arriving after clearRequests and being counted in the first round.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/manage-combined-poster-cache.php") >= 1; }, 20000));

    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const bool storefront = kind == QLatin1String("storefront");
        // Each round starts without marks and with a planted dashboard cache, so whatever is found
        // afterwards was caused by this round's picture.
        runTask(AppStorage::remove(markedUrl));
        runTask(AppStorage::remove(markedAt));
        runTask(AppStorage::setBool(QStringLiteral("storeInfoUpdated"), false));
        runTask(AppStorage::setString(dashboardCache, QStringLiteral("{}")));
        backend.clearRequests();

        // Upload: the storefront goes through the crop page first.
        ASSERT_TRUE(store_pages_test::pressWhenShown(qPrintable(QStringLiteral("storeUpload_") + kind)));
        if (storefront) {
            // Waits until the crop page is there, because finishCrop would take its absence for
            // success. finishCrop then repeats the press until the page has gone.
            ASSERT_TRUE(store_pages_test::pressWhenShown("cropDone"));
            ASSERT_TRUE(store_pages_test::finishCrop());
        }
        EXPECT_EQ(waitToast(), QStringLiteral("上传成功"));
        const QString https = QStringLiteral("https://") + host + u'/' + kind + QStringLiteral(".png");
        EXPECT_EQ(fieldOf(kind), https);
        // Once the picture is set, the slot shows an image widget in place of the upload tile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget *>(QStringLiteral("storeImage_") + kind); }, 20000));
        EXPECT_TRUE(uploadedKinds.last().startsWith(kind + QLatin1Char('@')));
        EXPECT_FALSE(uploadedKinds.last().endsWith(QLatin1Char('@'))) << "the store id goes with the picture";
        const std::optional<json::object> cached = AppStorage::getJson(StoreProfile::cacheKey(userId));
        ASSERT_TRUE(cached.has_value());
        EXPECT_TRUE(toJsonText(*cached).contains(kind + QStringLiteral(".png")));
        // "none" stands for a missing key, which keeps it apart from an empty stored text; the
        // delete check below relies on that difference.
        EXPECT_EQ(AppStorage::getString(markedUrl).value_or(QStringLiteral("none")), storefront ? https : QStringLiteral("none"));
        EXPECT_EQ(AppStorage::getString(markedAt).has_value(), storefront);
        // The planted "{}" must be gone after a storefront upload and still be there after the
        // other two.
        EXPECT_EQ(AppStorage::getString(dashboardCache).has_value(), !storefront);
        EXPECT_EQ(AppStorage::getBool(QStringLiteral("storeInfoUpdated")).value_or(false), storefront);
        if (storefront) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/manage-combined-poster-cache.php") == 1; }, 20000));
            EXPECT_EQ(valueText(bodyOf(backend.requestsTo("/api/manage-combined-poster-cache.php").front()).if_contains("reason")),
                      QStringLiteral("storefront_image_updated"));
        } else {
            // A request that should not come cannot be waited for, so events run for 50 ms to let
            // a wrong one arrive before the count.
            pumpEvents(50);
            EXPECT_EQ(backend.countTo("/api/manage-combined-poster-cache.php"), 0);
        }

        // Delete, after the confirmation.
        backend.clearRequests();
        // Planted again because the storefront upload has dropped it. With the requests cleared as
        // well, the checks below see the effects of the delete alone.
        runTask(AppStorage::setString(dashboardCache, QStringLiteral("{}")));
        ASSERT_TRUE(store_pages_test::pressWhenShown(qPrintable(QStringLiteral("storeDelete_") + kind)));
        ASSERT_TRUE(store_pages_test::pressWhenShown("appDialogConfirm"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fieldOf(kind).isEmpty(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget *>(QStringLiteral("storeUpload_") + kind); }, 20000));
        EXPECT_FALSE(toJsonText(AppStorage::getJson(StoreProfile::cacheKey(userId)).value_or(json::object()))
                         .contains(kind + QStringLiteral(".png")));
        if (storefront) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/manage-combined-poster-cache.php") == 1; }, 20000));
            EXPECT_EQ(valueText(bodyOf(backend.requestsTo("/api/manage-combined-poster-cache.php").front()).if_contains("reason")),
                      QStringLiteral("storefront_image_deleted"));
            // A delete is a change too: the address mark is written as an empty text, not removed,
            // so "none" would fail here.
            EXPECT_EQ(AppStorage::getString(markedUrl).value_or(QStringLiteral("none")), QString());
            EXPECT_FALSE(AppStorage::getString(dashboardCache).has_value());
        } else {
            pumpEvents(50);
            EXPECT_EQ(backend.countTo("/api/manage-combined-poster-cache.php"), 0);
            EXPECT_TRUE(AppStorage::getString(dashboardCache).has_value());
        }
    }
}

// The city tile's menu pops up without holding the page: a dismissal keeps the city, an entry runs its action,
// and a page closed while the menu is open takes the menu with it.
TEST_F(StorePagesTest, CityMenuChoosesWithoutWaitingInItsOwnLoop)
{
    auto *page = new StorePage(window.get());
    page->resize(520, 900);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading() && !page->form().city.isEmpty(); }, 20000));
    const QString city = page->form().city;
    auto *tile = page->findChild<QPushButton *>(QStringLiteral("storeCity"));

    // The guarded pointer turns null when the menu is destroyed, which is how the closing is
    // observed from here on.
    QPointer<QMenu> menu = pressForMenu(tile);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(menu), (QStringList{QStringLiteral("手动输入门店市分"), QStringLiteral("使用当前网络城市"),
                                              QStringLiteral("从门店地址提取"), QStringLiteral("从门店定位提取"),
                                              QStringLiteral("清空门店市分"), QStringLiteral("取消")}));
    QTest::keyClick(menu, Qt::Key_Escape);
    // Waits because the menu may be destroyed only in a later turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return !menu; }));
    EXPECT_EQ(page->form().city, city);

    menu = pressForMenu(tile);
    ASSERT_TRUE(chooseMenuEntry(menu, QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !menu; }));
    EXPECT_EQ(page->form().city, city);

    menu = pressForMenu(tile);
    ASSERT_TRUE(chooseMenuEntry(menu, QStringLiteral("清空门店市分")));
    // Needs both: the entry's action has emptied the city and the menu has gone.
    EXPECT_TRUE(waitUntil([&] { return page->form().city.isEmpty() && !menu; }));

    menu = pressForMenu(tile);
    ASSERT_TRUE(menu);
    // Nothing runs the event loop between this and the next check, so the menu must go during the
    // page's destruction itself. Deleting the page also takes it out of its parent window, which
    // will not delete it again.
    delete page;
    EXPECT_FALSE(menu);
    // A popup left active would go on taking the application's mouse and key input.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
