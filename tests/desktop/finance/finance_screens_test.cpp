// The bookkeeping, debt, customer and supplier workbenches and both pickers over the sample shop, in Chinese and
// in English: every screen fills with the shop's rows, and in English no Chinese shows but the shop's own data.
// The pictures are kept in the run's picture folder (support/test_shots.h).
#include "core/network/response_parser.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/finance/desktop_partner_workbench.h"
#include "desktop/finance/desktop_supplier_picker.h"
#include "desktop/widgets/desktop_data_table.h"
#include "support/cut_labels.h"
#include "support/qstring_print.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
namespace finance_screens_test {

// Puts the sample shop behind the test backend with a boss signed in. Dialogs are opened as
// detached tasks that hand back no pointer, so the helpers look them up by object name among the
// top-level widgets.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The shop's routes and the signed-in user have to be in place before a test creates a
        // screen, since a screen sends its first requests on its own.
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        storeBoss("10001");
    }

    void save(QWidget *widget, const QString &name)
    {
        // An empty picture fails the test without ending it, so the remaining screens are still
        // visited.
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        test_shots::keep(image, "finance_" + name);
    }

    // Walks the JSON depth first and gathers every string value, trimmed. Keys, numbers and
    // booleans are passed over, so only texts the shop itself holds are excused later.
    static void collect(const json::value &value, QStringList &texts)
    {
        if (value.is_string())
            texts << valueText(value).trimmed();
        else if (value.is_object())
            for (const auto &member : value.as_object())
                collect(member.value(), texts);
        else if (value.is_array())
            for (const json::value &element : value.as_array())
                collect(element, texts);
    }

    // The texts on show under `root` (labels, buttons, hints, table cells and chips) that still hold Chinese once
    // the shop's own data is taken out of them.
    static QStringList chineseOutsideShopData(QWidget *root, const json::array &shopRows)
    {
        QStringList data;
        collect(shopRows, data);
        // Blank values excuse nothing and are dropped before the comparison.
        data.removeAll(QString());
        // Longer values are taken out first. With "华强北" and "华强北配件" both in the data, removing the
        // shorter one first would leave "配件" behind and report it as untranslated.
        std::sort(data.begin(), data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        // Matches the basic block of Chinese characters; Chinese punctuation on its own is not
        // reported.
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        QStringList shown;
        // Visibility is asked relative to the root, so hidden pages and panels inside it are left
        // out.
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root))
                shown << label->text();
        // A button's tooltip is checked even though it shows only on hover.
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(root))
                shown << button->text() << button->toolTip();
        // Only the hint of a field is interface text; what was typed into it is not checked.
        for (QLineEdit *field : root->findChildren<QLineEdit *>())
            if (field->isVisibleTo(root))
                shown << field->placeholderText();
        for (DesktopDataTable *table : root->findChildren<DesktopDataTable *>()) {
            if (!table->isVisibleTo(root) || !table->model())
                continue;
            // Table cells are no widgets, so findChildren cannot reach their text and it is read
            // from the model instead.
            QAbstractItemModel *model = table->model();
            // At most the first 40 rows are read, which bounds the work on long lists.
            for (int row = 0; row < std::min(model->rowCount(), 40); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    // The text goes through the table's own translation before it is judged, so a
                    // cell is reported only if its translated form still holds Chinese.
                    shown << table->translate(index.data().toString());
                    for (const DesktopChipSpec &chip :
                         index.data(DesktopDataTable::ActionsRole).value<QList<DesktopChipSpec>>())
                        shown << table->translate(chip.label);
                }
        }
        QStringList offending;
        // Taken by value, because the loop cuts the shop's data out of the text.
        for (QString text : shown) {
            // An avatar shows one character of a name.
            if (std::any_of(data.begin(), data.end(), [&text](const QString &value) { return value.contains(text); }))
                continue;
            // What remains after the removal is judged, so a sentence that quotes the shop passes:
            // "Delete 华强北?" becomes "Delete ?".
            for (const QString &value : data)
                text.remove(value);
            // The list receives the remainder and not the full text, which points straight at the
            // untranslated part.
            if (text.contains(han))
                offending << text;
        }
        offending.removeDuplicates();
        return offending;
    }

    // The record editor the ledger opens, once its categories show.
    QWidget *recordEditor(DesktopFinanceWorkbench *ledger)
    {
        // Started detached, since the test goes on while the dialog is open; the caller closes it
        // later with reject().
        startDetached(ledger->showAddFinanceDialog());
        QWidget *editor = nullptr;
        waitUntil([&] {
            // A visible editor is not enough: without the purchase tile its categories are not
            // there yet, and a picture would show it unfinished.
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("financeRecordEditor") && widget->isVisible() &&
                    widget->findChild<QWidget *>("financeCategory_purchase"))
                    return (editor = widget) != nullptr;
            return false;
        }, 20000);
        // Null if the wait ran out, so callers have to check it before use.
        return editor;
    }

    QWidget *place(QWidget *workbench)
    {
        // The workbench is given the window's whole area by hand. show() is needed because a child
        // added to a parent that is already visible stays hidden in Qt.
        workbench->setGeometry(window->rect());
        workbench->show();
        return workbench;
    }

    // The dialog named `name` once it shows rows.
    QWidget *pickerWithRows(const QString &name)
    {
        // An open picker without rows does not count, so no picture or row count is taken from a
        // list that is still loading. The result is null if the wait runs out.
        QWidget *found = nullptr;
        waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == name && widget->isVisible() &&
                    !widget->findChildren<QWidget *>("partnerPickerRow").isEmpty())
                    return (found = widget) != nullptr;
            return false;
        }, 20000);
        return found;
    }

    // The macro has to be a string literal, as the folder name is joined to it at compile time.
    // The shop answers the requests and also supplies the texts excused in the supplier picker.
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace finance_screens_test
} // namespace

