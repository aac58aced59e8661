/*
 * Lets the user edit one product and tells the caller whether the change was saved. The entry
 * point opens the dialog, starts its loading in the background and waits for it to finish. Loading
 * resolves the account, reads the record and the suppliers side by side, then the attributes of
 * the category, whose id may come from that record. The input fields exist from construction, so
 * loaded values are merged into them before the form that shows them is built. Widget state
 * follows from the loading, saving and error flags in one refresh step. A save checks a snapshot
 * of the form, locks it and sends that snapshot.
 */
#include "desktop/inventory/desktop_product_edit_dialog.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/category_spec_bundle.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory/desktop_product_detail_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/desktop_product_edit_save.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_spinner.h"
#include "features/inventory/inventory_edit_handoff.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <array>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
namespace desktop_product_edit_dialog {

using ProductDialogKit::first;

// At most 720 x 700, and 36 px from the window's sides and 28 px from its top and bottom.
QSize dialogSize(const QSize &window, int)
{
    // A 1000 x 700 window gives 720 x 644: the width meets its cap, while the height is the
    // window's 700 less 56.
    return QSize(std::min(720, window.width() - 72), std::min(700, window.height() - 56));
}

// The attribute fields, two to a line where the width allows and one otherwise.
class SpecWrap : public QWidget
{
public:
    explicit SpecWrap(QWidget *parent)
        : QWidget(parent)
        , m_grid(new QGridLayout(this))
    {
        setObjectName(u"productEditSpecWrap"_s);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(12);
        m_grid->setVerticalSpacing(12);
    }
    void addBlock(QWidget *block)
    {
        // Blocks keep the order in which they are added, and that order decides their cells.
        m_blocks.append(block);
        // Before the first resize the column count is still 0, and arrange() divides by it, hence
        // the floor of 1. The pass is forced because a new block needs a cell even when the column
        // count stays the same.
        arrange(std::max(1, m_columns), true);
    }
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The column count comes from the new width, and nothing is laid out again unless that
        // count changes.
        arrange(DesktopProductEdit::extraSpecColumns(event->size().width()), false);
    }

private:
    void arrange(int columns, bool force)
    {
        if (columns == m_columns && !force)
            return;
        m_columns = columns;
        setProperty("columns", columns);
        // Taking a widget out of a layout neither deletes nor reparents it, so the blocks keep
        // their text while they move to other cells.
        for (QWidget *block : std::as_const(m_blocks))
            m_grid->removeWidget(block);
        m_grid->removeWidget(m_filler);
        // Fills line by line: with 2 columns, blocks 0, 1 and 2 go to (0,0), (0,1) and (1,0).
        for (int i = 0; i < m_blocks.size(); ++i)
            m_grid->addWidget(m_blocks[i], i / columns, i % columns);
        // An empty cell beside a last odd field keeps that field at half the width.
        const int count = int(m_blocks.size());
        // Three blocks in 2 columns leave 3 % 2 = 1, so the filler goes to (1,1). With one column
        // the remainder is 0 and the filler stays out of the grid.
        if (count % columns != 0)
            m_grid->addWidget(m_filler, count / columns, count % columns);
        // Both columns are visited even when one is in use, because a grid keeps old stretches:
        // going from 2 columns to 1 must set the second back to 0, or it would go on taking half
        // the width.
        for (int c = 0; c < 2; ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    }

    QGridLayout *m_grid;
    QWidget *m_filler = new QWidget(this);
    QList<QWidget *> m_blocks;
    // 0 means that nothing has been arranged yet.
    int m_columns = 0;
};

// A choice of the supplier picker. The id is not empty, since the loader drops entries without
// one; the name may be, and the id is then shown instead.
struct Supplier {
    QString id;
    QString name;
};

// The dialog deletes itself on closing, while its coroutines may still be waiting for a reply.
// Each of them therefore holds a QPointer to it and must test that after a co_await before it
// touches a member.
class ProductEditDialog : public DesktopBarrierDialog
{
public:
    ProductEditDialog(QWidget *parent, json::object row, bool canViewCost, bool newPhoneFlag);

    QCoro::Task<void> bootstrap();

private:
    QCoro::Task<void> loadDetail(QString storeId);
    QCoro::Task<void> loadSuppliers(QString storeId, QString userId);
    QCoro::Task<void> loadCategoryExtraSpecs(QString storeId);
    void applyDetail(json::object map);
    // Rebuilds the attribute rows and brings their input fields in line with them. With the
    // default arguments only the record is used; after a successful category load the configured
    // rows are passed and includeExisting is off.
    void syncExtraSpecs(const json::object &map, const json::array &configured = {}, bool includeExisting = true);
    QCoro::Task<void> submit();

    // Worked out anew on each call, because the product type can change when the record arrives;
    // the title and the draft then follow it.
    bool isNewPhone() const { return DesktopProductEdit::isNewPhone(m_newPhoneFlag, m_productType, m_row); }
    bool isAccessory() const { return DesktopProductEdit::isAccessory(m_productType, m_row); }
    ProductEditTexts texts() const;
    void setTexts(const ProductEditTexts &texts);
    // Each one-line field with the text of ProductEditTexts it holds.
    std::array<std::pair<QLineEdit *, QString ProductEditTexts::*>, 12> lineFields() const;
    ProductEditDraft draft() const;
    QString lit(const QString &text) const { return AppScope::literal(parentWidget(), text); }

