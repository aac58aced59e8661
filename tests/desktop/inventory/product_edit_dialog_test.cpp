// The desktop product edit dialog: its rules without a screen (price texts, which blanks a record fills, the
// attribute rows, the checks, the two bodies and the hand-off), the dialog against the test backend (loading,
// saving, failures, closing) and, against the sample shop, the dialog opened from the workbench in Chinese and
// English with a save the next read shows.
#include "core/images/app_image_url.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/inventory/desktop_product_edit_dialog.h"
#include "desktop/inventory/desktop_product_edit_save.h"
#include "e2e/sample_backend_process.h"
#include "support/async_test.h"
#include "support/nothing_pending.h"
#include "support/held_reply.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <iostream>

namespace {
namespace product_edit_dialog_test {

// A used phone as the workbench lists it: everything filled, the peer price blank, a quantity of 1.
const char *usedRow = R"({"id":"501","product_type":"used","name":"Apple iPhone 13 Pro","brand":"Apple",
 "model":"iPhone 13 Pro","color":"远峰蓝","storage":"256G","imei":"351234567890123","condition_level":"95新",
 "battery_health":"90%","cost_price":"3000.00","wholesale_price":"","retail_price":"3999.00","quantity":"1",
 "category_id":"2011","category_name":"iPhone 13 Pro","parent_category_id":"201","supplier_id":"7"})";

// The ids are numbers here but text in the row ("supplier_id":"7"), so finding the row's supplier
// in this list depends on comparing both in one form.
const char *suppliers = R"({"success":true,"data":{"suppliers":[{"id":7,"name":"华强北数码"},{"id":8,"name":"深圳仓"}]}})";

// The used category's attributes: colour and storage have fields of their own, the version does not.
const char *usedSpecs = R"({"success":true,"data":[{"id":941,"name":"颜色"},{"id":942,"name":"内存"},
 {"id":905,"name":"版本","placeholder":"国行"}],"parent_data":[]})";

// A draft that passes every check: texts from `usedRow`, attributes loaded, price baselines equal
// to the current texts. Tests take a fresh one and spoil a single thing, so the resulting message
// can be traced to that change.
ProductEditDraft draft(bool canViewCost)
{
    ProductEditDraft d;
    d.texts = DesktopProductEdit::initialTexts(jsonObj(usedRow));
    d.productId = "501";
    d.productType = "used";
    d.categoryId = "2011";
    d.canViewCost = canViewCost;
    d.specsLoaded = true;
    d.priceBaselineTaken = true;
    // Without the cost right, a price that equals its baseline counts as untouched and is neither
    // checked nor sent. The baselines here are "" for the peer price and "3999" for the retail
    // price.
    d.baselineWholesale = d.texts.wholesale;
    d.baselineRetail = d.texts.retail;
    return d;
}

// Runs the real dialog against the test backend. A test sets up its replies, calls open(), waits
// for the form or for an enabled save button, acts on the widgets and then reads `result` after
// waitForResult(). The static helpers look widgets up by object name on each call, so they hold no
// pointer that could outlive a dialog.
class Fixture : public WidgetFixture
{
protected:
    // The image host and the toast are global state that a test may leave behind. They are cleared
    // first, and the base class tears down its own part last.
    void TearDown() override
    {
        AppImageUrl::setImageHostForTesting(QString());
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }

    // Empty while the dialog is open; true after a save that went through, false after cancel or
    // close. Tests use the empty state as proof that the dialog has not finished.
    std::optional<bool> result;

    QDialog *open(json::object row, bool canViewCost = true, bool isNewPhone = false)
    {
        // A test may open several dialogs in turn; without the reset, waitForResult() would return
        // at once with the previous dialog's answer.
        result.reset();
        // The lambda captures nothing and gets everything as parameters on purpose: a coroutine
        // keeps its parameters in its own frame, but captures live in the lambda object, a
        // temporary that is gone while the coroutine is still suspended on the dialog.
        startDetached([](QWidget *parent, json::object r, bool cost, bool fresh, std::optional<bool> *out) -> QCoro::Task<void> {
            auto showing = showDesktopProductEditDialog(parent, std::move(r), cost, fresh);
            *out = co_await std::move(showing);
        }(window.get(), std::move(row), canViewCost, isNewPhone, &this->result));
        // The detached task stays suspended until the dialog closes, so the dialog is fetched by
        // its object name.
        return waitFor<QDialog>(QStringLiteral("desktopProductEditDialog"));
    }

    // The replies for a used phone that loads without trouble. Tests that need a different answer
    // register the same route again after calling this.
    void serveUsed(const char *specs = usedSpecs)
    {
        // The stock of 5 differs from the row's 1, the remark is missing from the row, and
        // peer_price is a value that must not end up in the blank peer price field.
        backend.on("GET", "/api/get-inventory-detail.php",
                   TestBackend::json(R"({"success":true,"data":{"id":501,"quantity":5,"remark":"回收机","peer_price":"3200"}})"));
        // custom_specs is a JSON object encoded as a string inside the JSON, hence the doubled
        // escapes. It gives the attribute 版本 the value 国行.
        backend.on("GET", "/api/get-product-detail.php",
                   TestBackend::json(R"({"success":true,"data":{"id":501,"custom_specs":"{\"版本\":\"国行\"}"}})"));
        backend.on("GET", "/api/get-suppliers.php", TestBackend::json(suppliers));
        backend.on("GET", "/api/get-specs.php", TestBackend::json(specs));
    }

