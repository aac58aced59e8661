// The store settings dialog over the sample shop: it loads the store, refuses a bad phone, saves with the
// store page's after-effects and answers true, fills address, coordinates and city from a picked place, and
// the settings workbench opens it from its row.
#include "desktop/settings/desktop_store_settings_dialog.h"

#include "core/storage/app_storage.h"
#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/visible_widgets.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace desktop_store_settings_dialog_test {

// open() starts the real opener and keeps its coroutine in `opening`; the opener's result arrives
// in `answer`. A test drives the dialog through its widgets and then waits for `answer` to be
// filled.
class Fixture : public SampleShopWidgetFixture
{
protected:
    void TearDown() override
    {
        // The toast goes first, while everything the base class set up still exists.
        AppToast::dismiss();
        SampleShopWidgetFixture::TearDown();
    }
    // Opens the dialog through its opener and waits until the store record is in.
    DesktopStoreSettingsDialog *open(DesktopStoreSettingsHooks hooks = {})
    {
        // Overrides whatever delay the caller passed and keeps the other hooks, such as
        // `pickPlace`.
        hooks.closeDelayMs = 50;
        // The lambda captures nothing on purpose of lifetime: a coroutine copies its parameters
        // into its own frame, while captures would be lost with the temporary lambda. `answer` is
        // passed by address because the member outlives this call.
        opening = [](QWidget *parent, DesktopStoreSettingsHooks hooks,
                     std::optional<std::optional<bool>> *answer) -> QCoro::Task<void> {
            *answer = co_await showDesktopStoreSettingsDialog(parent, hooks);
        }(window.get(), hooks, &answer);
        DesktopStoreSettingsDialog *dialog = nullptr;
        // The dialog is a top-level window, so it is searched for among the application's windows
        // and not under `window`. Only a visible one counts, which passes over a closed dialog
        // that has not been deleted yet.
        waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<DesktopStoreSettingsDialog *>(widget)) && dialog->isVisible())
                    return true;
            return false;
        });
        // The name has to be filled as well: not loading is also true of a form whose store record
        // has not come in.
        if (dialog)
            waitUntil([dialog] { return !dialog->isLoading() && !dialog->form().name.isEmpty(); }, 20000);
        return dialog;
    }
    static QString toastText() { return takeToastText(3000); }
    static QLineEdit *field(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
    }

    // The outer optional is empty until the opener returns; the inner one is the dialog's own
    // answer. After a save the value is an outer optional that holds `true`.
    std::optional<std::optional<bool>> answer;
    // Keeps the coroutine's task beyond the call to open(). The next open() replaces it, so the
    // earlier dialog should have answered by then.
    std::optional<QCoro::Task<void>> opening;
};

} // namespace desktop_store_settings_dialog_test
} // namespace

using StoreSettingsDialog = desktop_store_settings_dialog_test::Fixture;

TEST_F(StoreSettingsDialog, RefusesAnElevenDigitNumberOutsideTheRangeThenSavesAndAnswersTrue)
{
    DesktopStoreSettingsDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(field(dialog, "storeSettingsName")->text(), QStringLiteral("Quindaroz 演示店"));
    test_shots::waitForPictures(dialog);
    test_shots::keep(dialog, QStringLiteral("store_settings_zh"));

    QLineEdit *phone = field(dialog, "storeSettingsPhone");
    // This has eleven digits, so its length cannot be the reason for the refusal. The accepted
    // number below has the same last eight digits and differs only in starting with 139 instead of
    // 128.
    phone->setText(QStringLiteral("12812345678"));
    auto *save = dialog->findChild<QPushButton *>(QStringLiteral("storeSettingsSave"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("请输入11位手机号"));
    // The phone is checked before anything is sent, and the dialog stays open for a correction.
    EXPECT_EQ(backend.countTo("/api/save-store-simple.php"), 0);
    EXPECT_TRUE(dialog->isVisible());

    phone->setText(QStringLiteral("13912345678"));
    field(dialog, "storeSettingsName")->setText(QStringLiteral("城南数码"));
    QTest::mouseClick(save, Qt::LeftButton);
    // Waits for the opener's answer and not just for the request, because the checks below read
    // what the save writes to storage after the shop has replied.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000));
    EXPECT_EQ(*answer, std::optional<bool>(true));
    // The rename reaches the stored user record, which the top bar and the receipts read, and the shop's record
    // of the account, which the next sign-in brings.
    const json::object user = AppStorage::userInfo().value_or(json::object());
    EXPECT_EQ(firstNonEmptyText(user, {"store_name"}), QStringLiteral("城南数码"));
    EXPECT_EQ(firstNonEmptyText(user, {"shop_name"}), QStringLiteral("城南数码"));
    // The new name must be in every account of the shop, the staff's as well as the owner's.
    for (const SampleAccount &account : shop->accounts())
        EXPECT_EQ(firstNonEmptyText(account.user, {"store_name"}), QStringLiteral("城南数码")) << account.phone;
    const auto sent = backend.requestsTo("/api/save-store-simple.php");
    // One request only: the refused click sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf(sent.front()).at("phone").as_string(), "13912345678");
    // The store record is kept under two keys and both must be updated. The phone is called
    // `storePhone` there, while the request calls it `phone`.
    for (const char *key : {"storeInfo", "store_info"}) {
        const std::optional<json::object> stored = AppStorage::getJson(QString::fromLatin1(key));
        ASSERT_TRUE(stored.has_value()) << key;
        EXPECT_EQ(stored->at("storePhone").as_string(), "13912345678") << key;
    }
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("storeInfoUpdated")), std::optional<bool>(true));
}

