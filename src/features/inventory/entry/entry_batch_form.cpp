/*
 * Builds the widgets of the batch stock-in step: a scrolling form for the phone being composed,
 * the pending phones below it, and a separate bar that submits them. The widgets are drawn from
 * the page's state as it stands at build time, so a change to that state shows up through a new
 * build. Two things move without one: text fields bound to the state's text values, and the add
 * button, which listens to those values. Clicks change nothing directly except the attribute edit
 * mode; they hand over to EntryBatch and the other entry helpers. Handlers hold the page through a
 * QPointer and test it first, and the longer actions run as detached coroutines.
 */
#include "features/inventory/entry/entry_batch_form.h"

#include "core/localization/composed_sentence.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_batch.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace entry_batch_form {

// Shared by gradientButton and by the handler in build that restyles the add button while the user
// types, so a button looks the same whichever of the two styled it last.
const QString enabledButtonStyle = QStringLiteral(
    "QPushButton { border: none; border-radius: 10px; color: #222222; font-size: 15px; font-weight: 600; "
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #FFE45C, stop:1 #FFB300); }");
const QString disabledButtonStyle = QStringLiteral(
    "QPushButton { border: none; border-radius: 10px; color: #999999; font-size: 15px; background: #EEEEEE; }");
const QString fieldStyle = QStringLiteral(
    "QLineEdit { background: #F7F7F7; border: 1px solid #EEEEEE; border-radius: 6px; padding: 6px 8px; }");

// The batch's gradient button: yellow to amber while enabled, flat grey otherwise, "..." while loading.
QPushButton *gradientButton(InventoryOperationPage &page, bool enabled, const QString &label, int height, bool loading,
                            QWidget *parent)
{
    auto *button = new QPushButton(loading ? QStringLiteral("...") : page.literal(label), parent);
    // Keeps the label as passed in, before page.literal, even while the button shows "...". Code
    // that changes the text later has to change this property with it, as the add button's handler
    // does.
    button->setProperty("sourceText", label);
    button->setFixedHeight(height);
    button->setEnabled(enabled && !loading);
    button->setCursor(Qt::PointingHandCursor);
    // The style sheets have no disabled rule of their own, so the look is picked by the same
    // condition that enables the button. Changing one without the other would give a grey button
    // that reacts or a yellow one that does not.
    button->setStyleSheet(enabled && !loading ? enabledButtonStyle : disabledButtonStyle);
    return button;
}

// Puts a caption above a control in one cell. Adding the control to the cell's layout also makes
// the cell its parent, so callers may create it under another widget first. `required` only draws
// the red star; it checks nothing, and whether a phone can be added is decided by
// EntryBatch::canAddItem.
QWidget *labelled(const QString &label, QWidget *control, QWidget *parent, bool required = false)
{
    auto *cell = new QWidget(parent);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new Text(label, cell);
    title->setStyleSheet(QStringLiteral("font-size: 13px; color: #555555;"));
    auto *line = new QHBoxLayout;
    line->setSpacing(2);
    if (required) {
        auto *star = new QLabel(QStringLiteral("*"), cell);
        star->setStyleSheet(QStringLiteral("color: #E53935;"));
        line->addWidget(star);
    }
    line->addWidget(title);
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(control);
    return cell;
}

// Makes a styled line edit tied to one of the state's text values. `value` is the state's own
// object, not a copy, which is why other code can watch the same value for changes, as the add
// button does.
QLineEdit *textField(InventoryOperationPage &page, InventoryTextValue *value, const QString &hint, const char *name,
                     QWidget *parent, bool money = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(page.literal(hint));
    edit->setStyleSheet(fieldStyle);
    // Money mode is set up before the binding, so the field is already a money field when the
    // state's value is attached.
    if (money)
        AppNumberField::makeMoney(edit);
    bindLineEdit(edit, value);
    return edit;
}

// A 76 x 76 photo box: the picture with a small "×" that deletes it, or a dashed box with a plus and `emptyLabel`.
QWidget *photoBox(InventoryOperationPage &page, const QString &url, const QString &emptyLabel, const char *name,
                  std::function<void()> pick, std::function<void()> remove, QWidget *parent)
{
    // The children are placed by fixed geometry, without a layout, so the box size and the numbers
    // below have to change together. The two inner buttons have the same object names in every
    // photo box; only the box carries the caller's name, so a lookup should start from the box.
    auto *box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(76, 76);
    // Without a picture there is nothing to delete, so this branch makes the pick button alone and
    // leaves `remove` unused.
    if (url.isEmpty()) {
        auto *empty = new QPushButton(QStringLiteral("+\n") + page.literal(emptyLabel), box);
        empty->setObjectName(QStringLiteral("entryBatchPhotoPick"));
        empty->setGeometry(0, 0, 76, 76);
        empty->setCursor(Qt::PointingHandCursor);
        empty->setStyleSheet(QStringLiteral("QPushButton { border: 1px dashed #CCCCCC; border-radius: 8px; background: #FAFAFA; "
                                            "color: #999999; font-size: 10px; }"));
        QObject::connect(empty, &QPushButton::clicked, empty, [pick] { pick(); });
        return box;
    }
    AppNetworkImageOptions options;
    options.borderRadius = 8;
    options.cacheNamespace = QStringLiteral("inventory_operation");
    auto *image = new AppNetworkImage(url, options, box);
    image->setGeometry(0, 0, 76, 76);
    // A transparent button over the whole picture takes the click that chooses a new photo.
    // Siblings created later lie on top in Qt, so the order picture, this button, "×" matters:
    // created after the "×", this one would cover it and swallow its clicks.
    auto *repick = new QPushButton(box);
    repick->setObjectName(QStringLiteral("entryBatchPhotoPick"));
    repick->setGeometry(0, 0, 76, 76);
    repick->setFlat(true);
    repick->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    QObject::connect(repick, &QPushButton::clicked, repick, [pick] { pick(); });
    auto *close = new QPushButton(QStringLiteral("×"), box);
    close->setObjectName(QStringLiteral("entryBatchPhotoDelete"));
    // 76 - 20 = 56 puts the 20 pixel button flush in the upper right corner, and a radius of 10,
    // half its size, makes it round.
    close->setGeometry(56, 0, 20, 20);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; background: rgba(0,0,0,0.55); "
                                        "color: white; font-size: 12px; }"));
    QObject::connect(close, &QPushButton::clicked, close, [remove] { remove(); });
    return box;
}