    static QPushButton *save(QDialog *dialog) { return dialog->findChild<QPushButton *>(QStringLiteral("productEditSave")); }
    static QLineEdit *field(QDialog *dialog, const QString &name) { return dialog->findChild<QLineEdit *>(name); }
    // Compares by source text, which stays Chinese whatever language is shown, so one expectation
    // serves every language. A hidden line counts as no error, even if it still holds an old text.
    static QString error(QDialog *dialog)
    {
        auto *line = dialog->findChild<Text *>(QStringLiteral("productEditError"));
        return line && line->isVisible() ? line->sourceText() : QString();
    }
    // Names the attribute rows on screen by their placeholder, which carries the attribute's name,
    // and skips hidden ones.
    static QStringList attributeKeys(QDialog *dialog)
    {
        QStringList keys;
        for (QLineEdit *spec : dialog->findChildren<QLineEdit *>(QStringLiteral("productEditSpec")))
            if (spec->isVisible())
                keys << spec->placeholderText();
        return keys;
    }
    // For dialogs in which saving stays off. The usual wait for an enabled save button would run
    // into its timeout there.
    bool waitForForm(QDialog *dialog)
    {
        return QTest::qWaitFor([&] { return dialog->findChild<QWidget *>(QStringLiteral("productEditForm")) != nullptr; }, 20000);
    }
    bool waitForResult() { return QTest::qWaitFor([&] { return result.has_value(); }, 20000); }
};

} // namespace product_edit_dialog_test
} // namespace

using ProductEditDialogTest = product_edit_dialog_test::Fixture;

TEST(ProductEditRulesPure, PriceTexts)
{
    // Three outcomes are kept apart: nothing stored gives an empty text, something unreadable
    // gives "0", and a number loses its currency sign, grouping commas and empty decimals.
    // "¥1,299.50" becomes "1299.50" and "0.00" becomes "0".
    const struct {
        const char *record;
        QString shown;
    } cases[] = {
        {R"({})", ""},                       // missing
        {R"({"v":null})", ""},               // null
        {R"({"v":"  "})", ""},               // blank
        {R"({"v":"null"})", ""},             // the text null
        {R"({"v":0})", "0"},                 // a stored zero shows
        {R"({"v":"0.00"})", "0"},
        {R"({"v":1999.5})", "1999.50"},
        {R"({"v":"¥1,299.50"})", "1299.50"},
        {R"({"v":"abc"})", "0"},             // present but no number
        {R"({"v":"-12"})", "-12"},
    };
    for (const auto &c : cases) {
        const json::object record = jsonObj(c.record);
        // if_contains() returns a null pointer for a missing key, so the first case also covers
        // priceText() being handed null.
        EXPECT_EQ(DesktopProductEdit::priceText(record.if_contains("v")), c.shown) << c.record;
    }
}

TEST(ProductEditRulesPure, ARecordFillsOnlyBlanksAndAQuantityOfOne)
{
    ProductEditTexts texts = DesktopProductEdit::initialTexts(jsonObj(product_edit_dialog_test::usedRow));
    EXPECT_EQ(texts.cost, "3000");
    // The row has "wholesale_price":"", and a key that is present but blank ends the search for a
    // peer price.
    EXPECT_EQ(texts.wholesale, ""); // the first present peer key is blank
    EXPECT_EQ(texts.retail, "3999");
    // The copy holds the texts as the row gave them. The record below brings a different name,
    // colour, retail price and cost, and none of the four may replace what is already filled.
    const ProductEditTexts before = texts;
    DesktopProductEdit::fillBlankTexts(texts, jsonObj(R"({"name":"别的名字","color":"黑色","retail_price":"1","cost_price":"9",
        "stock_quantity":5,"remark":"回收机","peer_price":"3200"})"));
    EXPECT_EQ(texts.name, before.name);
    EXPECT_EQ(texts.color, before.color);
    EXPECT_EQ(texts.retail, before.retail);
    EXPECT_EQ(texts.cost, before.cost);
    EXPECT_EQ(texts.quantity, "5");       // "1" is taken over by the record's stock
    EXPECT_EQ(texts.remark, "回收机");     // a blank is filled
    EXPECT_EQ(texts.wholesale, "");       // a record's bare peer_price is not its peer price

    // A row's own peer_price shows; a row without any cost key leaves the cost blank, a row with 0 shows 0.
    EXPECT_EQ(DesktopProductEdit::initialTexts(jsonObj(R"({"peer_price":"88"})")).wholesale, "88");
    EXPECT_EQ(DesktopProductEdit::initialTexts(jsonObj(R"({"name":"x"})")).cost, "");
    EXPECT_EQ(DesktopProductEdit::initialTexts(jsonObj(R"({"cost_price":0})")).cost, "0");
    // An empty row still gets a name and a quantity. The default quantity of "1" looks the same as
    // a stored 1, which is the one value that a record's stock may replace.
    EXPECT_EQ(DesktopProductEdit::initialTexts(jsonObj(R"({})")).name, "商品");
    EXPECT_EQ(DesktopProductEdit::initialTexts(jsonObj(R"({})")).quantity, "1");
    // A row quantity other than 1 stays.
    ProductEditTexts three = DesktopProductEdit::initialTexts(jsonObj(R"({"quantity":3})"));
    // The same kind of record that turned "1" into "5" above leaves this 3 alone.
    DesktopProductEdit::fillBlankTexts(three, jsonObj(R"({"quantity":5})"));
    EXPECT_EQ(three.quantity, "3");
}

