// The repairs, trade-ins, staff and recently-deleted workbenches over the sample shop, in Chinese and in
// English, and the quick-action panel's add-repair and add trade-in tasks through the module registry. The
// pictures are kept in the run's picture folder (support/test_shots.h).
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/workshop/desktop_add_recycle_dialog.h"
#include "desktop/workshop/desktop_add_repair_dialog.h"
#include "desktop/workshop/desktop_deletion_workbench.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/workshop/desktop_recycle_workbench.h"
#include "desktop/workshop/desktop_repair_workbench.h"
#include "desktop/workshop/desktop_staff_workbench.h"
#include "desktop/shell/placeholder_workbench.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_form_dialog.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "support/qstring_print.h"
#include "support/nothing_pending.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/visible_widgets.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QPushButton>
#include <QRegularExpression>

// Opens the workshop lists and dialogs against a sample shop, waits for their loads, then compares
// row counts, texts, column widths and request counts. The fixture puts the shop behind the test
// backend and stores a sign-in before a widget is made, so the order in its set-up matters. The
// first two tests build the widgets directly; the last two register the modules and go through the
// root shell. Loading is asynchronous, so a check follows a wait on a condition rather than a
// fixed delay. The module registry is shared by the whole process, and the tests that fill it also
// empty it.
void registerWorkshopModules(DesktopModuleRegistry &modules);

namespace {
namespace workshop_screens_test {

// Shared ground for the tests below: the base fixture supplies the window, backend and languages
// used here, and this class adds the sample shop, a stored sign-in and the helpers for pictures
// and texts.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The routes must be in place before a workbench is created, because a workbench asks for
        // its list without further prompting.
        installSampleShop(shop, backend);
        // Staff accounts are skipped, so the sign-in saved with the role "boss" comes from an
        // account that is not staff.
        for (const SampleAccount &account : shop.accounts())
            if (!account.isStaff())
                runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
    }
    void TearDown() override
    {
        // A failed ASSERT returns from the test at once and can leave a dialog open. Such dialogs
        // are removed before the base fixture takes down what they may still use, and so that the
        // next test does not find them while looking for a visible dialog.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                delete widget;
        WidgetFixture::TearDown();
    }

    // Renders the widget into an image and keeps it under a prefixed name, so "repairs_zh" becomes
    // "workshop_repairs_zh". An empty image is recorded as a failure but does not stop the test.
    static void save(QWidget *widget, const QString &name)
    {
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        test_shots::keep(image, "workshop_" + name);
    }

    // The table cells, headings, chips and captions on show that still hold Chinese once the records' own texts
    // are taken out.
    static QStringList untranslated(QWidget *root, const DesktopRecordTableModel *model)
    {
        // Texts typed into the shop's records may be Chinese in any language, so they are
        // collected here to be taken out later. With a null model the loop does not run and
        // nothing is excused.
        QStringList data;
        for (int row = 0; model && row < model->size(); ++row)
            for (const auto &member : model->recordAt(row))
                if (member.value().is_string())
                    data << valueText(member.value()).trimmed();
        data.removeAll(QString());
        // Longest first, so that a short value cannot break up a longer one that contains it. With
        // "屏幕" and "更换屏幕", removing the short one first would leave "更换", which would then be
        // reported as untranslated.
        std::sort(data.begin(), data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        QStringList shown;
        // Visibility is asked relative to the root, so a widget hidden inside it is left out
        // whether or not the root itself is on screen.
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root))
                shown << label->text();
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(root))
                shown << button->text() << button->toolTip();
        for (QLineEdit *field : root->findChildren<QLineEdit *>())
            if (field->isVisibleTo(root))
                shown << field->placeholderText();
        for (QPlainTextEdit *field : root->findChildren<QPlainTextEdit *>())
            if (field->isVisibleTo(root))
                shown << field->placeholderText();
        // Table contents live in the model and not in child labels, so headings, cells and chips
        // are read from there and passed through the table's own translation.
        for (DesktopDataTable *table : root->findChildren<DesktopDataTable *>()) {
            for (const DesktopTableColumn &column : table->columns())
                shown << table->translate(column.label);
            QAbstractItemModel *rows = table->model();
            // At most the first 40 rows are read; a table without a model adds only its headings.
            for (int row = 0; rows && row < std::min(rows->rowCount(), 40); ++row)
                for (int column = 0; column < rows->columnCount(); ++column) {
                    const QModelIndex index = rows->index(row, column);
                    shown << table->translate(index.data().toString());
                    for (const DesktopChipSpec &chip :
                         index.data(DesktopDataTable::ActionsRole).value<QList<DesktopChipSpec>>())
                        shown << table->translate(chip.label);
                }
        }
        // Matches one character from U+4E00 to U+9FFF. Chinese punctuation and the "¥" sign lie
        // outside that range and do not count.
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        QStringList offending;
        for (QString text : shown) {
            // Record values are cut out wherever they occur, so a caption that joins a fixed text
            // with a value is judged by the fixed part alone.
            for (const QString &value : data)
                text.remove(value);
            if (text.contains(han))
                offending << text;
        }
        offending.removeDuplicates();
        // An empty list means all texts read were translated. Callers compare with an empty list
        // instead of testing a flag, so a failure prints the texts concerned.
        return offending;
    }

    // Finds a child by type and object name. A miss is recorded with EXPECT because ASSERT cannot
    // be used in a function that returns a value; the null is still returned.
    template<typename T>
    static T *in(QWidget *root, const char *name)
    {
        T *found = root->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace workshop_screens_test
} // namespace

