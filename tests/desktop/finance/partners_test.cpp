// The customer and supplier workbenches and pickers against a scripted backend.
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_backdrop.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "desktop/finance/desktop_partner_workbench.h"
#include "desktop/finance/desktop_supplier_picker.h"
#include "desktop/finance/partner_form.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "support/qstring_print.h"
#include "support/shown_texts.h"
#include "support/test_shots.h"
#include "support/test_gate.h"
#include "support/untranslated_texts.h"
#include "support/visible_widgets.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <qcoro/qcorotimer.h>

namespace {
namespace partners_test {

TestBackend::Response ok(std::string_view data, int delayMs = 0)
{
    return {200, R"({"success":true,"message":"ok","data":)" + std::string(data) + "}", "application/json", {}, delayMs};
}

class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        storeBoss("12");
    }

    static void press(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

// Where the toast is, the screen shows exactly what the dialog draws there (not an earlier frame, nor the black
// of a window not painted yet), and that is the toast: its dark box with white text.
bool toastIsSeen(const QImage &screen, const QImage &drawn, const QRect &box)
{
    int dark = 0;
    int bright = 0;
    int differ = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const int gray = qGray(screen.pixel(x, y));
            dark += gray < 90;
            bright += gray > 200;
            differ += std::abs(gray - qGray(drawn.pixel(x, y))) > 24;
        }
    }
    const int pixels = box.width() * box.height();
    return dark * 2 > pixels && bright > 0 && differ * 50 < pixels;
}

// The pixels of `box` whose grey differs by more than a shade between the two pictures.
int differingPixels(const QImage &a, const QImage &b, const QRect &box)
{
    int differ = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            differ += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 24;
    return differ;
}

struct OpaqueDialogs {
    OpaqueDialogs() { DialogBackdrop::setTranslucentWindowsShowForTesting(false); }
    ~OpaqueDialogs() { DialogBackdrop::setTranslucentWindowsShowForTesting(std::nullopt); }
};


} // namespace partners_test
} // namespace

using Partners = partners_test::Fixture;

TEST_F(Partners, CustomerSearchAsksTheBackendWithTheTrimmedTextAndNarrowsThePage)
{
    backend.on("GET", "/api/get-customers.php",
               partners_test::ok(R"({"customers":[{"id":1,"name":"ABC Trading"},{"id":2,"name":"Other","notes":"abc note"},{"id":3,"name":"x"}]})"));
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->setGeometry(window->rect());
    workbench->show();
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading(); }));
    EXPECT_EQ(workbench->records().size(), 3u);
    EXPECT_FALSE(workbench->hasMore());

    workbench->setSearchText(" ABC ");
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-customers.php") == 2 && !workbench->isLoading(); }));
    const auto requests = backend.requestsTo("/api/get-customers.php");
    EXPECT_EQ(requests.back().queryValue("search"), "ABC");
    EXPECT_EQ(requests.back().queryValue("limit"), "30");
    EXPECT_EQ(workbench->records().size(), 2u);
}

// A search of 10,000 characters: the field refuses it with a line, and one that reaches the list another way is
// refused by the server for its length; the line names that cause and the unfiltered rows are not its result.
TEST_F(Partners, ASearchTooLongForTheServerNamesItsCauseAndShowsNoUnfilteredRows)
{
    backend.on("GET", "/api/get-customers.php",
               partners_test::ok(R"({"customers":[{"id":1,"name":"ABC Trading"},{"id":2,"name":"Other"},{"id":3,"name":"x"}]})"));
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->setGeometry(window->rect());
    workbench->show();
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading(); }));
    ASSERT_EQ(workbench->records().size(), 3u);
    const QString huge(10000, QLatin1Char('a'));

    auto *field = waitForVisibleWidget<QLineEdit>("customerSearch");
    ASSERT_NE(field, nullptr);
    AppToast::dismiss();
    QGuiApplication::clipboard()->setText(huge);
    field->setFocus();
    field->paste();
    EXPECT_EQ(field->text(), QString());
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("搜索内容最多 100 个字，请缩短后再搜索"));
    settleEvents();
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 1);

    // The server refuses the address before any route sees it.
    workbench->setSearchText(huge);
    ASSERT_TRUE(waitUntil([&] { return workbench->error().has_value() && !workbench->isLoading(); }));
    EXPECT_EQ(workbench->error().value_or(QString()), QStringLiteral("加载客户失败：请求内容过长，请缩短后重试"));
    EXPECT_TRUE(workbench->records().empty());
    for (const ShownText &shown : shownTexts(workbench))
        EXPECT_FALSE(shown.text.contains(QStringLiteral("ABC Trading"))) << "an unfiltered row shown as the search's result";
}