TEST(ProductEditRulesPure, AttributeRowsLeaveOutFixedFieldsAndContainers)
{
    // Six entries go in: one with spec_id and spec_name, the others with id and name or nothing at
    // all. Left are 颜色, 版本, 型号 and custom_specs in their order, so index 1 is 版本.
    const json::array configured = DesktopProductEdit::normalizeCategorySpecs(
        {jsonObj(R"({"spec_id":941,"spec_name":"颜色"})"), jsonObj(R"({"id":905,"name":"版本","is_required":1})"), jsonObj(R"({})"),
         jsonObj(R"({"id":906,"name":""})"), jsonObj(R"({"id":907,"name":"型号"})"), jsonObj(R"({"id":908,"name":"custom_specs"})")},
        "2011");
    ASSERT_EQ(configured.size(), 4u); // the empty map and the nameless row are dropped
    // is_required arrives as `required`, the category passed as second argument is noted on the
    // entry, and the numeric id 941 becomes the text "941".
    EXPECT_EQ(configured[1].at("required"), 1);
    EXPECT_EQ(configured[1].at("sourceCategoryId"), "2011");
    EXPECT_EQ(configured[0].at("id"), "941");

    // One of the four entries survives: 颜色 and 型号 have fields of their own and custom_specs is a
    // container, not an attribute. The value of 版本 is read from the product's own custom_specs
    // text.
    const QList<ProductSpecification> rows =
        DesktopProductEdit::extraSpecRows(jsonObj(R"({"custom_specs":"{\"版本\":\"港版\"}","color":"黑色"})"), configured, false);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().name, "版本");
    EXPECT_EQ(rows.front().initialValue, "港版");
    EXPECT_EQ(DesktopProductEdit::specKey(rows.front()), "905");
    // Unconfigured: the product's own rows, or none at all when they are not wanted.
    EXPECT_TRUE(DesktopProductEdit::extraSpecRows(jsonObj(R"({"custom_specs":"{\"版本\":\"港版\"}"})"), {}, false).isEmpty());
    // The last argument decides what happens when the category configures nothing: true falls back
    // to the rows found in the product itself, as the dialog does after a failed attribute load.
    EXPECT_FALSE(DesktopProductEdit::extraSpecRows(jsonObj(R"({"custom_specs":"{\"版本\":\"港版\"}"})"), {}, true).isEmpty());

    // The second column starts at exactly 520 pixels; 519 is the widest form that still has one.
    EXPECT_EQ(DesktopProductEdit::extraSpecColumns(519), 1);
    EXPECT_EQ(DesktopProductEdit::extraSpecColumns(520), 2);
}

TEST(ProductEditRulesPure, CustomSpecsKeepTheLaterValueOfANameInItsFirstPlace)
{
    // Each entry is an id, a name and three texts left empty. Rows 1 and 3 share the name 版本,
    // which is the clash under test.
    QList<ProductSpecification> rows;
    rows.append({"1", "版本", "", "", ""});
    rows.append({"2", "网络", "", "", ""});
    rows.append({"3", "版本", "", "", ""});
    rows.append({"", "产地", "", "", ""}); // no id: the name is its key
    rows.append({"5", "保修", "", "", ""});
    // Values are keyed as specKey() gives them: by id, or by name where the id is empty, as with
    // 产地.
    const QHash<QString, QString> values{{"1", "国行"}, {"2", " 5G "}, {"3", "港版"}, {"产地", "深圳"}, {"5", "   "}};
    // Comparing the text also checks the order. 版本 is placed first with 国行 and later overwritten
    // by 港版, " 5G " is trimmed, and 保修 drops out because its value is only spaces.
    EXPECT_EQ(toJsonText(DesktopProductEdit::customSpecsPayload(rows, values)),
              QStringLiteral(R"({"版本":"港版","网络":"5G","产地":"深圳"})"));
}

TEST(ProductEditRulesPure, ChecksInOrder)
{
    using product_edit_dialog_test::draft;
    ProductEditDraft d = draft(true);
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "");
    // specsLoaded stays true here, so a reload in progress blocks the save even if attributes were
    // loaded before.
    d.specsLoading = true;
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "分类规格加载中，请稍后再保存");
    d = draft(true);
    d.specsLoaded = false;
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "分类规格加载失败，请重试后保存");
    d = draft(true);
    d.productId = " ";
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "商品ID无效");
    d = draft(true);
    // Name and colour are both blank, and the message for a new phone is about the colour; the
    // name has no visible field in that form.
    d.isNewPhone = true;
    d.texts.color = "  ";
    d.texts.name.clear();
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "请填写颜色");
    d = draft(true);
    d.texts.cost = "abc";
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "请填写进货价");
    // The draft is carried over with its cost still at "abc". That the message is now about the
    // name shows that the cost check was skipped, not passed.
    d.canViewCost = false; // without the cost right the cost is never checked
    d.texts.name = " ";
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "请填写商品名称");

    // A number the user did not mean is refused, never sent as 0 or 1.
    const struct {
        // A pointer to member lets each case say which text it spoils; the loop writes through it
        // into a fresh draft, so no case sees the change of another.
        QString ProductEditTexts::*field;
        const char *text;
        bool canViewCost;
        const char *problem;
    } numbers[] = {
        {&ProductEditTexts::wholesale, "abc", true, "请输入正确的调拨价"},
        {&ProductEditTexts::retail, "abc", true, "请输入正确的零售价"},
        {&ProductEditTexts::retail, "-3", false, "请输入正确的零售价"}, // changed without the cost right: sent
        {&ProductEditTexts::retail, "1,200", true, ""},
        {&ProductEditTexts::retail, "", false, ""}, // emptied: sends 0 as it always has
        {&ProductEditTexts::quantity, "abc", true, "库存数量至少为 1"},
        {&ProductEditTexts::quantity, "-3", true, "库存数量至少为 1"},
        {&ProductEditTexts::quantity, "0", true, "库存数量至少为 1"},
        {&ProductEditTexts::quantity, "2.5", true, "库存数量至少为 1"},
        {&ProductEditTexts::quantity, " 7 ", true, ""},
    };
    for (const auto &n : numbers) {
        d = draft(n.canViewCost);
        d.texts.*n.field = QString::fromUtf8(n.text);
        EXPECT_EQ(DesktopProductEdit::formProblem(d), QString::fromUtf8(n.problem)) << n.text;
    }
    // A price the user cannot see and did not touch is not sent, so it is not checked; a new phone sends no stock.
    d = draft(false);
    // Text and baseline are changed together, so the price counts as untouched. With the baseline
    // left at "3999", the same "-12" would be refused, as "-3" is in the table above.
    d.texts.retail = d.baselineRetail = "-12";
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "");
    d = draft(true);
    d.isNewPhone = true;
    d.texts.color = "黑色";
    // The stock is no part of a new phone's body, so even letters in it do not hold up the save.
    d.texts.quantity = "abc";
    EXPECT_EQ(DesktopProductEdit::formProblem(d), "");
}