    QLineEdit *makeField(const QString &name, const QString &hint);
    // A field under its label; `shopLabel`: the label is a name the shop gave, shown as written.
    QWidget *block(const QString &label, bool required, QWidget *field, QWidget *parent, bool shopLabel = false);
    QHBoxLayout *pair(QWidget *left, QWidget *right);
    void showForm();
    QWidget *supplierPicker(QWidget *parent);
    void refresh();
    // A refused number's field is scrolled into view and takes the focus, its text selected for typing again.
    void showRefusedNumber(const QString &problem);

    // The row as the caller gave it. It stays unchanged and still counts after the record has
    // loaded, for the kind of product and as a fallback for the parent category.
    const json::object m_row;
    const bool m_canViewCost;
    const bool m_newPhoneFlag;

    // The fields belong to the card until showForm() puts them into blocks. Those the form leaves
    // out stay hidden but keep their text, which draft() still reads.
    QLineEdit *m_name, *m_brand, *m_model, *m_color, *m_storage, *m_imei, *m_condition, *m_battery;
    QLineEdit *m_cost, *m_wholesale, *m_retail, *m_quantity;
    QPlainTextEdit *m_remark;
    // One field per attribute, under the key that DesktopProductEdit::specKey() gives its row.
    QHash<QString, QLineEdit *> m_specFields;

    QString m_productId;
    QString m_productType = u"used"_s;
    QString m_categoryId, m_categoryName;
    QString m_supplierId, m_supplierName;
    QList<Supplier> m_suppliers;
    // The record as known so far: the caller's row at first, the merged server record after
    // applyDetail().
    json::object m_detail;
    QList<ProductSpecification> m_extraSpecs;
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
    // Number of the newest attribute load. A load that resumes with an older number leaves without
    // changing anything.
    int m_specRequestId = 0;
    // Saving needs loaded to be set and the other two to be off. Before the first load all three
    // are off, which also blocks saving.
    bool m_specsLoading = false, m_specsLoaded = false, m_specsFailed = false;
    // The two price texts, trimmed, as they stood once the record had filled the fields. The draft
    // carries them next to the current texts.
    QString m_baselineWholesale, m_baselineRetail;
    bool m_priceBaselineTaken = false;

    QScrollArea *m_body = nullptr;
    // Set when the form is built, so that later refreshes do not build it again.
    bool m_formShown = false;
    Text *m_errorLine = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    DesktopSpinner *m_saveSpinner = nullptr;
};

ProductEditDialog::ProductEditDialog(QWidget *parent, json::object row, bool canViewCost, bool newPhoneFlag)
    : DesktopBarrierDialog(parent, u"编辑商品"_s, QString(), &dialogSize)
    , m_row(std::move(row))
    , m_canViewCost(canViewCost)
    , m_newPhoneFlag(newPhoneFlag)
{
    setObjectName(u"desktopProductEditDialog"_s);
    // accept() and reject() thus also lead to deletion, and no caller has to free the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setBarrierDismissible(false);
    if (auto *caption = findChild<Text *>(u"desktopDialogCaption"_s))
        caption->hide();
    if (auto *close = findChild<QPushButton *>(u"desktopDialogClose"_s)) {
        // In a QDialog, Enter pressed in a line edit clicks an auto-default button. It is switched
        // off here, on Cancel and on Save, so that Enter in a field neither closes the dialog nor
        // saves.
        close->setAutoDefault(false);
        close->setToolTip(lit(u"关闭"_s));
    }

    m_name = makeField(u"productEditName"_s, u"商品名称"_s);
    m_brand = makeField(u"productEditBrand"_s, u"品牌"_s);
    m_model = makeField(u"productEditModel"_s, u"型号"_s);
    m_color = makeField(u"productEditColor"_s, u"颜色"_s);
    m_storage = makeField(u"productEditStorage"_s, u"容量"_s);
    m_imei = makeField(u"productEditImei"_s, u"串码 / 条码"_s);
    m_condition = makeField(u"productEditCondition"_s, u"成色"_s);
    m_battery = makeField(u"productEditBattery"_s, u"如 98"_s);
    m_cost = makeField(u"productEditCost"_s, u"0.00"_s);
    m_wholesale = makeField(u"productEditWholesale"_s, u"可选"_s);
    m_retail = makeField(u"productEditRetail"_s, u"可选"_s);
    m_quantity = makeField(u"productEditQuantity"_s, u"数量"_s);
    for (QLineEdit *price : {m_cost, m_wholesale, m_retail})
        AppNumberField::makeMoney(price);
    AppNumberField::makeCount(m_quantity);
    m_remark = new QPlainTextEdit(card());
    m_remark->setObjectName(u"productEditRemark"_s);
    m_remark->setPlaceholderText(lit(u"备注信息"_s));
    // Tab moves on to the next field instead of typing a tab character into the remark.
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(66);
    m_remark->setStyleSheet(desktopFieldStyleSheet(u"QPlainTextEdit"_s));
    // Hidden until block() places it; as a visible child of the card outside any layout it would
    // be drawn over the other content.
    m_remark->hide();

    // The initial fill from the row; the record, when it arrives, fills only what is still blank.
    m_productId = ProductDialogKit::productId(m_row);
    // The row's own type comes first, then the caller's flag, then "used". A row without a type
    // opened with the flag set counts as "new".
    m_productType = firstNonEmptyText({first(m_row, {"product_type", "type"}), m_newPhoneFlag ? u"new"_s : QString(), u"used"_s},
                                      EmptyTexts::blankOrNull);
    setTexts(DesktopProductEdit::initialTexts(m_row));
    m_categoryId = ProductDialogKit::categoryId(m_row);
    m_categoryName = ProductDialogKit::categoryName(m_row);
    m_supplierId = first(m_row, {"supplier_id", "supplierId"});
    m_supplierName = first(m_row, {"supplier_name", "supplierName"});
    // The starting point for the merge in loadDetail(), and the record the later steps use when
    // there is no product id to load by.
    m_detail = m_row;

    m_body = new QScrollArea(card());
    m_body->setObjectName(u"productEditBody"_s);
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->viewport()->setStyleSheet(u"background: white;"_s);
    m_body->setStyleSheet(u"QScrollBar:vertical { width: 6px; background: transparent; margin: 4px 2px 4px 0; }"
                          " QScrollBar::handle:vertical { background: #D1D5DB; border-radius: 2px; min-height: 24px; }"
                          " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"_s);
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new DesktopSpinner(28, 3, QColor(0xF59E0B), loading), 0, Qt::AlignCenter);
    // The scroll area owns its widget and deletes it when showForm() sets the form in its place.
    m_body->setWidget(loading);
    bodyLayout()->setContentsMargins(0, 0, 0, 0);
    bodyLayout()->setSpacing(0);
    bodyLayout()->addWidget(m_body, 1);

