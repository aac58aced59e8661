/*
 * Draws the new-phone stock list as a fresh widget tree from the page's state and stock model, and
 * runs the actions started from it. Handlers don't alter the drawn widgets; they change the state
 * or the model, open a route or start one of the coroutines, and the body is built again. Since
 * the page may be gone by the time a click or a reply arrives, handlers and coroutines hold it
 * through a QPointer and test that after a wait before touching the page again. Deleting, pulling
 * and F5 all end in NewPhoneStockPage::loadItems.
 */
#include "features/inventory/new_phone/new_phone_list.h"

#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/product/product_preview_payload.h"
#include "core/product/search_matcher.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/pull_to_refresh.h"
#include "features/inventory/new_phone/new_phone_sale_drawer.h"
#include "features/inventory/new_phone/new_phone_stock_model.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/inventory/sales/sale_mode_widgets.h"
#include "core/localization/record_delete_question.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace new_phone_list {


// Needed for every value put into a route: a model named "A&B" becomes "A%26B" and can't split the
// query. The encoded text is plain ASCII, so the Latin-1 conversion loses nothing.
QString encode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The name is also the selector of the style, which keeps the white rounded background on this
// frame and off its children; it must therefore be usable after "#".
QWidget *card(QWidget *parent, const QString &name)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(u"#%1 { background: #FFFFFF; border-radius: 12px; }"_s.arg(name));
    return box;
}

Text *label(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *item = new Text(text, parent);
    item->setStyleSheet(style);
    if (!name.isEmpty())
        item->setObjectName(name);
    return item;
}

// A disabled button takes the grey colours of the :disabled rule, whatever colours were passed.
QPushButton *pill(const QString &text, const QString &background, const QString &foreground, bool bold,
                  bool enabled, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setEnabled(enabled);
    button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->setMinimumHeight(30);
    button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 15px; padding: 4px 8px;"
                          " font-size: 12px; font-weight: %3; } QPushButton:disabled { background: #EEEEEE; color: #AAAAAA; }"_s
                              .arg(background, foreground, bold ? u"700"_s : u"500"_s));
    return button;
}

bool pushRoute(InventoryOperationPage &page, const QString &route)
{
    return page.pushNamed(route);
}

// Typing rebuilds the body: the search field that had the focus gets it back in the new body.
void refocusSearch(QLineEdit *edit)
{
    QPointer<QLineEdit> target(edit);
    // The zero timer waits until the event loop runs again, after the body under construction is
    // finished. With the field as context the call is dropped if another rebuild destroys it
    // first. The cursor goes to the end without a selection, so the next key adds to the text.
    QTimer::singleShot(0, edit, [target] {
        if (!target)
            return;
        target->setFocus(Qt::OtherFocusReason);
        target->end(false);
    });
}