using WorkshopScreens = workshop_screens_test::Fixture;

TEST_F(WorkshopScreens, EveryListFillsWithTheShopInChineseAndEnglish)
{
    // One list to open: the name used in traces and pictures, the exact row count expected, and
    // how to build it under a given parent.
    struct Case {
        const char *name;
        int rows;
        std::function<WorkshopListWorkbench *(QWidget *)> make;
    };
    // The counts belong to the sample shop's data, so adding or removing a record there changes
    // them.
    const std::vector<Case> cases = {
        {"repairs", 30, [](QWidget *p) { return new DesktopRepairWorkbench(1, true, p); }},
        {"recycles", 20, [](QWidget *p) { return new DesktopRecycleWorkbench(1, true, p); }},
        {"staff", 3, [](QWidget *p) { return new DesktopStaffWorkbench(1, true, p); }},
    };
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        // The language is set before the widgets are built, so they are made in it from the start.
        runTask(languages->setLanguage(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language.toStdString());
            WorkshopListWorkbench *workbench = c.make(window.get());
            workbench->setGeometry(window->rect());
            workbench->show();
            // Both conditions are needed: a list that has not begun loading may also report that
            // it is not loading, and rows show that the answer arrived. An empty list therefore
            // ends in a timeout.
            ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->rowCount() > 0; }, 20000));
            EXPECT_EQ(workbench->rowCount(), c.rows);
            EXPECT_FALSE(workbench->error().has_value());
            settleEvents();
            save(workbench, QStringLiteral("%1_%2").arg(QLatin1String(c.name), language));
            // Chinese text is expected in the Chinese round, so only the English one is searched
            // for leftovers.
            if (language == QLatin1String("en")) {
                EXPECT_EQ(untranslated(workbench, workbench->model()), QStringList());
            }
            delete workbench;
        }
        for (const char *dialogName : {"add_repair", "add_recycle"}) {
            SCOPED_TRACE(dialogName);
            // Started without waiting for the task, because the test itself must press Cancel to
            // end the dialog.
            if (QLatin1String(dialogName) == QLatin1String("add_repair"))
                startDetached(showDesktopAddRepairDialog(window.get()));
            else
                startDetached(showDesktopAddRecycleDialog(window.get()));
            DesktopFormDialog *dialog = waitForVisibleTopLevel<DesktopFormDialog>();
            ASSERT_NE(dialog, nullptr);
            settleEvents();
            save(dialog, QStringLiteral("%1_%2").arg(QLatin1String(dialogName), language));
            if (language == QLatin1String("en")) {
                // A form has no record model, so here any Chinese text counts as untranslated.
                EXPECT_EQ(untranslated(dialog, nullptr), QStringList());
            }
            in<QPushButton>(dialog, "desktopFormCancel")->click();
            // The dialog may be hidden or deleted when it closes. The QPointer turns null on
            // deletion, so the wait never touches a freed object.
            ASSERT_TRUE(waitUntil([dialog = QPointer<DesktopFormDialog>(dialog)] { return !dialog || !dialog->isVisible(); }));
        }
        // The loading state and total are read from the inner page. This list is checked for
        // loading and pictured, without an exact count or a search for Chinese.
        auto *deletion = new DesktopDeletionWorkbench(1, true, window.get());
        deletion->setGeometry(window->rect());
        deletion->show();
        ASSERT_TRUE(waitUntil([&] { return !deletion->page()->isLoading() && deletion->page()->total() > 0; }, 20000));
        settleEvents();
        save(deletion, QStringLiteral("deletion_%1").arg(language));
        delete deletion;
    }
}