TEST(ProductEditRulesPure, PricesQuantityAndSupplierOfTheBodies)
{
    using product_edit_dialog_test::draft;
    // Both ids are present so that the test can tell them apart: the staff_id 77 has to win over
    // the plain id 12.
    const json::object staffUser = jsonObj(R"({"staff_id":"77","id":"12","nickname":"小王"})");
    // With the cost right and a blank peer price: the peer price is the cost.
    {
        const ProductEditDraft d = draft(true);
        // The order used throughout: saveValues() turns the texts into numbers and settles the
        // operator, then requestBody() and handoffProduct() both build on that result, so what is
        // posted and what is handed off agree.
        const ProductEditSaveValues v = DesktopProductEdit::saveValues(d, "12", jsonObj("{}"));
        const json::object body = DesktopProductEdit::requestBody(d, v, "store_user_12");
        // The peer price was blank, so the cost of 3000 goes out under both of its keys.
        EXPECT_EQ(body.at("transfer_price"), 3000.0);
        EXPECT_EQ(body.at("wholesale_price"), 3000.0);
        EXPECT_EQ(body.at("cost_price"), 3000.0);
        EXPECT_EQ(body.at("retail_price"), 3999.0);
        // The user record is empty, so the operator falls back to the user id passed in and the
        // name to the general 店主.
        EXPECT_EQ(body.at("operator"), "12");
        EXPECT_EQ(body.at("operator_name"), "店主");
    }
    // Without it and nothing changed: no price and no cost at all; the operator is the staff member.
    {
        const ProductEditDraft d = draft(false);
        const ProductEditSaveValues v = DesktopProductEdit::saveValues(d, "12", staffUser);
        const json::object body = DesktopProductEdit::requestBody(d, v, "store_user_12");
        // Both prices equal their baselines, "" and "3999", so neither is a change. The keys must
        // be absent altogether: a 0 in their place would be a price of its own.
        for (const char *key : {"cost_price", "transfer_price", "wholesale_price", "retail_price"})
            EXPECT_FALSE(body.contains(key)) << key;
        EXPECT_EQ(body.at("operator"), "77");
        EXPECT_EQ(body.at("operator_name"), "小王");
        const json::object handoff = DesktopProductEdit::handoffProduct(jsonObj(R"({"id":"501","status":"available"})"), d, v);
        EXPECT_FALSE(handoff.contains("cost"));
        EXPECT_EQ(handoff.at("status"), "available"); // the record's other keys stay
    }
    // Without it, an emptied retail price is a change and sends 0.
    {
        ProductEditDraft d = draft(false);
        // "" differs from the baseline "3999" and is therefore sent, while the peer price, blank
        // both before and now, still stays out.
        d.texts.retail = "";
        const json::object body = DesktopProductEdit::requestBody(d, DesktopProductEdit::saveValues(d, "12", {}), "s");
        EXPECT_EQ(body.at("retail_price"), 0.0);
        EXPECT_FALSE(body.contains("wholesale_price"));
    }
    // The stock as typed goes out and is handed off; a pasted price loses its grouping commas. No supplier: left
    // out of the body, an empty text in the hand-off.
    {
        ProductEditDraft d = draft(true);
        // The spaces are trimmed and the number is sent as an integer: " 7 " becomes 7 in the body
        // and in the hand-off alike.
        d.texts.quantity = " 7 ";
        d.texts.retail = "1,200";
        const ProductEditSaveValues v = DesktopProductEdit::saveValues(d, "12", {});
        const json::object body = DesktopProductEdit::requestBody(d, v, "s");
        const json::object handoff = DesktopProductEdit::handoffProduct({}, d, v);
        EXPECT_EQ(body.at("quantity"), 7);
        EXPECT_EQ(handoff.at("quantity"), 7);
        EXPECT_EQ(body.at("retail_price"), 1200.0);
        EXPECT_FALSE(body.contains("supplier_id"));
        EXPECT_EQ(handoff.at("supplier_id"), "");
    }
}

TEST(ProductEditRulesPure, ANewPhoneSendsTheShortBody)
{
    ProductEditDraft d = product_edit_dialog_test::draft(true);
    d.isNewPhone = true;
    d.supplierId = " 7 ";
    d.customSpecs = jsonObj(R"({"版本":"国行"})");
    const ProductEditSaveValues v = DesktopProductEdit::saveValues(d, "12", {});
    const json::object body = DesktopProductEdit::requestBody(d, v, "store_user_12");
    QStringList keys;
    // Boost.JSON objects keep the order of insertion, so the comparison below covers the exact set
    // of keys and their order. The length is passed along because key() is a string view.
    for (const auto &entry : body)
        keys << QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
    // No name, quantity or category, and the remark goes out as "notes". A key added to this body
    // has to be added here as well.
    EXPECT_EQ(keys, QStringList({"id", "store_id", "color", "storage", "imei", "cost_price", "wholesale_price",
                                 "retail_price", "notes", "supplier_id", "custom_specs"}));
    EXPECT_EQ(body.at("supplier_id"), "7");
    // The attributes are sent as JSON text inside the body, not as a nested object.
    EXPECT_EQ(body.at("custom_specs"), R"({"版本":"国行"})");
    EXPECT_EQ(DesktopProductEdit::handoffProduct({}, d, v).at("product_type"), "new");
}