// A card that opens the add-sale form when clicked outside its image and controls.
class UnitCard : public QFrame
{
public:
    using QFrame::QFrame;
    // Left empty for a unit without an id, which makes the card ignore clicks.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must happen inside the card, so pressing and then dragging out cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// Shows the count and cost of all loaded units, whatever the search field holds; the figures for
// the matches are in summaryCard.
QWidget *header(InventoryOperationPage &page, bool canViewCost, QWidget *parent)
{
    const InventoryOperationState &s = page.state();
    const NewPhoneStockModel &model = NewPhoneStockModel::of(page);
    QWidget *box = card(parent, u"newPhoneHeader"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    auto *texts = new QVBoxLayout;
    // Trimming after the join removes the space left by a missing part: brand "A" without a model
    // gives "A". Only when both are blank does the general title appear.
    QString title = QStringList{s.newPhoneBrand.trimmed(), s.newPhoneModel.trimmed()}.join(u' ').trimmed();
    if (title.isEmpty())
        title = u"全新机库存"_s;
    texts->addWidget(label(title, u"font-size: 17px; font-weight: 700; color: #222222;"_s, box, u"newPhoneHeaderTitle"_s));
    const QString count = AppScope::counted(&page, qint64(model.index.size()), u" 台"_s);
    // The cost appears in the text only with the cost permission; otherwise a sentence without it
    // is used.
    const QString line = canViewCost ? AppScope::t(&page, u"sentence.stockUnitsCostLine"_s, u"库存 {count}  总成本 ￥{cost}"_s,
                                                   {{u"count"_s, count}, {u"cost"_s, model.index.totalCostText()}})
                                     : AppScope::t(&page, u"sentence.stockCount"_s, u"库存 {count}"_s, {{u"count"_s, count}});
    Text *summary = label(line, u"font-size: 13px; color: #666666;"_s, box, u"newPhoneHeaderSummary"_s);
    summary->setWordWrap(true);
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    QPushButton *inbound = pill(u"+ "_s + page.translate(u"common.inbound"_s, u"入库"_s), u"#FFD84D"_s, u"#333333"_s, // joined-text: ok (a sign, then a caption)
                                true, true, box);
    inbound->setObjectName(u"newPhoneInboundButton"_s);
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(inbound, &QPushButton::clicked, box, [self] {
        if (!self)
            return;
        // Brand and model are read from the state at the moment of the click, not when the header
        // was built.
        pushRoute(*self, u"/pages/batch-entry/batch-entry?brand="_s + encode(self->state().newPhoneBrand)
                             + u"&model="_s + encode(self->state().newPhoneModel));
    });
    row->addWidget(inbound, 0, Qt::AlignTop);
    return box;
}

// The field is created anew with each build, so its text comes from the state and its focus is
// carried over by a property of the page.
QWidget *searchToolbar(InventoryOperationPage &page, QWidget *parent)
{
    InventoryOperationState &s = page.state();
    QWidget *box = card(parent, u"newPhoneSearchBar"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 8, 6);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(u"newPhoneSearchField"_s);
    edit->setFrame(false);
    edit->setPlaceholderText(page.translate(u"inventoryPage.search.newPhonePlaceholder"_s, u"搜索颜色/容量/IMEI"_s));
    if (page.isUyghur()) {
        edit->setAlignment(Qt::AlignRight);
        edit->setLayoutDirection(Qt::RightToLeft);
    }
    edit->setText(s.newPhoneSearch->text());
    QPointer<InventoryOperationPage> self(&page);
    // textEdited reports typing only, so filling the field with setText does not start a search.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [self](const QString &text) {
        if (!self)
            return;
        // Has to be set before applySearch, because the rebuild it causes reads the property to
        // decide whether the new field takes the focus.
        self->setProperty("newPhoneSearchFocused", true);
        NewPhoneStockPage::applySearch(*self, text);
    });
    row->addWidget(edit, 1);
    if (page.property("newPhoneSearchFocused").toBool()) {
        // Reset at once, so that a later rebuild with another cause, such as a finished reload,
        // does not pull the focus into the field.
        page.setProperty("newPhoneSearchFocused", false);
        refocusSearch(edit);
    }
    // Clearing does not set the focus property, so the rebuilt field stays without focus.
    if (!s.newPhoneSearch->text().isEmpty()) {
        auto *clear = new QToolButton(box);
        clear->setObjectName(u"newPhoneSearchClear"_s);
        clear->setText(u"×"_s);
        clear->setAutoRaise(true);
        QObject::connect(clear, &QToolButton::clicked, box, [self] {
            if (self)
                NewPhoneStockPage::applySearch(*self, QString());
        });
        row->addWidget(clear);
    }
    auto *scan = new QToolButton(box);
    scan->setObjectName(u"newPhoneScanButton"_s);
    scan->setIcon(appIcon(u"barcode"_s, QColor(0x66, 0x66, 0x66)));
    scan->setToolTip(page.literal(u"扫码搜索"_s));
    scan->setAutoRaise(true);
    // No test of the page is needed here, as scanSearch begins with one.
    QObject::connect(scan, &QToolButton::clicked, box, [self] {
        startDetached(NewPhoneList::scanSearch(self), u"new-phone scan search"_s);
    });
    row->addWidget(scan);
    return box;
}