// The repair list never cuts a repair number, a registration time or a status, in English or Uyghur at the
// window's size: those columns take the width of their widest cell in the language shown (a Uyghur page cut
// "WX202603150…", so that two orders of a day looked alike, and drew "awaiting pickup" a few pixels high). Kept as
// workshop_repairs_whole_<language>.png.
TEST_F(WorkshopScreens, TheRepairListShowsItsNumbersTimesAndStatesWhole)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        auto *workbench = new DesktopRepairWorkbench(1, true, window.get());
        workbench->setGeometry(window->rect());
        workbench->show();
        ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->rowCount() > 0; }, 20000));
        settleEvents();
        save(workbench, QStringLiteral("repairs_whole_%1").arg(language));
        auto *table = workbench->findChild<DesktopDataTable *>();
        ASSERT_NE(table, nullptr);
        // Stands in for cells whose model gives no font of its own.
        QFont base = table->view()->font();
        base.setPixelSize(13);
        const QFontMetrics chips(DesktopActionChip::chipFont(table->view()->font()));
        int wholeColumns = 0;
        for (int column = 0; column < table->columns().size(); ++column) {
            // Only columns marked to be shown whole are measured; the others may shorten their
            // text.
            if (!table->columns()[column].whole)
                continue;
            ++wholeColumns;
            const int room = table->contentWidth(column);
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QModelIndex index = table->model()->index(row, column);
                // Chips are measured by their translated label, since its width differs between
                // languages.
                for (const DesktopChipSpec &chip : index.data(DesktopDataTable::ActionsRole).value<QList<DesktopChipSpec>>())
                    EXPECT_LE(DesktopActionChip::chipWidth(chips, table->translate(chip.label)), room) << chip.label.toStdString();
                const QString text = table->cellText(index);
                if (text.isEmpty())
                    continue;
                const QVariant font = index.data(Qt::FontRole);
                // The text must come back as exactly one unchanged line. A wrapped text gives more
                // entries and a shortened one such as "WX202603150…" differs from the original, so
                // both fail.
                EXPECT_EQ(DesktopDataTable::shownLines(text, font.canConvert<QFont>() ? font.value<QFont>() : base, room),
                          QStringList{text})
                    << "cut in " << room << " px";
            }
        }
        // Without this count the loop would also pass if no column carried the mark and nothing
        // had been measured.
        EXPECT_EQ(wholeColumns, 3); // the repair number, the state, the registration time
        delete workbench;
    }
}