    m_errorLine = new Text(card());
    m_errorLine->setObjectName(u"productEditError"_s);
    m_errorLine->setWordWrap(true);
    m_errorLine->setContentsMargins(20, 6, 20, 6);
    m_errorLine->setStyleSheet(u"color: #DC2626; font-size: 13px;"_s);
    bodyLayout()->addWidget(m_errorLine);

    auto *divider = new QFrame(card());
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: #EEF0F3;"_s);
    bodyLayout()->addWidget(divider);
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(20, 12, 20, 14);
    foot->setSpacing(12);
    m_cancel = new QPushButton(lit(u"取消"_s), card());
    m_cancel->setObjectName(u"productEditCancel"_s);
    m_cancel->setAutoDefault(false);
    m_cancel->setFixedHeight(46);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(u"QPushButton { background: #F3F4F6; color: #374151; border: none; border-radius: 10px;"
                            " font-size: 15px; font-weight: 600; } QPushButton:disabled { color: #9CA3AF; }"_s);
    // Cancel and the close button are disabled during a save, so a running update is not abandoned
    // through them.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(card());
    m_save->setObjectName(u"productEditSave"_s);
    m_save->setAutoDefault(false);
    m_save->setFixedHeight(46);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(u"QPushButton { background: #FFEB3B; color: #111827; border: none; border-radius: 10px;"
                          " font-size: 15px; font-weight: 800; }"
                          " QPushButton:disabled { background: #F3F4F6; color: #9CA3AF; }"_s);
    // The layout inside the button centres the spinner, and refresh() blanks the button's text
    // while the spinner shows.
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new DesktopSpinner(18, 2, QColor(0x111827), m_save);
    m_saveSpinner->setObjectName(u"productEditSaving"_s);
    saveLayout->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(submit(), u"product edit save"_s); });
    foot->addWidget(m_cancel, 1);
    foot->addWidget(m_save, 2);
    bodyLayout()->addLayout(foot);
    // Must come last: refresh() uses the error line, both buttons and the spinner, and it gives
    // Save its text.
    refresh();
}

QLineEdit *ProductEditDialog::makeField(const QString &name, const QString &hint)
{
    auto *field = new QLineEdit(card());
    field->setObjectName(name);
    desktopFieldDecoration(field, lit(hint));
    // The dialog is shown while the record is still loading, and an unplaced field would appear on
    // the card at that point. block() shows it later.
    field->hide();
    return field;
}

// The one table that ties fields to texts, used both for reading and for filling. A line field
// missing here would be neither filled from the record nor saved; the remark is handled apart
// because it is not a QLineEdit.
std::array<std::pair<QLineEdit *, QString ProductEditTexts::*>, 12> ProductEditDialog::lineFields() const
{
    return {{{m_name, &ProductEditTexts::name},
             {m_brand, &ProductEditTexts::brand},
             {m_model, &ProductEditTexts::model},
             {m_color, &ProductEditTexts::color},
             {m_storage, &ProductEditTexts::storage},
             {m_imei, &ProductEditTexts::imei},
             {m_condition, &ProductEditTexts::condition},
             {m_battery, &ProductEditTexts::battery},
             {m_cost, &ProductEditTexts::cost},
             {m_wholesale, &ProductEditTexts::wholesale},
             {m_retail, &ProductEditTexts::retail},
             {m_quantity, &ProductEditTexts::quantity}}};
}