// Counts what the search has left: with 12 units loaded and 3 matching, the header says 12 and
// this card says 3.
QWidget *summaryCard(InventoryOperationPage &page, bool canViewCost, QWidget *parent)
{
    const NewPhoneStockModel &model = NewPhoneStockModel::of(page);
    QWidget *box = card(parent, u"newPhoneSummary"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 8, 14, 8);
    row->addWidget(label(AppScope::t(&page, u"sentence.inStockCountLine"_s, u"在库数量: {count} 台"_s,
                                     {{u"count"_s, QString::number(model.visible.items.size())}}),
                         u"font-size: 13px; color: #333333;"_s, box, u"newPhoneSummaryCount"_s));
    row->addStretch(1);
    if (canViewCost) {
        row->addWidget(label(AppScope::t(&page, u"sentence.inStockCostLine"_s, u"在库成本:{cost}元"_s,
                                         {{u"cost"_s, model.visible.visibleTotalCost}}),
                             u"font-size: 13px; color: #1E6FD9;"_s, box, u"newPhoneSummaryCost"_s));
    }
    return box;
}

// The first remark of the unit's description or notes attribute rows, then of its remark fields, that is not an
// internal marker.
QString listRemark(const json::object &unit)
{
    // Attribute rows come before the plain fields; a blank or internal text is passed over and the
    // next row is tried.
    for (const ProductSpecification &row : extractProductSpecifications(unit)) {
        if (row.fieldKey != u"description"_s && row.fieldKey != u"notes"_s)
            continue;
        const QString text = row.initialValue.trimmed();
        if (!text.isEmpty() && !isInternalProductDescription(text))
            return text;
    }
    // Each key is asked for separately. Passing all four at once would stop at the first filled
    // one, and an internal marker under "remark" would then hide a real text under "notes".
    for (std::string_view key : {"remark", "notes", "note", "description"}) {
        const QString text = firstNonEmptyText(unit, {key}, EmptyTexts::blankOrNull);
        if (!text.isEmpty() && !isInternalProductDescription(text))
            return text;
    }
    return {};
}

// Lays out up to three price pills; an empty value leaves its pill out.
QWidget *priceLine(InventoryOperationPage &page, bool canViewCost, const QString &cost, const QString &retail,
                   const QString &peer, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString yuan = page.translate(u"common.currencyYuan"_s, u"元"_s);
    const auto add = [&](const QString &key, const QString &fallback, const QString &value, const QString &color,
                         const QString &name) {
        if (value.isEmpty())
            return;
        row->addWidget(label(page.translate(key, fallback) + u"¥"_s + value + yuan,
                             u"font-size: 12px; color: %1; background: #F6F7F9; border-radius: 8px; padding: 2px 6px;"_s.arg(color),
                             line, name));
    };
    if (canViewCost)
        add(u"inventoryPage.product.cost"_s, u"成本"_s, cost, u"#1E6FD9"_s, u"newPhoneCostPill"_s);
    add(u"inventoryPage.product.transfer"_s, u"同行"_s, peer, u"#E74C3C"_s, u"newPhonePeerPill"_s);
    add(u"inventoryPage.product.retail"_s, u"零售"_s, retail, u"#F39C12"_s, u"newPhoneRetailPill"_s);
    row->addStretch(1);
    // The stretch counts as an item of the layout, so a count of 1 means that no pill was added
    // and the line would be blank.
    if (row->count() == 1)
        line->hide();
    return line;
}

