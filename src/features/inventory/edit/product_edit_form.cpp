/*
 * Turns the state of one stock record into an editing form: a scrolling body with goods and price
 * cards, and a separate bar with the save button. Text fields are bound to the state's
 * InventoryTextValue objects, so typing reaches the state directly, while the trail, supplier
 * text, warnings and photo count are read once when the body is built. Pickers, scans,
 * specification reloads and the save start as detached tasks from click handlers, which reach the
 * page through a QPointer and do nothing once it is gone. The save button takes its look from
 * ProductEditSave::canSubmit and the busy flag, and both are tested again at the click.
 */
#include "features/inventory/edit/product_edit_form.h"

#include "core/auth/staff_permission.h"
#include "core/product/product_display.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/catalogue/entry_category_picker.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/edit/product_edit_photos.h"
#include "features/inventory/edit/product_edit_save.h"
#include "features/inventory/entry/entry_forms.h"
#include "features/inventory/entry/entry_spec_block.h"
#include "features/inventory/entry/entry_supplier_picker.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace product_edit_form {


// The read-only rule greys a locked field, such as the model row of the specification grid, so the
// code that locks it needs no second style.
const QString fieldStyle = QStringLiteral(
    "QLineEdit { background: #FFFFFF; border: 1px solid #E3E3E3; border-radius: 6px; padding: 7px 8px; }"
    "QLineEdit:read-only { background: #F5F5F5; color: #777777; }");

// The star is only a mark for the reader: whether an empty field blocks the save is decided by
// ProductEditSave::canSubmit. The closing stretch keeps the star next to the title instead of at
// the far edge.
QWidget *fieldLabel(const QString &label, bool required, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *title = new Text(label, line);
    title->setStyleSheet(QStringLiteral("font-size: 13px; color: #555555;"));
    row->addWidget(title);
    if (required) {
        auto *star = new QLabel(QStringLiteral("*"), line);
        star->setStyleSheet(QStringLiteral("color: #E53935;"));
        row->addWidget(star);
    }
    row->addStretch(1);
    return line;
}

// Puts a label above a control and takes the control over: it is reparented to the cell and lives
// as long as the cell. Callers can therefore pass a control made without a parent.
QWidget *cell(const QString &label, QWidget *control, QWidget *parent, bool required = false)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldLabel(label, required, box));
    control->setParent(box);
    column->addWidget(control);
    return box;
}

// The field comes back without a parent, so the caller must hand it to cell() or parent it itself.
// The value is held by the page's state and not by the field; rebuilding the form makes a new
// field on the same value, and the typed text is kept.
QLineEdit *textField(InventoryOperationPage &page, InventoryTextValue *value, const QString &hint, const char *name,
                     bool number = false)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(page.literal(hint));
    edit->setStyleSheet(fieldStyle);
    if (number)
        AppNumberField::makeMoney(edit);
    bindLineEdit(edit, value);
    return edit;
}

QLabel *readonlyBox(const QString &text, const char *name)
{
    auto *box = new QLabel(text);
    box->setObjectName(QString::fromLatin1(name));
    // A QLabel guesses the format by default, so a name containing markup such as "<b>" would be
    // rendered as rich text. Plain text shows it as stored.
    box->setTextFormat(Qt::PlainText);
    box->setStyleSheet(QStringLiteral("background: #F5F5F5; border: 1px solid #E3E3E3; border-radius: 6px; padding: 7px 8px; color: #555555;"));
    return box;
}

