// Every number field of the client's forms in one table: what each field keeps of pasted texts ("abc", "-5",
// "1,200", "12.345", "", "0", their full-width forms, "1e9") and the line that refuses a paste it cannot take whole,
// and what the form's save then does with what it kept - the value its request sends,
// or the message, or the disabled save that refuses it. The forms run over the sample shop, whose writes answer
// here with a refusal, so that each form stays open with what was typed for the next case.
#include "core/routing/entry_success_navigation.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "desktop/finance/debt_editor_dialog.h"
#include "desktop/finance/finance_record_editor.h"
#include "desktop/inventory/desktop_product_edit_dialog.h"
#include "desktop/inventory/desktop_sale_dialog.h"
#include "desktop/workshop/desktop_add_recycle_dialog.h"
#include "desktop/workshop/desktop_add_repair_dialog.h"
#include "features/imei/presentation/batch_sale_page.h"
#include "features/imei/presentation/imei_entry_page.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_batch.h"
#include "features/inventory/entry/entry_form_views.h"
#include "features/inventory/entry/entry_submission.h"
#include "features/inventory/new_phone/new_phone_stock_model.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/sales/sale_mode_views.h"
#include "features/shop/shop_sample_fixture.h"
#include "features/smart_entry/presentation/smart_entry_page.h"
#include "support/qstring_print.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

void registerNewPhoneViews();

using namespace Qt::StringLiterals;

namespace {
namespace form_number_fields_test {

constexpr std::string_view refused = R"({"success":false,"message":"示例拒绝"})";

// One number field of a form and what the form's save does with the three texts a field can keep of the inputs:
// the empty text, "0" and "1200". An outcome is the value sent under `key` ("absent" when the request leaves the
// key out), the message that refused the save, or "off" when the save cannot be pressed.
struct Field {
    const char *name;
    bool count;
    const char *key; // the request member; "items.x" for a member of the first line
    const char *empty;
    const char *zero;
    const char *amount;
};

struct Input {
    const char *pasted;
    const char *money; // what a money field keeps of it, pasted into the emptied field
    const char *count; // what a count field keeps of it
    bool refused;      // the paste is refused whole, with the line that says what the field takes
};
// A Chinese input method's full-width forms read as ASCII; a paste the field cannot take whole is refused, never
// filtered into another number ("1e9" is not 19, "abc-12.345" not 12.34).
constexpr Input inputs[] = {{"abc", "", "", true},         {"-5", "", "", true},          {"1,200", "1200", "1200", false},
                            {"12.345", "", "", true},      {"", "", "", false},           {"0", "0", "0", false},
                            {"１，２００", "1200", "1200", false}, {"\u3000１２００\u3000", "1200", "1200", false},
                            {"－５", "", "", true},          {"1e9", "", "", true},         {"abc-12.345", "", "", true}};
constexpr const char *moneyRefusal = "金额只能输入数字，最多两位小数";
constexpr const char *countRefusal = "数量只能输入整数，最多 9 位";

// A form under test: where its fields are, the write its save sends, and how it refuses.
struct Form {
    QString name;
    std::string endpoint;
    std::function<QAbstractButton *()> save;
    std::function<void()> press;            // the save as the user makes it; unset: a click on `save`
    std::function<QString()> message;       // the form's own message shown now, "" when none
    std::function<void()> clearMessage;
    std::function<void(const QString &field)> before; // puts the other fields back before a save
    std::function<bool()> ready;                      // saveable again after a refused write; unset: save enabled
    QList<Field> fields;
};

class Fixture : public SampleShopWidgetFixture
{
protected:
    void SetUp() override
    {
        SampleShopWidgetFixture::SetUp();
        for (const char *write : {"/complete-update-product.php", "/api/add-sale.php", "/api/add-repair.php",
                                  "/api/add-recycle-simple.php", "/api/add-finance-record.php", "/api/add-debt-simple.php",
                                  "/api/add-sale-batch.php", "/api/add-inventory.php"})
            backend.on("POST", write, TestBackend::json(std::string(refused)));
        EntryOptionCache::instance().clearForTesting();
        registerEntryCatalogueViews();
        registerEntryFormViews();
        registerSaleModeViews();
        registerNewPhoneViews();
        EntrySubmission::setAlertForTesting([this](InventoryOperationPage &, const QString &, const QString &text) { alerts << text; });
    }
    void TearDown() override
    {
        closeAlert();
        AppToast::dismiss();
        EntrySubmission::setAlertForTesting({});
        InventoryOperationHooks::resetForTesting();
        SampleShopWidgetFixture::TearDown();
    }