TEST_F(ProductEditDialogTest, AUsedPhoneLoadsSavesHandsOffAndCloses)
{
    storeBoss();
    serveUsed();
    backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":true,"message":"修改成功"})"));
    QDialog *dialog = open(jsonObj(product_edit_dialog_test::usedRow));
    ASSERT_NE(dialog, nullptr);
    // Save turns on only when the form and its attributes have loaded, so everything checked after
    // this line sees the filled form.
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000));
    EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("desktopDialogTitle"))->sourceText(), "编辑商品");
    // The row's quantity of 1 has given way to the stock of 5 from the inventory detail, while its
    // peer_price of 3200 has left the peer price blank.
    EXPECT_EQ(field(dialog, "productEditQuantity")->text(), "5");
    EXPECT_EQ(field(dialog, "productEditWholesale")->text(), "");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit *>("productEditRemark")->toPlainText(), "回收机");
    // The category configures three attributes; 颜色 and 内存 have fixed fields, which leaves one row.
    EXPECT_EQ(attributeKeys(dialog), QStringList{"版本"});
    EXPECT_EQ(dialog->findChild<QComboBox *>("productEditSupplier")->currentData().toString(), "7");
    // A used phone also asks for the parent category's attributes; a new phone does not.
    const TestBackend::Request specs = backend.requestsTo("/api/get-specs.php").front();
    EXPECT_EQ(specs.queryValue("category_id"), "2011");
    EXPECT_EQ(specs.queryValue("include_parent"), "1");

    // A click outside leaves the dialog and what was typed alone.
    field(dialog, "productEditName")->setText(QStringLiteral("iPhone 13 Pro 远峰蓝"));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    settleEvents();
    // An empty result means that the dialog's task is still suspended, so the click closed
    // nothing.
    EXPECT_FALSE(result.has_value());

    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(*result);
    const auto posts = backend.requestsTo("/complete-update-product.php");
    ASSERT_EQ(posts.size(), 1u);
    const json::object body = bodyOf(posts.front());
    EXPECT_EQ(body.at("id"), "501");
    EXPECT_EQ(body.at("store_id"), "store_user_12");
    EXPECT_EQ(body.at("category_id"), "2011");
    EXPECT_EQ(body.at("name"), "iPhone 13 Pro 远峰蓝");
    EXPECT_EQ(body.at("product_type"), "used");
    // The peer price was left blank on the form, so the cost stands in for it.
    EXPECT_EQ(body.at("transfer_price"), body.at("cost_price"));
    EXPECT_EQ(body.at("wholesale_price").to_number<double>(), 3000.0);
    EXPECT_EQ(body.at("quantity"), 5);
    EXPECT_EQ(body.at("supplier_id"), "7");
    EXPECT_EQ(body.at("remark"), "回收机");
    EXPECT_EQ(body.at("custom_specs"), R"({"版本":"国行"})");
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("商品修改成功"));
    // These flags tell the inventory and home pages, which are not on screen here, that their data
    // is out of date.
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshHome)), true);
    // The hand-off is kept in storage so that a list can show the edited product before its next
    // read. It has to carry the new name and the stock as saved.
    const std::optional<json::object> handoffs = AppStorage::getJson(QStringLiteral("pending_inventory_edit_handoffs_v1"));
    ASSERT_TRUE(handoffs.has_value());
    const json::object &product = handoffs->at("entries").at(0).at("product").as_object();
    EXPECT_EQ(product.at("name"), "iPhone 13 Pro 远峰蓝");
    EXPECT_EQ(product.at("quantity"), 5);
}

TEST_F(ProductEditDialogTest, ANewPhoneNeedsItsColourAndPostsToUpdateProduct)
{
    storeBoss();
    backend.on("GET", "/api/get-specs.php", TestBackend::json(R"({"success":true,"data":[{"id":931,"name":"颜色"},{"id":913,"name":"版本"}]})"));
    backend.on("POST", "/api/update-product.php", TestBackend::json(R"({"success":true})"));
    QDialog *dialog = open(jsonObj(R"({"id":"601","product_type":"new","brand":"华为","model":"Mate 60","storage":"512G",
        "cost_price":"5000","retail_price":"6499","category_id":"1021","parent_category_id":"102"})"),
                           true, true);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000));
    EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("desktopDialogTitle"))->sourceText(), "编辑全新机");
    EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("productEditNewPhoneHeading"))->sourceText(), "华为 Mate 60");
    // The fields exist but are hidden, so the lookup succeeds and visibility is what gets checked.
    for (const char *hidden : {"productEditName", "productEditCondition", "productEditBattery", "productEditQuantity"})
        EXPECT_FALSE(field(dialog, hidden)->isVisible()) << hidden;
    // The model's own attributes only: the parent category is never asked for.
    ASSERT_EQ(backend.requestsTo("/api/get-specs.php").size(), 1u);
    // queryValue() gives an empty text here because the request carries no include_parent at all.
    EXPECT_EQ(backend.requestsTo("/api/get-specs.php").front().queryValue("include_parent"), "");

    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error(dialog) == "请填写颜色"; }, 20000));
    // The missing colour is caught before anything is sent, so the backend has seen no post at
    // this point.
    EXPECT_EQ(backend.countTo("/api/update-product.php"), 0);

    // The spaces around the colour are typed on purpose: the body below must hold it trimmed.
    field(dialog, "productEditColor")->setText(QStringLiteral(" 雅丹黑 "));
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(*result);
    const json::object body = bodyOf(backend.requestsTo("/api/update-product.php").front());
    EXPECT_EQ(body.at("id"), "601");
    EXPECT_EQ(body.at("color"), "雅丹黑");
    EXPECT_FALSE(body.contains("name"));
    EXPECT_FALSE(body.contains("quantity"));
}