// The supplier list answered from the client's earlier copy when its reload fails: the list stays, and one line
// says these are the last ones and why, with its retry.
TEST_F(Partners, ASupplierListAnsweredFromTheEarlierCopySaysSo)
{
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[{"id":5,"name":"华强北批发"}]})"));
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::supplier, 1, true, window.get());
    workbench->setGeometry(window->rect());
    workbench->show();
    workbench->updateModuleArgs(DesktopModuleArgs{1, true, false});
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->records().size() == 1; }));
    backend.stop();
    workbench->updateModuleArgs(DesktopModuleArgs{2, true, false});
    auto *line = waitForVisibleWidget<Text>("supplierError");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sourceText(), QStringLiteral("更新失败，当前显示上次数据：网络连接失败，请检查网络后重试"));
    EXPECT_NE(waitForVisibleWidget<QPushButton>("supplierRetry"), nullptr);
    EXPECT_EQ(workbench->records().size(), 1u);
    EXPECT_FALSE(workbench->error().has_value());
}

TEST_F(Partners, AFailedCustomerSaveIsToldAndKeepsTheInput)
{
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[]})"));
    backend.on("POST", "/api/add-customer.php", TestBackend::Response{200, R"({"success":false,"message":"手机号已存在"})"});
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->show();
    startDetached(workbench->showEditor());
    auto *name = waitForVisibleWidget<QLineEdit>("partnerFormName");
    ASSERT_NE(name, nullptr);
    name->setText("张三");
    waitForVisibleWidget<QLineEdit>("partnerFormPhone")->setText("13912345678");
    waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return AppToast::visible() && AppToast::visible()->text.contains("手机号已存在"); }));
    EXPECT_TRUE(AppToast::visible()->text.startsWith("保存失败"));
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "张三");
}

// The add dialog is a window of its own over the main window: the toast of its phone check is drawn over the
// dialog, where the user looks, in every language (pictures kept as customer_add_invalid_phone_<language>_<window
// system>.png; the desktop_x11 test runs it on a real X server).
TEST_F(Partners, TheInvalidPhoneToastIsSeenOverTheAddDialog)
{
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[]})"));
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->setGeometry(window->rect());
    workbench->show();
    using partners_test::toastIsSeen;
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        startDetached(workbench->showEditor());
        QPointer<QLineEdit> name = waitForVisibleWidget<QLineEdit>("partnerFormName");
        ASSERT_NE(name, nullptr);
        name->setText("张三");
        waitForVisibleWidget<QLineEdit>("partnerFormPhone")->setText("12345");
        waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
        ASSERT_TRUE(AppToast::visible());
        EXPECT_EQ(AppToast::visible()->text, AppScope::literal(window.get(), "手机号格式不正确"));
        QWidget *box = AppToast::visible()->box;
        QWidget *dialog = name->window();
        EXPECT_EQ(box->window(), dialog);
        // The dialog covers the window: both pictures share the window's coordinates.
        ASSERT_EQ(dialog->geometry(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
        const QRect area(box->mapToGlobal(QPoint(0, 0)) - dialog->mapToGlobal(QPoint(0, 0)), box->size());
        QImage screen;
        const bool seen = waitUntil(
            [&] { return toastIsSeen(screen = test_shots::screenOf(window.get()), dialog->grab().toImage(), area); });
        test_shots::keep(screen, "customer_add_invalid_phone_" + language + "_" + QGuiApplication::platformName());
        EXPECT_TRUE(seen);
        EXPECT_EQ(backend.countTo("/api/add-customer.php"), 0);
        AppToast::dismiss();
        waitForVisibleWidget<QPushButton>("desktopFormCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return !name || !name->isVisible(); }));
    }
}

// A dialog opened right after a live switch of the language shows the window behind it as the window is now laid
// out, where the dialog paints its own copy of it (an X desktop without a compositor): the header's add button
// and count read whole in the new language, not "Add Cu" in a button sized for Chinese (pictures kept as
// customer_header_after_switch_<language>_<window system>.png; the desktop_x11 test runs it on a real X server).
TEST_F(Partners, TheHeaderBehindADialogOpenedRightAfterALiveSwitchReadsWhole)
{
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[{"id":1,"name":"现金"}]})"));
    const partners_test::OpaqueDialogs opaque;
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->setGeometry(window->rect());
    workbench->show();
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading(); }));
    QWidget *toolbar = workbench->findChild<QWidget *>("customerAdd")->parentWidget();
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        pumpEvents(50); // the screen is settled in the language before
        runTask(languages->setLanguage(language));
        startDetached(workbench->showEditor());
        QPointer<QLineEdit> name = waitForVisibleWidget<QLineEdit>("partnerFormName");
        ASSERT_NE(name, nullptr);
        QWidget *dialog = name->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The window as it is laid out now, under the dialog's dim.
        test_shots::runPostedLayouts();
        QImage expected = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter dim(&expected);
            dim.fillRect(expected.rect(), QColor(0, 0, 0, 0x66));
        }
        // The count and the buttons (the search field beside them gives its focus to the dialog).
        QRect header(toolbar->mapTo(window.get(), QPoint(0, 0)), toolbar->size());
        const QWidget *search = workbench->findChild<QWidget *>("customerSearch");
        header.setLeft(search->mapTo(window.get(), QPoint(search->width(), 0)).x() + 1);
        QImage seen;
        int differ = 0;
        const bool whole = waitUntil(
            [&] {
                seen = test_shots::screenOf(window.get()).convertToFormat(QImage::Format_RGB32);
                differ = seen.size() == expected.size() ? partners_test::differingPixels(seen, expected, header)
                                                        : header.width() * header.height();
                return differ * 100 < header.width() * header.height();
            },
            5000);
        test_shots::keep(seen, "customer_header_after_switch_" + language + "_" + QGuiApplication::platformName());
        EXPECT_TRUE(whole) << differ << " pixels of the header differ from the window as laid out";
        waitForVisibleWidget<QPushButton>("desktopFormCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return !name || !name->isVisible(); }));
    }
}