// The record's own operator wins over the signed-in user, and the fixed "店主" is the last resort,
// so the result is not empty. With a blank operator_name and "A" in operator the result is "A";
// with both blank, the user's nickname is tried next, then name, then username.
QString operatorName(const InventoryOperationState &s)
{
    const json::object info = AppStorage::userInfo().value_or(json::object());
    return firstNonEmptyText(
        {firstNonEmptyText(s.productDetail, {"operator_name", "operator"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(info, {"nickname", "name", "username"}, EmptyTexts::blankOrNull), QStringLiteral("店主")},
        EmptyTexts::blankOrNull);
}

void retrySpecs(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    // A reload needs a chosen category, and one that is already running is left to finish, so
    // repeated clicks on the retry button do not start parallel loads.
    const QString categoryId = s.selectedCategoryId.trimmed();
    if (categoryId.isEmpty() || s.specsLoading)
        return;
    const QString parent = firstNonEmptyText(
        {firstNonEmptyText(s.productDetail, {"parent_category_id"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(s.productDetail, {"main_category_id"}, EmptyTexts::blankOrNull), s.selectedBrandId},
        EmptyTexts::blankOrNull);
    startDetached(EntrySpecRows::loadCategorySpecs(&page, categoryId, parent, {}, s.productDetail),
                  QStringLiteral("product edit specs"));
}

// Draws one line for each named entry of specRows, in their order, followed by the action row.
// Entries must be JSON objects because each is read with as_object(). The lines are made from the
// rows as they stand now; a changed list needs a new build.
QWidget *specGrid(InventoryOperationPage &page, QWidget *parent)
{
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("productEditSpecGrid"));
    auto *column = new QVBoxLayout(grid);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const json::value &value : s.specRows) {
        const json::object &row = value.as_object();
        const QString key = productSpecificationFieldKey(value);
        // Rows without a name have nothing to label them. The product name and brand are left out
        // of the grid as well; the brand appears in the trail of the goods card instead.
        if (valueText(row.if_contains("name")).trimmed().isEmpty() || key == QLatin1String("product_name")
            || key == QLatin1String("brand"))
            continue;
        auto *line = new QWidget(grid);
        line->setObjectName(QStringLiteral("productEditSpecRow"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLabel(page.literal(EntrySpecRows::displayName(row)), line);
        name->setFixedWidth(96);
        name->setStyleSheet(QStringLiteral("font-size: 14px; color: #333333;"));
        layout->addWidget(name);
        auto *edit = new QLineEdit(line);
        edit->setObjectName(QStringLiteral("productEditSpecValue"));
        edit->setProperty("fieldKey", key);
        edit->setStyleSheet(fieldStyle);
        // The model can be read here but not typed over. Its text still follows the bound value
        // when code changes that value.
        edit->setReadOnly(key == QLatin1String("model"));
        // Two identities are in use: the row's id finds the text value that stores the input,
        // while the field key tells syncLinkedFields which kind of field was edited.
        bindLineEdit(edit, s.specControllerFor(valueText(row.if_contains("id"))));
        // textEdited fires for the user's typing only, not for text set by code, so a value
        // written back through a binding does not start another round of syncing. The key is
        // captured by value because the handler outlives this loop.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [self, key](const QString &text) {
            if (self)
                EntrySpecRows::syncLinkedFields(*self, key, text);
        });
        layout->addWidget(edit, 1);
        column->addWidget(line);
    }
    column->addWidget(EntrySpecBlock::actionRow(page, "productEditSpecActions", false, grid));
    return grid;
}

// A count field between two step buttons, returned without a parent for cell() to take over. The
// buttons change the bound value and not the field, so typing and stepping share one path, and the
// save button hears of both through the value's textChanged.
QWidget *quantityControl(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("productEditQuantity"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *minus = new QPushButton(QStringLiteral("-"), box);
    minus->setObjectName(QStringLiteral("productEditQuantityMinus"));
    auto *plus = new QPushButton(QStringLiteral("+"), box);
    plus->setObjectName(QStringLiteral("productEditQuantityPlus"));
    auto *field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("productEditQuantityField"));
    field->setAlignment(Qt::AlignCenter);
    AppNumberField::makeCount(field);
    field->setStyleSheet(fieldStyle);
    bindLineEdit(field, s.quantity);
    for (QPushButton *button : {minus, plus}) {
        button->setFixedSize(32, 32);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E3E3E3; border-radius: 6px; background: #FAFAFA; font-size: 16px; }"));
    }
    // The handlers hold the value itself, not the page, so it must live at least as long as this
    // box.
    InventoryTextValue *quantity = s.quantity;
    QObject::connect(minus, &QPushButton::clicked, box,
                     [quantity] { quantity->setText(ProductEditForm::changedQuantity(quantity->text(), -1)); });
    QObject::connect(plus, &QPushButton::clicked, box,
                     [quantity] { quantity->setText(ProductEditForm::changedQuantity(quantity->text(), 1)); });
    row->addWidget(minus);
    row->addWidget(field, 1);
    row->addWidget(plus);
    return box;
}

// Lays out two rows of three cells: the three prices above, then quantity, supplier and operator.
// The prices and the quantity are bound to the state; the supplier and operator are text fixed at
// build time.
QWidget *priceGrid(InventoryOperationPage &page, QWidget *parent)
{
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("productEditPriceGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(14);
    const bool costRight = InventoryOperationPage::hasPermission(StaffPermissionKeys::canViewCost);
    layout->addWidget(cell(QStringLiteral("进货价"), textField(page, s.costPrice, QStringLiteral("0.00"), "productEditCost", true), grid, costRight), 0, 0);
    layout->addWidget(cell(QStringLiteral("同行价"), textField(page, s.peerPrice, QStringLiteral("0.00"), "productEditPeer", true), grid), 0, 1);
    layout->addWidget(cell(QStringLiteral("零售价"), textField(page, s.retailPrice, QStringLiteral("0.00"), "productEditRetail", true), grid), 0, 2);
    layout->addWidget(cell(QStringLiteral("数量"), quantityControl(page), grid, true), 1, 0);
    // Only a first load, with no options yet, counts as loading. When suppliers are reloaded while
    // a list is already there, the button stays enabled.
    const bool loadingSuppliers = s.suppliersLoading && s.supplierOptions.empty();
    // A record that names its supplier only by `supplier_name` still shows it while that supplier is chosen.
    QString supplierName = s.selectedSupplierName;
    // The ids must match before the record's name is borrowed, or a newly chosen supplier would
    // carry the old one's name. If the record has supplier 7 and the choice is 9 with no name, the
    // button falls through to the loading or "请选择" text.
    if (supplierName.isEmpty() && !s.selectedSupplierId.isEmpty()
        && s.selectedSupplierId == firstNonEmptyText(s.productDetail, {"supplier_id"}, EmptyTexts::blankOrNull))
        supplierName = firstNonEmptyText(s.productDetail, {"supplier_name"}, EmptyTexts::blankOrNull);
    const QString supplierText = !supplierName.isEmpty() ? supplierName
                                 : loadingSuppliers              ? page.literal(QStringLiteral("加载中..."))
                                                                 : page.literal(QStringLiteral("请选择"));
    auto *supplier = new QPushButton(supplierText + QStringLiteral("  >"));
    supplier->setObjectName(QStringLiteral("productEditSupplier"));
    supplier->setEnabled(!loadingSuppliers);
    supplier->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid #E3E3E3; border-radius: 6px; "
                                           "padding: 7px 8px; background: #FFFFFF; color: %1; }")
                                .arg(supplierName.isEmpty() ? QStringLiteral("#AAAAAA") : QStringLiteral("#222222")));
    QObject::connect(supplier, &QPushButton::clicked, supplier, [self] {
        if (self)
            startDetached(EntrySupplierPicker::showSupplierPicker(self), QStringLiteral("edit supplier"));
    });
    layout->addWidget(cell(QStringLiteral("供应商"), supplier, grid), 1, 1);
    // The operator's name as the shop keeps it; the client's "店主" when none is known.
    const QString operatorShown = operatorName(s);
    // The name is compared with the fallback text to tell shop data from client wording: a stored
    // name is shown untouched, while "店主" goes through page.literal. A user whose stored name is
    // exactly "店主" is treated as client wording too.
    const bool named = operatorShown != QStringLiteral("店主");
    QLabel *operatorBox = readonlyBox(named ? operatorShown : page.literal(operatorShown), "productEditOperator");
    markShopText(operatorBox, named);
    layout->addWidget(cell(QStringLiteral("操作员"), operatorBox, grid), 1, 2);
    // Equal stretch gives the three columns the same share of spare width, so a long supplier name
    // does not claim all of it.
    for (int column = 0; column < 3; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

// Called once when the bar is made and again whenever a watched value changes, so it must set
// every property that depends on readiness or on the busy flag.
void styleSaveButton(QPushButton *button, InventoryOperationPage &page)
{
    const bool ready = ProductEditSave::canSubmit(page);
    const bool busy = page.state().busy;
    const QString label = ready ? QStringLiteral("保存修改") : QStringLiteral("请先完善必填信息");
    button->setText(busy ? QStringLiteral("...") : page.literal(label));
    // Keeps the untranslated label even while the button shows "...", so the readiness wording can
    // still be read from the property during a save.
    button->setProperty("sourceText", label);
    // Enabling needs both conditions, but the colours below follow readiness alone: during a save
    // the button is disabled and stays yellow.
    button->setEnabled(ready && !busy);
    button->setStyleSheet(ready ? QStringLiteral("QPushButton { border: none; border-radius: 10px; background: #FFD600; color: #222222; font-size: 16px; font-weight: 600; }")
                                : QStringLiteral("QPushButton { border: none; border-radius: 10px; background: #E0E0E0; color: #888888; font-size: 16px; }"));
}

} // namespace product_edit_form
} // namespace

// Text that is not a whole number counts as 1 before the step is added, and the sum is then held
// between 1 and 99999. So "5" with +1 gives "6", an empty text with +1 gives "2", "1" with -1
// stays "1", and "99999" with +1 stays "99999".
QString ProductEditForm::changedQuantity(const QString &text, int step)
{
    bool whole = false;
    const qint64 current = text.trimmed().toLongLong(&whole);
    return QString::number(std::clamp<qint64>((whole ? current : 1) + step, 1, 99999));
}

// Current choices come before the record's stored names, so the trail shows a newly picked
// category before it is saved. Empty parts are dropped together with their separator: brand "A"
// and category "B" give "A > B", "B" alone gives "B", and neither gives an empty string.
QString ProductEditForm::categoryTrail(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    const QString brand = firstNonEmptyText({s.selectedBrandName,
                                             firstNonEmptyText(s.productDetail,
                                                               {"parent_category_name", "main_category_name", "brand"},
                                                               EmptyTexts::blankOrNull)},
                                            EmptyTexts::blankOrNull);
    // The model stands in as the last step when neither the selection nor the record has a
    // category name.
    const QString category =
        firstNonEmptyText({s.selectedCategoryName,
                           firstNonEmptyText(s.productDetail, {"category_name", "model"}, EmptyTexts::blankOrNull)},
                          EmptyTexts::blankOrNull);
    QStringList parts;
    for (const QString &part : {brand, category})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" > "));
}