TEST_F(ProductEditDialogTest, WithoutACategorySavingStaysOff)
{
    storeBoss();
    serveUsed();
    json::object row = jsonObj(product_edit_dialog_test::usedRow);
    // All three keys go, so neither the category nor its parent can be derived from the row.
    for (const char *key : {"category_id", "category_name", "parent_category_id"})
        row.erase(key);
    // Replaces the reply from serveUsed(), so that the detail record offers no category either.
    backend.on("GET", "/api/get-inventory-detail.php", TestBackend::json(R"({"success":true,"data":{"id":501}})"));
    QDialog *dialog = open(row);
    ASSERT_TRUE(waitForForm(dialog));
    EXPECT_EQ(error(dialog), "分类规格加载失败，请重试后保存");
    EXPECT_FALSE(save(dialog)->isEnabled());
    // With no category there is nothing to ask for: the error is shown without a request.
    EXPECT_EQ(backend.countTo("/api/get-specs.php"), 0);
    EXPECT_EQ(dialog->findChild<QLabel *>("productEditCategory")->text(), "—");
}

TEST_F(ProductEditDialogTest, AFailedAttributeLoadShowsTheProductsOwnRowsAndBlocksSaving)
{
    storeBoss();
    serveUsed();
    // The reply is well-formed but says that it failed; its message is appended to the dialog's
    // own text.
    backend.on("GET", "/api/get-specs.php", TestBackend::json(R"({"success":false,"message":"分类不存在"})"));
    QDialog *dialog = open(jsonObj(product_edit_dialog_test::usedRow));
    ASSERT_TRUE(waitForForm(dialog));
    EXPECT_EQ(error(dialog), "规格加载失败：分类不存在");
    EXPECT_FALSE(save(dialog)->isEnabled());
    // The row comes from the product's custom_specs. It lets the user see the stored values
    // although saving is off.
    EXPECT_TRUE(attributeKeys(dialog).contains("版本"));
}

TEST_F(ProductEditDialogTest, ARefusedOrUnsentSaveKeepsTheDialogAndItsInputAndSaysWhy)
{
    storeBoss();
    serveUsed();
    backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":false,"message":"库存已锁定"})"));
    QDialog *dialog = open(jsonObj(product_edit_dialog_test::usedRow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000));
    field(dialog, "productEditRetail")->setText(QStringLiteral("4100"));
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    // After a refusal the dialog has to be usable again: the save button and fields are unlocked
    // and the typed 4100 is still there, so the user can correct the input and retry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return error(dialog) == "商品修改失败：库存已锁定"; }, 20000)) << error(dialog).toStdString();
    EXPECT_TRUE(save(dialog)->isEnabled());
    EXPECT_TRUE(field(dialog, "productEditRetail")->isEnabled());
    EXPECT_EQ(field(dialog, "productEditRetail")->text(), "4100");
    // The backend gone: the save says the network failed, not that the server sent bad data.
    backend.stop();
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error(dialog) == "商品修改失败：网络连接失败，请检查网络后重试"; }, 20000))
        << error(dialog).toStdString();
    EXPECT_TRUE(save(dialog)->isEnabled());
    EXPECT_EQ(field(dialog, "productEditRetail")->text(), "4100");
    EXPECT_FALSE(result.has_value());
    // A failed save must not mark the lists as out of date; the key has never been written, so it
    // has no value at all.
    EXPECT_FALSE(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)).has_value());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productEditCancel")), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(*result);
}

TEST_F(ProductEditDialogTest, WithoutTheCostRightNoCostShowsAndAnUntouchedSaveSendsNoPrice)
{
    storeBoss();
    serveUsed();
    // The detail record carries the cost under two keys, although the row below has none. Neither
    // may get through to the form, the body or the hand-off.
    backend.on("GET", "/api/get-inventory-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":501,"cost_price":"3000","purchase_price":"2900"}})"));
    backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":true})"));
    json::object row = jsonObj(product_edit_dialog_test::usedRow);
    row.erase("cost_price");
    QDialog *dialog = open(row, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000));
    EXPECT_FALSE(field(dialog, "productEditCost")->isVisible());
    EXPECT_EQ(field(dialog, "productEditCost")->text(), ""); // the record's cost never reaches the form
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    const json::object body = bodyOf(backend.requestsTo("/complete-update-product.php").front());
    // Nothing was changed, so besides the cost the two other prices stay out of the body as well.
    for (const char *key : {"cost_price", "transfer_price", "wholesale_price", "retail_price"})
        EXPECT_FALSE(body.contains(key)) << key;
    const std::optional<json::object> handoffs = AppStorage::getJson(QStringLiteral("pending_inventory_edit_handoffs_v1"));
    ASSERT_TRUE(handoffs.has_value());
    const json::object &product = handoffs->at("entries").at(0).at("product").as_object();
    // The hand-off is written to local storage, so a cost left in it would be kept on a device
    // whose user may not see it.
    for (const char *key : {"cost", "cost_price", "purchase_price"})
        EXPECT_FALSE(product.contains(key)) << key;
}