// With the backend gone, the customers list's load and the add dialog's save tell their failure in the user's
// language, on the screen itself (pictures kept as customer_offline_<language>_<window system>.png; the
// desktop_x11 test runs it on a real X server).
TEST_F(Partners, FailuresWithTheBackendStoppedReadInTheUsersLanguage)
{
    backend.stop();
    const struct {
        QString language;
        QString load;
        QString save;
    } cases[] = {
        {"en", "Loading customers failed: Network connection failed. Check your network and try again",
         "Save failed: Network connection failed. Check your network and try again"},
        {"ug", "خېرىدارلارنى يۈكلەش مەغلۇپ بولدى: تور ئۇلىنىشى مەغلۇپ بولدى، تورنى تەكشۈرۈپ قايتا سىناڭ",
         "ساقلاش مەغلۇپ بولدى: تور ئۇلىنىشى مەغلۇپ بولدى، تورنى تەكشۈرۈپ قايتا سىناڭ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        runTask(languages->setLanguage(c.language));
        QPointer workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
        workbench->setGeometry(window->rect());
        workbench->show();
        ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->error().has_value(); }));
        auto *line = workbench->findChild<QLabel *>("customerError");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), c.load);
        test_shots::keep(test_shots::screenOf(window.get()),
                         "customer_offline_list_" + c.language + "_" + QGuiApplication::platformName());

        startDetached(workbench->showEditor());
        QPointer<QLineEdit> name = waitForVisibleWidget<QLineEdit>("partnerFormName");
        ASSERT_NE(name, nullptr);
        name->setText("张三");
        waitForVisibleWidget<QLineEdit>("partnerFormPhone")->setText("13912345678");
        waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
        ASSERT_TRUE(waitUntil([&] { return AppToast::visible() && AppToast::visible()->text == c.save; }))
            << (AppToast::visible() ? AppToast::visible()->text : QString()).toStdString();
        QWidget *box = AppToast::visible()->box;
        QWidget *dialog = name->window();
        const QRect area(box->mapToGlobal(QPoint(0, 0)) - dialog->mapToGlobal(QPoint(0, 0)), box->size());
        QImage screen;
        const bool seen = waitUntil(
            [&] {
                return partners_test::toastIsSeen(screen = test_shots::screenOf(window.get()),
                                                  dialog->grab().toImage(), area);
            });
        test_shots::keep(screen, "customer_offline_save_" + c.language + "_" + QGuiApplication::platformName());
        EXPECT_TRUE(seen);
        EXPECT_EQ(name->text(), "张三"); // the input stays
        AppToast::dismiss();
        waitForVisibleWidget<QPushButton>("desktopFormCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return !name || !name->isVisible(); }));
        delete workbench;
    }
}

TEST_F(Partners, PastedContactFillsTheForm)
{
    PartnerFormSpec spec;
    spec.nameLabel = "姓名";
    const PartnerForm form = buildPartnerForm(spec, window.get());
    form.body->setParent(window.get());
    form.notes->setPlainText("keep");
    QGuiApplication::clipboard()->setText("张三 13812345678 朝阳区");
    pasteContact(form, window.get());
    EXPECT_EQ(form.name->text(), "张三");
    EXPECT_EQ(form.phone->text(), "13812345678");
    EXPECT_EQ(form.address->text(), "朝阳区");
    EXPECT_EQ(form.notes->toPlainText(), "keep");
    EXPECT_EQ(AppToast::visible()->text, "已识别粘贴内容");

    QGuiApplication::clipboard()->setText("张");
    pasteContact(form, window.get());
    EXPECT_EQ(AppToast::visible()->text, "未识别到有效客户信息");
}