// A small label for one attribute of a pending phone. `active` only picks amber instead of grey;
// the pending cards use it to set the colour apart from the storage.
QWidget *tag(const QString &text, bool active, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("entryBatchTag"));
    // By default QLabel guesses whether a text is rich text. Plain text makes a value such as
    // "<b>8</b>" appear exactly as it was entered.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(active ? QStringLiteral("background: #FFF3C4; color: #8A5A00; border-radius: 4px; padding: 2px 8px; font-size: 12px;")
                                : QStringLiteral("background: #F2F2F2; color: #555555; border-radius: 4px; padding: 2px 8px; font-size: 12px;"));
    return label;
}

// The label goes through page.literal, while `text` is shown unchanged, so the caller supplies the
// currency sign along with the amount.
QWidget *priceChip(InventoryOperationPage &page, const QString &label, const QString &text, QWidget *parent)
{
    auto *chip = new QLabel(page.literal(label) + QStringLiteral(" ") + text, parent);
    chip->setObjectName(QStringLiteral("entryBatchPriceChip"));
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(QStringLiteral("background: #FAFAFA; color: #333333; border-radius: 4px; padding: 2px 6px; font-size: 12px;"));
    return chip;
}

// Draws the pending list, one card per phone in list order, or a hint when the list is empty. It
// only reads the JSON items; adding, removing, photo changes and submission are left to
// EntryBatch, which works on the same list.
QWidget *pendingSection(InventoryOperationPage &page, QWidget *parent)
{
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("entryBatchPending"));
    // Lets a plain QWidget paint the background from its style sheet. The selector by object name
    // keeps the white rounded box from being applied to the child widgets as well.
    section->setAttribute(Qt::WA_StyledBackground);
    section->setStyleSheet(QStringLiteral("#entryBatchPending { background: #FFFFFF; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    if (s.pendingBatchItems.empty()) {
        auto *empty = new Text(QStringLiteral("还没有待提交的机型，先录入一台并加入列表"), section);
        empty->setObjectName(QStringLiteral("entryBatchPendingEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: #999999; font-size: 13px; padding: 18px;"));
        column->addWidget(empty);
        return section;
    }
    auto *header = new QHBoxLayout;
    auto *title = new Text(QStringLiteral("待入库列表"), section);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #222222;"));
    header->addWidget(title);
    auto *badge = new QLabel(page.literal(countSentence(QStringLiteral("sentence.phones"), QStringLiteral("{count} 台"),
                                                        qint64(s.pendingBatchItems.size()))), section);
    badge->setObjectName(QStringLiteral("entryBatchPendingCount"));
    badge->setStyleSheet(QStringLiteral("background: #FFF3C4; color: #8A5A00; border-radius: 9px; padding: 1px 8px; font-size: 12px;"));
    header->addWidget(badge);
    header->addStretch(1);
    column->addLayout(header);
    for (std::size_t i = 0; i < s.pendingBatchItems.size(); ++i) {
        // Entries have to be JSON objects. The reference is meant for this pass of the loop only,
        // which is why the click handlers below capture the index and not the item.
        const json::object &item = s.pendingBatchItems[i].as_object();
        // The handlers address a phone by its position at build time. With three phones, removing
        // index 0 turns the old 1 and 2 into 0 and 1, so the cards have to be rebuilt whenever the
        // list changes, or a click would reach the wrong phone.
        const int index = int(i);
        // Reads one field as trimmed text. A value of blanks therefore counts as empty in the
        // checks below: a colour of "  " gets no tag.
        const auto text = [&item](std::string_view key) { return valueText(item.if_contains(key)).trimmed(); };
        auto *card = new QWidget(section);
        card->setObjectName(QStringLiteral("entryBatchPendingItem"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#entryBatchPendingItem { background: #FCFCFC; border: 1px solid #F0F0F0; border-radius: 10px; }"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(10, 8, 10, 8);
        auto *info = new QVBoxLayout;
        info->setSpacing(6);
        auto *tags = new QHBoxLayout;
        tags->setSpacing(6);
        if (!text("color").isEmpty())
            tags->addWidget(tag(text("color"), true, card));
        if (!text("storage").isEmpty())
            tags->addWidget(tag(text("storage"), false, card));
        tags->addStretch(1);
        auto *remove = new QPushButton(QStringLiteral("×"), card);
        remove->setObjectName(QStringLiteral("entryBatchRemove"));
        remove->setFixedSize(22, 22);
        remove->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #DDDDDD; border-radius: 11px; background: white; color: #888888; }"));
        QObject::connect(remove, &QPushButton::clicked, remove, [self, index] {
            if (self)
                EntryBatch::removeItem(*self, index);
        });
        tags->addWidget(remove);
        info->addLayout(tags);
        if (!text("imei").isEmpty()) {
            auto *imei = new QLabel(QStringLiteral("IMEI ") + text("imei"), card);
            imei->setStyleSheet(QStringLiteral("font-size: 12px; color: #666666;"));
            info->addWidget(imei);
        }
        auto *prices = new QHBoxLayout;
        prices->setSpacing(6);
        // The purchase price chip is drawn unconditionally, so a blank cost would leave a lone
        // "￥". The peer and retail prices below are optional and get a chip only when they hold a
        // price.
        prices->addWidget(priceChip(page, QStringLiteral("进货价"), QStringLiteral("￥") + text("cost_price"), card));
        for (const auto &[label, key] : {std::pair{QStringLiteral("同行价"), "transfer_price"},
                                         std::pair{QStringLiteral("零售价"), "retail_price"}}) {
            // optionalPriceValue takes a pointer to a JSON value, so the trimmed text is wrapped
            // again for the check. The result only decides whether the chip appears; the chip
            // shows the stored text, not the parsed number.
            const json::value price = toJsonString(text(key));
            if (inventory_operation::optionalPriceValue(&price))
                prices->addWidget(priceChip(page, label, QStringLiteral("￥") + text(key), card));
        }
        prices->addStretch(1);
        info->addLayout(prices);
        // A missing list gives a null pointer and is treated like an empty one: no row is added,
        // so the card has no gap there.
        if (const json::array *specs = memberArray(item, "customSpecsList"); specs && !specs->empty()) {
            auto *specRow = new QHBoxLayout;
            specRow->setSpacing(6);
            for (const json::value &pair : *specs) {
                const QString name = valueText(member(pair, "name"));
                const QString value = valueText(member(pair, "value"));
                // The attribute name goes through page.literal, but the value is data and is
                // inserted as stored. With the fallback template, the name "成色" and the value
                // "95新" give "成色：95新".
                auto *chip = new QLabel(AppScope::t(&page, QStringLiteral("sentence.specChip"), QStringLiteral("{name}：{value}"),
                                                    {{QStringLiteral("name"), page.literal(name)}, {QStringLiteral("value"), value}}),
                                        card);
                chip->setObjectName(QStringLiteral("entryBatchSpecChip"));
                chip->setTextFormat(Qt::PlainText);
                chip->setStyleSheet(QStringLiteral("background: #F5F7FA; color: #555555; border-radius: 4px; padding: 2px 6px; font-size: 12px;"));
                specRow->addWidget(chip);
            }
            specRow->addStretch(1);
            info->addLayout(specRow);
        }
        // Only a phone with a refusal reason gets this note. The reason may be long, so its label
        // wraps and takes the remaining width, while the icon stays aligned with the first line.
        if (!text("submit_error").isEmpty()) {
            auto *note = new QHBoxLayout;
            note->setSpacing(4);
            auto *icon = new QLabel(card);
            icon->setPixmap(appIcon(QStringLiteral("warning"), QColor(0xE5, 0x39, 0x35)).pixmap(14, 14));
            note->addWidget(icon, 0, Qt::AlignTop);
            auto *error = new QLabel(AppScope::t(&page, QStringLiteral("sentence.stockInFailedReason"), QStringLiteral("入库失败：{reason}"),
                                                 {{QStringLiteral("reason"), text("submit_error")}}),
                                     card);
            error->setObjectName(QStringLiteral("entryBatchItemError"));
            error->setWordWrap(true);
            error->setStyleSheet(QStringLiteral("color: #E53935; font-size: 12px;"));
            note->addWidget(error, 1);
            info->addLayout(note);
        }
        row->addLayout(info, 1);
        row->addWidget(photoBox(
            page, text("image"), QStringLiteral("图片"), "entryBatchPendingPhoto",
            [self, index] {
                // Picking waits for the user and an upload, and the page may be closed in the
                // meantime. The coroutine therefore receives the QPointer itself, whereas the
                // synchronous delete below can take a plain reference right after the check.
                if (self)
                    startDetached(EntryBatch::pickPendingImage(self, index), QStringLiteral("batch pending photo"));
            },
            [self, index] {
                if (self)
                    EntryBatch::deletePendingImage(*self, index);
            },
            card));
        column->addWidget(card);
    }
    return section;
}

} // namespace entry_batch_form
} // namespace

