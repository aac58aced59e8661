// The warranty query, trade-in price board and stocktake overlays over the sample shop: what the warranty field
// sends (or refuses to send), the result dialog, the back chips and the empty states in both languages; and
// what the area registers in the main window's tables.
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/profile/desktop_profile_workbench.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/workshop/desktop_recycle_price_workbench.h"
#include "desktop/workshop/desktop_stocktake_workbench.h"
#include "desktop/workshop/desktop_warranty_workbench.h"
#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/visible_widgets.h"
#include "support/nothing_pending.h"
#include "features/imei/presentation/warranty_query_page.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// Drives the workshop tools with real clicks and key presses inside the sample shop's window, then
// checks both what the widgets show and what reached the backend. Two tests build a tool by hand;
// two others go through DesktopModuleRegistry, which is one shared instance, so each of those
// empties it first, fills it with the three functions declared here and empties it again at the
// end. Replies, dialogs and closings arrive through the event loop, so results are polled for with
// waitUntil before they are read.
void registerWorkshopToolsModules(DesktopModuleRegistry &modules);
void registerProfileModules(DesktopModuleRegistry &modules);
void registerSettingsModules(DesktopModuleRegistry &modules);

namespace {
namespace workshop_tools_overlays_test {

class Fixture : public SampleShopWidgetFixture
{
protected:
    // The toast goes first, while the objects of the base fixture still exist, so a message raised
    // by one test is not on screen for the next.
    void TearDown() override
    {
        AppToast::dismiss();
        SampleShopWidgetFixture::TearDown();
    }
    // Searches all widgets of the application, not just the window's children, so a dialog is
    // found wherever it is parented. Returns null when the time runs out. The first visible widget
    // with the name decides each round: if it is not a T, the round fails and polling goes on.
    template<typename T>
    T *shown(const QString &name, int timeoutMs = 20000)
    {
        T *found = nullptr;
        waitUntil([&] {
            for (QWidget *widget : QApplication::allWidgets())
                if (widget->objectName() == name && widget->isVisible())
                    return (found = qobject_cast<T *>(widget)) != nullptr;
            return false;
        }, timeoutMs);
        return found;
    }
    static void shot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
    static QString toastText() { return takeToastText(2000); }
};

} // namespace workshop_tools_overlays_test
} // namespace

using WorkshopToolsOverlays = workshop_tools_overlays_test::Fixture;

// By the usual IMEI check digit rule every second digit is doubled and the digits are summed:
// 356938035643809 gives 70, a multiple of ten, while the same number ending in 8 gives 69 and is
// refused.
TEST(WarrantyIdentifier, FifteenDigitsMustPassTheImeiCheckAndAnythingElseIsASerial)
{
    struct Case {
        const char *typed;
        const char *identifier; // empty: refused
        const char *type;
        const char *problem;
    };
    // The padded number shows that blanks around the input are dropped, and the row of blanks gets
    // the same message as the empty one, so trimming has to come before the test for emptiness.
    const Case cases[] = {
        {"356938035643809", "356938035643809", "imei", ""},
        {"  356938035643809 ", "356938035643809", "imei", ""},
        {"356938035643808", "", "", "IMEI校验失败，请检查输入"},
        {"", "", "", "请输入IMEI或序列号"},
        {"   ", "", "", "请输入IMEI或序列号"},
        {"C02XK1ABJG5H", "C02XK1ABJG5H", "serial", ""},
        // Fourteen or sixteen digits are no IMEI: they go as a serial.
        {"35693803564380", "35693803564380", "serial", ""},
    };
    for (const Case &c : cases) {
        const WarrantyIdentifierCheck check = checkWarrantyIdentifier(QString::fromUtf8(c.typed));
        SCOPED_TRACE(c.typed);
        // An empty C string starts with its terminating zero, so this is false for the refused
        // rows. Accepted rows compare identifier and type only, refused rows the message only.
        if (*c.identifier) {
            ASSERT_TRUE(check.identifier.has_value());
            EXPECT_EQ(check.identifier->identifier, QString::fromUtf8(c.identifier));
            EXPECT_EQ(check.identifier->type, QString::fromUtf8(c.type));
        } else {
            EXPECT_FALSE(check.identifier.has_value());
            EXPECT_EQ(check.problem, QString::fromUtf8(c.problem));
        }
    }
}