// A staff member's rights older than they may be: the save's account check is a round trip, held here. From the
// press the save is busy and the form locked, a second press starts nothing, and what goes out is what was checked.
TEST_F(ProductEditDialogTest, ASaveWaitingOnTheAccountCheckIsLockedAndSendsWhatWasChecked)
{
    // The clock is shared with the callback, which may be called after this scope has ended, so it
    // lives on the heap. The test moves it by hand instead of waiting.
    auto now = std::make_shared<qint64>(1'000'000);
    resetStaffPermissionStateForTesting([now] { return *now; });
    storeStaff();
    const std::string rights = R"({"success":true,"data":{"user":{"id":"77","boss_user_id":"12","staff_id":"77"}}})";
    // The dialog loads with a reply that comes at once. Only after that is the route replaced by a
    // held one, so it is the save's check that gets stuck.
    backend.on("GET", "/api/get-user-info.php", TestBackend::json(rights));
    serveUsed();
    backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":true})"));
    QDialog *dialog = open(jsonObj(product_edit_dialog_test::usedRow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000));

    auto held = std::make_shared<HeldReply>();
    // This guard lives to the end of the test body, so an ASSERT that returns early does not leave
    // the request held.
    const auto releaseAtExit = HeldReply::releasedAtExit(held);
    backend.on("GET", "/api/get-user-info.php",
               HeldReply::route(held, [rights](const TestBackend::Request &) { return TestBackend::json(rights); }));
    *now += 31'000;
    QLineEdit *quantity = field(dialog, "productEditQuantity");
    QLineEdit *name = field(dialog, "productEditName");
    quantity->setText(QStringLiteral("3"));
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    // The request has reached the backend and is not answered: from here to release() the save is
    // known to be in the middle of its check.
    ASSERT_TRUE(waitUntil([&] { return held->hasArrived(); }));

    EXPECT_FALSE(save(dialog)->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("productEditCancel"))->isEnabled());
    for (QWidget *locked : {static_cast<QWidget *>(quantity), static_cast<QWidget *>(name),
                            static_cast<QWidget *>(dialog->findChild<QComboBox *>("productEditSupplier"))})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    // Mouse and key events sent to disabled widgets have no effect, so neither the second press
    // nor the Backspace may change anything.
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    QTest::keyClick(quantity, Qt::Key_Backspace);
    EXPECT_EQ(quantity->text(), "3");
    // Even texts changed behind the lock are not what the save sends.
    quantity->clear();
    // setText() and clear() work on a disabled field, which makes it possible to change the form
    // after the checks. The body must still hold the 3 and the old name, taken at the press.
    name->setText(QStringLiteral("别的名字"));

    held->release();
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(*result);
    const auto posts = backend.requestsTo("/complete-update-product.php");
    // One post in all: the second press has not been queued for after the check.
    ASSERT_EQ(posts.size(), 1u);
    const json::object body = bodyOf(posts.front());
    EXPECT_EQ(body.at("quantity"), 3);
    EXPECT_EQ(body.at("name"), "Apple iPhone 13 Pro");
    EXPECT_EQ(body.at("operator"), "77");
}

TEST_F(ProductEditDialogTest, AnUnknownSupplierShowsNoneAndIsSentBack)
{
    storeBoss();
    serveUsed();
    backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":true})"));
    json::object row = jsonObj(product_edit_dialog_test::usedRow);
    // The list offers only 7 and 8, so 99 has no entry of its own.
    row["supplier_id"] = "99";
    QDialog *dialog = open(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000));
    auto *picker = dialog->findChild<QComboBox *>("productEditSupplier");
    // Index 0 is the entry for no supplier, which with the two suppliers makes three. Although
    // that entry shows, the save keeps 99: an untouched picker must not erase a supplier it merely
    // does not know.
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->count(), 3);
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(bodyOf(backend.requestsTo("/complete-update-product.php").front()).at("supplier_id"), "99");
}

TEST_F(ProductEditDialogTest, ClosingWhileItLoadsIgnoresTheLateReplies)
{
    storeBoss();
    serveUsed();
    // The delay of 300 ms leaves time to close the dialog while this reply is still on its way.
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"id":501,"stock_quantity":5}})");
    slow.delayMs = 300;
    backend.on("GET", "/api/get-inventory-detail.php", slow);
    QDialog *dialog = open(jsonObj(product_edit_dialog_test::usedRow));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktopDialogClose")), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(*result);
    // The reply arrives after the dialog is gone and asks for nothing more.
    ASSERT_TRUE(waitUntil([&] { return backend.answeredTo("/api/get-inventory-detail.php") == 1; }));
    // The count below proves something only once the late reply is in and all follow-up work is
    // done. The row has a category, so a dialog still at work would have asked for its attributes
    // next.
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo("/api/get-specs.php"), 0);
}