ProductEditTexts ProductEditDialog::texts() const
{
    ProductEditTexts t;
    for (const auto &[field, text] : lineFields())
        t.*text = field->text();
    t.remark = m_remark->toPlainText();
    return t;
}

void ProductEditDialog::setTexts(const ProductEditTexts &t)
{
    // Only changed texts are set, so a field the user is typing in keeps its caret.
    for (const auto &[field, text] : lineFields()) {
        if (field->text() != t.*text)
            field->setText(t.*text);
    }
    if (m_remark->toPlainText() != t.remark)
        m_remark->setPlainText(t.remark);
}

ProductEditDraft ProductEditDialog::draft() const
{
    // A copy of the texts and flags at this moment. Later changes in the fields do not reach it,
    // which submit() relies on while it waits for the network.
    ProductEditDraft d;
    d.texts = texts();
    d.productId = m_productId;
    d.productType = m_productType;
    d.categoryId = m_categoryId;
    d.supplierId = m_supplierId;
    d.supplierName = m_supplierName;
    d.canViewCost = m_canViewCost;
    d.isNewPhone = isNewPhone();
    d.isAccessory = isAccessory();
    d.specsLoading = m_specsLoading;
    d.specsLoaded = m_specsLoaded;
    d.specsFailed = m_specsFailed;
    d.priceBaselineTaken = m_priceBaselineTaken;
    d.baselineWholesale = m_baselineWholesale;
    d.baselineRetail = m_baselineRetail;
    QHash<QString, QString> values;
    // Values are collected by key, so the payload joins each attribute row with its field
    // regardless of the order in the hash.
    for (auto it = m_specFields.cbegin(); it != m_specFields.cend(); ++it)
        values.insert(it.key(), it.value()->text());
    d.customSpecs = DesktopProductEdit::customSpecsPayload(m_extraSpecs, values);
    return d;
}

QCoro::Task<void> ProductEditDialog::bootstrap()
{
    QPointer<ProductEditDialog> self(this);
    AuthResolveOptions options;
    options.requireStoreId = true;
    auto resolving = AuthContextResolver::resolve(options);
    const ResolvedAuthContext auth = co_await std::move(resolving);
    if (!self)
        co_return;
    if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
        // Nothing is loaded, so the attributes never count as loaded and saving stays off.
        m_loading = false;
        m_error = DesktopProductEdit::signedOutMessage.toString();
        refresh();
        co_return;
    }
    // A QCoro task starts running when it is called, so both loads are under way before the first
    // co_await, and the wait is about that of the slower one.
    auto detail = loadDetail(auth.storeId);
    auto suppliers = loadSuppliers(auth.storeId, auth.userId);
    co_await std::move(detail);
    co_await std::move(suppliers);
    if (!self)
        co_return;
    // Comes after the record, which may supply or replace the category id and the parent category
    // that this load asks for.
    auto specs = loadCategoryExtraSpecs(auth.storeId);
    co_await std::move(specs);
    if (!self)
        co_return;
    // Cleared only now because the refresh below builds the form, once, from the suppliers and
    // attributes present at that moment. Clearing it earlier would show a picker without suppliers
    // or a form without attribute fields.
    m_loading = false;
    refresh();
}

QCoro::Task<void> ProductEditDialog::loadDetail(QString storeId)
{
    // Without an id there is nothing to ask for: the row's values stay in the fields, and no price
    // baseline is taken.
    if (m_productId.isEmpty())
        co_return;
    QPointer<ProductEditDialog> self(this);
    const QString productId = m_productId;
    // One reply per endpoint. A failed read leaves its object empty, so the other reply can still
    // be merged over the row.
    json::object replies[2];
    const QString endpoints[2] = {u"/api/get-inventory-detail.php"_s, u"/api/get-product-detail.php"_s};
    for (int i = 0; i < 2; ++i) {
        ApiGetOptions get;
        get.owner = this;
        get.query["product_id"] = toJsonString(productId);
        if (!storeId.isEmpty())
            get.query["store_id"] = toJsonString(storeId);
        // Never cached and never joined to a read in flight: a reopened dialog shows the server's present record.
        get.dedupe = false;
        // The two reads run one after the other, and a failure of either is swallowed: the dialog
        // can still work with the row and the other reply.
        try {
            auto request = ApiClient::instance().get(endpoints[i], std::move(get));
            replies[i] = co_await std::move(request);
        } catch (...) {
        }
        // Stands after the catch so that it also covers a read that failed because the dialog was
        // closing.
        if (!self)
            co_return;
    }
    // Runs even if both reads failed, so the attribute rows and the price baseline are set in that
    // case too.
    applyDetail(mergeProductDetail(m_detail, replies[0], replies[1]));
}