using FinanceScreens = finance_screens_test::Fixture;

// Each screen takes the same path in both languages: create it, wait for its load, check its rows
// and keep a picture. In English its visible texts are then compared with the very rows it loaded.
TEST_F(FinanceScreens, EveryScreenFillsWithTheShopInChineseAndEnglish)
{
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        // The language is set before the screens are created, so they are built in it from the
        // start.
        runTask(languages->setLanguage(language));

        auto *ledger = new DesktopFinanceWorkbench(DesktopFinanceMode::finance, 1, true, false, {}, window.get());
        place(ledger);
        // The list and the totals load separately; both have to be finished before the rows and
        // the income are read.
        ASSERT_TRUE(waitUntil([&] { return !ledger->isLoading() && !ledger->isStatsLoading(); }, 20000));
        EXPECT_GE(ledger->items().size(), 30u);
        EXPECT_GT(ledger->incomeTotal(), 0);
        // Lets pending layout and paint events run, so the picture shows the filled screen.
        pumpEvents(100);
        save(window.get(), "ledger-" + language);
        if (language == QLatin1String("en")) {
            EXPECT_EQ(chineseOutsideShopData(ledger, ledger->items()), QStringList());
        }
        // The picture is taken of the whole window, so a screen has to be gone before the next one
        // is placed there.
        delete ledger;

        auto *debts = new DesktopFinanceWorkbench(DesktopFinanceMode::debt, 1, true, false, {}, window.get());
        place(debts);
        ASSERT_TRUE(waitUntil([&] { return !debts->isLoading(); }, 20000));
        // The shop holds debts of both kinds, so a status that is misread for all of them shows up
        // as a 0 in one of the counts.
        EXPECT_GE(debts->unpaidCount(), 1);
        EXPECT_GE(debts->paidCount(), 1);
        pumpEvents(100);
        save(window.get(), "debts-" + language);
        if (language == QLatin1String("en")) {
            EXPECT_EQ(chineseOutsideShopData(debts, debts->items()), QStringList());
        }
        delete debts;

        auto *customers = new DesktopPartnerWorkbench(PartnerKind::customer, 1, true, window.get());
        place(customers);
        ASSERT_TRUE(waitUntil([&] { return !customers->isLoading(); }, 20000));
        // Only the first page is loaded: 30 customers, with more to come.
        EXPECT_EQ(customers->records().size(), 30u);
        EXPECT_TRUE(customers->hasMore());
        pumpEvents(100);
        save(window.get(), "customers-" + language);
        if (language == QLatin1String("en")) {
            EXPECT_EQ(chineseOutsideShopData(customers, customers->records()), QStringList());
        }
        delete customers;

        auto *suppliers = new DesktopPartnerWorkbench(PartnerKind::supplier, 1, true, window.get());
        place(suppliers);
        // Rows are awaited as well, since an idle workbench that has no rows yet would end the
        // wait too early.
        ASSERT_TRUE(waitUntil([&] { return !suppliers->isLoading() && !suppliers->records().empty(); }, 20000));
        EXPECT_EQ(suppliers->records().size(), 10u);
        pumpEvents(100);
        save(window.get(), "suppliers-" + language);
        if (language == QLatin1String("en")) {
            EXPECT_EQ(chineseOutsideShopData(suppliers, suppliers->records()), QStringList());
        }
        delete suppliers;

        startDetached(showDesktopCustomerPickerDialog(window.get()));
        QWidget *customerPicker = pickerWithRows("desktopCustomerPicker");
        ASSERT_NE(customerPicker, nullptr);
        pumpEvents(100);
        save(customerPicker, "customer-picker-" + language);
        if (language == QLatin1String("en")) {
            // The picker is known here only as a plain widget and gives no access to its rows.
            // They are fetched once more through the API client, to learn which Chinese texts
            // belong to the shop.
            ApiGetOptions options;
            options.query = json::object{{"limit", 100}};
            const json::array rows = ResponseParser::extractList(
                runTask(ApiClient::instance().get(QStringLiteral("/api/get-customers.php"), options)),
                ResponseParser::Keys{"customers"});
            EXPECT_EQ(chineseOutsideShopData(customerPicker, rows), QStringList());
        }
        // The widget was found by the picker's name, so it is the dialog itself, and reject() ends
        // the detached task's dialog.
        static_cast<QDialog *>(customerPicker)->reject();

        startDetached(showDesktopSupplierPickerDialog(window.get(), QString()));
        QWidget *supplierPicker = pickerWithRows("desktopSupplierPicker");
        ASSERT_NE(supplierPicker, nullptr);
        // The picker has to list the same 10 suppliers as the workbench above.
        EXPECT_EQ(supplierPicker->findChildren<QWidget *>("partnerPickerRow").size(), 10);
        pumpEvents(100);
        save(supplierPicker, "supplier-picker-" + language);
        if (language == QLatin1String("en")) {
            // The check takes a JSON array, so the shop's suppliers are copied into one.
            json::array rows;
            for (const json::value &row : shop.suppliers())
                rows.push_back(row);
            EXPECT_EQ(chineseOutsideShopData(supplierPicker, rows), QStringList());
        }
        // The pickers have to be closed before the next round: the search goes by name and
        // visibility and would find the one in the old language.
        static_cast<QDialog *>(supplierPicker)->reject();
        pumpEvents(50);
    }
}