TEST_F(ProductEditDialogTest, SampleProductFromTheWorkbenchInChineseAndEnglish)
{
    SampleBackendProcess sample;
    // An empty address means that the backend process did not start; its output is printed to show
    // why.
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInSampleOwner(sample);
    auto *bench = new DesktopInventoryWorkbench(0, true, {}, window.get());
    bench->resize(window->size());
    bench->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bench->rows().empty() && !bench->isLoading(); }, 20000));
    std::optional<json::object> row;
    // The id is compared as text, with product_id taken first and id used only if that is blank.
    for (const json::value &value : bench->rows())
        if (firstNonEmptyText(value, {"product_id", "id"}) == QStringLiteral("880022"))
            row = value.as_object();
    ASSERT_TRUE(row.has_value());

    // The Chinese pass only looks and closes without saving; the English pass edits and saves. The
    // order matters, as both passes use the row read before the loop.
    for (const char *language : {"zh", "en"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        // The action lasts as long as its dialog, so it runs detached. It bypasses open(), so
        // `result` says nothing here and closing is observed on the dialog itself.
        startDetached(bench->runRowAction(*row, QStringLiteral("edit")));
        QDialog *dialog = waitFor<QDialog>(QStringLiteral("desktopProductEditDialog"), 20000);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000)) << error(dialog).toStdString();
        EXPECT_EQ(field(dialog, "productEditName")->text(), "三星 Galaxy S24 Ultra 256G 钛灰");
        settleEvents();
        test_shots::keep(dialog, QStringLiteral("product_edit_") + QLatin1String(language));
        auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("productEditBody"));
        // The form is longer than its scroll area, so a second picture is taken at the bottom.
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        settleEvents();
        test_shots::keep(dialog, QStringLiteral("product_edit_end_") + QLatin1String(language));
        if (QLatin1String(language) == QLatin1String("zh")) {
            // The pointer turns null if the dialog is deleted, so the wait can accept either a
            // hidden or a destroyed dialog without touching freed memory.
            QPointer<QDialog> closing(dialog);
            dialog->reject();
            ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
            continue;
        }
        // The save changes the next read of the product.
        field(dialog, "productEditRetail")->setText(QStringLiteral("6099"));
        field(dialog, "productEditBattery")->setText(QStringLiteral("93%"));
        QTest::mouseClick(save(dialog), Qt::LeftButton);
        // Waits until the dialog object is gone from the window, so the search in the next loop
        // cannot find this one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QDialog *>("desktopProductEditDialog") == nullptr; }, 20000));
    }
    // A single new phone of the sample shop, as the units dialog hands it over.
    for (const char *language : {"zh", "en"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        QDialog *dialog = open(jsonObj(R"({"id":"880029","product_id":"880029","brand":"华为","model":"Mate 60",
            "product_type":"new","category_id":1021,"parent_category_id":102})"), true, true);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000)) << error(dialog).toStdString();
        settleEvents();
        test_shots::keep(dialog, QStringLiteral("product_edit_new_") + QLatin1String(language));
        dialog->reject();
        ASSERT_TRUE(waitForResult());
    }
    ApiGetOptions get;
    get.query["product_id"] = "880022";
    // Deduplication is off, so this is a request of its own and reads what the save left behind.
    get.dedupe = false;
    const json::object reply = runTask(ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"), get));
    EXPECT_EQ(firstNonEmptyText(reply.at("data"), {"retail_price"}), "6099.00");
    EXPECT_EQ(firstNonEmptyText(reply.at("data"), {"battery_health"}), "93%");
    // The cost was not edited and must come back unchanged from the save.
    EXPECT_EQ(firstNonEmptyText(reply.at("data"), {"cost_price"}), "5600.00");
}

TEST_F(ProductEditDialogTest, ATypoInASampleProductsPriceOrStockIsRefusedAndTheProductStaysAsItWas)
{
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    installSampleShop(shop, backend);
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), jsonObj(R"({"id":10001,"user_id":10001,
        "store_id":"store_user_10001","nickname":"演示店主"})"), QStringLiteral("boss")));
    // Returns a copy made under the lock, since the backend's handlers work on the same shop. A
    // reference would be read after the lock is released.
    const auto product = [&shop](std::string_view id) {
        std::lock_guard lock(shop.mutex());
        return *shop.product(id);
    };
    const auto reread = [](const char *id) {
        ApiGetOptions get;
        get.query["product_id"] = id;
        get.dedupe = false;
        return runTask(ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"), get)).at("data");
    };

    // The phone at ¥6199: letters never reach its retail price, and a text that is no amount (one the field
    // would not take, set here directly) is refused at the save with the field named, in every language.
    for (const char *language : {"zh", "en", "ug"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        QDialog *dialog = open(product("880022"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000)) << error(dialog).toStdString();
        QLineEdit *retail = field(dialog, "productEditRetail");
        EXPECT_EQ(retail->text(), "6199");
        // With everything selected, an accepted letter would replace the whole price. The
        // unchanged "6199" shows that the field refused each key.
        retail->selectAll();
        QTest::keyClicks(retail, QStringLiteral("abc"));
        EXPECT_EQ(retail->text(), "6199");
        // setText() bypasses the field's input filter, so the check at the save is tested by
        // itself.
        retail->setText(QStringLiteral("abc"));
        QTest::mouseClick(save(dialog), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return error(dialog) == "请输入正确的零售价"; }, 20000)) << error(dialog).toStdString();
        // text() is the translated line on screen, whereas error() compares the Chinese source
        // text.
        const QString shown = dialog->findChild<Text *>(QStringLiteral("productEditError"))->text();
        if (QLatin1String(language) == QLatin1String("en")) {
            EXPECT_EQ(shown, "Enter a valid retail price");
        } else if (QLatin1String(language) == QLatin1String("ug")) {
            EXPECT_EQ(shown, QStringLiteral("توغرا پارچە سېتىش باھاسىنى كىرگۈزۈڭ"));
        }
        test_shots::keep(dialog, QStringLiteral("product_edit_refused_") + QLatin1String(language));
        EXPECT_FALSE(result.has_value());
        dialog->reject();
        ASSERT_TRUE(waitForResult());
    }
    // Three refusals, one for each language, and no post; the stored price is read back to confirm
    // it.
    EXPECT_EQ(backend.countTo("/complete-update-product.php"), 0);
    EXPECT_EQ(firstNonEmptyText(reread("880022"), {"retail_price"}), "6199.00");

    // The case of stock 18: a stock below 1 is refused and nothing changes; a whole number is saved as typed.
    runTask(languages->setLanguage(QStringLiteral("zh")));
    QDialog *dialog = open(product("880049"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return save(dialog)->isEnabled(); }, 20000)) << error(dialog).toStdString();
    QLineEdit *stock = field(dialog, "productEditQuantity");
    EXPECT_EQ(stock->text(), "18");
    // Set directly, like the letters above, so the refusal comes from the save's own check.
    stock->setText(QStringLiteral("-3"));
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error(dialog) == "库存数量至少为 1"; }, 20000)) << error(dialog).toStdString();
    EXPECT_EQ(backend.countTo("/complete-update-product.php"), 0);
    EXPECT_EQ(firstNonEmptyText(reread("880049"), {"quantity"}), "18");
    // The selection makes the typed 7 replace "-3" instead of being added to it. The same dialog
    // then saves, so a refusal does not block a corrected attempt.
    stock->selectAll();
    QTest::keyClicks(stock, QStringLiteral("7"));
    QTest::mouseClick(save(dialog), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(*result);
    EXPECT_EQ(bodyOf(backend.requestsTo("/complete-update-product.php").at(0)).at("quantity"), 7);
    // The body carried the number 7, and the fresh read confirms that the shop now holds 7 in
    // place of 18.
    EXPECT_EQ(firstNonEmptyText(reread("880049"), {"quantity"}), "7");
}