    template<typename T>
    T *shown(const QString &name) const
    {
        for (T *candidate : window->findChildren<T *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // The text of a field replaced as a user does: all of it selected and deleted, then `text` pasted.
    static void replace(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        field->del();
        if (text.isEmpty())
            return;
        QGuiApplication::clipboard()->setText(text);
        field->paste();
    }

    static AppDialogFrame *alert()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *frame = qobject_cast<AppDialogFrame *>(top); frame && frame->isVisible())
                return frame;
        return nullptr;
    }
    static void closeAlert()
    {
        if (AppDialogFrame *frame = alert())
            frame->done(0);
    }

    // What refuses the save now: the form's own message, a toast or an alert.
    static QString refusal(const Form &form)
    {
        if (form.message) {
            if (const QString own = form.message(); !own.isEmpty())
                return own;
        }
        if (const auto toast = AppToast::visible())
            return toast->text;
        if (AppDialogFrame *frame = alert()) {
            QStringList texts;
            for (QLabel *label : frame->card()->findChildren<QLabel *>())
                texts << label->text();
            return texts.join(u'\n');
        }
        return QString();
    }
    static void clearRefusal(const Form &form)
    {
        AppToast::dismiss();
        closeAlert();
        if (form.clearMessage)
            form.clearMessage();
    }

    // The request member `key` as text: a number in plain notation, "null", "absent" when the key is left out.
    static QString sentValue(const json::object &body, const QString &key)
    {
        const json::value *value = nullptr;
        const json::object *in = &body;
        for (const QString &part : key.split(u'.')) {
            if (!in)
                return u"absent"_s;
            value = in->if_contains(part.toStdString());
            if (value && value->is_array() && !value->as_array().empty())
                value = &value->as_array().front();
            in = value && value->is_object() ? &value->as_object() : nullptr;
        }
        if (!value)
            return u"absent"_s;
        if (value->is_null())
            return u"null"_s;
        return value->is_number() ? QString::number(value->to_number<double>()) : valueText(*value);
    }

    // Presses the form's save with the field as it is: what went out under `key`, or what refused it.
    QString outcome(const Form &form, const QString &field, const QString &key)
    {
        clearRefusal(form);
        if (form.before)
            form.before(field);
        QAbstractButton *save = form.save();
        if (!save)
            return u"no save"_s;
        if (!save->isEnabled())
            return u"off"_s;
        const int before = backend.countTo(form.endpoint);
        if (form.press)
            form.press();
        else
            QTest::mouseClick(save, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return backend.countTo(form.endpoint) > before || !refusal(form).isEmpty(); }, 30000))
            return u"nothing happened"_s;
        if (backend.countTo(form.endpoint) == before)
            return refusal(form);
        const QString sent = sentValue(bodyOf(backend.requestsTo(form.endpoint).back()), key);
        // The refused write ends in the form, which says so and stays.
        EXPECT_TRUE(QTest::qWaitFor([&] { return refusal(form).contains(u"示例拒绝"_s); }, 30000))
            << form.name.toStdString() << " " << refusal(form).toStdString();
        clearRefusal(form);
        // ... and can be saved again once it has taken the refusal in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.ready ? form.ready() : form.save() && form.save()->isEnabled(); }, 30000))
            << form.name.toStdString();
        return sent;
    }