// Opens the record editor, the debt detail and the debt editor on loaded workbenches and keeps a
// picture of each in both languages. Each dialog is rejected before its workbench is deleted.
TEST_F(FinanceScreens, TheDialogsOverTheShopsRecords)
{
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        runTask(languages->setLanguage(language));
        auto *ledger = new DesktopFinanceWorkbench(DesktopFinanceMode::finance, 1, true, false, {}, window.get());
        place(ledger);
        ASSERT_TRUE(waitUntil([&] { return !ledger->isLoading() && !ledger->items().empty(); }, 20000));
        QWidget *editor = recordEditor(ledger);
        ASSERT_NE(editor, nullptr);
        pumpEvents(100);
        save(editor, "record-editor-" + language);
        static_cast<QDialog *>(editor)->reject();
        // Gives the closed editor's task time to end while its ledger still exists.
        pumpEvents(50);
        delete ledger;

        auto *debts = new DesktopFinanceWorkbench(DesktopFinanceMode::debt, 1, true, false, {}, window.get());
        place(debts);
        ASSERT_TRUE(waitUntil([&] { return !debts->isLoading() && !debts->items().empty(); }, 20000));
        // Any debt will do for the picture, but there has to be one; the wait above makes sure
        // that front() is valid.
        startDetached(debts->showDetail(debts->items().front().as_object()));
        QWidget *detail = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("financeDetailDialog") && widget->isVisible())
                    return (detail = widget) != nullptr;
            return false;
        }));
        pumpEvents(100);
        save(detail, "debt-detail-" + language);
        static_cast<QDialog *>(detail)->reject();
        // Called without a debt, so the editor opens for a new one.
        startDetached(debts->showAddDebtDialog());
        QWidget *debtEditor = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("debtEditor") && widget->isVisible())
                    return (debtEditor = widget) != nullptr;
            return false;
        }));
        pumpEvents(100);
        save(debtEditor, "debt-editor-" + language);
        static_cast<QDialog *>(debtEditor)->reject();
        pumpEvents(50);
        delete debts;
    }
}