// Builds one unit's card: picture on the left, texts and prices beside it, and the action buttons
// the permissions allow at the bottom.
QWidget *unitCard(InventoryOperationPage &page, const json::object &stored, bool canDelete, bool canSell,
                  bool canViewCost, QWidget *parent)
{
    const InventoryOperationState &s = page.state();
    // The handlers below capture this normalized copy by value, so they stay valid when a reload
    // replaces the model's units while the card still exists.
    const json::object unit = NewPhoneStock::normalizeItem(stored, NewPhoneStockModel::keyOf(s));
    const QString productId = firstNonEmptyText(unit, {"id", "product_id"}, EmptyTexts::blankOrNull);
    const QString code = firstNonEmptyText(unit, {"imei", "barcode"}, EmptyTexts::blankOrNull);
    QString title = QStringList{firstNonEmptyText(unit, {"color"}, EmptyTexts::blankOrNull),
                                firstNonEmptyText(unit, {"storage"}, EmptyTexts::blankOrNull)}.join(u"  "_s).trimmed();
    // Remembered before the fallback is filled in: the word for "unknown" must neither be marked
    // as shop text nor name the unit in the delete question.
    const bool titleIsTheShops = !title.isEmpty();
    if (title.isEmpty())
        title = page.translate(u"common.unknown"_s, u"未知"_s);
    // A unit without any quantity is shown as one piece.
    const QString stock = firstNonEmptyText({firstNonEmptyText(unit, {"quantity", "stock_quantity",
                                                                      "inventory_quantity"}, EmptyTexts::blankOrNull),
                                             u"1"_s});
    const QString remark = listRemark(unit);
    // The cost falls back to "0", so its pill is present for everyone allowed to see it, while
    // missing peer and retail prices leave theirs out.
    const QString cost = firstNonEmptyText({firstNonEmptyText(unit, {"cost_price", "cost"}, EmptyTexts::blankOrNull),
                                            u"0"_s});
    const QString peer = NewPhoneStock::firstOptionalPriceText(
        {member(unit, "transfer_price"), member(unit, "transfer"), member(unit, "wholesale_price")});
    const QString retail = NewPhoneStock::firstOptionalPriceText(
        {member(unit, "retail_price"), member(unit, "retail"), member(unit, "sale_price")});
    // Sizes are given for a page 750 wide and scaled to the real one. A page that has no width yet
    // is treated as 750.
    const int width = page.width() > 0 ? page.width() : 750;
    const auto rpx = [width](double x) { return int(x * width / 750.0); };

    auto *box = new UnitCard(parent);
    box->setObjectName(u"newPhoneUnitCard"_s);
    box->setProperty("productId", productId);
    box->setStyleSheet(u"#newPhoneUnitCard { background: #FFFFFF; border-radius: 12px; }"_s);
    QPointer<InventoryOperationPage> self(&page);
    // Without an id the add-sale form has nothing to open, so the card gets neither the hand
    // cursor nor a tap.
    if (!productId.isEmpty()) {
        box->setCursor(Qt::PointingHandCursor);
        box->onTap = [self, unit, productId] {
            if (self)
                pushRoute(*self, appendProductPreviewToRoute(u"/pages/add-sale/add-sale?productId="_s + encode(productId), unit));
        };
    }
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    const QStringList images = inventory_operation::detailImages(unit, s.failedImageUrls);
    if (!images.isEmpty()) {
        AppNetworkImageOptions options;
        // The requested 300 by 400 has the same 3:4 shape as the widget below.
        options.cacheWidth = 300;
        options.cacheHeight = 400;
        options.qiniuVariant = AppQiniuImageVariant::inventoryCard;
        options.cacheNamespace = u"inventory_operation"_s;
        options.borderRadius = 8;
        const QString url = images.front();
        options.onError = [self, url] {
            if (self)
                self->markProductImageInvalid(url);
        };
        auto *image = new AppNetworkImage(url, options);
        // On a page 375 wide the side is 126 * 375 / 750 = 63 and the height 63 / 0.75 = 84; on
        // one 750 wide they are 140 and 186, the fraction being cut off.
        const int side = page.width() > 420 ? rpx(140) : rpx(126);
        image->setFixedSize(side, int(side / 0.75));
        // The picture answers its own clicks (the preview), so they never reach the card (the add-sale form).
        QWidget *picture = sale_mode_widgets::tapArea(box, image, [self, images] {
            startDetached(NewPhoneList::previewPictures(self, images, 0), u"new-phone unit preview"_s);
        }, u"newPhoneUnitPicture"_s);
        // The tap area is held to the size of the image; a larger one would take clicks meant for
        // the card.
        picture->setFixedSize(image->size());
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    Text *titleText = label(title, u"font-size: 15px; font-weight: 700; color: #222222;"_s, box, u"newPhoneUnitTitle"_s);
    if (titleIsTheShops)
        titleText->setShopText(title);
    titleRow->addWidget(titleText, 1);
    titleRow->addWidget(label(AppScope::t(&page, u"sentence.stockTai"_s, u"库存 {count} 台"_s, {{u"count"_s, stock}}),
                              u"font-size: 11px; color: #8A6D00; background: #FFF6D6; border-radius: 8px; padding: 2px 6px;"_s,
                              box));
    texts->addLayout(titleRow);
    if (!remark.isEmpty()) {
        // Caption and remark are separate runs, so that only the remark carries the shop mark.
        TextSpan remarkRun{remark};
        remarkRun.shop = true;
        Text *remarkText = label(QString(), u"font-size: 12px; color: #777777;"_s, box, u"newPhoneUnitRemark"_s);
        remarkText->setSpan(TextSpan{QString(), {TextSpan{u"备注："_s}, remarkRun}});
        texts->addWidget(remarkText);
    }
    if (!code.isEmpty()) {
        auto *codeRow = new QHBoxLayout;
        codeRow->addWidget(label(u"IMEI"_s, u"font-size: 12px; color: #999999;"_s, box));
        codeRow->addWidget(label(code, u"font-size: 12px; color: #333333; font-family: monospace;"_s, box,
                                 u"newPhoneUnitCode"_s), 1);
        auto *copy = new QToolButton(box);
        copy->setObjectName(u"newPhoneCopyCode"_s);
        copy->setText(page.translate(u"common.copy"_s, u"复制"_s));
        copy->setAutoRaise(true);
        // The code is copied even if the page has gone; only the toast needs the page.
        QObject::connect(copy, &QToolButton::clicked, box, [self, code] {
            QGuiApplication::clipboard()->setText(code);
            if (self)
                AppToast::show(self, self->translate(u"common.copied"_s, u"已复制"_s));
        });
        codeRow->addWidget(copy);
        texts->addLayout(codeRow);
    }
    texts->addWidget(priceLine(page, canViewCost, cost, retail, peer, box));
    // The column is at least as tall as the picture: the room left goes above the actions, not into the texts.
    texts->addStretch(1);

    // Actions are first collected as data, so that permissions can leave some out and the order
    // can be reversed before any button exists.
    struct Action {
        QString name, text, background, foreground;
        bool bold;
        std::function<void()> run;
    };
    // Every action needs the product id, so without one the buttons are drawn but disabled.
    const bool has = !productId.isEmpty();
    QList<Action> actions;
    if (canDelete) {
        // The question names the unit by its code, else by its colour and storage, and gets empty
        // text when it has neither.
        actions.append({u"delete"_s, page.translate(u"common.delete"_s, u"删除"_s), u"#FDECEC"_s, u"#E74C3C"_s, false,
                        [self, productId, name = !code.isEmpty() ? code : (titleIsTheShops ? title : QString())] {
                            startDetached(NewPhoneList::deleteProduct(self, productId, name), u"new-phone delete"_s);
                        }});
    }
    actions.append({u"print"_s, page.translate(u"inventoryPage.product.print"_s, u"打印"_s), u"#F1F2F4"_s, u"#555555"_s, false,
                    [self, unit, productId] {
                        if (self)
                            pushRoute(*self, appendProductPreviewToRoute(
                                                 u"/pkg-tools/barcode-print/barcode-print?productId="_s + encode(productId), unit));
                    }});
    actions.append({u"promote"_s, page.translate(u"inventoryPage.product.promote"_s, u"推广"_s), u"#E8F7EE"_s, u"#27AE60"_s, false,
                    [self, unit] { startDetached(NewPhoneList::promote(self, unit), u"new-phone promote"_s); }});
    // Editing depends on the delete permission, like the delete button; there is no separate check
    // for it.
    if (canDelete) {
        actions.append({u"edit"_s, page.translate(u"common.edit"_s, u"编辑"_s), u"#EAF2FD"_s, u"#1E6FD9"_s, false,
                        [self, productId] {
                            if (self)
                                pushRoute(*self, u"/pages/product-edit/product-edit?id="_s + encode(productId) + u"&type=new"_s);
                        }});
    }
    if (canSell) {
        actions.append({u"sell"_s, page.translate(u"common.outbound"_s, u"出库"_s), u"#FFD84D"_s, u"#333333"_s, true,
                        [self, unit] {
                            if (self)
                                NewPhoneSaleDrawer::open(*self, unit);
                        }});
    }
    // Mirrors the row for right-to-left reading: delete, print, promote, edit, sell becomes sell,
    // edit, promote, print, delete.
    if (page.isUyghur())
        std::reverse(actions.begin(), actions.end());
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(6);
    for (const Action &action : actions) {
        QPushButton *button = pill(action.text, action.background, action.foreground, action.bold, has, box);
        button->setObjectName(u"newPhoneAction_"_s + action.name);
        // The connection keeps its own copy of the function, since the list of actions ends with
        // this call; the card as context ends the connection with it.
        QObject::connect(button, &QPushButton::clicked, box, action.run);
        actionRow->addWidget(button, 1);
    }
    texts->addLayout(actionRow);
    row->addLayout(texts, 1);
    return box;
}

} // namespace new_phone_list
} // namespace