TEST_F(Partners, SupplierPickerResolvesTheChosenRowForTheCaller)
{
    backend.on("GET", "/api/get-suppliers.php",
               partners_test::ok(R"({"suppliers":[{"supplier_id":7,"supplier_name":"华强北数码","phone":"13712345678"},{"id":8,"name":"配件城"}]})"));
    std::optional<std::optional<json::object>> result;
    auto pick = [&]() -> QCoro::Task<void> {
        result = co_await showDesktopSupplierPickerDialog(window.get(), QStringLiteral("smart-entry"));
    };
    startDetached(pick());
    ASSERT_TRUE(waitUntil([&] { return waitForVisibleWidget<QWidget>("partnerPickerRow") != nullptr; }));
    QList<QWidget *> rows = waitForVisibleWidget<QWidget>("partnerPickerRow")->window()->findChildren<QWidget *>("partnerPickerRow");
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    ASSERT_EQ(rows.size(), 2);
    Partners::press(rows.front());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    const json::object &chosen = **result;
    EXPECT_EQ(valueText(chosen.at("from")), "smart-entry");
    EXPECT_EQ(valueText(chosen.at("id")), "7");
    EXPECT_EQ(valueText(chosen.at("supplier_id")), "7");
    EXPECT_EQ(valueText(chosen.at("name")), "华强北数码");
    EXPECT_EQ(valueText(chosen.at("supplier_name")), "华强北数码");
    ASSERT_TRUE(waitUntil([] { return AppStorage::getJson(QString(StorageKeys::selectedSupplier)).has_value(); }));
    EXPECT_EQ(valueText(AppStorage::getJson(QString(StorageKeys::selectedSupplier))->at("id")), "7");
    const auto request = backend.requestsTo("/api/get-suppliers.php").front();
    EXPECT_EQ(request.queryValue("status"), "active");
    EXPECT_EQ(request.queryValue("limit"), "20");
}

// The picker in English: its footer counts the customers it shows, one of them read as "1 customer".
TEST_F(Partners, CustomerPickerListsFrequentBuyersFirstAndFiltersLocally)
{
    runTask(languages->setLanguage(QStringLiteral("en")));
    backend.on("GET", "/api/get-customers.php",
               partners_test::ok(R"({"customers":[{"id":1,"name":"李四","purchase_count":1},{"customer_id":"3","customer_name":"张三","mobile":"139","purchase_count":4}]})"));
    std::optional<std::optional<json::object>> result;
    auto pick = [&]() -> QCoro::Task<void> { result = co_await showDesktopCustomerPickerDialog(window.get()); };
    startDetached(pick());
    auto *search = waitForVisibleWidget<QLineEdit>("partnerPickerSearch");
    ASSERT_NE(search, nullptr);
    auto rowsShown = [search] {
        QList<QWidget *> rows = search->window()->findChildren<QWidget *>("partnerPickerRow");
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList names;
        for (QWidget *row : rows)
            names << row->findChild<QLabel *>("customerPickerName")->text();
        return names;
    };
    ASSERT_TRUE(waitUntil([&] { return rowsShown().size() == 2; }));
    EXPECT_EQ(rowsShown(), (QStringList{"张三", "李四"}));
    const auto footer = [search] { return search->window()->findChild<QLabel *>("partnerPickerFooter")->text(); };
    EXPECT_EQ(footer(), "2 customers");
    search->setText("李");
    Q_EMIT search->textEdited(search->text());
    ASSERT_TRUE(waitUntil([&] { return rowsShown() == QStringList{"李四"}; }));
    EXPECT_EQ(footer(), "1 customer");
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 1);
    waitForVisibleWidget<QToolButton>("partnerPickerClear")->click();
    ASSERT_TRUE(waitUntil([&] { return rowsShown().size() == 2; }));
    QList<QWidget *> rows = search->window()->findChildren<QWidget *>("partnerPickerRow");
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    Partners::press(rows.front());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(valueText((*result)->at("id")), "3");
    EXPECT_EQ(valueText((*result)->at("name")), "张三");
    EXPECT_EQ(valueText((*result)->at("phone")), "139");
}