// In every language at the window's size (1280 x 800, also its smallest), the customer and supplier detail
// dialogs and the record editor's category tiles show every label whole: a label grows, wraps, or elides with its
// whole text as its tooltip.
TEST_F(FinanceScreens, TheDetailDialogsAndTheRecordEditorCutNoLabel)
{
    // Uyghur joins the two other languages here, because its words have other widths and can cut a
    // label that fits in Chinese and English.
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        for (const PartnerKind kind : {PartnerKind::customer, PartnerKind::supplier}) {
            // The same word starts the dialog's object name and the picture's name.
            const QString which = kind == PartnerKind::customer ? QStringLiteral("customer") : QStringLiteral("supplier");
            auto *partners = new DesktopPartnerWorkbench(kind, 1, true, window.get());
            place(partners);
            ASSERT_TRUE(waitUntil([&] { return !partners->isLoading() && !partners->records().empty(); }, 20000));
            startDetached(partners->openDetail(partners->records().front().as_object()));
            QWidget *detail = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (widget->objectName() == which + QStringLiteral("DetailDialog") && widget->isVisible())
                        return (detail = widget) != nullptr;
                return false;
            }, 20000));
            pumpEvents(100);
            save(detail, which + "-detail-" + language);
            // The list names the labels that are cut, so a failure shows which texts do not fit.
            EXPECT_EQ(cutLabels(detail), QStringList()) << which.toStdString();
            static_cast<QDialog *>(detail)->reject();
            pumpEvents(50);
            delete partners;
        }

        auto *ledger = new DesktopFinanceWorkbench(DesktopFinanceMode::finance, 1, true, false, {}, window.get());
        place(ledger);
        ASSERT_TRUE(waitUntil([&] { return !ledger->isLoading(); }, 20000));
        QWidget *editor = recordEditor(ledger);
        ASSERT_NE(editor, nullptr);
        pumpEvents(100);
        // The added "labels" keeps this picture from replacing the one the previous test takes of
        // the same editor.
        save(editor, "record-editor-labels-" + language);
        EXPECT_EQ(cutLabels(editor), QStringList());
        static_cast<QDialog *>(editor)->reject();
        pumpEvents(50);
        delete ledger;
    }
}