// Creates a fresh widget tree from the current state, top to bottom: goods, prices, pending
// phones, then the inline message if there is one. The root is a child of the page. Nothing typed
// is lost by building again, as the fields are attached to text values that the state holds.
QWidget *EntryBatchForm::build(InventoryOperationPage &page)
{
    using namespace entry_batch_form;
    InventoryOperationState &s = page.state();
    // Becomes null when the page is destroyed. The handlers capture this pointer and not the
    // `page` reference, which they could not test.
    QPointer<InventoryOperationPage> self(&page);
    auto *root = new QWidget(&page);
    root->setObjectName(QStringLiteral("entryBatchStep"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    // Has no parent yet; setWidget at the end hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("entryBatchContent"));
    content->setStyleSheet(QStringLiteral("#entryBatchContent { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    // Goods: attribute rows, IMEI, remark, photo.
    const EntryFormKit::Section goodsSection =
        EntryFormKit::sectionCard(QStringLiteral("商品信息"), EntrySpecRows::categoryTrail(s),
                                  QStringLiteral("entryBatchSection"), QStringLiteral("entryBatchTrail"), content);
    column->addWidget(goodsSection.card);
    QVBoxLayout *goods = goodsSection.body;
    QHBoxLayout *goodsActions = goodsSection.header;
    QWidget *goodsCard = goodsSection.card;
    QPushButton *change = EntryFormKit::outlinedChip(page, QStringLiteral("改分类"), "entryChangeCategory", goodsCard);
    QObject::connect(change, &QPushButton::clicked, change, [self] {
        if (self)
            EntrySpecRows::returnToEntryStepOne(*self);
    });
    goodsActions->addWidget(change);
    QPushButton *editSpecs = EntryFormKit::outlinedChip(page, s.specEditMode ? QStringLiteral("完成") : QStringLiteral("编辑"),
                                          "entryBatchSpecEdit", goodsCard);
    // The chip's label is read from specEditMode when the form is built, so the flag is flipped
    // inside update() and not by a bare assignment, which would leave the old label and rows on
    // screen.
    QObject::connect(editSpecs, &QPushButton::clicked, editSpecs, [self] {
        if (self)
            self->state().update([&] { self->state().specEditMode = !self->state().specEditMode; });
    });
    goodsActions->addWidget(editSpecs);
    QWidget *rows = EntrySpecBlock::buildRows(page, goodsCard);
    // The model, brand and product name come from the chosen category: their rows are not asked for here.
    for (QLineEdit *edit : rows->findChildren<QLineEdit *>(QStringLiteral("entrySpecValue"))) {
        // Rows are hidden, not deleted, so their edits and bound values still exist. An edit whose
        // key is "brand" hides its row, one whose key is "color" stays. The three keys have to
        // match those that EntryBatch::visibleSpecs leaves out; otherwise a phone could carry an
        // attribute the user never sees. The parent's name is checked so that a changed row
        // structure does not hide a larger container.
        const QString key = edit->property("fieldKey").toString();
        if (key == QLatin1String("model") || key == QLatin1String("brand") || key == QLatin1String("product_name"))
            if (QWidget *line = edit->parentWidget(); line && line->objectName() == QLatin1String("entrySpecRow"))
                line->hide();
    }
    goods->addWidget(rows);

    auto *imeiRow = new QWidget(goodsCard);
    auto *imeiLine = new QHBoxLayout(imeiRow);
    imeiLine->setContentsMargins(0, 0, 0, 0);
    QLineEdit *imei = textField(page, s.imei, QStringLiteral("可留空或扫码录入"), "entryBatchImei", imeiRow);
    imeiLine->addWidget(imei, 1);
    auto *scan = new QPushButton(page.literal(QStringLiteral("扫码")), imeiRow);
    scan->setObjectName(QStringLiteral("entryBatchScan"));
    QObject::connect(scan, &QPushButton::clicked, scan, [self] {
        // The dialog gets the same text value that the IMEI field is bound to, so scanning and
        // typing work on one value and need no copying between them.
        if (self)
            startDetached(EntryForms::showScanInputDialog(self, self->state().imei, QStringLiteral("扫码或录入串码"), true),
                          QStringLiteral("batch imei scan"));
    });
    imeiLine->addWidget(scan);
    goods->addWidget(labelled(QStringLiteral("IMEI"), imeiRow, goodsCard));
    goods->addWidget(labelled(QStringLiteral("备注"), textField(page, s.remark, QStringLiteral("选填"), "entryBatchRemark", goodsCard), goodsCard));
    // The photo of the phone being composed comes from its own state field, so these handlers need
    // no index, unlike those of the pending cards.
    goods->addWidget(labelled(QStringLiteral("上传图片"),
                              photoBox(
                                  page, s.currentBatchImageUrl, QStringLiteral("上传图片"), "entryBatchCurrentPhoto",
                                  [self] {
                                      if (self)
                                          startDetached(EntryBatch::pickCurrentImage(self), QStringLiteral("batch photo"));
                                  },
                                  [self] {
                                      if (self)
                                          EntryBatch::deleteCurrentImage(*self);
                                  },
                                  goodsCard),
                              goodsCard));

    // Prices, supplier and the add button.
    const EntryFormKit::Section priceSection = EntryFormKit::sectionCard(
        QStringLiteral("价格信息"), QString(), QStringLiteral("entryBatchSection"), QStringLiteral("entryBatchTrail"), content);
    column->addWidget(priceSection.card);
    QVBoxLayout *prices = priceSection.body;
    QWidget *priceCard = priceSection.card;
    auto *grid = new QHBoxLayout;
    grid->setSpacing(10);
    // The cost is the only one of the three prices marked as required, in line with the add
    // button's hint, which asks for colour, storage and purchase price. Peer and retail price may
    // stay empty.
    grid->addWidget(labelled(QStringLiteral("进货价"), textField(page, s.costPrice, QStringLiteral("0.00"), "entryBatchCost", priceCard, true), priceCard, true));
    grid->addWidget(labelled(QStringLiteral("同行价"), textField(page, s.peerPrice, QStringLiteral("0.00"), "entryBatchPeer", priceCard, true), priceCard));
    grid->addWidget(labelled(QStringLiteral("零售价"), textField(page, s.retailPrice, QStringLiteral("0.00"), "entryBatchRetail", priceCard, true), priceCard));
    prices->addLayout(grid);
    // The prompt is interface text and goes through page.literal; a supplier's name is data and is
    // shown as it is. The text colour further down follows the same test, grey for the prompt and
    // dark for a name.
    auto *supplier = new QPushButton(s.selectedSupplierName.isEmpty() ? page.literal(QStringLiteral("请选择供应商"))
                                                                      : s.selectedSupplierName,
                                     priceCard);
    supplier->setObjectName(QStringLiteral("entryBatchSupplier"));
    // Disabled only during a load with nothing to choose from yet. With five suppliers present and
    // a reload running it stays usable, and it is also enabled when loading has ended with an
    // empty list.
    supplier->setEnabled(!(s.suppliersLoading && s.supplierOptions.empty()));
    supplier->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid #EEEEEE; border-radius: 6px; "
                                           "padding: 8px; background: #F7F7F7; color: %1; }")
                                .arg(s.selectedSupplierName.isEmpty() ? QStringLiteral("#999999") : QStringLiteral("#222222")));
    QObject::connect(supplier, &QPushButton::clicked, supplier, [self] {
        if (self)
            startDetached(EntrySupplierPicker::showSupplierPicker(self), QStringLiteral("batch supplier"));
    });
    prices->addWidget(labelled(QStringLiteral("供应商"), supplier, priceCard));

    // Sets the button's first look; the handler below takes over once the user types. The label
    // doubles as a hint: it names what is missing until the phone is complete. While the page is
    // busy a complete phone keeps the add label, but the button is grey.
    const bool canAdd = EntryBatch::canAddItem(page);
    QPushButton *add = gradientButton(page, canAdd && !s.busy,
                                      canAdd ? QStringLiteral("+ 加入待入库列表") : QStringLiteral("先补齐颜色、容量和进货价"),
                                      46, false, priceCard);
    add->setObjectName(QStringLiteral("entryBatchAdd"));
    QObject::connect(add, &QPushButton::clicked, add, [self] {
        // The button was enabled according to the state at build time or at the last edit, so busy
        // is checked again at the moment of the click.
        if (self && !self->state().busy)
            EntryBatch::addItem(*self);
    });
    // Typing changes no state that rebuilds the form: the add button follows the fields itself.
    const auto follow = [self, add] {
        if (!self)
            return;
        // Asks again on each change and does not reuse the `canAdd` captured at build time.
        // Clearing the cost of a complete phone makes this false, so the hint returns and the
        // button turns grey. Label, sourceText, enabled state and style are then set together, as
        // gradientButton does.
        const bool ready = EntryBatch::canAddItem(*self);
        const QString label = ready ? QStringLiteral("+ 加入待入库列表") : QStringLiteral("先补齐颜色、容量和进货价");
        add->setText(self->literal(label));
        add->setProperty("sourceText", label);
        add->setEnabled(ready && !self->state().busy);
        add->setStyleSheet(ready && !self->state().busy ? enabledButtonStyle : disabledButtonStyle);
    };
    // The text values are reached through the state and can outlive this form. With `add` as the
    // context object, Qt drops each connection when the button is deleted, so after a rebuild no
    // handler is left holding a dead button.
    for (InventoryTextValue *value : {s.costPrice, s.color, s.storage})
        QObject::connect(value, &InventoryTextValue::textChanged, add, follow);
    // The category's attribute rows are watched too, because they are part of the phone being
    // composed. std::as_const makes the loop use const iterators, so a shared Qt container is not
    // detached, that is copied, just for reading.
    for (InventoryTextValue *value : std::as_const(s.specControllers))
        QObject::connect(value, &InventoryTextValue::textChanged, add, follow);
    prices->addWidget(add);

    column->addWidget(pendingSection(page, content));
    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(s.inlineMessage, content));
    // Takes up spare height, so the cards stay at the top with their natural size when the window
    // is taller than the content.
    column->addStretch(1);

    auto *area = new QScrollArea(root);
    area->setObjectName(QStringLiteral("entryBatchScroll"));
    // Makes the content follow the width of the viewport, so the cards stretch with the window and
    // scrolling is needed only for what does not fit.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    outer->addWidget(area);
    return root;
}

// Returns the submit bar, or null when there is nothing to submit or the page is not at entry step
// 2, so the caller has to test the result. Like the form, it shows the count and the busy state of
// the moment it was built.
QWidget *EntryBatchForm::bottomBar(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    if (s.entryStep != 2 || s.pendingBatchItems.empty())
        return nullptr;
    auto *bar = new QWidget(&page);
    bar->setObjectName(QStringLiteral("entryBatchBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#entryBatchBottomBar { background: #FFFFFF; border-top: 1px solid #EEEEEE; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    // With three pending phones in the category "手机", the fallback template gives "手机 共 3 台待提交".
    auto *summary = new QLabel(page.literal(composeSentence(
                                   QStringLiteral("sentence.phonesToSubmit"), QStringLiteral("{category} 共 {count} 台待提交"),
                                   {{.name = QStringLiteral("category"), .text = s.selectedCategoryName},
                                    {.name = QStringLiteral("count"), .text = QString::number(s.pendingBatchItems.size())}})),
                               bar);
    summary->setObjectName(QStringLiteral("entryBatchBarSummary"));
    summary->setWordWrap(true);
    // Limits the summary to two lines plus 4 pixels: a line spacing of 16 gives 2 * 16 + 4 = 36. A
    // long category name wraps once and cannot push the bar any higher.
    summary->setMaximumHeight(2 * summary->fontMetrics().lineSpacing() + 4);
    row->addWidget(summary, 1);
    // busy is passed twice, as "not enabled" and as "loading": during a submission the button is
    // grey and shows "..." in place of its label.
    QPushButton *submit = entry_batch_form::gradientButton(page, !s.busy, QStringLiteral("提交全部"), 48, s.busy, bar);
    submit->setObjectName(QStringLiteral("entryBatchSubmit"));
    submit->setFixedWidth(132);
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(submit, &QPushButton::clicked, submit, [self] {
        // The second look at busy keeps a further click from starting another run beside one in
        // progress, which would send the same pending phones again. The coroutine gets the
        // QPointer because the run can last longer than the page.
        if (self && !self->state().busy)
            startDetached(EntryBatch::submit(self), QStringLiteral("batch submit"));
    });
    row->addWidget(submit);
    return bar;
}