// What the shop typed reads as typed in every language, though the dictionaries hold the same words: customers
// called "现金" and "散客" (their avatars' initials too), a remark "换电池", an address "华为"; a customer with no
// name nor phone shows the client's stand-ins in the user's language. The list is built in Chinese and switched
// live, and the picker opened in each language (pictures customer_list_typed_<language>_<window system>.png).
TEST_F(Partners, TheShopsOwnWordsReadAsTypedInEveryLanguage)
{
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[
        {"id":1,"name":"现金","phone":"13600000001","notes":"换电池","purchase_count":2},
        {"id":2,"name":"散客","phone":"13600000002","address":"华为"},
        {"id":3,"name":"","phone":""}]})"));
    const QList<TypedShopText> typed{{"现金", "13600000001"}, {"换电池", "13600000001"}, {"散客", "13600000002"},
                                     {"华为", "13600000002"}};
    // What the shop sent, and the initials the picker draws of the two names.
    const QStringList data{"现金", "换电池", "散客", "华为", "金", "客"};
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->setGeometry(window->rect());
    workbench->show();
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->records().size() == 3; }));
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        const QString unnamed = AppScope::literal(window.get(), QStringLiteral("未命名客户"));
        EXPECT_EQ(workbench->table()->cellText(workbench->table()->model()->index(2, 0)), unnamed);
        const QList<ShownText> list = shownTexts(window.get());
        EXPECT_EQ(untypedShopTexts(list, typed), QStringList());
        if (language != QLatin1String("zh")) {
            EXPECT_EQ(untranslatedTexts(window.get(), data, ShopMarks::fromData), QStringList());
        }
        test_shots::keep(test_shots::screenOnceDrawn(window.get()), "customer_list_typed_" + language + "_" + QGuiApplication::platformName());

        std::optional<std::optional<json::object>> result;
        auto pick = [&]() -> QCoro::Task<void> { result = co_await showDesktopCustomerPickerDialog(window.get()); };
        startDetached(pick());
        auto *search = waitForVisibleWidget<QLineEdit>("partnerPickerSearch");
        ASSERT_NE(search, nullptr);
        QWidget *picker = search->window();
        ASSERT_TRUE(waitUntil([&] { return picker->findChildren<QWidget *>("partnerPickerRow").size() == 3; }));
        // The picker shows names, phones and addresses, not remarks.
        EXPECT_EQ(untypedShopTexts(shownTexts(picker), typed.mid(2) << typed.first()), QStringList());
        if (language != QLatin1String("zh")) {
            EXPECT_EQ(untranslatedTexts(picker, data, ShopMarks::fromData), QStringList());
        }
        // The avatars (40 px squares): the names' last characters, and the client's word for a nameless one.
        QStringList initials;
        for (QWidget *row : picker->findChildren<QWidget *>("partnerPickerRow"))
            for (QLabel *label : row->findChildren<QLabel *>())
                if (label->minimumSize() == QSize(40, 40) && label->maximumSize() == QSize(40, 40))
                    initials << label->text();
        QStringList expected{"客", "金", AppScope::literal(picker, QStringLiteral("客"))};
        initials.sort();
        expected.sort();
        EXPECT_EQ(initials, expected);
        QTest::keyClick(picker, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->has_value());
    }
}

TEST_F(Partners, SupplierLoadStartedBeforeASaveNeverHidesTheNewSupplier)
{
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[{"id":1,"name":"旧"}]})", 500));
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::supplier, 1, true, window.get());
    workbench->show();
    pumpEvents(50); // the first load is on its way, slowly
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[{"id":1,"name":"旧"},{"id":2,"name":"新"}]})"));
    runTask(workbench->load(true, true));
    EXPECT_EQ(workbench->records().size(), 2u);
    // The slow first load's answer arrives after the save's load, and is dropped.
    ASSERT_TRUE(waitUntil([&] { return backend.answeredTo("/api/get-suppliers.php") == backend.countTo("/api/get-suppliers.php") && backend.idle(); }));
    settleEvents();
    EXPECT_EQ(workbench->records().size(), 2u);

    workbench->setSearchText("新");
    ASSERT_TRUE(waitUntil([&] { return workbench->visibleRecords().size() == 1; }));
}

TEST_F(Partners, TheAddAndChooseFormStaysWhileItsSaveRuns)
{
    std::optional<std::optional<bool>> result;
    auto *body = new QLineEdit;
    DesktopFormDialogOptions options;
    options.barrierDismissible = true;
    TestGate saved; // the save runs until the test has tried to close the form
    std::function<QCoro::Task<std::optional<bool>>()> submit = [&saved]() -> QCoro::Task<std::optional<bool>> {
        co_await saved.passed();
        co_return true;
    };
    auto open = [&]() -> QCoro::Task<void> {
        std::function<bool()> validate = [] { return true; };
        result = co_await showKeepOpenFormDialog<bool>(window.get(), QStringLiteral("新增并选择"), body, validate,
                                                       submit, options);
    };
    startDetached(open());
    auto *confirm = waitForVisibleWidget<QPushButton>("desktopFormConfirm");
    ASSERT_NE(confirm, nullptr);
    QWidget *dialog = confirm->window();
    confirm->click();
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(dialog, Qt::Key_Escape);
    settleEvents();
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(dialog->isVisible());
    saved.open();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<bool>(true));
}

namespace {
namespace partners_test {

// Fills the open partner form and presses its confirm button.
void fillAndConfirm(const char *name, const char *phone, const char *address, const char *notes)
{
    auto *nameField = waitForVisibleWidget<QLineEdit>("partnerFormName");
    ASSERT_NE(nameField, nullptr);
    nameField->setText(QString::fromUtf8(name));
    waitForVisibleWidget<QLineEdit>("partnerFormPhone")->setText(QString::fromUtf8(phone));
    waitForVisibleWidget<QLineEdit>("partnerFormAddress")->setText(QString::fromUtf8(address));
    waitForVisibleWidget<QPlainTextEdit>("partnerFormNotes")->setPlainText(QString::fromUtf8(notes));
    waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
}

QStringList keysOf(const json::object &body)
{
    QStringList keys;
    for (const auto &member : body)
        keys << toQString(member.key());
    return keys;
}

} // namespace partners_test
} // namespace