// Looks for the id in the record's id, then its product_id, and only then in the text passed in.
// The record also decides the target page, since accessories have their own entry form.
QString ProductEditForm::route(const json::object &product, const QString &productIdText)
{
    const QString id = firstNonEmptyText({firstNonEmptyText(product, {"id"}, EmptyTexts::blankOrNull),
                                          firstNonEmptyText(product, {"product_id"}, EmptyTexts::blankOrNull),
                                          productIdText},
                                         EmptyTexts::blankOrNull);
    // The id becomes a query value, so reserved characters must be escaped: "a&b" turns into
    // "a%26b" and does not start a second parameter.
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(id));
    return (isAccessoryProduct(product) ? QStringLiteral("/pages/accessory-entry/accessory-entry?id=")
                                        : QStringLiteral("/pages/product-edit/product-edit?id="))
           + encoded;
}

QCoro::Task<void> ProductEditForm::changeCategory(QPointer<InventoryOperationPage> page)
{
    // The page can be gone by the time the task runs, so the pointer is tested before the state is
    // read. A running category load or save ends the call without a message.
    if (!page || page->state().categoriesLoading || page->state().busy)
        co_return;
    auto pick = EntryCategoryPicker::showCategoryPicker(page);
    co_await std::move(pick);
}

// A missing permission is answered with a toast, while a blank product id returns silently. The id
// test reads the state's productId, even though route() prefers the id inside the record when
// there is one.
void ProductEditForm::openFromDetail(InventoryOperationPage &page)
{
    if (!InventoryOperationPage::hasPermission(StaffPermissionKeys::canDelete)) {
        AppToast::show(&page, page.translate(QStringLiteral("common.noPermission"), QStringLiteral("无权限")));
        return;
    }
    if (page.state().productId->trimmed().isEmpty())
        return;
    page.pushNamed(route(page.state().productDetail, page.state().productId->trimmed()));
}