QCoro::Task<void> ProductEditDialog::loadSuppliers(QString storeId, QString userId)
{
    QPointer<ProductEditDialog> self(this);
    // Gathered in a local list and moved into the member only at the end, so a failure halfway
    // leaves no partial list and a closed dialog is not written to.
    QList<Supplier> suppliers;
    try {
        ApiGetOptions get;
        get.owner = this;
        get.query["store_id"] = toJsonString(storeId);
        get.query["user_id"] = toJsonString(userId);
        // A list up to 120 seconds old is accepted here, unlike for the record, which is read
        // fresh.
        get.cacheTtl = 120s;
        auto request = ApiClient::instance().get(u"/api/get-suppliers.php"_s, std::move(get));
        const json::object reply = co_await std::move(request);
        static const ResponseParser::Keys keys{"suppliers", "list", "items", "data"};
        for (const json::value &value : ResponseParser::extractList(reply, keys)) {
            if (!value.is_object())
                continue;
            const json::object &map = value.get_object();
            Supplier supplier{first(map, {"id", "supplier_id", "supplierId"}), first(map, {"name", "supplier_name", "supplierName"})};
            // An entry without an id is dropped: the id is what the picker stores and what the
            // stored supplier is looked up by.
            if (!supplier.id.isEmpty())
                suppliers.append(std::move(supplier));
        }
    } catch (...) {
        co_return; // the picker then offers only "不选择"
    }
    if (self)
        m_suppliers = std::move(suppliers);
}

QCoro::Task<void> ProductEditDialog::loadCategoryExtraSpecs(QString storeId)
{
    QPointer<ProductEditDialog> self(this);
    const QString category = m_categoryId.trimmed();
    const QString store = storeId.trimmed();
    // If a second load starts while this one waits, the member moves on, say from 1 to 2, and this
    // one resumes with 1 and stops.
    const int request = ++m_specRequestId;
    // Nothing can be asked without a category and a store. The record's own attributes are still
    // shown, but the load counts as failed, which keeps Save off.
    if (category.isEmpty() || store.isEmpty()) {
        syncExtraSpecs(m_detail);
        m_specsLoading = false;
        m_specsLoaded = false;
        m_specsFailed = true;
        m_error = DesktopProductEdit::specsFailedMessage.toString();
        refresh();
        co_return;
    }
    m_specsLoading = true;
    m_specsLoaded = false;
    m_specsFailed = false;
    refresh();
    json::array merged;
    // Keeping the exception lets success and failure pass the same check below before either
    // changes a member.
    std::exception_ptr failure;
    try {
        // The loaded record's parent category comes first, then the one in the caller's row; a
        // parent named in the bundle replaces both.
        QString parent = firstNonEmptyText({ProductDialogKit::parentCategoryId(m_detail), ProductDialogKit::parentCategoryId(m_row)});
        // A new phone's attributes are its model's own; the parent's are never asked for.
        auto fetching = CategorySpecBundleLoader::fetch(category, parent, store, !isNewPhone(), this);
        const CategorySpecBundle bundle = co_await std::move(fetching);
        if (!self || request != m_specRequestId)
            co_return;
        // The rows are tied to the category the bundle names, or to the one asked for when the
        // bundle names none.
        const json::array own = DesktopProductEdit::normalizeCategorySpecs(bundle.specs, bundle.categoryId.isEmpty() ? category : bundle.categoryId);
        if (!bundle.parentCategoryId.isEmpty())
            parent = bundle.parentCategoryId;
        const json::array parents = parent.isEmpty() ? json::array() : DesktopProductEdit::normalizeCategorySpecs(bundle.parentSpecs, parent);
        merged = mergeConfiguredProductSpecifications(parents, own);
    } catch (...) {
        failure = std::current_exception();
    }
    // Repeated after the catch, because a failed fetch jumps over the check inside the try block.
    if (!self || request != m_specRequestId)
        co_return;
    m_specsLoading = false;
    if (failure) {
        // The record's own attributes remain visible after a failure, though Save stays off.
        syncExtraSpecs(m_detail);
        m_specsLoaded = false;
        m_specsFailed = true;
        m_error = userFacingActionErrorMessage(failure, u"规格加载"_s);
    } else {
        syncExtraSpecs(m_detail, merged, false);
        m_specsLoaded = true;
        m_specsFailed = false;
        // Only the message about attributes is taken back; an error set by something else stays on
        // screen.
        if (m_error == DesktopProductEdit::specsFailedMessage)
            m_error.clear();
    }
    refresh();
}