// The workbench's add and update send the store, the user and the trimmed texts; the update names the supplier
// twice. Each ends with its toast and a reload of the list.
TEST_F(Partners, SupplierWorkbenchAddAndUpdateBodies)
{
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[{"id":31,"name":"配件城","phone":"13700000000"}]})"));
    backend.on("POST", "/api/add-supplier.php", partners_test::ok("{}"));
    backend.on("POST", "/api/update-supplier.php", partners_test::ok("{}"));
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::supplier, 1, true, window.get());
    workbench->resize(window->size());
    workbench->show();
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-suppliers.php") >= 1; }));
    const struct {
        const char *endpoint;
        std::optional<json::object> item;
        const char *toast;
        QStringList keys;
    } cases[] = {
        {"/api/add-supplier.php", std::nullopt, "供应商已添加", {"store_id", "user_id", "name", "phone", "address", "notes"}},
        {"/api/update-supplier.php", json::object{{"id", 31}, {"name", "配件城"}}, "供应商已更新",
         {"store_id", "user_id", "name", "phone", "address", "notes", "id", "supplier_id"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        backend.clearRequests();
        startDetached(workbench->showEditor(c.item));
        partners_test::fillAndConfirm(" 华强北数码 ", "13712345678", " 华强北 1 号 ", " 月结 ");
        ASSERT_TRUE(waitUntil([&] { return AppToast::visible() && AppToast::visible()->text == c.toast; }));
        ASSERT_EQ(backend.countTo(c.endpoint), 1);
        const json::object body = bodyOf(backend.requestsTo(c.endpoint).front());
        EXPECT_EQ(partners_test::keysOf(body), c.keys);
        EXPECT_FALSE(valueText(body.at("store_id")).isEmpty());
        EXPECT_EQ(valueText(body.at("user_id")), "12");
        EXPECT_EQ(valueText(body.at("name")), "华强北数码");
        EXPECT_EQ(valueText(body.at("address")), "华强北 1 号");
        EXPECT_EQ(valueText(body.at("notes")), "月结");
        if (c.item) {
            EXPECT_EQ(valueText(body.at("id")), "31");
            EXPECT_EQ(valueText(body.at("supplier_id")), "31");
        }
        EXPECT_TRUE(waitUntil([&] { return backend.countTo("/api/get-suppliers.php") >= 1; })) << "the list reloads";
        AppToast::dismiss();
    }
}

// The picker's add-and-choose sends no user id, marks the supplier lists for a refresh and chooses the new
// supplier, id and name under both keys.
TEST_F(Partners, SupplierPickerAddsAndChoosesTheNewSupplier)
{
    runTask(AppStorage::setBool(QString(StorageKeys::needRefreshSuppliers), false));
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[]})"));
    backend.on("POST", "/api/add-supplier.php", partners_test::ok(R"({"supplier_id":"88"})"));
    std::optional<std::optional<json::object>> result;
    auto pick = [&]() -> QCoro::Task<void> {
        const QString from;
        result = co_await showDesktopSupplierPickerDialog(window.get(), from);
    };
    startDetached(pick());
    auto *add = waitForVisibleWidget<QPushButton>("partnerPickerAdd");
    ASSERT_NE(add, nullptr);
    add->click();
    partners_test::fillAndConfirm(" 新供应商 ", "13812345678", "", "");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    const json::object body = bodyOf(backend.requestsTo("/api/add-supplier.php").front());
    EXPECT_EQ(partners_test::keysOf(body), (QStringList{"store_id", "name", "phone", "address", "notes"}));
    EXPECT_EQ(valueText(body.at("name")), "新供应商");
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshSuppliers)), std::optional<bool>(true));
    const json::object &chosen = **result;
    EXPECT_EQ(valueText(chosen.at("id")), "88");
    EXPECT_EQ(valueText(chosen.at("supplier_id")), "88");
    EXPECT_EQ(valueText(chosen.at("supplier_name")), "新供应商");
    EXPECT_EQ(chosen.if_contains("from"), nullptr);
}

// The customer picker's add-and-choose offers "粘贴识别", sends a blank email and no images with the trimmed texts,
// marks the customer lists for a refresh and chooses the saved customer: its id from the reply under both keys,
// what the backend kept over what was typed, and "active" when the backend names no status.
TEST_F(Partners, CustomerPickerAddsAndChoosesTheNewCustomer)
{
    runTask(AppStorage::setBool(QString(StorageKeys::needRefreshCustomers), false));
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[]})"));
    backend.on("POST", "/api/add-customer.php", partners_test::ok(R"({"customer_id":"55","address":"朝阳区 1 号"})"));
    std::optional<std::optional<json::object>> result;
    auto pick = [&]() -> QCoro::Task<void> { result = co_await showDesktopCustomerPickerDialog(window.get()); };
    startDetached(pick());
    auto *add = waitForVisibleWidget<QPushButton>("partnerPickerAdd");
    ASSERT_NE(add, nullptr);
    add->click();
    EXPECT_NE(waitForVisibleWidget<QPushButton>("customerPickerPaste"), nullptr);
    partners_test::fillAndConfirm(" 王五 ", "13812345678", " 朝阳区 ", " 常客 ");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    const json::object body = bodyOf(backend.requestsTo("/api/add-customer.php").front());
    EXPECT_EQ(partners_test::keysOf(body), (QStringList{"store_id", "name", "phone", "address", "email", "notes", "images"}));
    EXPECT_EQ(valueText(body.at("name")), "王五");
    EXPECT_EQ(valueText(body.at("notes")), "常客");
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshCustomers)), std::optional<bool>(true));
    const json::object &chosen = **result;
    EXPECT_EQ(valueText(chosen.at("id")), "55");
    EXPECT_EQ(valueText(chosen.at("customer_id")), "55");
    EXPECT_EQ(valueText(chosen.at("customer_name")), "王五");
    EXPECT_EQ(valueText(chosen.at("phone")), "13812345678");
    EXPECT_EQ(valueText(chosen.at("address")), "朝阳区 1 号");
    EXPECT_EQ(valueText(chosen.at("notes")), "常客");
    EXPECT_EQ(valueText(chosen.at("status")), "active");
}