// Builds the whole body from the current state and returns it with the page as its parent. Apart
// from the bound text fields nothing here listens for changes, so a new loading flag, supplier,
// photo count or inline message appears only after the next build.
QWidget *ProductEditForm::build(InventoryOperationPage &page)
{
    using namespace product_edit_form;
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    auto *root = new QWidget(&page);
    root->setObjectName(QStringLiteral("productEditBody"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("productEditContent"));
    // The id selector limits the grey background to this widget; a bare rule would pass down to
    // the cards and fields inside it.
    content->setStyleSheet(QStringLiteral("#productEditContent { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    const EntryFormKit::Section goodsSection = EntryFormKit::sectionCard(
        QStringLiteral("商品信息"), categoryTrail(page), QStringLiteral("productEditSection"), QStringLiteral("productEditTrail"), content);
    column->addWidget(goodsSection.card);
    QVBoxLayout *goods = goodsSection.body;
    QWidget *goodsCard = goodsSection.card;
    QPushButton *change = EntryFormKit::outlinedChip(page, QStringLiteral("改分类"), "productEditChangeCategory", goodsCard);
    QObject::connect(change, &QPushButton::clicked, change, [self] {
        if (self)
            startDetached(ProductEditForm::changeCategory(self), QStringLiteral("product edit category"));
    });
    goodsSection.header->addWidget(change, 0, Qt::AlignTop);
    // This bar and the failure line below are tested separately, so both show if both flags are
    // set. The range 0 to 0 makes Qt draw a moving busy bar instead of a percentage.
    if (s.specsLoading) {
        auto *progress = new QProgressBar(goodsCard);
        progress->setRange(0, 0);
        progress->setFixedHeight(3);
        progress->setTextVisible(false);
        goods->addWidget(progress);
    }
    if (s.specsLoadFailed) {
        auto *warning = new QWidget(goodsCard);
        warning->setObjectName(QStringLiteral("productEditSpecsFailed"));
        auto *row = new QHBoxLayout(warning);
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = new Text(QStringLiteral("分类规格加载失败，已禁止保存"), warning);
        text->setStyleSheet(QStringLiteral("color: #E53935; font-size: 13px;"));
        row->addWidget(text, 1);
        auto *retry = new QPushButton(page.literal(QStringLiteral("重试")), warning);
        retry->setObjectName(QStringLiteral("productEditSpecsRetry"));
        retry->setFlat(true);
        // Goes through retrySpecs, so a click while a load is running or with no category chosen
        // has no effect.
        QObject::connect(retry, &QPushButton::clicked, retry, [self] {
            if (self)
                retrySpecs(*self);
        });
        row->addWidget(retry);
        goods->addWidget(warning);
    }
    goods->addWidget(specGrid(page, goodsCard));

    // The number field and the scan button share one row widget, because cell() accepts a single
    // control under its label.
    auto *imeiRow = new QWidget;
    auto *imeiLine = new QHBoxLayout(imeiRow);
    imeiLine->setContentsMargins(0, 0, 0, 0);
    QLineEdit *imei = textField(page, s.imei, QStringLiteral("IMEI"), "productEditImei");
    imei->setParent(imeiRow);
    imeiLine->addWidget(imei, 1);
    auto *scan = new QPushButton(page.literal(QStringLiteral("扫码")), imeiRow);
    scan->setObjectName(QStringLiteral("productEditScan"));
    QObject::connect(scan, &QPushButton::clicked, scan, [self] {
        // The dialog receives the same text value that the field above is bound to, so a scanned
        // code placed there appears in the field without a rebuild.
        if (self)
            startDetached(EntryForms::showScanInputDialog(self, self->state().imei, QStringLiteral("扫码或录入串码"), true),
                          QStringLiteral("edit imei scan"));
    });
    imeiLine->addWidget(scan);
    goods->addWidget(cell(QStringLiteral("编号"), imeiRow, goodsCard));
    goods->addWidget(cell(QStringLiteral("备注"), textField(page, s.remark, QStringLiteral("请输入备注信息"), "productEditRemark"), goodsCard));

    auto *photos = new QWidget;
    auto *photoColumn = new QVBoxLayout(photos);
    photoColumn->setContentsMargins(0, 0, 0, 0);
    photoColumn->addWidget(buildProductEditPhotoGrid(page, photos));
    // Running uploads are counted apart from the shown photos and choose between the two
    // sentences. With three photos shown and one upload running, the text reads "已上传 3/6 张（上传中 1
    // 张）"; without uploads the bracket is left out.
    const std::size_t uploading = s.uploadingEditImages.size();
    const I18nParams counts{{QStringLiteral("count"), QString::number(productEditShownPhotos(s).size())},
                            {QStringLiteral("limit"), QStringLiteral("6")},
                            {QStringLiteral("uploads"), QString::number(uploading)}};
    const QString counter = uploading > 0 ? AppScope::t(&page, QStringLiteral("sentence.photosUploadedUploading"),
                                                        QStringLiteral("已上传 {count}/{limit} 张（上传中 {uploads} 张）"), counts)
                                          : AppScope::t(&page, QStringLiteral("sentence.photosUploadedOf"),
                                                        QStringLiteral("已上传 {count}/{limit} 张"), counts);
    auto *count = new QLabel(counter, photos);
    count->setObjectName(QStringLiteral("productEditPhotoCount"));
    count->setStyleSheet(QStringLiteral("font-size: 12px; color: #888888;"));
    photoColumn->addWidget(count);
    goods->addWidget(cell(QStringLiteral("商品图片"), photos, goodsCard));

    // Uses the same two object names as the goods card, so a lookup by "productEditSection"
    // matches both cards. The empty string leaves this card without a trail.
    const EntryFormKit::Section priceSection = EntryFormKit::sectionCard(
        QStringLiteral("价格信息"), QString(), QStringLiteral("productEditSection"), QStringLiteral("productEditTrail"), content);
    column->addWidget(priceSection.card);
    priceSection.body->addWidget(priceGrid(page, priceSection.card));
    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(s.inlineMessage, content));
    // Takes up the spare height, so on a tall window the cards stay at the top and are not
    // stretched.
    column->addStretch(1);

    auto *area = new QScrollArea(root);
    area->setObjectName(QStringLiteral("productEditScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content here, which is why it was made without a
    // parent. Qt expects the content's layout to be in place before this call.
    area->setWidget(content);
    outer->addWidget(area);
    return root;
}

// Made apart from the body so that the save button stays outside the scroll area. It can be built
// and replaced by itself, since everything it needs comes from the page's state.
QWidget *ProductEditForm::bottomBar(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    auto *bar = new QWidget(&page);
    bar->setObjectName(QStringLiteral("productEditBottomBar"));
    // Lets a plain QWidget paint the background and top border given in its style sheet.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#productEditBottomBar { background: #FFFFFF; border-top: 1px solid #EEEEEE; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    auto *save = new QPushButton(bar);
    save->setObjectName(QStringLiteral("productEditSave"));
    save->setFixedHeight(50);
    save->setCursor(Qt::PointingHandCursor);
    // Sets the first look, because the connections below fire only on later changes.
    product_edit_form::styleSaveButton(save, page);
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(save, &QPushButton::clicked, save, [self] {
        // The conditions are tested again because the button may look out of date: busy is a plain
        // flag and sends no signal, so a save that has just started would not have disabled it.
        // This keeps a second click from submitting twice once the flag is set.
        if (self && !self->state().busy && ProductEditSave::canSubmit(*self))
            startDetached(ProductEditSave::submit(self), QStringLiteral("product edit save"));
    });
    // Typing rebuilds nothing: the bar follows the fields that its test reads.
    const auto follow = [self, save] {
        if (self)
            product_edit_form::styleSaveButton(save, *self);
    };
    // The values are watched, not the line edits, so changes made by code, such as the quantity
    // buttons, also refresh the button. With save as the context object the connections end when
    // it is destroyed, which keeps the captured pointer valid. If canSubmit starts to read another
    // text value, it must be added to this list, or the button keeps its old look while that field
    // is edited.
    for (InventoryTextValue *value : {s.productId, s.quantity, s.costPrice, s.name, s.brand, s.model})
        QObject::connect(value, &InventoryTextValue::textChanged, save, follow);
    row->addWidget(save);
    return bar;
}