    void check(const Form &form)
    {
        for (const Field &f : form.fields) {
            const QString name = QString::fromLatin1(f.name);
            QLineEdit *edit = shown<QLineEdit>(name);
            ASSERT_NE(edit, nullptr) << form.name.toStdString() << " " << f.name;
            const QString restore = edit->text();
            QHash<QString, QString> outcomes;
            for (const Input &input : inputs) {
                edit = shown<QLineEdit>(name);
                ASSERT_NE(edit, nullptr) << form.name.toStdString() << " " << f.name;
                AppToast::dismiss();
                replace(edit, QString::fromUtf8(input.pasted));
                const QString kept = edit->text();
                EXPECT_EQ(kept, QString::fromUtf8(f.count ? input.count : input.money))
                    << form.name.toStdString() << " " << f.name << " " << input.pasted;
                const auto toast = AppToast::visible();
                EXPECT_EQ(toast ? toast->text : QString(),
                          input.refused ? QString::fromUtf8(f.count ? countRefusal : moneyRefusal) : QString())
                    << form.name.toStdString() << " " << f.name << " " << input.pasted;
                if (!outcomes.contains(kept))
                    outcomes.insert(kept, outcome(form, name, QString::fromLatin1(f.key)));
                const char *expected = kept.isEmpty() ? f.empty : kept == u"0"_s ? f.zero : f.amount;
                EXPECT_EQ(outcomes.value(kept), QString::fromUtf8(expected))
                    << form.name.toStdString() << " " << f.name << " " << input.pasted;
            }
            if (QLineEdit *again = shown<QLineEdit>(name))
                replace(again, restore);
        }
    }

    // A copy of a product of the shop.
    json::object product(std::string_view id)
    {
        std::lock_guard lock(shop->mutex());
        return *shop->product(id);
    }

    // A dialog opened by `open` (detached); the dialog's window is the test window's child.
    template<typename Open>
    void openDetached(Open open)
    {
        startDetached([](Open opener) -> QCoro::Task<void> { co_await opener(); }(std::move(open)));
    }