// The supplier picker is the window less 120 each way within 420 to 560 wide and 420 to 640 high; the customer
// picker is 640 square, less 48 across a window narrower than 720 and less 80 down one lower than 760.
TEST_F(Partners, PickerCardsTakeTheirSizeFromTheWindow)
{
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[]})"));
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[]})"));
    const struct {
        bool supplier;
        QSize window;
        QSize card;
    } cases[] = {
        {true, {1400, 900}, {560, 640}},  {true, {800, 700}, {560, 580}},   {true, {500, 480}, {420, 420}},
        {true, {640, 1000}, {520, 640}},  {false, {1400, 900}, {640, 640}}, {false, {700, 700}, {652, 620}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.supplier ? "supplier " : "customer ") << c.window.width() << "x"
                                        << c.window.height());
        window->resize(c.window);
        auto open = [&]() -> QCoro::Task<void> {
            const QString from;
            if (c.supplier)
                co_await showDesktopSupplierPickerDialog(window.get(), from);
            else
                co_await showDesktopCustomerPickerDialog(window.get());
        };
        startDetached(open());
        auto *cancel = waitForVisibleWidget<QPushButton>("partnerPickerCancel");
        ASSERT_NE(cancel, nullptr);
        auto *dialog = qobject_cast<DesktopBarrierDialog *>(cancel->window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->card()->size(), c.card);
        QPointer<QWidget> guard(dialog);
        cancel->click();
        ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isVisible(); }));
    }
}

namespace {
namespace partners_test {

// Confirms the open question dialog and returns its message.
QString confirm()
{
    QString message;
    EXPECT_TRUE(waitUntil([&] {
        for (QWidget *button : QApplication::allWidgets())
            if (button->objectName() == QLatin1String("appDialogConfirm") && button->isVisible()) {
                for (QLabel *label : button->window()->findChildren<QLabel *>(QStringLiteral("appDialogMessage")))
                    message = label->text();
                static_cast<QPushButton *>(button)->click();
                return true;
            }
        return false;
    }));
    return message;
}

// The ids of the row actions the workbench's table offers for its first row.
QStringList rowActions(DesktopPartnerWorkbench *workbench)
{
    QAbstractItemModel *model = workbench->table()->model();
    QStringList ids;
    for (const DesktopChipSpec &chip : model->index(0, model->columnCount() - 1)
                                           .data(DesktopDataTable::ActionsRole)
                                           .value<QList<DesktopChipSpec>>())
        ids << chip.id;
    return ids;
}

} // namespace partners_test
} // namespace