// The quick-action panel's tasks, through what this area registers: each save ends in the panel's toast and
// the record shows in its list.
TEST_F(WorkshopScreens, QuickPanelAddsARepairAndATradeIn)
{
    // Clears whatever an earlier test registered, also when that test stopped before its own
    // reset.
    DesktopModuleRegistry::instance().resetForTesting();
    registerWorkshopModules(DesktopModuleRegistry::instance());
    DesktopRootShell::Hooks hooks;
    // The hooks are coroutines that finish at once, so the shell can run without real routing,
    // account checks or avatar storage.
    hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
    hooks.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
    hooks.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
    // Module pages are replaced by placeholders, since this test is about the dialogs. The next
    // test leaves this hook unset and gets the registered workbenches.
    hooks.buildModulePage = [](const QString &id, QWidget *parent) -> QWidget * {
        return new PlaceholderWorkbench(id, id, false, parent);
    };
    auto *shell = new DesktopRootShell(0, window.get(), hooks);
    shell->setGeometry(window->rect());
    shell->show();

    startDetached(shell->handleQuickActionTap(QStringLiteral("repair")));
    DesktopFormDialog *dialog = waitForVisibleTopLevel<DesktopFormDialog>();
    ASSERT_NE(dialog, nullptr);
    in<QLineEdit>(dialog, "addRepairModel")->setText("华为 Mate 60");
    in<QPlainTextEdit>(dialog, "addRepairFault")->setPlainText("后盖破裂");
    in<QPushButton>(dialog, "desktopFormConfirm")->click();
    EXPECT_TRUE(waitUntil([] { return AppToast::visible() && AppToast::visible()->text == "新增成功"; }, 20000));

    startDetached(shell->handleQuickActionTap(QStringLiteral("recycle")));
    dialog = waitForVisibleTopLevel<DesktopFormDialog>();
    ASSERT_NE(dialog, nullptr);
    in<QLineEdit>(dialog, "addRecycleItem")->setText("iPhone 12 128G");
    in<QPushButton>(dialog, "desktopFormConfirm")->click();
    // This text differs from the repair's "新增成功", so a toast still showing from the first save
    // cannot satisfy the wait.
    EXPECT_TRUE(waitUntil([] { return AppToast::visible() && AppToast::visible()->text == "保存成功"; }, 20000));
    EXPECT_EQ(backend.countTo("/api/add-recycle-simple.php"), 1);

    // A fresh list reads the shop again: the 30 sample repairs and the one just added make 31.
    auto *repairs = new DesktopRepairWorkbench(1, true, window.get());
    ASSERT_TRUE(waitUntil([&] { return !repairs->isLoading() && repairs->rowCount() == 31; }, 20000));
    // The new repair is expected in the first row, with its model in the column at index 3.
    EXPECT_EQ(repairs->table()->model()->index(0, 3).data().toString(), "华为 Mate 60");
    DesktopModuleRegistry::instance().resetForTesting();
}

// Through the main window: the first switch into a module loads its list once; coming back to it from another
// module loads it again.
TEST_F(WorkshopScreens, TheMainWindowLoadsEachModuleOnceAndAgainOnReturn)
{
    DesktopModuleRegistry::instance().resetForTesting();
    registerWorkshopModules(DesktopModuleRegistry::instance());
    DesktopRootShell::Hooks hooks;
    hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
    hooks.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
    hooks.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
    auto *shell = new DesktopRootShell(0, window.get(), hooks);
    shell->setGeometry(window->rect());
    shell->show();
    // Each module is paired with the endpoint its list is read from, so requests can be counted
    // per module.
    const std::vector<std::pair<QString, std::string>> modules = {
        {QStringLiteral("repairs"), "/api/get-repairs.php"},
        {QStringLiteral("recycles"), "/api/get-recycles.php"},
        {QStringLiteral("staff"), "/api/get-staff-list-v3-with-boss.php"},
        {QStringLiteral("deletion"), "/api/get-deletion-logs.php"},
    };
    for (const auto &[id, endpoint] : modules) {
        SCOPED_TRACE(endpoint);
        runTask(shell->switchModule(id));
        ASSERT_TRUE(waitUntil([&, endpoint = endpoint] { return backend.countTo(endpoint) >= 1; }, 20000));
        // Waiting for one request is not enough, as a second could follow. Once nothing is
        // pending, a duplicate load has been counted and the check for exactly one would fail.
        ASSERT_TRUE(waitUntilNothingPending());
        EXPECT_EQ(backend.countTo(endpoint), 1);
        EXPECT_NE(shell->modulePage(id), nullptr);
        // Compares the class name of the page itself, so a placeholder under the right id would
        // not pass.
        EXPECT_EQ(shell->modulePage(id)->metaObject()->className(),
                  QByteArray(id == QLatin1String("repairs")    ? "DesktopRepairWorkbench"
                             : id == QLatin1String("recycles") ? "DesktopRecycleWorkbench"
                             : id == QLatin1String("staff")    ? "DesktopStaffWorkbench"
                                                               : "DesktopDeletionWorkbench"));
    }
    // The first round ended on "deletion", so starting again with "repairs" makes every step a
    // real change of module. Each return adds one request to the first, which gives two.
    for (const auto &[id, endpoint] : modules) {
        SCOPED_TRACE(endpoint);
        runTask(shell->switchModule(id));
        EXPECT_TRUE(waitUntil([&, endpoint = endpoint] { return backend.countTo(endpoint) == 2; }, 20000));
    }
    DesktopModuleRegistry::instance().resetForTesting();
}