    // A visible button named `name` whose `property` is `value`.
    QPushButton *buttonWith(const char *name, const char *property, const QString &value) const
    {
        for (QPushButton *candidate : window->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (candidate->isVisible() && candidate->property(property).toString() == value)
                return candidate;
        return nullptr;
    }

    // An inventory operation page of `path`, shown and built again until its widgets are the current ones.
    InventoryOperationPage *operationPage(const QString &path, RouteQuery query)
    {
        auto *page = new InventoryOperationPage(path, std::move(query), window.get());
        page->resize(window->size());
        page->show();
        return page;
    }
    static void rebuild(InventoryOperationPage *page)
    {
        page->rebuildNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A form of the operation page, refused in the page's message card.
    static Form onPage(InventoryOperationPage *page, Form form)
    {
        form.message = [page] { return page->state().inlineMessage; };
        form.clearMessage = [page] { page->state().update([page] { page->state().inlineMessage.clear(); }); };
        return form;
    }
    static void closePage(QWidget *page)
    {
        page->hide();
        page->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList alerts;
};

} // namespace form_number_fields_test
} // namespace

using FormNumberFieldsTest = form_number_fields_test::Fixture;
using form_number_fields_test::Form;

TEST_F(FormNumberFieldsTest, EveryNumberFieldTakesOnlyItsNumberAndTheSaveSendsItOrSaysWhy)
{
    QWidget *host = window.get();
    const auto shownButton = [this](const char *name) { return [this, name] { return shown<QPushButton>(QString::fromLatin1(name)); }; };

    // The desktop product edit dialog, for the case of stock 18 at cost 8: an emptied price is the cost.
    {
        json::object row = product("880049");
        openDetached([host, row] { return showDesktopProductEditDialog(host, row, true, false); });
        auto *dialog = waitFor<QDialog>(u"desktopProductEditDialog"_s);
        ASSERT_NE(dialog, nullptr);
        auto *save = dialog->findChild<QPushButton *>(u"productEditSave"_s);
        ASSERT_TRUE(QTest::qWaitFor([save] { return save->isEnabled(); }, 20000));
        auto *error = dialog->findChild<Text *>(u"productEditError"_s);
        check({.name = u"商品编辑"_s,
               .endpoint = "/complete-update-product.php",
               .save = [save] { return save; },
               .message = [error] { return error->isVisible() ? error->sourceText() : QString(); },
               .clearMessage = [error] { error->hide(); },
               .fields = {{"productEditCost", false, "cost_price", "请填写进货价", "请填写进货价", "1200"},
                          {"productEditWholesale", false, "wholesale_price", "8", "0", "1200"},
                          {"productEditRetail", false, "retail_price", "8", "0", "1200"},
                          {"productEditQuantity", true, "quantity", "库存数量至少为 1", "库存数量至少为 1", "1200"}}});
        dialog->reject();
    }

    // The desktop sale dialog of the phone at ¥6199, paid at once and on credit (an empty credit is the price).
    {
        json::object row = product("880022");
        DesktopSaleDialogHooks hooks;
        hooks.pickCustomer = [](QWidget *) -> QCoro::Task<std::optional<json::object>> { co_return std::nullopt; };
        openDetached([host, row, hooks] { return showDesktopSaleDialog(host, row, false, true, hooks); });
        auto *dialog = waitFor<QDialog>(u"desktopSaleDialog"_s);
        ASSERT_NE(dialog, nullptr);
        Form form{.name = u"出库"_s, .endpoint = "/api/add-sale.php", .save = shownButton("saleConfirm"),
                  .fields = {{"salePrice", false, "sale_price", "off", "off", "1200"},
                             {"saleExtraCost", false, "extra_cost", "0", "0", "1200"}}};
        check(form);
        QTest::mouseClick(shown<QPushButton>(u"saleCreditChip"_s), Qt::LeftButton);
        form.name = u"出库（赊账）"_s;
        form.fields = {{"saleCreditAmount", false, "credit_amount", "6199", "0", "1200"}};
        check(form);
        dialog->reject();
    }

    // The repair and trade-in dialogs: a repair's cost is optional, a trade-in's price is 0 when empty.
    {
        openDetached([host] { return showDesktopAddRepairDialog(host); });
        ASSERT_NE(waitFor<QWidget>(u"desktopFormDialog"_s), nullptr);
        shown<QLineEdit>(u"addRepairModel"_s)->setText(u"iPhone 13"_s);
        window->findChild<QPlainTextEdit *>(u"addRepairFault"_s)->setPlainText(u"屏幕碎裂"_s);
        check({.name = u"维修单"_s, .endpoint = "/api/add-repair.php", .save = shownButton("desktopFormConfirm"),
               .fields = {{"addRepairCost", false, "estimated_cost", "absent", "0", "1200"}}});
        QTest::mouseClick(shown<QWidget>(u"desktopFormClose"_s), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !shown<QWidget>(u"desktopFormDialog"_s); }, 20000));