// Refused input is tried first and the valid number last, so the single request found at the end
// can only come from the valid one.
TEST_F(WorkshopToolsOverlays, AValidImeiIsQueriedAndItsResultOpensInADialogThatAPressOutsideCloses)
{
    // The close callback does nothing because this test never presses the back chip.
    auto *tool = new DesktopWarrantyWorkbench([] {}, window.get());
    tool->setGeometry(window->rect());
    tool->show();
    auto *field = tool->findChild<QLineEdit *>(QStringLiteral("warrantyIdentifier"));
    auto *submit = tool->findChild<QPushButton *>(QStringLiteral("warrantySubmit"));
    ASSERT_TRUE(field && submit);

    // One wrong check digit and one empty field, the two ways to be refused. Each must raise its
    // own toast.
    for (const char *refused : {"356938035643808", ""}) {
        field->setText(QString::fromLatin1(refused));
        QTest::mouseClick(submit, Qt::LeftButton);
        EXPECT_FALSE(toastText().isEmpty()) << refused;
    }
    EXPECT_EQ(backend.countTo("/api/warranty/query.php"), 0);

    field->setText(QStringLiteral("356938035643809"));
    // The refusals went through the button, so the Return key here covers the second way to
    // submit.
    QTest::keyClick(field, Qt::Key_Return);
    auto *dialog = shown<DesktopBarrierDialog>(QStringLiteral("warrantyResultDialog"));
    ASSERT_NE(dialog, nullptr);
    // Read only after the dialog is up, since the dialog shows the reply and the request has
    // therefore been made. The size is asserted before front() is used.
    const auto sent = backend.requestsTo("/api/warranty/query.php");
    ASSERT_EQ(sent.size(), 1u);
    const json::object body = bodyOf(sent.front());
    EXPECT_EQ(body.at("identifier").as_string(), "356938035643809");
    EXPECT_EQ(body.at("type").as_string(), "imei");
    EXPECT_EQ(dialog->card()->size(), QSize(720, 760));
    auto *page = dialog->findChild<WarrantyQueryResultPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->rows().isEmpty());
    settleEvents();
    shot(dialog, QStringLiteral("warranty_result_zh"));

    // Closing may delete the dialog or just hide it. The QPointer turns null on deletion, so the
    // wait below can accept either without touching a dead object.
    QPointer<DesktopBarrierDialog> open(dialog);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
}