void ProductEditDialog::applyDetail(json::object map)
{
    // A user without the right to see costs gets a record without the three cost keys, so none of
    // them can fill a field below or stay in m_detail.
    if (!m_canViewCost) {
        // Rebuilt without the keys rather than erased in place, which would move the last key into the gap.
        json::object kept;
        for (const auto &entry : map)
            if (entry.key() != "cost_price" && entry.key() != "cost" && entry.key() != "purchase_price")
                kept[entry.key()] = entry.value();
        map = std::move(kept);
    }
    m_detail = std::move(map);
    m_productType = firstNonEmptyText({first(m_detail, {"product_type", "type"}), m_productType}, EmptyTexts::blankOrNull);
    // The present texts are read first and only their blanks are filled: a colour already given by
    // the row stays, while an empty one takes the record's.
    ProductEditTexts t = texts();
    DesktopProductEdit::fillBlankTexts(t, m_detail);
    setTexts(t);
    // For the category and the supplier the order is the other way round from the texts: the
    // record's value wins, and the earlier one stays only where the record has none.
    m_categoryId = firstNonEmptyText({ProductDialogKit::categoryId(m_detail), m_categoryId}, EmptyTexts::blankOrNull);
    m_categoryName = firstNonEmptyText({ProductDialogKit::categoryName(m_detail), m_categoryName}, EmptyTexts::blankOrNull);
    m_supplierId = firstNonEmptyText({first(m_detail, {"supplier_id", "supplierId"}), m_supplierId}, EmptyTexts::blankOrNull);
    m_supplierName = firstNonEmptyText({first(m_detail, {"supplier_name", "supplierName"}), m_supplierName}, EmptyTexts::blankOrNull);
    syncExtraSpecs(m_detail);
    // Must follow setTexts(): if the row had no retail price and the record brings 1999, the
    // baseline is 1999 rather than blank. It is taken once, so a later call cannot move it.
    if (!m_priceBaselineTaken) {
        m_baselineWholesale = m_wholesale->text().trimmed();
        m_baselineRetail = m_retail->text().trimmed();
        m_priceBaselineTaken = true;
    }
    refresh();
}

void ProductEditDialog::syncExtraSpecs(const json::object &map, const json::array &configured, bool includeExisting)
{
    m_extraSpecs = DesktopProductEdit::extraSpecRows(map, configured, includeExisting);
    // Keys of the current rows; fields under other keys are removed below. With fields a and b and
    // rows b and c, b is reused with its new value, c is created and a is deleted.
    QSet<QString> met;
    for (const ProductSpecification &row : std::as_const(m_extraSpecs)) {
        const QString key = DesktopProductEdit::specKey(row);
        // operator[] adds a null entry for an unknown key, and assigning through the reference
        // stores the new field in the hash.
        QLineEdit *&field = m_specFields[key];
        if (!field) {
            field = new QLineEdit(card());
            field->setObjectName(u"productEditSpec"_s);
            field->setProperty("specKey", key);
            field->hide();
        }
        // An extra specification is one the shop named itself: its name is the hint as it stands.
        desktopFieldDecoration(field, row.name);
        markShopText(field);
        // A later sync replaces what was typed: the fields show the values of the rows just made.
        field->setText(row.initialValue);
        met.insert(key);
    }
    for (auto it = m_specFields.begin(); it != m_specFields.end();) {
        if (met.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, so the field stays valid for events still pending,
        // while the hash forgets it at once.
        it.value()->deleteLater();
        it = m_specFields.erase(it);
    }
}

QWidget *ProductEditDialog::block(const QString &label, bool required, QWidget *field, QWidget *parent, bool shopLabel)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(desktopFieldLabel(label, required, box, shopLabel));
    column->addWidget(field);
    // Adding the field to the layout moved it from the card into the box, which now owns it. It
    // was hidden explicitly when made, and showing the box alone would not bring it back.
    field->show();
    return box;
}

QHBoxLayout *ProductEditDialog::pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1);
    // Without a right side the left one takes the whole line. The returned layout has no parent
    // until the caller adds it to one, which then owns it.
    if (right)
        row->addWidget(right, 1);
    return row;
}

QWidget *ProductEditDialog::supplierPicker(QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setObjectName(u"productEditSupplier"_s);
    picker->setFixedHeight(44);
    picker->setStyleSheet(desktopFieldStyleSheet(u"QComboBox"_s)
                          + u" QComboBox { padding: 0 11px; }"
                            " QComboBox::drop-down { border: none; width: 28px; background: transparent; }"_s);
    // The style sheet takes the platform's arrow away; the app's chevron sits in its place and lets clicks through.
    auto *arrow = new QLabel(picker);
    arrow->setPixmap(appIcon(u"chevron_down"_s, QColor(0x9CA3AF)).pixmap(14, 14));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setStyleSheet(u"background: transparent;"_s);
    auto *arrowRow = new QHBoxLayout(picker);
    arrowRow->setContentsMargins(0, 0, 12, 0);
    arrowRow->addStretch(1);
    arrowRow->addWidget(arrow, 0, Qt::AlignVCenter);
    // The shop's suppliers after the client's own first choice.
    markShopText(picker);
    // Carries an empty id, so choosing it clears the stored supplier.
    picker->addItem(lit(u"不选择"_s), QString());
    for (const Supplier &supplier : std::as_const(m_suppliers)) {
        const QString label = supplier.name.isEmpty() ? supplier.id : supplier.name;
        // Only the label is cut, to 240 px; the item's data keeps the full id.
        picker->addItem(picker->fontMetrics().elidedText(label, Qt::ElideRight, 240), supplier.id);
    }
    // A stored supplier the list does not know shows as "不选择" while its id stays, so a save without a new
    // choice sends the stored supplier back.
    picker->setCurrentIndex(std::max(0, picker->findData(m_supplierId)));
    // activated fires for a choice by the user and not for setCurrentIndex(), so building the
    // picker leaves the stored id and name alone.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        m_supplierId = picker->itemData(index).toString();
        // The name is looked up in the supplier list by id, because the item's text may be
        // shortened or be the id itself. It stays empty when no supplier is chosen.
        m_supplierName.clear();
        for (const Supplier &supplier : std::as_const(m_suppliers)) {
            if (!m_supplierId.isEmpty() && supplier.id == m_supplierId) {
                m_supplierName = supplier.name;
                break;
            }
        }
    });
    return picker;
}