        openDetached([host] { return showDesktopAddRecycleDialog(host); });
        ASSERT_NE(waitFor<QWidget>(u"desktopFormDialog"_s), nullptr);
        shown<QLineEdit>(u"addRecycleItem"_s)->setText(u"旧手机"_s);
        check({.name = u"回收"_s, .endpoint = "/api/add-recycle-simple.php", .save = shownButton("desktopFormConfirm"),
               .fields = {{"addRecyclePrice", false, "price", "0", "0", "1200"}}});
        QTest::mouseClick(shown<QWidget>(u"desktopFormClose"_s), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !shown<QWidget>(u"desktopFormDialog"_s); }, 20000));
    }

    // The ledger's record editor and the debt editor: no amount, no save.
    {
        FinanceEditorSetup setup;
        setup.now = QDateTime::currentDateTime();
        openDetached([host, setup] { return showFinanceRecordEditor(host, setup); });
        auto *editor = waitFor<QDialog>(u"financeRecordEditor"_s);
        ASSERT_NE(editor, nullptr);
        QPushButton *tile = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QPushButton *candidate : editor->findChildren<QPushButton *>())
                if (candidate->isVisible() && candidate->objectName().startsWith(u"financeCategory_"_s))
                    return (tile = candidate) != nullptr;
            return false;
        }, 20000));
        QTest::mouseClick(tile, Qt::LeftButton);
        check({.name = u"记账"_s, .endpoint = "/api/add-finance-record.php", .save = shownButton("financeEditorSave"),
               .fields = {{"financeEditorAmount", false, "amount", "off", "off", "1200.00"}}});
        editor->reject();

        openDetached([host] { return showDebtEditorDialog(host, {}); });
        auto *debt = waitFor<QDialog>(u"debtEditor"_s);
        ASSERT_NE(debt, nullptr);
        shown<QLineEdit>(u"debtEditorName"_s)->setText(u"张三"_s);
        shown<QLineEdit>(u"debtEditorPhone"_s)->setText(u"13800000000"_s);
        check({.name = u"欠款"_s, .endpoint = "/api/add-debt-simple.php", .save = shownButton("debtEditorSave"),
               .fields = {{"debtEditorAmount", false, "amount", "off", "off", "1200"}}});
        debt->reject();
    }

    // The batch sale of one phone: a line without a price cannot be settled; the extra cost is 0 when empty.
    {
        auto *page = new BatchSalePage({}, [](QWidget *) -> QCoro::Task<std::optional<json::object>> { co_return std::nullopt; },
                                       window.get());
        page->resize(window->size());
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->isReady(); }, 20000));
        runTask(page->addProductById(u"880022"_s));
        ASSERT_EQ(page->items().size(), 1);
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown<QLineEdit>(u"sale-price-880022-0"_s) != nullptr; }, 20000))
            << [this] { QStringList names; for (QLineEdit *e : window->findChildren<QLineEdit *>()) names << e->objectName() + (e->isVisible() ? u"+"_s : u"-"_s); return names.join(u',').toStdString(); }();
        check({.name = u"批量出库"_s, .endpoint = "/api/add-sale-batch.php", .save = shownButton("batchSaleSettle"),
               .fields = {{"sale-price-880022-0", false, "items.sale_price", "off", "off", "1200"},
                          {"batchSaleExtraCost", false, "items.extra_cost", "0", "0", "1200"}}});
        closePage(page);
    }

    // The add-sale form and the new phones' sale drawer.
    {
        auto *page = new InventoryOperationPage(u"/pages/add-sale/add-sale"_s, {{u"productId"_s, u"880022"_s}}, window.get());
        page->resize(window->size());
        QSignalSpy detail(page, &InventoryOperationPage::detailLoadFinished);
        page->show();
        ASSERT_TRUE(detail.wait(20000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown<QLineEdit>(u"addSalePrice"_s) && shown<QPushButton>(u"addSaleSubmit"_s); }, 20000));
        check(onPage(page, {.name = u"销售出库"_s, .endpoint = "/api/add-sale.php", .save = shownButton("addSaleSubmit"),
                            .fields = {{"addSalePrice", false, "sale_price", "off", "off", "1200"},
                                       {"addSaleExtraCost", false, "extra_cost", "0", "0", "1200"}}}));
        closePage(page);

        page = new InventoryOperationPage(u"/pages/new-phone-detail/new-phone-detail"_s,
                                          {{u"brand"_s, u"华为"_s}, {u"model"_s, u"Mate%2060"_s}}, window.get());
        page->resize(window->size());
        QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 20000));
        QPushButton *sell = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (sell = shown<QPushButton>(u"newPhoneAction_sell"_s)) != nullptr; }, 20000));
        QTest::mouseClick(sell, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->state().saleDrawerOpen; }, 20000));
        check(onPage(page, {.name = u"全新机出库"_s, .endpoint = "/api/add-sale.php", .save = shownButton("newPhoneDrawerSubmit"),
                            .fields = {{"newPhoneDrawerField_salePrice", false, "sale_price", "off", "off", "1200"},
                                       {"newPhoneDrawerField_extraCost", false, "extra_cost", "0", "0", "1200"}}}));
        closePage(page);
    }

    // Smart stock-in of a used phone of a known model, and of an accessory with its count.
    {
        auto *page = new SmartEntryPage(false, {}, window.get(), SmartEntryServices::defaults(), SmartEntryPageHooks{});
        page->setGeometry(window->rect());
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->optionsLoaded(); }, 20000));
        SmartEntryController *state = page->state();
        state->setText(SmartEntryField::brand, u"苹果"_s);
        state->setText(SmartEntryField::model, u"iPhone 14 Pro"_s);
        runTask(state->matchCategoryFromCurrentTextAsync());
        ASSERT_TRUE(QTest::qWaitFor([state] { return !state->loadingSpecs() && !state->selectedCategoryId().isEmpty(); }, 20000));
        state->setText(SmartEntryField::storage, u"256G"_s);
        state->setText(SmartEntryField::condition, u"99新"_s);
        state->setText(SmartEntryField::costPrice, u"4200"_s);
        Form form{.name = u"智能入库"_s, .endpoint = "/api/add-inventory.php", .save = shownButton("smart-entry-confirm"),
                  .fields = {{"smart-entry-cost", false, "cost_price", "请完善以下信息: 进货价", "请完善以下信息: 进货价", "1200"},
                             {"smart-entry-peer", false, "wholesale_price", "absent", "0", "1200"},
                             {"smart-entry-retail", false, "retail_price", "absent", "0", "1200"}}};
        check(form);
        closePage(page);

        page = new SmartEntryPage(false, u"accessory"_s, window.get(), SmartEntryServices::defaults(), SmartEntryPageHooks{});
        page->setGeometry(window->rect());
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->optionsLoaded(); }, 20000));
        state = page->state();
        std::optional<json::object> charger;
        for (const json::value &category : state->flatCategories())
            if (valueText(category.as_object().if_contains("id")) == u"3011"_s)
                charger = category.as_object();
        ASSERT_TRUE(charger.has_value());
        state->applyCategory(*charger, u"已匹配"_s);
        runTask(state->loadCategorySpecs(u"3011"_s));
        state->setText(SmartEntryField::costPrice, u"10"_s);
        form.name = u"智能入库（配件）"_s;
        form.fields = {{"smart-entry-quantity-input", true, "quantity", "请完善以下信息: 数量", "请完善以下信息: 数量", "1200"}};
        check(form);
        closePage(page);
    }

    // The stock-in forms: a used phone of the sample catalogue, an accessory, and the new-phone batch.
    {
        auto *page = operationPage(u"/pages/inventory-entry/inventory-entry"_s, {{u"type"_s, u"used"_s}});
        InventoryOperationState &s = page->state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.categoryGroups.empty() && !s.categoriesLoading; }, 20000));
        QPushButton *series = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (series = buttonWith("entrySeriesHeader", "seriesKey", u"apple|iphone|15"_s)) != nullptr; }, 20000));
        series->click();
        QPushButton *model = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (model = buttonWith("entryModelTile", "categoryId", u"2015"_s)) != nullptr; }, 20000));
        model->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.entryStep == 2 && s.specsLoaded && !s.specsLoading; }, 20000));
        for (const json::value &row : s.specRows) {
            const QString name = EntrySpecRows::displayName(row.as_object());
            if (name == u"内存"_s || name == u"成色"_s)
                s.specControllerFor(valueText(member(row, "id")))->setText(name == u"内存"_s ? u"256GB"_s : u"99新"_s);
        }
        s.costPrice->setText(u"3000"_s);
        rebuild(page);
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown<QLineEdit>(u"entryCostPrice"_s) != nullptr; }, 20000));
        // The used and accessory forms refuse a stock-in in an alert.
        Form form{.name = u"二手机入库"_s, .endpoint = "/api/add-inventory.php", .save = shownButton("entrySubmit"),
                  .message = [this] { return alerts.join(u'\n'); }, .clearMessage = [this] { alerts.clear(); }};
        form.fields = {{"entryCostPrice", false, "cost_price", "off", "off", "1200"},
                       {"entryPeerPrice", false, "wholesale_price", "absent", "0", "1200"},
                       {"entryRetailPrice", false, "retail_price", "absent", "0", "1200"},
                       {"entryQuantity", true, "quantity", "off", "off", "1200"}};
        check(form);
        closePage(page);

        page = operationPage(u"/pages/accessory-entry/accessory-entry"_s, {});
        InventoryOperationState &a = page->state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !a.categoryGroups.empty() && !a.categoriesLoading; }, 20000));
        QPushButton *tile = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (tile = shown<QPushButton>(u"entryModelTile"_s)) != nullptr; }, 20000));
        tile->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.entryStep == 2 && a.specsLoaded && !a.specsLoading; }, 20000));
        a.costPrice->setText(u"12"_s);
        rebuild(page);
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown<QLineEdit>(u"entryCostPrice"_s) != nullptr; }, 20000));
        form.name = u"配件入库"_s;
        // An accessory's optional prices go out only above 0.
        form.fields[1] = {"entryPeerPrice", false, "wholesale_price", "null", "null", "1200"};
        form.fields[2] = {"entryRetailPrice", false, "retail_price", "null", "null", "1200"};
        check(form);
        closePage(page);

        page = operationPage(u"/pages/batch-entry/batch-entry"_s, {});
        InventoryOperationState &b = page->state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !b.categoryGroups.empty() && !b.categoriesLoading; }, 20000));
        b.update([&] {
            b.entryStep = 2;
            b.selectedBrandId = u"102"_s;
            b.selectedBrandName = u"华为"_s;
            b.selectedCategoryId = u"1021"_s;
            b.selectedCategoryName = u"Mate 60"_s;
            b.specRows = jsonObj(R"({"rows":[{"id":"c","name":"颜色","fieldKey":"color"},{"id":"st","name":"容量","fieldKey":"storage"}]})")
                             .at("rows")
                             .as_array();
            b.specsLoaded = true;
        });
        rebuild(page);
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown<QLineEdit>(u"entryBatchCost"_s) != nullptr; }, 20000));
        form.name = u"全新机批量入库"_s;
        form.save = shownButton("entryBatchAdd");
        // Each phone added empties its prices, and a refused one stays listed: every save starts from one phone.
        form.before = [page](const QString &field) {
            InventoryOperationState &state = page->state();
            state.update([&] { state.pendingBatchItems = json::array(); });
            if (field != u"entryBatchCost"_s && state.costPrice->trimmed().isEmpty())
                state.costPrice->setText(u"3000"_s);
        };
        form.ready = [page] { return !page->state().busy; };
        form.press = [this, page] {
            const std::size_t before = page->state().pendingBatchItems.size();
            QTest::mouseClick(shown<QPushButton>(u"entryBatchAdd"_s), Qt::LeftButton);
            if (page->state().pendingBatchItems.size() > before)
                startDetached(EntryBatch::submit(page));
        };
        form.fields = {{"entryBatchCost", false, "cost_price", "off", "off", "1200"},
                       {"entryBatchPeer", false, "wholesale_price", "3000", "absent", "1200"},
                       {"entryBatchRetail", false, "retail_price", "3000", "absent", "1200"}};
        check(form);
        closePage(page);
    }

    // Stock-in by IMEI of a phone the lookup knows.
    {
        auto *page = new ImeiEntryPage({}, window.get());
        page->resize(window->size());
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->isBootstrapped(); }, 20000));
        page->setFieldText(u"identifier"_s, u"356789012345678"_s);
        startDetached(page->lookup());
        // The shop's catalogue is matched model by model; under the sanitizers that takes seconds.
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->hasRecognized() && !page->lookingUp() && !page->loadingSpecs(); }, 30000));
        page->setFieldText(u"cost"_s, u"3000"_s);
        check({.name = u"IMEI 入库"_s, .endpoint = "/api/add-inventory.php", .save = shownButton("imeiEntrySubmit"),
               .fields = {{"imeiEntry_cost", false, "cost_price", "请填写成本价", "请填写成本价", "1200"},
                          {"imeiEntry_wholesale", false, "wholesale_price", "null", "0", "1200"},
                          {"imeiEntry_retail", false, "retail_price", "null", "0", "1200"}}});
        closePage(page);
    }
}