namespace NewPhoneList {

using namespace new_phone_list;

// Returns a new scroll area with the page as parent on each call; placing it and removing the
// previous one is left to the caller. Permissions are read once here and passed down, so a changed
// permission shows with the next build.
QWidget *build(InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    const NewPhoneStockModel &model = NewPhoneStockModel::of(page);
    const bool canViewCost = InventoryOperationPage::hasPermission("can_view_cost");
    const bool canDelete = InventoryOperationPage::hasPermission("can_delete");
    const bool canSell = InventoryOperationPage::hasPermission("can_sell");

    auto *scroll = new QScrollArea(&page);
    scroll->setObjectName(u"newPhoneDetailBody"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(u"newPhoneDetailContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(header(page, canViewCost, content));
    if (!s.inlineMessage.isEmpty()) {
        QWidget *message = InventoryOperationPage::messageCard(page.literal(s.inlineMessage), content);
        message->setObjectName(u"newPhoneInlineMessage"_s);
        column->addWidget(message);
    }
    // Depends on the loaded units, not the matching ones: a search without matches must keep the
    // field in which it can be changed.
    if (model.index.size() > 0) {
        column->addWidget(searchToolbar(page, content));
        if (!s.newPhoneSearch->text().isEmpty())
            column->addWidget(summaryCard(page, canViewCost, content));
    }
    // The loading card is for the first load only. During a reload the units already there stay on
    // screen.
    if (s.newPhoneLoading && model.index.size() == 0) {
        QWidget *loading = card(content, u"newPhoneLoading"_s);
        auto *row = new QHBoxLayout(loading);
        auto *ring = new QProgressBar(loading);
        // An empty range turns the bar into a busy indicator without a percentage.
        ring->setRange(0, 0);
        ring->setFixedWidth(60);
        ring->setTextVisible(false);
        row->addStretch(1);
        row->addWidget(ring);
        row->addWidget(label(u"正在同步全新机库存..."_s, u"font-size: 13px; color: #666666;"_s, loading));
        row->addStretch(1);
        column->addWidget(loading);
    } else if (model.visible.items.isEmpty()) {
        auto *empty = new QWidget(content);
        empty->setObjectName(u"newPhoneEmpty"_s);
        auto *box = new QVBoxLayout(empty);
        box->setContentsMargins(0, 40, 0, 40);
        auto *picture = new QLabel(empty);
        picture->setPixmap(appIcon(u"inventory"_s, QColor(0xB0, 0xB4, 0xBA)).pixmap(48, 48));
        box->addWidget(picture, 0, Qt::AlignHCenter);
        // A search of spaces alone counts as no search, so the text then says that there is no
        // stock, not that nothing matches.
        const QString text = s.newPhoneSearch->trimmed().isEmpty()
                                 ? page.translate(u"newPhoneDetailPage.empty"_s, u"暂无库存"_s)
                                 : page.literal(u"暂无匹配商品"_s);
        box->addWidget(label(text, u"font-size: 14px; color: #999999;"_s, empty, u"newPhoneEmptyText"_s), 0,
                       Qt::AlignHCenter);
        column->addWidget(empty);
    } else {
        // The visible items are positions in model.index, so both must come from the same state of
        // the model.
        for (int index : model.visible.items)
            column->addWidget(unitCard(page, model.index.unit(index), canDelete, canSell, canViewCost, content));
    }
    // Takes up the spare height, so that a few cards stay at the top and are not stretched.
    column->addStretch(1);
    scroll->setWidget(content);
    // The list can always be pulled to load the units again; F5 does the same from the keyboard.
    auto *pull = new PullToRefresh(scroll);
    // The indicator's state comes from the model, because each build makes a new indicator that
    // would otherwise forget a refresh under way.
    pull->setRefreshing(model.pullRefreshing);
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(pull, &PullToRefresh::refreshRequested, scroll, [self] {
        startDetached(NewPhoneList::refreshByPull(self), u"new-phone pull refresh"_s);
    });
    // The shortcut belongs to the page and outlives the body, so it is created once. A second one
    // with the same key would make F5 ambiguous, and Qt would then no longer emit activated.
    if (!page.findChild<QShortcut *>(u"newPhoneReload"_s, Qt::FindDirectChildrenOnly)) {
        auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), &page);
        reload->setObjectName(u"newPhoneReload"_s);
        reload->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(reload, &QShortcut::activated, &page, [self] {
            if (self)
                startDetached(NewPhoneStockPage::loadItems(self), u"new-phone reload"_s);
        });
    }
    NewPhoneSaleDrawer::sync(page);
    return scroll;
}

// Holds the refreshing flag for the length of one reload, so the indicator stays on across the
// rebuilds in between.
QCoro::Task<void> refreshByPull(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    NewPhoneStockModel &model = NewPhoneStockModel::of(*page);
    // A second pull during a running refresh is ignored; otherwise the first to finish would
    // switch the indicator off too early.
    if (model.pullRefreshing)
        co_return;
    model.pullRefreshing = true;
    // The flag lies in the model and not in the state, so an update that changes nothing is used
    // to have it shown.
    page->state().update([] {});
    co_await NewPhoneStockPage::loadItems(page);
    if (!page)
        co_return;
    // The model is looked up again after the wait instead of reusing the reference taken before
    // it.
    NewPhoneStockModel::of(*page).pullRefreshing = false;
    page->state().update([] {});
}

QCoro::Task<void> previewPictures(QPointer<InventoryOperationPage> page, QStringList images, int index)
{
    // A click that arrives after the page was hidden opens nothing.
    if (!page || !page->isVisible() || images.isEmpty())
        co_return;
    co_await showAppImagePreview(page, std::move(images), index);
    // Like every page opened above the list, the preview brings the units up to date when it closes.
    if (page)
        page->didPopNext();
}

// Asks first, then deletes on the backend, then reloads. An empty failure text stands for success,
// and the outcome is reported only if the page still exists.
QCoro::Task<void> deleteProduct(QPointer<InventoryOperationPage> page, QString productId, QString name)
{
    if (!page)
        co_return;
    AppConfirmDialogOptions options;
    options.title = u"删除商品"_s;
    options.message = newPhoneUnitDeleteQuestion(name, u"删除后不可恢复，确认继续吗？"_s);
    options.confirmText = u"删除"_s;
    options.confirmTextColor = QColor(0xE6, 0x4A, 0x19);
    const bool confirmed = co_await showAppConfirmDialog(page, std::move(options));
    if (!confirmed || !page)
        co_return;
    // Set only after the answer, so a cancelled question leaves the state untouched, including an
    // older message.
    page->state().update([&] {
        page->state().busy = true;
        page->state().inlineMessage.clear();
    });
    QString failure;
    try {
        ApiPostOptions post;
        post.body["product_id"] = toJsonString(productId);
        auto request = ApiClient::instance().post(u"/api/delete-product.php"_s, std::move(post));
        co_await std::move(request);
        const auto needRefreshInventoryKey = QString(StorageKeys::needRefreshInventory);
        // Written before the page is tested, so the mark is stored even when the user has left the
        // page during the request.
        co_await AppStorage::setBool(needRefreshInventoryKey, true);
    } catch (const std::exception &error) {
        failure = userFacingActionErrorMessage(error, u"删除"_s);
    }
    if (!page)
        co_return;
    if (failure.isEmpty()) {
        AppToast::show(page, page->literal(u"商品已删除"_s));
        // The busy flag stays on during this reload and is cleared only after it, so the deleted
        // unit is not offered again as if the page were idle.
        co_await NewPhoneStockPage::loadItems(page);
    } else {
        AppToast::show(page, page->literal(failure));
        // The toast passes, while this text stays in the list as a message card until something
        // clears it, such as the next confirmed delete.
        page->state().update([&] { page->state().inlineMessage = failure; });
    }
    if (page)
        page->state().update([&] { page->state().busy = false; });
}

// Puts a scanned code into the search field as if it had been typed. A cancelled or blank scan
// leaves the current search as it is.
QCoro::Task<void> scanSearch(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    const QString purpose = page->literal(u"扫码搜索"_s);
    std::optional<QString> scanned;
    // A scan function set on the page takes precedence over the general scan page; both yield an
    // optional text.
    if (const InventoryOperationPage::ScanFunction &scan = page->scanFunction()) {
        auto task = scan(page, purpose);
        scanned = co_await std::move(task);
    } else {
        auto task = openAppScanPage(page, purpose);
        scanned = co_await std::move(task);
    }
    const QString result = scanned.value_or(QString()).trimmed();
    if (result.isEmpty() || !page)
        co_return;
    // When normalizing leaves nothing, the raw text is searched for, so an unusual code still gets
    // an answer.
    QString code = SearchMatcher::normalizeScannedResult(result);
    if (code.isEmpty())
        code = result;
    NewPhoneStockPage::applySearch(*page, code);
    // applySearch has updated the visible units by the time it returns, so an empty list here
    // means that nothing matched.
    if (NewPhoneStockModel::of(*page).visible.items.isEmpty())
        AppToast::show(page, page->literal(u"暂无匹配商品"_s));
}

// Passes the unit to the share page in two ways, in the preferences and in the route, both with
// the same payload.
QCoro::Task<void> promote(QPointer<InventoryOperationPage> page, json::object unit)
{
    if (!page)
        co_return;
    json::object payload = unit;
    const QString name = getProductDisplayName(unit);
    payload["name"] = toJsonString(name);
    payload["display_name"] = toJsonString(name);
    // The first filled field wins: without an IMEI but with barcode "B1" the code is "B1", and the
    // id is the last resort.
    payload["code"] = toJsonString(firstNonEmptyText(unit, {"imei", "barcode", "id"}, EmptyTexts::blankOrNull));
    // Stored before the push, so the data is in place when the share page opens.
    co_await AppStorage::setJson(u"shareProductData"_s, payload);
    // The page may have closed, or may have no navigator, in which case the stored data remains
    // and no page opens.
    if (!page || !page->navigator())
        co_return;
    auto pushed = page->navigator()->push(u"/pkg-tools/product-share/product-share?productData="_s
                                          + encode(toJsonText(payload)));
    (void)co_await std::move(pushed);
}

} // namespace NewPhoneList