void ProductEditDialog::showForm()
{
    m_formShown = true;
    // A new phone gets a heading instead of name, brand and model fields, and no condition,
    // battery or quantity. Those fields stay hidden on the card with the texts they were filled
    // with.
    const bool newPhone = isNewPhone();
    auto *content = new QWidget;
    content->setObjectName(u"productEditForm"_s);
    content->setStyleSheet(u"#productEditForm { background: white; }"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    if (newPhone) {
        const QString brand = firstNonEmptyText({m_brand->text(), first(m_detail, {"brand"})}, EmptyTexts::blankOrNull);
        const QString model = firstNonEmptyText({m_model->text(), first(m_detail, {"model"}), m_name->text()}, EmptyTexts::blankOrNull);
        // The filter drops a blank side before joining, so a brand without a model gives just the
        // brand, with no trailing space.
        auto *heading = new Text(QStringList{brand, model}.filter(QRegularExpression(u"\\S"_s)).join(u' '), content);
        heading->setObjectName(u"productEditNewPhoneHeading"_s);
        heading->setStyleSheet(u"background: #F8FAFC; border: 1px solid #E5E7EB; border-radius: 8px; padding: 12px;"
                               " font-size: 15px; font-weight: 700; color: #111827;"_s);
        column->addWidget(heading);
    } else {
        column->addWidget(block(u"商品名称"_s, true, m_name, content));
        column->addLayout(pair(block(u"品牌"_s, false, m_brand, content), block(u"型号"_s, false, m_model, content)));
    }
    // The colour carries the required mark for a new phone only.
    column->addLayout(pair(block(u"颜色"_s, newPhone, m_color, content), block(u"容量"_s, false, m_storage, content)));
    column->addWidget(block(u"IMEI / 条码"_s, false, m_imei, content));

    if (!m_extraSpecs.isEmpty()) {
        auto *section = new QWidget(content);
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(0);
        sectionColumn->addWidget(desktopFieldLabel(u"其他规格"_s, false, section));
        auto *wrap = new SpecWrap(section);
        // Follows the order of the rows rather than the hash, whose order is arbitrary.
        for (const ProductSpecification &row : std::as_const(m_extraSpecs)) {
            if (QLineEdit *field = m_specFields.value(DesktopProductEdit::specKey(row))) {
                wrap->addBlock(block(row.name, false, field, wrap, true));
            }
        }
        sectionColumn->addWidget(wrap);
        column->addWidget(section);
    }

    if (!newPhone)
        column->addLayout(pair(block(u"成色"_s, false, m_condition, content), block(u"电池健康"_s, false, m_battery, content)));
    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    // Without the right to see costs the field is never placed, and the other two prices share the
    // line.
    if (m_canViewCost)
        prices->addWidget(block(u"进货价"_s, true, m_cost, content), 1);
    prices->addWidget(block(u"调拨价"_s, false, m_wholesale, content), 1);
    prices->addWidget(block(u"零售价"_s, false, m_retail, content), 1);
    column->addLayout(prices);
    if (!newPhone)
        column->addWidget(block(u"库存数量"_s, false, m_quantity, content));

    auto *category = new QLabel(content);
    category->setObjectName(u"productEditCategory"_s);
    markShopText(category); // the category's name as the catalogue holds it
    category->setTextFormat(Qt::PlainText);
    category->setFixedHeight(44);
    category->setStyleSheet(u"background: #F1F3F5; border-radius: 8px; padding: 0 12px; font-size: 14px; color: #4B5563;"_s);
    const QString categoryText = m_categoryName.isEmpty() ? u"—"_s : m_categoryName;
    // The name is cut to 260 px here, and the tooltip below holds it in full.
    category->setText(category->fontMetrics().elidedText(categoryText, Qt::ElideRight, 260));
    category->setToolTip(m_categoryName);
    column->addLayout(pair(block(u"供应商"_s, false, supplierPicker(content), content),
                           block(m_categoryName.isEmpty() ? u"分类"_s : u"分类（只读）"_s, false, category, content)));
    column->addWidget(block(u"备注"_s, false, m_remark, content));
    column->addStretch(1);
    // Replaces the loading spinner, which the scroll area deletes.
    m_body->setWidget(content);
}

// Brings the widgets in line with the flags and the error text, and can be called at any time
// after construction. Code that changes one of those must call it, or the screen keeps the old
// state.
void ProductEditDialog::refresh()
{
    // Set on each pass because the record can change the product type after the dialog has opened.
    if (auto *title = findChild<Text *>(u"desktopDialogTitle"_s))
        title->setText(isNewPhone() ? u"编辑全新机"_s : isAccessory() ? u"编辑配件"_s : u"编辑商品"_s);
    if (!m_loading && !m_formShown)
        showForm();
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    if (auto *close = findChild<QPushButton *>(u"desktopDialogClose"_s))
        close->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    // The form is locked while a save runs: the save sends the texts it checked, and nothing typed meanwhile.
    if (m_formShown && m_body->widget())
        m_body->widget()->setEnabled(!m_saving);
    // After a failed attribute load or without a signed-in user the form is still shown, but
    // nothing can be saved from it.
    m_save->setEnabled(!m_saving && !m_loading && !m_specsLoading && m_specsLoaded && !m_specsFailed);
    m_save->setText(m_saving ? QString() : lit(u"保存"_s));
    m_saveSpinner->setVisible(m_saving);
}

void ProductEditDialog::showRefusedNumber(const QString &problem)
{
    // The field is found by comparing the message itself; a problem other than these three numbers
    // gives null and moves no focus.
    QLineEdit *field = problem == DesktopProductEdit::badPeerPriceMessage     ? m_wholesale
                       : problem == DesktopProductEdit::badRetailPriceMessage ? m_retail
                       : problem == DesktopProductEdit::badStockMessage       ? m_quantity
                                                                              : nullptr;
    // A field the form left out, such as the quantity of a new phone, cannot take the focus.
    if (!field || !field->isVisible())
        return;
    m_body->ensureWidgetVisible(field);
    field->setFocus();
    field->selectAll();
}

QCoro::Task<void> ProductEditDialog::submit()
{
    if (m_saving)
        co_return;
    QPointer<ProductEditDialog> self(this);
    // Taken before the first co_await; the check, the request and the handoff below all use this
    // one copy.
    const ProductEditDraft checked = draft();
    if (const QString problem = DesktopProductEdit::formProblem(checked); !problem.isEmpty()) {
        m_error = problem;
        refresh();
        // Comes after refresh(), which shows the message and may change the space left for the
        // form.
        showRefusedNumber(problem);
        co_return;
    }
    // Busy from here on: the account check can be a round trip, and the form is locked through it so that what
    // goes out is exactly what was checked (and a second press cannot start a second update).
    m_saving = true;
    m_error.clear();
    refresh();
    AuthResolveOptions options;
    options.requireStoreId = true;
    auto resolving = AuthContextResolver::resolve(options);
    const ResolvedAuthContext auth = co_await std::move(resolving);
    if (!self)
        co_return;
    if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
        // Unlocks the form again with the typed texts in place, as the failure branch further down
        // does.
        m_saving = false;
        m_error = DesktopProductEdit::signedOutMessage.toString();
        refresh();
        co_return;
    }
    const ProductEditDraft &d = checked;
    const ProductEditSaveValues values = DesktopProductEdit::saveValues(d, auth.userId, AppStorage::userInfo().value_or(json::object()));
    ApiPostOptions post;
    post.body = DesktopProductEdit::requestBody(d, values, auth.storeId);
    // Built before the request as a local copy. The dialog may be gone when the reply comes, and
    // the follow-up writes then need nothing from its members.
    const json::object handoff = DesktopProductEdit::handoffProduct(m_detail, d, values);
    const QString endpoint = d.isNewPhone ? u"/api/update-product.php"_s
                                          : ApiClient::instance().adminUrl(u"/complete-update-product.php"_s);
    // The success message goes on the parent, since the dialog is about to close, and the parent
    // too may be gone by then.
    QPointer<QWidget> host(parentWidget());
    std::exception_ptr failure;
    try {
        // No test of the dialog follows this wait: once the server has accepted the update, the
        // handoff and the refresh marks are written even if the dialog no longer exists.
        auto request = ApiClient::instance().post(endpoint, std::move(post));
        co_await std::move(request);
        // The four writes run together; the dialog closes when all have ended.
        auto handed = InventoryEditHandoff::enqueue(handoff, auth.userId, false);
        auto inventory = AppStorage::setBool(QString(StorageKeys::needRefreshInventory), true);
        auto home = AppStorage::setBool(QString(StorageKeys::needRefreshHome), true);
        auto dirty = DashboardRefreshHelper::markDirty();
        co_await std::move(handed);
        co_await std::move(inventory);
        co_await std::move(home);
        co_await std::move(dirty);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_saving = false;
        m_error = userFacingActionErrorMessage(failure, u"商品修改"_s);
        refresh();
        co_return;
    }
    if (host)
        AppToast::show(host, AppScope::literal(host, u"商品修改成功"_s));
    // m_saving is still set, so the buttons stay locked while the dialog closes. The accepted
    // result is what makes the entry point return true.
    accept();
}

} // namespace desktop_product_edit_dialog
} // namespace

// Gives true only when a save has been accepted; cancelling or closing gives false.
QCoro::Task<bool> showDesktopProductEditDialog(QWidget *parent, json::object item, bool canViewCost, bool isNewPhone)
{
    auto *dialog = new desktop_product_edit_dialog::ProductEditDialog(parent, std::move(item), canViewCost, isNewPhone);
    // open() returns at once and runs no nested event loop, so loading starts while the dialog
    // already shows its spinner.
    dialog->open();
    // Detached, so the wait below depends on the dialog and not on the loading. If the user closes
    // it early, the load stops at its next check.
    startDetached(dialog->bootstrap(), u"product edit"_s);
    DialogFinished finished(dialog);
    // The result is copied out here, and the dialog is not touched afterwards because it deletes
    // itself on closing.
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}