TEST_F(StoreSettingsDialog, APickedPlaceFillsAddressCoordinatesAndCityAndTheSaveSendsThem)
{
    DesktopStoreSettingsHooks hooks;
    QString askedQuery;
    // Takes the place of the picker and answers at once with a fixed place. It notes the query, so
    // the test can see what the dialog asked for.
    hooks.pickPlace = [&askedQuery](QWidget *, QString query, std::optional<GeoPoint>) -> QCoro::Task<std::optional<AddressResult>> {
        askedQuery = query;
        co_return AddressResult{QStringLiteral("科技园店"), std::nullopt, QStringLiteral("广东省深圳市南山区科技园路1号"),
                                QStringLiteral("深圳市"), GeoPoint{22.5431, 113.9345}};
    };
    DesktopStoreSettingsDialog *dialog = open(hooks);
    ASSERT_NE(dialog, nullptr);
    // Read before the click, because the picked place overwrites the field and the query has to be
    // compared with the earlier text.
    const QString typedAddress = field(dialog, "storeSettingsAddress")->text().trimmed();
    // The spy must be connected before the click; a signal sent earlier would not be counted.
    QSignalSpy applied(dialog, &DesktopStoreSettingsDialog::placeApplied);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("storeSettingsPickPlace")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return applied.count() == 1; }));
    EXPECT_EQ(askedQuery, typedAddress);
    EXPECT_TRUE(field(dialog, "storeSettingsAddress")->text().contains(QStringLiteral("科技园")))
        << field(dialog, "storeSettingsAddress")->text().toStdString();
    // The place names the city "深圳市"; the form drops the ending "市", and the save below sends the
    // short form too.
    EXPECT_EQ(field(dialog, "storeSettingsCity")->text(), QStringLiteral("深圳"));
    // The picked value goes into the form unchanged, so it can be compared exactly. After the trip
    // through JSON the test allows for rounding.
    EXPECT_EQ(dialog->form().latitude, std::optional<double>(22.5431));
    EXPECT_EQ(dialog->form().longitude, std::optional<double>(113.9345));

    // The sample store's landline is no mobile number: the save takes a mobile one.
    field(dialog, "storeSettingsPhone")->setText(QStringLiteral("13912345678"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("storeSettingsSave")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000));
    const json::object body = bodyOf(backend.requestsTo("/api/save-store-simple.php").front());
    EXPECT_DOUBLE_EQ(body.at("latitude").to_number<double>(), 22.5431);
    EXPECT_DOUBLE_EQ(body.at("longitude").to_number<double>(), 113.9345);
    EXPECT_EQ(body.at("city").as_string(), "深圳");
}