// The three tools share one run: check the Chinese texts, switch the language on the living
// widget, check the English ones, press the chip.
TEST_F(WorkshopToolsOverlays, EachBackChipClosesItsOverlayAndTheEmptyStatesFollowTheLanguage)
{
    // build receives the close callback and the parent. The texts must be among the tool's labels;
    // other labels are allowed.
    struct Case {
        const char *name;
        std::function<QWidget *(std::function<void()>, QWidget *)> build;
        QStringList chinese;
        QStringList english;
    };
    const Case cases[] = {
        {"warranty", [](auto onClose, QWidget *parent) { return new DesktopWarrantyWorkbench(onClose, parent); },
         {QStringLiteral("保修查询")}, {QStringLiteral("Warranty Lookup")}},
        {"recycle_price", [](auto onClose, QWidget *parent) { return new DesktopRecyclePriceWorkbench(onClose, parent); },
         {QStringLiteral("回收报价"), QStringLiteral("暂无报价")}, {QStringLiteral("No quotes yet")}},
        {"stocktake", [](auto onClose, QWidget *parent) { return new DesktopStocktakeWorkbench(onClose, parent); },
         {QStringLiteral("库存盘点"), QStringLiteral("暂无盘点商品"), QStringLiteral("扫描串码或条码开始盘点")},
         {QStringLiteral("No items to count"), QStringLiteral("Scan an IMEI or barcode to start counting")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round left the language on English.
        setEnglish(false);
        // The chip should do no more than call back, once. The tool must still exist afterwards,
        // because the test deletes it itself.
        int closed = 0;
        QWidget *tool = c.build([&closed] { ++closed; }, window.get());
        tool->setGeometry(window->rect());
        tool->show();
        settleEvents();
        // Whole label texts are compared, and findChildren also returns labels that are hidden at
        // the moment.
        QStringList texts;
        for (QLabel *label : tool->findChildren<QLabel *>())
            texts << label->text();
        for (const QString &text : c.chinese)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in " << texts.join(u'|').toStdString();
        shot(tool, QString::fromLatin1(c.name) + QStringLiteral("_zh"));

        // The same widget has to change its texts in place. The list is cleared so that no Chinese
        // label from before is searched again.
        setEnglish(true);
        settleEvents();
        texts.clear();
        for (QLabel *label : tool->findChildren<QLabel *>())
            texts << label->text();
        for (const QString &text : c.english)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in " << texts.join(u'|').toStdString();
        shot(tool, QString::fromLatin1(c.name) + QStringLiteral("_en"));

        auto *back = tool->findChild<QPushButton *>(QStringLiteral("workshopToolBack"));
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(closed, 1);
        delete tool;
    }
}

// Checks that the registered entries build the real widgets, and that building them has no effect
// on the backend.
TEST_F(WorkshopToolsOverlays, TheAreaFillsTheProfileModuleTheThreeToolsAndTheStoreSettingsHook)
{
    DesktopModuleRegistry &registry = DesktopModuleRegistry::instance();
    registry.resetForTesting();
    registerWorkshopToolsModules(registry);
    registerProfileModules(registry);
    registerSettingsModules(registry);
    // The window is the parent, yet the pointer may own the widget: a QWidget deleted early leaves
    // its parent's list of children.
    std::unique_ptr<QWidget> profile(registry.buildWorkbench(QStringLiteral("profile"), window.get()));
    EXPECT_NE(qobject_cast<DesktopProfileWorkbench *>(profile.get()), nullptr);
    // Built by the shell, the profile waits for its first arguments before it asks anything.
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 0);
    for (const char *tool : {"warranty", "recycle_price", "stocktake"}) {
        // Each overlay is destroyed at the end of its round, before the next one is built.
        std::unique_ptr<QWidget> overlay(registry.buildToolOverlay(QString::fromLatin1(tool), [] {}, window.get()));
        EXPECT_TRUE(overlay->objectName().startsWith(QStringLiteral("desktop"))) << tool << " " << overlay->objectName().toStdString();
        EXPECT_TRUE(registry.hasToolOverlay(QString::fromLatin1(tool)));
    }
    profile.reset();

    // The store settings hook opens the real dialog; closed from outside without a save it answers null.
    std::optional<std::optional<bool>> answer;
    // The pointers are passed as parameters because those are copied into the coroutine's frame,
    // while captures would die with the temporary lambda. The outer optional stays empty until the
    // dialog has answered; an empty inner one means closed without a save.
    auto opening = [](DesktopModuleRegistry *table, QWidget *parent, std::optional<std::optional<bool>> *out) -> QCoro::Task<void> {
        *out = co_await table->showStoreSettingsDialog(parent);
    }(&registry, window.get(), &answer);
    auto *dialog = shown<DesktopBarrierDialog>(QStringLiteral("desktopStoreSettingsDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(backend.countTo("/api/save-store-simple.php"), 0);
    registry.resetForTesting();
}

// Runs the whole path through the shell: registry, profile page with its figures, tool opened by
// id, tool closed by its chip.
TEST_F(WorkshopToolsOverlays, TheMainWindowShowsTheProfileFiguresAndAToolsBackChipClosesIt)
{
    DesktopModuleRegistry &registry = DesktopModuleRegistry::instance();
    registry.resetForTesting();
    registerWorkshopToolsModules(registry);
    registerProfileModules(registry);
    registerSettingsModules(registry);
    // The hooks do nothing or give an empty string, so the shell can run here without real
    // navigation, account checks or an avatar cache.
    DesktopRootShellHooks hooks;
    hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
    hooks.replaceAllRoutes = [](QString) {};
    hooks.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
    hooks.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
    auto *shell = new DesktopRootShell(3, window.get(), hooks);
    shell->setGeometry(window->rect());
    shell->show();
    DesktopProfileWorkbench *profile = nullptr;
    // The page may not exist yet, and qobject_cast passes a null through, so the lambda tests the
    // pointer first. It keeps the page in profile for the lines below.
    ASSERT_TRUE(waitUntil([&] {
        profile = qobject_cast<DesktopProfileWorkbench *>(shell->modulePage(QStringLiteral("profile")));
        return profile && !profile->isLoading() && profile->figures().size() == 4;
    }, 20000));
    // Four figures alone would not prove that data arrived, since a figure can still read as a
    // dash.
    EXPECT_NE(profile->figures().at(2).value, QStringLiteral("--"));
    settleEvents();
    shot(window.get(), QStringLiteral("main_window_profile_zh"));
    setEnglish(true);
    settleEvents();
    shot(window.get(), QStringLiteral("main_window_profile_en"));

    runTask(shell->openToolModule(QStringLiteral("warranty")));
    ASSERT_EQ(shell->toolModuleId(), std::optional<QString>(QStringLiteral("warranty")));
    // The search covers the whole application, but warranty is the only tool open, so the name
    // finds its chip.
    auto *back = shown<QPushButton>(QStringLiteral("workshopToolBack"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !shell->toolModuleId().has_value(); }));
    // The shell goes before the tables it was built from are emptied.
    delete shell;
    registry.resetForTesting();
}