// Each kind updates and deletes through its own endpoints, naming the record by `id` and by its own id key, after
// its own question; a customer's save and delete mark the customer lists for a refresh, a supplier's mark none.
TEST_F(Partners, EachKindUpdatesAndDeletesThroughItsOwnEndpoints)
{
    const struct {
        PartnerKind kind;
        const char *list;
        const char *rows;
        const char *update;
        QStringList updateKeys;
        const char *remove;
        const char *idKey;
        const char *question;
        bool marksCustomers;
    } cases[] = {
        {PartnerKind::customer, "/api/get-customers.php", R"({"customers":[{"customer_id":"31","name":"张三"}]})",
         "/api/update-customer.php", {"store_id", "name", "phone", "address", "email", "notes", "id", "customer_id"},
         "/api/delete-customer.php", "customer_id", "确定删除客户「张三」吗？删除后不可恢复。", true},
        {PartnerKind::supplier, "/api/get-suppliers.php", R"({"suppliers":[{"supplier_id":"31","name":"配件城"}]})",
         "/api/update-supplier.php", {"store_id", "user_id", "name", "phone", "address", "notes", "id", "supplier_id"},
         "/api/delete-supplier.php", "supplier_id", "确定删除供应商「配件城」吗？", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        runTask(AppStorage::setBool(QString(StorageKeys::needRefreshCustomers), false));
        backend.on("GET", c.list, partners_test::ok(c.rows));
        backend.on("POST", c.update, partners_test::ok("{}"));
        backend.on("POST", c.remove, partners_test::ok("{}"));
        auto *workbench = new DesktopPartnerWorkbench(c.kind, 1, true, window.get());
        workbench->resize(window->size());
        workbench->show();
        ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->records().size() == 1; }));
        EXPECT_EQ(partners_test::rowActions(workbench), (QStringList{"detail", "edit", "delete"}));
        const json::object record = workbench->records().front().as_object();

        backend.clearRequests();
        startDetached(workbench->showEditor(record));
        partners_test::fillAndConfirm("李四", "13712345678", "", "");
        ASSERT_TRUE(waitUntil([&] { return backend.countTo(c.update) == 1 && backend.countTo(c.list) == 1; }));
        const json::object saved = bodyOf(backend.requestsTo(c.update).front());
        EXPECT_EQ(partners_test::keysOf(saved), c.updateKeys);
        EXPECT_EQ(valueText(saved.at(c.idKey)), "31");
        ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading(); }));
        EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshCustomers)), std::optional<bool>(c.marksCustomers));

        runTask(AppStorage::setBool(QString(StorageKeys::needRefreshCustomers), false));
        workbench->select(record);
        QCoro::Task<void> removing = workbench->remove(record);
        EXPECT_EQ(partners_test::confirm(), c.question);
        runTask(std::move(removing));
        ASSERT_EQ(backend.countTo(c.remove), 1);
        const json::object removed = bodyOf(backend.requestsTo(c.remove).front());
        EXPECT_EQ(partners_test::keysOf(removed), (QStringList{"id", c.idKey}));
        EXPECT_EQ(valueText(removed.at(c.idKey)), "31");
        EXPECT_TRUE(workbench->records().empty());
        EXPECT_TRUE(workbench->selectedId().isEmpty());
        EXPECT_EQ(workbench->table()->model()->rowCount(), 0);
        EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshCustomers)), std::optional<bool>(c.marksCustomers));
        delete workbench;
        AppToast::dismiss();
    }
}

// A staff member without the delete right sees no "删除" on a supplier and is refused before anything is asked
// or sent; customers keep theirs.
TEST_F(Partners, ASupplierDeleteTakesTheDeleteRight)
{
    storeStaff("12", "77", R"({"can_delete":false})");
    backend.on("GET", "/api/get-suppliers.php", partners_test::ok(R"({"suppliers":[{"id":5,"name":"配件城"}]})"));
    backend.on("GET", "/api/get-customers.php", partners_test::ok(R"({"customers":[{"id":6,"name":"张三"}]})"));
    auto *suppliers = new DesktopPartnerWorkbench(PartnerKind::supplier, 1, true, window.get());
    auto *customers = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    ASSERT_TRUE(waitUntil([&] { return suppliers->records().size() == 1 && customers->records().size() == 1; }));
    EXPECT_EQ(partners_test::rowActions(suppliers), (QStringList{"detail", "edit"}));
    EXPECT_EQ(partners_test::rowActions(customers), (QStringList{"detail", "edit", "delete"}));
    runTask(suppliers->remove(suppliers->records().front().as_object()));
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, "暂无删除权限");
    EXPECT_EQ(backend.countTo("/api/delete-supplier.php"), 0);
    EXPECT_EQ(suppliers->records().size(), 1u);
}

// "加载更多" asks for the next page of 30 with the same search and appends what it narrows to; a short page ends
// the list.
TEST_F(Partners, CustomersLoadPageByPage)
{
    backend.on("GET", "/api/get-customers.php", [](const TestBackend::Request &request) {
        const int page = std::atoi(request.queryValue("page").c_str());
        const int count = page == 1 ? 30 : 2;
        std::string rows;
        for (int i = 0; i < count; ++i) {
            const std::string id = std::to_string(page * 100 + i);
            rows += std::string(i ? "," : "") + R"({"id":)" + id + R"(,"name":"客户)" + id + "\"}";
        }
        return partners_test::ok(R"({"customers":[)" + rows + "]}");
    });
    auto *workbench = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
    workbench->resize(window->size());
    workbench->show();
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading(); }));
    EXPECT_EQ(workbench->records().size(), 30u);
    EXPECT_TRUE(workbench->hasMore());
    auto *more = waitForVisibleWidget<QPushButton>("customerLoadMore");
    ASSERT_NE(more, nullptr);
    more->click();
    ASSERT_TRUE(waitUntil([&] { return workbench->page() == 2 && !workbench->isLoadingMore(); }));
    EXPECT_EQ(workbench->records().size(), 32u);
    EXPECT_EQ(workbench->table()->model()->rowCount(), 32);
    EXPECT_FALSE(workbench->hasMore());
    EXPECT_FALSE(more->isVisible());
    const auto requests = backend.requestsTo("/api/get-customers.php");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().queryValue("page"), "2");
    EXPECT_EQ(requests.back().queryValue("limit"), "30");
    EXPECT_EQ(requests.back().queryValue("status"), "active");
}