namespace {
namespace desktop_store_settings_dialog_test {

// A position source with no device behind it: the service is always on and the point is fixed, so
// the permission given to the constructor alone decides how a test goes.
class FixedPositions : public DevicePositionProvider
{
public:
    explicit FixedPositions(LocationPermission permission) : m_permission(permission) {}
    QCoro::Task<bool> isServiceEnabled() override { co_return true; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return m_permission; }
    // Asking gives the same answer as checking, so a refusal cannot turn into a grant halfway.
    QCoro::Task<LocationPermission> requestPermission() override { co_return m_permission; }
    // Answers whatever the permission is. If the dialog went on after a refusal, the coordinates
    // would change and the test would notice.
    QCoro::Task<GeoPoint> currentPosition() override { co_return GeoPoint{34.2231, 108.9543}; }

private:
    LocationPermission m_permission;
};

} // namespace desktop_store_settings_dialog_test
} // namespace

TEST_F(StoreSettingsDialog, CurrentLocationFillsTheCoordinatesOrSaysWhyItCannot)
{
    using desktop_store_settings_dialog_test::FixedPositions;
    setEnglish(true);
    DevicePositionProvider::setSharedForTesting(std::make_shared<FixedPositions>(LocationPermission::deniedForever));
    DesktopStoreSettingsDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    test_shots::keep(dialog, QStringLiteral("store_settings_en"));
    // Compared with itself after the refusal, so the test need not know which location the sample
    // store has.
    const QString before = field(dialog, "storeSettingsLocation")->text();
    runTask(dialog->useCurrentPlace());
    EXPECT_EQ(toastText(), QStringLiteral("Location permission is permanently denied. Turn it on in the system settings"));
    EXPECT_EQ(field(dialog, "storeSettingsLocation")->text(), before);

    // The source is exchanged while the dialog is open, so the dialog has to fetch the shared one
    // on each call and not keep the first.
    DevicePositionProvider::setSharedForTesting(std::make_shared<FixedPositions>(LocationPermission::whileInUse));
    runTask(dialog->useCurrentPlace());
    // The shared source is global. It is put back before the checks, so that it does not reach
    // later tests.
    DevicePositionProvider::setSharedForTesting(nullptr);
    EXPECT_TRUE(field(dialog, "storeSettingsLocation")->text().contains(QStringLiteral("34.2231")))
        << field(dialog, "storeSettingsLocation")->text().toStdString();
    EXPECT_EQ(dialog->form().latitude, std::optional<double>(34.2231));
    EXPECT_EQ(field(dialog, "storeSettingsAddress")->text().isEmpty(), false) << "a filled address stays";
}

// A staff member's save is refused by the shop: the toast names the action in the user's language and gives the
// shop's reason exactly as it wrote it.
TEST_F(StoreSettingsDialog, AStaffSaveIsRefusedInTheUsersLanguageWithTheShopsOwnReason)
{
    // Replaces the signed-in session with the first staff account of the sample shop. Its token is
    // what makes the shop refuse the save.
    for (const SampleAccount &account : shop->accounts()) {
        if (account.isStaff()) {
            runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("staff")));
            break;
        }
    }
    // Only the words before the reason change with the language. The Chinese text joins them with
    // a full-width colon, the other two with a colon and a space.
    const struct {
        const char *language;
        QString toast;
    } cases[] = {
        {"zh", QStringLiteral("保存失败：仅店主可修改门店资料")},
        {"en", QStringLiteral("Save failed: 仅店主可修改门店资料")},
        {"ug", QStringLiteral("ساقلاش مەغلۇپ بولدى: 仅店主可修改门店资料")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        runTask(languages->setLanguage(QString::fromLatin1(c.language)));
        // The log is not cleared between rounds, so each round compares with the count it began
        // with: 0, then 1, then 2.
        const int refusedBefore = backend.countTo("/api/save-store-simple.php");
        DesktopStoreSettingsDialog *dialog = open();
        ASSERT_NE(dialog, nullptr);
        // A form the client itself accepts, so the refusal is the shop's.
        field(dialog, "storeSettingsPhone")->setText(QStringLiteral("13912345678"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("storeSettingsSave")), Qt::LeftButton);
        EXPECT_EQ(takeToastText(20000), c.toast);
        EXPECT_EQ(backend.countTo("/api/save-store-simple.php"), refusedBefore + 1);
        EXPECT_TRUE(dialog->isVisible());
        // A refused save does not close the dialog, so the test has to.
        dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000));
        // open() does not empty `answer`. Left filled, it would end the next round's wait before
        // that dialog had closed.
        answer.reset();
    }
}
