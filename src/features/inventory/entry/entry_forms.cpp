/*
 * Builds the entry forms from the page's state and holds the rules that act on that state.
 * EntryFormKit makes the cards, rows and fields, EntryForms assembles them into the used-phone or
 * accessory form, and the helpers in the anonymous namespace give both the same frame and sizes.
 * Fields are bound to text values in the state, while changes of structure go through
 * state().update(), which rebuilds the form. Code that updates while the user types therefore has
 * to call rememberFocus() first, and finishForm() puts the focus back. Dialogs run as coroutines
 * that check the page again after each wait.
 */
#include "features/inventory/entry/entry_forms.h"

#include "features/inventory/entry/entry_batch_form.h"

#include "core/auth/staff_permission.h"
#include "core/product/product_display.h"
#include "core/recognition/local_text_recognition.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_category_step.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_photo_grid.h"
#include "features/inventory/entry/entry_spec_block.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/entry/entry_supplier_picker.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace entry_forms {

// Pixel sizes that differ between the two forms. skinOf() fills them by position, so adding or
// moving a field here means changing both of its value lists in the same order.
struct Skin {
    int labelWidth, labelPx, labelGap, rowMinHeight, inputHeight, stepperHeight, priceInputHeight, chipHeight;
    int titlePx, subtitlePx, radius;
};

// The accessory values come first, the used-phone values second. Read in field order, an accessory
// form gets a 63 px label column with 13 px text and a 10 px gap, and ends with a corner radius of
// 8; a used-phone form gets 53, 14 and 5, and ends with 11.
Skin skinOf(bool accessory)
{
    return accessory ? Skin{63, 13, 10, 60, 42, 42, 34, 28, 16, 12, 8} : Skin{53, 14, 5, 62, 40, 46, 32, 34, 17, 13, 11};
}

// Always reads its text as rich text, so callers have to escape whatever is not meant as markup.
// requiredLabel() does that for the captions made here.
QLabel *label(const QString &text, const QString &style, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::RichText);
    l->setStyleSheet(style);
    return l;
}

QString plainEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Escapes the text in both cases, because label() would otherwise take a "<" or "&" in a caption
// as markup. Only the red star is real markup.
QString requiredLabel(const QString &text, bool required)
{
    return required ? u"<span style=\"color:#FF4D4F\">*</span> "_s + plainEscaped(text) : plainEscaped(text);
}

// Returns null when there is no message, which finishForm() takes as nothing to add. The message
// passes through page.literal(), so the state can hold the untranslated text.
QWidget *messageBlock(InventoryOperationPage &page, QWidget *parent)
{
    const QString text = page.state().inlineMessage;
    if (text.isEmpty())
        return nullptr;
    QWidget *card = InventoryOperationPage::messageCard(page.literal(text), parent);
    card->setObjectName(u"entryInlineMessage"_s);
    return card;
}

// The applicable-model field's chips: a press in the field opens them, leaving the field hides them a moment later
// (a chip press in that moment cancels the hide), and the field focused again after a rebuild keeps them open.
class AccessoryModelFieldWatcher : public QObject
{
public:
    // The field is the parent, so the watcher is deleted with it. That is why the accessory form
    // can create one with a bare new on every rebuild and keep no pointer to it.
    AccessoryModelFieldWatcher(InventoryOperationPage &page, QObject *field)
        : QObject(field)
        , m_page(&page)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A field or page on its way out (a rebuild, a closed page) loses the focus from its destructor, when it is
        // no longer a line edit or a page: nothing to open or hide then.
        if (!m_page || !qobject_cast<QLineEdit *>(watched) || !qobject_cast<InventoryOperationPage *>(m_page.data()))
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        // Opening hangs on the press and not on the focus, so restoreFocus() after a rebuild
        // cannot open chips that were closed. Gaining the focus merely cancels a hide that is
        // still waiting.
        case QEvent::MouseButtonPress:
            EntrySuggestions::openAccessoryModelSuggestions(*m_page);
            break;
        case QEvent::FocusIn:
            EntrySuggestions::cancelAccessoryModelSuggestionsHide(*m_page);
            break;
        case QEvent::FocusOut:
            EntrySuggestions::scheduleAccessoryModelSuggestionsHide(*m_page);
            break;
        default:
            break;
        }
        // The watcher only observes: the event goes on to the line edit, which still places its
        // caret and handles its focus as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<InventoryOperationPage> m_page;
};

// A state change rebuilds the form, and with it the field being typed in: the field is remembered (its name, its
// attribute key and the caret) and focused again in the new form.
void rememberFocus(InventoryOperationPage &page)
{
    // Needs a focused line edit that belongs to this page and has an object name, since
    // restoreFocus() searches by that name. In other cases it returns early and leaves what was
    // remembered before unchanged.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!edit || !page.isAncestorOf(edit) || edit->objectName().isEmpty())
        return;
    // Kept as dynamic properties of the page, because the page outlives the form that is about to
    // be replaced.
    page.setProperty("entryRefocusName", edit->objectName());
    // Tells apart fields that share an object name, such as rows of one kind. A field without a
    // "fieldKey" gives an invalid value, which compares equal again when the rebuilt field has
    // none either.
    page.setProperty("entryRefocusKey", edit->property("fieldKey"));
    page.setProperty("entryRefocusCaret", edit->cursorPosition());
}

// Called from finishForm() on the new form. It does nothing unless rememberFocus() ran before the
// rebuild, and a field that no longer exists is simply not focused.
void restoreFocus(InventoryOperationPage &page, QWidget *form)
{
    const QString name = page.property("entryRefocusName").toString();
    if (name.isEmpty())
        return;
    const QVariant key = page.property("entryRefocusKey");
    const int caret = page.property("entryRefocusCaret").toInt();
    // Cleared before the search, so one remembered focus serves one rebuild. Otherwise a later
    // rebuild for another reason would pull the focus back into this field.
    page.setProperty("entryRefocusName", QVariant());
    for (QLineEdit *edit : form->findChildren<QLineEdit *>(name)) {
        if (edit->property("fieldKey") != key)
            continue;
        QPointer<QLineEdit> target(edit);
        // Waits for the next turn of the event loop, because the form is still being built here
        // and has not been handed back to the page yet. The edit is the timer's context, so the
        // call is dropped if another rebuild deletes it first.
        QTimer::singleShot(0, edit, [target, caret] {
            if (!target)
                return;
            // Tab focus would select the whole text, and the next key would replace it; this
            // reason does not. The caret is set after the focus so that typing goes on where it
            // stopped.
            target->setFocus(Qt::OtherFocusReason);
            target->setCursorPosition(caret);
        });
        return;
    }
}

// The area takes ownership of the content through setWidget(). Being resizable, it stretches the
// content to its own size, which gives the stretch at the end of the column room to work.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// An inert tile greys its title; its switch ignores presses.
void setTileEnabled(QWidget *tile, bool enabled)
{
    // Finds the switch by its type and the title by its name, so a tile may hold just one check
    // box. It runs when the tile is built and again from the peer price signal, where the tile
    // changes in place without a rebuild.
    if (auto *toggle = tile->findChild<QCheckBox *>())
        toggle->setEnabled(enabled);
    if (auto *title = tile->findChild<QLabel *>(u"publishTitle"_s))
        title->setStyleSheet(enabled ? u"color: #222222; font-size: 14px;"_s : u"color: #B8BCC4; font-size: 14px;"_s);
}

// `name` becomes the switch's object name and, with "Tile" added, the frame's name and style
// selector. It therefore has to be a plain identifier that is valid in a style sheet.
QWidget *publishTile(InventoryOperationPage &page, const QString &title, bool value, bool enabled, const char *name,
                     std::function<void(bool)> onChanged)
{
    auto *tile = new QFrame;
    tile->setObjectName(QString::fromLatin1(name) + u"Tile"_s);
    tile->setStyleSheet(u"QFrame#%1Tile { background: #F7F8FA; border-radius: 10px; }"_s.arg(QString::fromLatin1(name)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    auto *text = new QLabel(page.literal(title), tile);
    text->setObjectName(u"publishTitle"_s);
    row->addWidget(text, 1);
    auto *toggle = new QCheckBox(tile);
    toggle->setObjectName(QString::fromLatin1(name));
    // Set before the signal is connected, so showing the stored value does not call onChanged and
    // start an update while the form is being built.
    toggle->setChecked(value);
    toggle->setStyleSheet(
        u"QCheckBox::indicator { width: 38px; height: 22px; border-radius: 11px; background: #DADDE2; }"
        "QCheckBox::indicator:checked { background: #FFC300; }"
        "QCheckBox::indicator:disabled { background: #ECEDEF; }"_s);
    row->addWidget(toggle);
    setTileEnabled(tile, enabled);
    // toggled also fires when code changes the switch, not just on a press. The callbacks passed
    // in therefore compare with the state before they update it.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
    return tile;
}

// The used-phone and accessory forms' frame: a root named `rootName` on `background`, then a transparent content
// column the form fills; finishForm() adds the message, scrolls the content and restores the typing focus.
struct FormFrame {
    QWidget *root = nullptr;
    QVBoxLayout *outer = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
};

// The root is a child of the page from the start, but the content has no parent until finishForm()
// puts it into the scroll area. A frame made here must therefore be passed to finishForm(). The
// bottom margin differs by form: 16 for used phones, 120 for accessories.
FormFrame formFrame(InventoryOperationPage &page, const QString &rootName, const QString &background, int bottomMargin)
{
    FormFrame frame;
    frame.root = new QWidget(&page);
    frame.root->setObjectName(rootName);
    frame.root->setStyleSheet(u"QWidget#%1 { background: %2; }"_s.arg(rootName, background));
    frame.outer = new QVBoxLayout(frame.root);
    frame.outer->setContentsMargins(0, 0, 0, 0);
    frame.content = new QWidget;
    frame.content->setObjectName(u"entryFormContent"_s);
    frame.content->setStyleSheet(u"QWidget#entryFormContent { background: transparent; }"_s);
    frame.column = new QVBoxLayout(frame.content);
    frame.column->setContentsMargins(12, 12, 12, bottomMargin);
    frame.column->setSpacing(12);
    return frame;
}

// The order matters: the message goes below the sections, and the stretch after it keeps
// everything at the top when the form is shorter than the page. The focus comes last, because
// restoreFocus() searches the children of the root and the content joins them only with the scroll
// area.
QWidget *finishForm(InventoryOperationPage &page, const FormFrame &frame)
{
    if (QWidget *message = messageBlock(page, frame.content))
        frame.column->addWidget(message);
    frame.column->addStretch(1);
    frame.outer->addWidget(scrolling(frame.content, frame.root));
    restoreFocus(page, frame.root);
    return frame.root;
}

QWidget *changeCategoryChip(InventoryOperationPage &page, bool accessory)
{
    // The callback holds a guarded pointer rather than the reference, so it does nothing once the
    // page is gone. The other callbacks in these forms follow the same pattern.
    QPointer<InventoryOperationPage> self(&page);
    return EntryFormKit::headerAction(
        page, u"改分类"_s,
        [self] {
            if (self)
                EntryForms::returnToEntryStepOne(*self);
        },
        accessory, "entryChangeCategory");
}

// The prices card both forms end with: the three price cards, then the quantity stepper beside the supplier item.
QWidget *priceSection(InventoryOperationPage &page, bool accessory)
{
    // The three price fields are bound to the state's own text values, so the amounts are read
    // back from there when the form is rebuilt.
    InventoryOperationState &s = page.state();
    auto *prices = new QWidget;
    auto *priceColumn = new QVBoxLayout(prices);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(accessory ? 9 : 10);
    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(accessory ? 7 : 6);
    // The `true` only draws the star in the caption. Nothing in this section stops an empty cost
    // price. The equal stretch factors give the three cards the same width.
    priceRow->addWidget(EntryFormKit::priceCard(page, s.costPrice, u"进货价"_s, true, accessory, "entryCostPrice"), 1);
    priceRow->addWidget(EntryFormKit::priceCard(page, s.peerPrice, u"同行价"_s, false, accessory, "entryPeerPrice"), 1);
    priceRow->addWidget(EntryFormKit::priceCard(page, s.retailPrice, u"零售价"_s, false, accessory, "entryRetailPrice"), 1);
    priceColumn->addLayout(priceRow);
    auto *stockRow = new QHBoxLayout;
    stockRow->setSpacing(accessory ? 9 : 8);
    stockRow->addWidget(EntryFormKit::fieldItem(page, EntryFormKit::quantityStepper(page, accessory), u"入库数量"_s, true), 1);
    stockRow->addWidget(EntryFormKit::supplierPickerItem(page, accessory), 1);
    priceColumn->addLayout(stockRow);
    return EntryFormKit::infoSection(prices, page.literal(u"价格信息"_s), {}, nullptr, accessory);
}

} // namespace entry_forms
} // namespace

// ---- shared elements ----------------------------------------------------------------------------------------

QWidget *EntryFormKit::infoSection(QWidget *child, const QString &title, const QString &subtitle, QWidget *trailing,
                                   bool accessory)
{
    // Takes no page, so title and subtitle have to arrive translated. The child and the trailing
    // widget usually come without a parent and belong to the card once they are in its layout.
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    auto *card = new QFrame;
    card->setObjectName(u"entryInfoSection"_s);
    card->setStyleSheet(u"QFrame#entryInfoSection { background: #FFFFFF; border-radius: 14px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(u"entrySectionTitle"_s);
    heading->setStyleSheet(u"font-size: %1px; font-weight: 700; color: #1F2329;"_s.arg(skin.titlePx));
    titles->addWidget(heading);
    // A blank subtitle adds no second line. Others are shown as plain text, since they can hold a
    // category name, whose characters must not be read as markup.
    if (!subtitle.trimmed().isEmpty()) {
        auto *sub = new QLabel(subtitle, card);
        sub->setObjectName(u"entrySectionSubtitle"_s);
        sub->setTextFormat(Qt::PlainText);
        sub->setStyleSheet(u"font-size: %1px; color: #8A9099;"_s.arg(skin.subtitlePx));
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    // May be null, as for the price and publish sections, which have no header buttons. The titles
    // carry the stretch, so the trailing widget keeps its own width at the right.
    if (trailing)
        header->addWidget(trailing, 0, Qt::AlignTop);
    column->addLayout(header);
    auto *line = new QFrame(card);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: #F0F1F3;"_s);
    column->addWidget(line);
    column->addWidget(child);
    return card;
}

// Returns the card together with its open layouts: the caller puts trailing widgets into `header`
// and the content into `body`. cardName is the object name and the style selector at once, so it
// has to be a valid identifier.
EntryFormKit::Section EntryFormKit::sectionCard(const QString &title, const QString &subtitle, const QString &cardName,
                                                const QString &trailName, QWidget *parent)
{
    Section section;
    section.card = new QWidget(parent);
    section.card->setObjectName(cardName);
    // Makes the widget paint the background its style sheet gives it. The selector names this one
    // object, so the white fill and the rounded corners do not spread to the widgets inside.
    section.card->setAttribute(Qt::WA_StyledBackground);
    section.card->setStyleSheet(u"#%1 { background: #FFFFFF; border-radius: 12px; }"_s.arg(cardName));
    section.body = new QVBoxLayout(section.card);
    section.body->setContentsMargins(14, 12, 14, 14);
    section.body->setSpacing(10);
    section.header = new QHBoxLayout;
    auto *heading = new QVBoxLayout;
    auto *titleLabel = new Text(title, section.card);
    titleLabel->setStyleSheet(u"font-size: 16px; font-weight: 600; color: #222222;"_s);
    heading->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, section.card);
        // trailName goes to the subtitle label and has no effect when the subtitle is empty.
        // Unlike infoSection(), the test does not trim, so a subtitle of spaces still takes up a
        // line.
        sub->setObjectName(trailName);
        sub->setTextFormat(Qt::PlainText);
        sub->setStyleSheet(u"font-size: 12px; color: #888888;"_s);
        heading->addWidget(sub);
    }
    section.header->addLayout(heading, 1);
    section.body->addLayout(section.header);
    return section;
}

// Makes the button without a click handler; the caller connects one. The label is translated here,
// so it must be passed untranslated.
QPushButton *EntryFormKit::outlinedChip(InventoryOperationPage &page, const QString &label, const char *objectName,
                                        QWidget *parent)
{
    auto *button = new QPushButton(page.literal(label), parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { border: 1px solid #E5E5E5; border-radius: 13px; padding: 3px 12px; "
                          "background: #FAFAFA; color: #555555; font-size: 12px; }"_s);
    return button;
}

// The leading stretch pushes the actions to the right edge. Adding an action makes the box its
// parent, so a widget passed here must not be placed in another layout as well.
QWidget *EntryFormKit::headerActions(const QList<QWidget *> &actions)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    for (QWidget *action : actions)
        row->addWidget(action);
    return box;
}

// The radius is half the fixed height, which gives fully round ends: 28 / 2 = 14 on the accessory
// form, 34 / 2 = 17 on the used-phone form. A null objectName leaves the chip unnamed.
QWidget *EntryFormKit::headerAction(InventoryOperationPage &page, const QString &label, std::function<void()> onTap,
                                    bool accessory, const char *objectName)
{
    auto *chip = new QPushButton(page.literal(label));
    if (objectName)
        chip->setObjectName(QString::fromLatin1(objectName));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(entry_forms::skinOf(accessory).chipHeight);
    chip->setStyleSheet(u"QPushButton { background: #F5F6F8; border: none; border-radius: %1px; padding: 0 12px;"
                        " font-size: 13px; color: #333333; }"_s.arg(entry_forms::skinOf(accessory).chipHeight / 2));
    // The callback is moved into the connection and so lives as long as the chip. When the tap
    // rebuilds the form, the captures must not depend on the old widgets, which is why callers
    // capture the page.
    QObject::connect(chip, &QPushButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}

// Puts the caption to the left of the field, while fieldItem() puts it above. `required` affects
// the star only; no check of the value follows from it.
QWidget *EntryFormKit::inlineFieldRow(InventoryOperationPage &page, QWidget *child, const QString &label, bool required,
                                      bool accessory)
{
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    auto *row = new QWidget;
    row->setObjectName(u"entryFieldRow"_s);
    row->setMinimumHeight(skin.rowMinHeight);
    auto *layout = new QHBoxLayout(row);
    // Accessory rows are padded above and below, used-phone rows at the sides. With a 42 px input
    // an accessory row is 42 + 24 = 66 high, above its minimum of 60; a used-phone row with a 40
    // px input has no such padding and rests on its minimum of 62.
    layout->setContentsMargins(accessory ? 0 : 8, accessory ? 12 : 0, accessory ? 0 : 8, accessory ? 12 : 0);
    layout->setSpacing(skin.labelGap);
    auto *caption = entry_forms::label(entry_forms::requiredLabel(page.literal(label), required),
                                       u"font-size: %1px; color: #333333;"_s.arg(skin.labelPx), row);
    // Translated labels may hold a word longer than the column: the column then grows to that word.
    int longestWord = 0;
    // Measures word by word, because the caption wraps at spaces and one long word is what would
    // be cut off. The 4 px are spare room on top of the measured width.
    for (const QString &word : page.literal(label).split(u' ', Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, caption->fontMetrics().horizontalAdvance(word) + 4);
    // On the used-phone form a longest word of 70 px gives max(53, 74) = 74, while one of 30 px
    // gives max(53, 34) and keeps the column at 53. Rows can therefore differ in label width in
    // some languages.
    caption->setFixedWidth(std::max(skin.labelWidth, longestWord));
    caption->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(child, 1);
    return row;
}

// The widget returned is always a QLineEdit. buildAccessoryEntryStep() relies on that with a
// static_cast, so wrapping the edit in a container here would break that form.
QWidget *EntryFormKit::inlineInput(InventoryOperationPage &page, InventoryTextValue *value, const QString &hint,
                                   bool accessory, const char *objectName)
{
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setPlaceholderText(page.literal(hint));
    edit->setFixedHeight(skin.inputHeight);
    edit->setStyleSheet(u"QLineEdit { background: #F5F6F8; border: none; border-radius: %1px; padding: 0 10px;"
                        " font-size: 14px; }"_s.arg(skin.radius));
    bindLineEdit(edit, value);
    return edit;
}

// Field, divider and button sit in one rounded box, and the edit itself has no background or
// border, so they look like a single input. The row is never marked as required, and its object
// names are the same on both forms.
QWidget *EntryFormKit::scanFieldItem(InventoryOperationPage &page, InventoryTextValue *value, const QString &hint,
                                     const QString &label, std::function<void()> onScan, bool accessory)
{
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    auto *box = new QFrame;
    box->setObjectName(u"entryScanBox"_s);
    box->setFixedHeight(skin.inputHeight);
    box->setStyleSheet(u"QFrame#entryScanBox { background: #F5F6F8; border-radius: %1px; }"_s.arg(skin.radius));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 0, 0, 0);
    row->setSpacing(0);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(u"entryScanField"_s);
    edit->setPlaceholderText(page.literal(hint));
    edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; font-size: 14px; }"_s);
    bindLineEdit(edit, value);
    row->addWidget(edit, 1);
    auto *divider = new QFrame(box);
    divider->setFixedSize(1, 18);
    divider->setStyleSheet(u"background: #DDDFE3;"_s);
    row->addWidget(divider);
    auto *scan = new QToolButton(box);
    scan->setObjectName(u"entryScanButton"_s);
    scan->setIcon(appIcon(u"barcode"_s));
    scan->setIconSize(QSize(18, 18));
    scan->setFixedWidth(40);
    scan->setAutoRaise(true);
    scan->setCursor(Qt::PointingHandCursor);
    scan->setToolTip(page.literal(u"扫码"_s));
    // The button only runs the callback. The scanned text comes back through `value`, the same
    // object the edit is bound to, so the scan does not need to know the widget.
    QObject::connect(scan, &QToolButton::clicked, scan, [onScan = std::move(onScan)] { onScan(); });
    row->addWidget(scan);
    return inlineFieldRow(page, box, label, false, accessory);
}

// The card name is shared by the price cards, so objectName is what tells the fields apart. It
// should stay unique within a form, since restoreFocus() finds the field again by that name.
QWidget *EntryFormKit::priceCard(InventoryOperationPage &page, InventoryTextValue *value, const QString &title,
                                 bool required, bool accessory, const char *objectName)
{
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    auto *card = new QFrame;
    card->setObjectName(u"entryPriceCard"_s);
    card->setStyleSheet(u"QFrame#entryPriceCard { background: #F7F8FA; border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(4);
    auto *caption = entry_forms::label(entry_forms::requiredLabel(page.literal(title), required),
                                       u"font-size: 12px; color: #666666;"_s, card);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    auto *edit = new QLineEdit(card);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setPlaceholderText(u"0.00"_s);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedHeight(skin.priceInputHeight);
    AppNumberField::makeMoney(edit);
    edit->setStyleSheet(u"QLineEdit { background: #FFFFFF; border: none; border-radius: 6px; font-size: 16px;"
                        " font-weight: 600; }"_s);
    bindLineEdit(edit, value);
    column->addWidget(edit);
    return card;
}

// The field is bound to the quantity in the state, and the buttons go through changeQuantity(),
// which reads that same text. A number typed by hand is therefore the starting point of the next
// press.
QWidget *EntryFormKit::quantityStepper(InventoryOperationPage &page, bool accessory)
{
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    auto *box = new QFrame;
    box->setObjectName(u"entryQuantityStepper"_s);
    box->setFixedHeight(skin.stepperHeight);
    // The QPushButton rule stands in the style sheet of the box, so it styles both buttons; the
    // field has its own sheet.
    box->setStyleSheet(u"QFrame#entryQuantityStepper { background: #F5F6F8; border-radius: %1px; }"
                       " QPushButton { border: none; font-size: 20px; color: #333333; background: transparent; }"_s
                           .arg(skin.radius));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    QPointer<InventoryOperationPage> self(&page);
    auto *minus = new QPushButton(u"-"_s, box);
    minus->setObjectName(u"entryQuantityMinus"_s);
    minus->setFixedWidth(36);
    auto *field = new QLineEdit(box);
    field->setObjectName(u"entryQuantity"_s);
    field->setAlignment(Qt::AlignCenter);
    field->setPlaceholderText(page.literal(u"数量"_s));
    AppNumberField::makeCount(field);
    field->setStyleSheet(u"QLineEdit { background: transparent; border: none; font-size: 15px; }"_s);
    bindLineEdit(field, page.state().quantity);
    auto *plus = new QPushButton(u"+"_s, box);
    plus->setObjectName(u"entryQuantityPlus"_s);
    plus->setFixedWidth(36);
    QObject::connect(minus, &QPushButton::clicked, minus, [self] {
        if (self)
            EntryForms::changeQuantity(*self, -1);
    });
    QObject::connect(plus, &QPushButton::clicked, plus, [self] {
        if (self)
            EntryForms::changeQuantity(*self, 1);
    });
    row->addWidget(minus);
    row->addWidget(field, 1);
    row->addWidget(plus);
    return box;
}

// Used where two items stand side by side, as quantity and supplier do, and a caption column would
// take too much width. The child is passed without a parent and belongs to the item afterwards.
QWidget *EntryFormKit::fieldItem(InventoryOperationPage &page, QWidget *child, const QString &label, bool required)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(entry_forms::label(entry_forms::requiredLabel(page.literal(label), required),
                                         u"font-size: 12px; color: #666666;"_s, item));
    column->addWidget(child);
    return item;
}

QWidget *EntryFormKit::supplierPickerItem(InventoryOperationPage &page, bool accessory)
{
    const entry_forms::Skin skin = entry_forms::skinOf(accessory);
    const InventoryOperationState &s = page.state();
    // Counts as pending only while there is nothing to choose from. A reload with suppliers
    // already listed leaves the button enabled.
    const bool pending = s.suppliersLoading && s.supplierOptions.empty();
    QString text = s.selectedSupplierName;
    if (text.isEmpty())
        text = pending ? u"加载供应商中..."_s : u"请选择供应商"_s;
    // Decides the text colour alone. The prompts are grey and a chosen name is dark, except for a
    // name that itself begins with the words of the prompt, which is grey too.
    const bool placeholder = text.startsWith(u"请选择"_s) || s.selectedSupplierName.isEmpty();
    auto *button = new QPushButton;
    button->setObjectName(u"entrySupplierPicker"_s);
    button->setFixedHeight(skin.stepperHeight);
    button->setEnabled(!pending);
    button->setCursor(Qt::PointingHandCursor);
    // Only the prompts are translated; a supplier's name is shown as it was entered.
    const QString shown = s.selectedSupplierName.isEmpty() ? page.literal(text) : text;
    // Shortens the name to 150 px and adds the arrow afterwards, so the arrow stays visible
    // however long the name is. The full name remains in the tooltip.
    button->setText(button->fontMetrics().elidedText(shown, Qt::ElideRight, 150) + u"  ›"_s);
    button->setToolTip(shown);
    button->setStyleSheet(u"QPushButton { background: #F5F6F8; border: none; border-radius: %1px; text-align: left;"
                          " padding: 0 10px; font-size: 14px; color: %2; }"_s
                              .arg(skin.radius)
                              .arg(placeholder ? u"#A0A4AB"_s : u"#222222"_s));
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(button, &QPushButton::clicked, button, [self] {
        if (self)
            startDetached(EntrySupplierPicker::showSupplierPicker(self), u"supplier picker"_s);
    });
    return fieldItem(page, button, u"供应商"_s, false);
}

// ---- the forms ------------------------------------------------------------------------------------------------

QWidget *EntryForms::entryFormBody(InventoryOperationPage &page)
{
    // The order of the checks decides the form. The category step comes first, but an accessory
    // edit skips it whatever entryStep says; then accessories, then the batch, and the used-phone
    // form takes what is left.
    if (page.state().entryStep == 1 && !page.route().isAccessoryEdit())
        return new EntryCategoryStep(page, &page);
    if (page.route().isAccessoryEntry())
        return buildAccessoryEntryStep(page);
    if (page.route().isBatchEntry())
        return EntryBatchForm::build(page);
    return buildUsedEntryStep(page);
}

// Runs again on each rebuild and reads everything from the state, so a value kept only in a widget
// would be lost. What has to survive belongs in the state.
QWidget *EntryForms::buildUsedEntryStep(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    const entry_forms::FormFrame frame = entry_forms::formFrame(
        page, u"entryUsedForm"_s, u"qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFF7D6, stop:0.3 #F5F6F8)"_s, 16);
    QVBoxLayout *column = frame.column;

    // Basic information: the attribute rows, IMEI, remark and photos.
    auto *basic = new QWidget;
    auto *basicColumn = new QVBoxLayout(basic);
    basicColumn->setContentsMargins(0, 0, 0, 0);
    basicColumn->setSpacing(6);
    basicColumn->addWidget(EntrySpecBlock::buildRows(page, basic));
    // The last argument of showScanInputDialog() limits this scan to the digits of an IMEI. The
    // accessory form passes false for the same state value, because its codes may hold letters.
    basicColumn->addWidget(EntryFormKit::scanFieldItem(
        page, s.imei, u"扫码或手动输入"_s, u"IMEI"_s,
        [self] {
            if (self)
                startDetached(showScanInputDialog(self, self->state().imei, u"扫码或录入IMEI"_s, true), u"scan imei"_s);
        },
        false));
    basicColumn->addWidget(EntryFormKit::inlineFieldRow(
        page, EntryFormKit::inlineInput(page, s.remark, u"机况、来源、保修说明等"_s, false, "entryRemark"), u"备注"_s,
        false, false));
    basicColumn->addSpacing(10);
    basicColumn->addWidget(EntryPhotoGrid::inlineBlock(page, false));
    QWidget *changeCategory = entry_forms::changeCategoryChip(page, false);
    // The caption follows the state at build time. Flipping the mode inside update() rebuilds the
    // form, and that is what changes both the caption and the attribute rows.
    auto *toggleEdit = EntryFormKit::headerAction(
        page, s.specEditMode ? u"完成"_s : u"编辑"_s,
        [self] {
            if (self)
                self->state().update([&] { self->state().specEditMode = !self->state().specEditMode; });
        },
        false, "entryToggleSpecEdit");
    // With no category chosen the trail passes through page.literal(); once there is one, it is
    // shown as it is, because a category name is the user's data.
    column->addWidget(EntryFormKit::infoSection(basic, page.literal(u"基本信息"_s),
                                                s.selectedCategoryName.trimmed().isEmpty()
                                                    ? page.literal(EntrySpecRows::categoryTrail(s))
                                                    : EntrySpecRows::categoryTrail(s),
                                                EntryFormKit::headerActions({changeCategory, toggleEdit}), false));

    // Prices, quantity and supplier.
    column->addWidget(entry_forms::priceSection(page, false));

    // Publishing: each switch only while its rule holds.
    auto *publish = new QWidget;
    auto *publishRow = new QHBoxLayout(publish);
    publishRow->setContentsMargins(0, 0, 0, 0);
    publishRow->setSpacing(12);
    // The enabled state is worked out at build time. Photos and prices decide it here, and the
    // signal connected below keeps it current while the price is typed.
    QWidget *peerTile = entry_forms::publishTile(page, u"同行圈"_s, s.publishToTonghangquan, canPublishToTonghangquan(page),
                                                 "entryPublishTonghangquan", [self](bool on) {
                                                     // Skips the update when the state already has this
                                                     // value, so a toggled signal that brings nothing new
                                                     // does not rebuild the form.
                                                     if (self && self->state().publishToTonghangquan != on)
                                                         self->state().update([&] { self->state().publishToTonghangquan = on; });
                                                 });
    QWidget *shopTile = entry_forms::publishTile(page, u"小店"_s, s.publishToShop, canPublishToShop(page), "entryPublishShop",
                                                 [self](bool on) {
                                                     if (self && self->state().publishToShop != on)
                                                         self->state().update([&] { self->state().publishToShop = on; });
                                                 });
    // Typing a price does not rebuild the form, so this tile has to listen to the text. The tile
    // is the context object, which ends the connection with it, while the price value lives on in
    // the state. The shop tile needs no such link, since its rule depends on photos and permission
    // and not on a text.
    QObject::connect(s.peerPrice, &InventoryTextValue::textChanged, peerTile, [self, peerTile] {
        if (self)
            entry_forms::setTileEnabled(peerTile, canPublishToTonghangquan(*self));
    });
    publishRow->addWidget(peerTile, 1);
    publishRow->addWidget(shopTile, 1);
    column->addWidget(EntryFormKit::infoSection(publish, page.literal(u"发布设置"_s), {}, nullptr, false));
    return entry_forms::finishForm(page, frame);
}

// Has no publish section, and syncPublishAvailability() switches both publish flags off for
// accessory routes. The larger bottom margin of 120 lets the last card scroll further up than on
// the used-phone form.
QWidget *EntryForms::buildAccessoryEntryStep(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    const entry_forms::FormFrame frame = entry_forms::formFrame(page, u"entryAccessoryForm"_s, u"#F5F6F8"_s, 120);
    QVBoxLayout *column = frame.column;

    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(4);
    // The applicable model with its chips: open while the field has the focus, hidden 180 ms after it lost it.
    auto *modelBox = new QWidget;
    auto *modelColumn = new QVBoxLayout(modelBox);
    modelColumn->setContentsMargins(0, 0, 0, 0);
    modelColumn->setSpacing(10);
    auto *modelEdit = static_cast<QLineEdit *>(
        EntryFormKit::inlineInput(page, s.model, u"例如：iPhone 15 Pro"_s, true, "entryAccessoryModel"));
    modelColumn->addWidget(modelEdit);
    // Not stored, because the field owns it. It must be created anew with each edit, since a
    // rebuild deletes the old field and its watcher together.
    new entry_forms::AccessoryModelFieldWatcher(page, modelEdit);
    // The list is taken from the state as it stands. Whoever opens the chips therefore has to fill
    // accessoryModelSuggestions as well, as the button below does in the same update.
    if (s.accessorySuggestionsOpen) {
        auto *chips = new QWidget(modelBox);
        chips->setObjectName(u"entryAccessoryModelChips"_s);
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(6);
        // Trimmed and in lower case, like the chip values it is compared with: " iphone 15 pro"
        // typed in the field marks the chip "iPhone 15 Pro". An empty field marks none.
        const QString query = s.model->trimmed().toLower();
        for (const QString &value : s.accessoryModelSuggestions) {
            auto *chip = new QPushButton(value, chips);
            chip->setObjectName(u"entryAccessoryModelChip"_s);
            chip->setProperty("value", value);
            // The press takes the focus from the field, which schedules the hide. clicked comes
            // only on release, and a press held longer than the delay would lose its chip to the
            // rebuild, so the hide is cancelled on pressed already.
            QObject::connect(chip, &QPushButton::pressed, chip, [self] {
                if (self)
                    EntrySuggestions::cancelAccessoryModelSuggestionsHide(*self);
            });
            const bool selected = !query.isEmpty() && value.trimmed().toLower() == query;
            chip->setStyleSheet(selected ? u"QPushButton { border: 1px solid #FFC300; background: #FFF8CF; border-radius: 13px; padding: 3px 10px; }"_s
                                         : u"QPushButton { border: 1px solid #E5E5E5; background: #F5F5F5; border-radius: 13px; padding: 3px 10px; color: #555555; }"_s);
            QObject::connect(chip, &QPushButton::clicked, chip, [self, value] {
                if (!self)
                    return;
                // setText() does not raise textEdited, so the handler for typing does not run for
                // a chosen chip. The query and the suggestions are therefore set by hand in the
                // update that follows.
                self->state().model->setText(value);
                self->state().update([&] {
                    self->state().accessoryModelQuery = value;
                    self->state().accessoryModelSuggestions = EntrySuggestions::accessoryModelSuggestions(*self);
                });
            });
            chipRow->addWidget(chip);
        }
        // Comes after the suggestions and does not depend on them, so a model can still be entered
        // through the dialog when the list is empty.
        auto *custom = new QPushButton(page.literal(u"+ 自定义添加"_s), chips);
        custom->setObjectName(u"entryAccessoryCustomModel"_s);
        QObject::connect(custom, &QPushButton::pressed, custom, [self] {
            if (self)
                EntrySuggestions::cancelAccessoryModelSuggestionsHide(*self);
        });
        custom->setStyleSheet(u"QPushButton { border: 1px dashed #C8CCD2; background: #FFFFFF; border-radius: 13px; padding: 3px 10px; color: #555555; }"_s);
        QObject::connect(custom, &QPushButton::clicked, custom, [self] {
            if (self)
                startDetached(showAccessoryCustomModelDialog(self), u"custom accessory model"_s);
        });
        chipRow->addWidget(custom);
        chipRow->addStretch(1);
        modelColumn->addWidget(chips);
    }
    // textEdited reports the user's typing only. With textChanged, a text set by code would start
    // an update and a rebuild as well.
    QObject::connect(modelEdit, &QLineEdit::textEdited, modelEdit, [self](const QString &) {
        if (!self)
            return;
        // Has to come before the update: the rebuild replaces the edit being typed in, and
        // afterwards its name and caret could no longer be read.
        entry_forms::rememberFocus(*self);
        self->state().update([&] { EntrySuggestions::refreshAccessoryModelSuggestions(*self); });
    });
    infoColumn->addWidget(EntryFormKit::inlineFieldRow(page, modelBox, u"适用机型"_s, false, true));
    auto *openChips = new QPushButton(page.literal(s.accessorySuggestionsOpen ? u"收起推荐"_s : u"推荐机型"_s));
    openChips->setObjectName(u"entryAccessoryModelSuggest"_s);
    openChips->setFlat(true);
    QObject::connect(openChips, &QPushButton::clicked, openChips, [self] {
        if (!self)
            return;
        // Opening and filling happen in one update, so the form is not rebuilt in between with
        // open chips and an outdated list. Closing refreshes the list too.
        self->state().update([&] {
            self->state().accessorySuggestionsOpen = !self->state().accessorySuggestionsOpen;
            self->state().accessoryModelSuggestions = EntrySuggestions::accessoryModelSuggestions(*self);
        });
    });
    infoColumn->addWidget(openChips, 0, Qt::AlignRight);
    infoColumn->addWidget(EntrySpecBlock::buildRows(page, info));
    // The accessory code is stored in the same state value as a phone's IMEI, so both forms and
    // prefillEntryDefaults() share one field.
    infoColumn->addWidget(EntryFormKit::scanFieldItem(
        page, s.imei, u"扫码或手动录入"_s, u"编码"_s,
        [self] {
            if (self)
                startDetached(showScanInputDialog(self, self->state().imei, u"扫码或录入条码"_s, false), u"scan code"_s);
        },
        true));
    infoColumn->addWidget(EntryFormKit::inlineFieldRow(
        page, EntryFormKit::inlineInput(page, s.remark, u"材质、包装、售后说明等"_s, true, "entryRemark"), u"备注"_s,
        false, true));
    infoColumn->addWidget(EntryPhotoGrid::inlineBlock(page, true));
    // The fallback is translated, while a category name is shown trimmed but otherwise unchanged.
    // Unlike the used-phone form, this one shows the name alone and not the trail.
    const QString subtitle = s.selectedCategoryName.trimmed().isEmpty() ? page.literal(u"未选择分类"_s)
                                                                        : s.selectedCategoryName.trimmed();
    // The only header action here: the switch for editing attribute rows is offered on the
    // used-phone form and not on this one.
    QWidget *changeCategory = entry_forms::changeCategoryChip(page, true);
    column->addWidget(EntryFormKit::infoSection(info, page.literal(u"商品信息"_s), subtitle,
                                                EntryFormKit::headerActions({changeCategory}), true));

    column->addWidget(entry_forms::priceSection(page, true));
    return entry_forms::finishForm(page, frame);
}

// ---- rules ------------------------------------------------------------------------------------------------------

void EntryForms::returnToEntryStepOne(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    // While the page is busy the step stays as it is, so the rows and switches are not cleared in
    // the middle of a running operation.
    if (s.busy)
        return;
    // Runs first, outside the update below, which then clears what belonged to the category being
    // left. The common fields, such as prices, quantity and remark, are not touched by that
    // update.
    EntrySpecRows::returnToEntryStepOne(page);
    // Switches left on would publish the next category's phone without the user asking for it.
    s.update([&] {
        // An accessory edit shows its form whatever the step is, so its rows are kept; clearing
        // them would leave that form without its attributes.
        if (!page.route().isAccessoryEdit())
            s.specRows = json::array();
        s.specEditMode = false;
        s.accessorySuggestionsOpen = false;
        s.accessoryModelQuery.clear();
        s.publishToShop = false;
        s.publishToTonghangquan = false;
        s.inlineMessage.clear();
    });
}

// Overwrites name, brand, model, color, storage and IMEI even when the route has no value for
// them, so it belongs before the user starts typing. The quantity is different: text already there
// is kept, and only a blank one becomes 1.
void EntryForms::prefillEntryDefaults(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    const InventoryOperationRoute &route = page.route();
    // A missing argument and a blank one both give an empty string here. For the IMEI the
    // difference matters, so has_value() is asked first: a blank "imei" with "barcode" 123 leaves
    // the field empty, while no "imei" at all gives 123.
    const auto query = [&](const char *key) { return route.value(key).value_or(QString()).trimmed(); };
    s.name->setText(query("name"));
    s.brand->setText(query("brand"));
    s.model->setText(query("model"));
    s.color->setText(query("color"));
    s.storage->setText(query("storage"));
    // An "imei" argument wins even when empty; "barcode" only stands in for a missing one.
    s.imei->setText(route.value("imei").has_value() ? query("imei") : query("barcode"));
    if (s.quantity->trimmed().isEmpty())
        s.quantity->setText(u"1"_s);
}

void EntryForms::handleEntryFieldChanged(InventoryOperationPage &page)
{
    // Outside the entry modes typing changes no publish switch.
    if (page.route().isEntryMode())
        syncPublishAvailability(page);
}

// Turns switches off and never on: each new value contains the old one as a condition. A second
// call straight after finds nothing to change, so an update that leads back here does not go on
// forever.
void EntryForms::syncPublishAvailability(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    const bool accessory = page.route().isAccessoryEntry();
    // For example, with the peer switch on and a photo present, deleting the peer price makes this
    // false and the switch goes off. Entering the price again enables the tile but leaves the
    // switch off until the user sets it.
    const bool peer = !accessory && s.publishToTonghangquan && canPublishToTonghangquan(page);
    const bool shop = !accessory && s.publishToShop && canPublishToShop(page);
    // Only a switch that has to turn off changes the state: typing alone must not rebuild the form.
    if (peer != s.publishToTonghangquan || shop != s.publishToShop) {
        // The change usually comes from a field being typed in, and the update rebuilds that
        // field, so its focus is saved first.
        entry_forms::rememberFocus(page);
        s.update([&] {
            s.publishToTonghangquan = peer;
            s.publishToShop = shop;
        });
    }
}

bool EntryForms::hasEntryImages(const InventoryOperationPage &page)
{
    return !page.state().entryImages.isEmpty();
}

// Needs a photo and the permission to sell. Both the tile and syncPublishAvailability() ask this,
// so a new condition placed here reaches the two together.
bool EntryForms::canPublishToShop(const InventoryOperationPage &page)
{
    return hasEntryImages(page) && InventoryOperationPage::hasPermission(StaffPermissionKeys::canSell);
}

// Needs a photo and a peer price above zero, but no permission. It depends on typed text, so its
// answer can change without a rebuild, and buildUsedEntryStep() listens to the price for that
// reason.
bool EntryForms::canPublishToTonghangquan(const InventoryOperationPage &page)
{
    return hasEntryImages(page) && entry_submit::peerPriceAboveZero(page.state().peerPrice->text());
}

void EntryForms::changeQuantity(InventoryOperationPage &page, int delta)
{
    InventoryOperationState &s = page.state();
    // Starts from the text in the field, which may be empty or half typed; changedQuantity() turns
    // it and the step of -1 or +1 into the next number.
    const QString next = QString::number(entry_submit::changedQuantity(s.quantity->text(), delta));
    s.update([&] { s.quantity->setText(next); });
}

// Page and purpose are taken by value, because a coroutine keeps its own copies while references
// could dangle across the wait. `value` is a raw pointer that the callers take from the state of
// this page, so it may be used only after the page has been checked.
QCoro::Task<void> EntryForms::showScanInputDialog(QPointer<InventoryOperationPage> page, InventoryTextValue *value,
                                                  QString purpose, bool digitsOnly)
{
    if (!page || !page->fieldScanFunction())
        co_return;
    // An IMEI field takes an IMEI's digits only: the scan page refuses a code or a text capture with letters.
    const InventoryOperationPage::FieldScanFunction scan = page->fieldScanFunction();
    auto scanning = scan(page.data(), page->literal(purpose),
                         digitsOnly ? LocalTextRecognitionValueKind::imeiDigitsOnly : LocalTextRecognitionValueKind::any);
    // The page can be closed during the scan, so the pointer is tested again afterwards. No result
    // leaves the field as it was.
    const std::optional<QString> result = co_await std::move(scanning);
    if (!page || !result)
        co_return;
    // A result of spaces counts as empty and does not wipe what the field already holds.
    const QString text = result->trimmed();
    if (!text.isEmpty())
        value->setText(text);
}

// Adds no entry to a stored list: the answer only becomes the model text and the query for the
// suggestions.
QCoro::Task<void> EntryForms::showAccessoryCustomModelDialog(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    EntryTextPrompt prompt;
    prompt.title = u"自定义机型"_s;
    prompt.hint = u"请输入适用机型"_s;
    prompt.confirmLabel = u"确定"_s;
    // Starts from the current model, so a chosen suggestion can be corrected instead of typed
    // again.
    prompt.initialText = page->state().model->trimmed();
    const std::optional<QString> answer = co_await EntryCategoryMaintenance::askText(page, prompt);
    // Three ways out without a change: the page is gone, the prompt gave no answer, or the answer
    // is blank. An existing model can therefore not be cleared through this dialog.
    if (!page || !answer || answer->trimmed().isEmpty())
        co_return;
    const QString typed = answer->trimmed();
    page->state().model->setText(typed);
    // The same steps as for a pressed chip: the query is set before the suggestions are asked for,
    // so they are worked out from a state that already holds the new text.
    page->state().update([&] {
        page->state().accessoryModelQuery = typed;
        page->state().accessoryModelSuggestions = EntrySuggestions::accessoryModelSuggestions(*page);
    });
}

QString EntryForms::attributeValueByFieldKey(const InventoryOperationPage &page, const QString &fieldKey)
{
    // The cast is there for specControllerFor(), which is called on a mutable state. This function
    // itself only reads rows and texts.
    InventoryOperationState &s = const_cast<InventoryOperationPage &>(page).state();
    // The first row with the key decides, even when its text is blank; a second row with the same
    // key is not looked at. Without such a row the result is empty, so callers cannot tell a
    // missing row from a blank one.
    for (const json::value &row : s.specRows) {
        if (productSpecificationFieldKey(row) == fieldKey)
            return s.specControllerFor(valueText(member(row, "id")))->trimmed();
    }
    return {};
}

// Collects the filled rows as label and text, leaving out those that have a place of their own
// elsewhere, such as the model. Which rows are left out depends on the route.
EntryAttributePairs EntryForms::customAttributePairs(const InventoryOperationPage &page)
{
    InventoryOperationState &s = const_cast<InventoryOperationPage &>(page).state();
    const InventoryOperationRoute &route = page.route();
    EntryAttributePairs pairs;
    for (const json::value &value : s.specRows) {
        // Each row is expected to be a JSON object with an "id", which leads to the text typed for
        // it.
        const json::object &row = value.as_object();
        const QString key = productSpecificationFieldKey(value);
        // Accessories leave out both model keys, because their form has a separate field for the
        // applicable model. A brand row stays in the pairs here, unlike on the other routes.
        if (route.isAccessoryEntry()) {
            if (key == u"model"_s || key == u"applicable_model"_s || key == u"product_name"_s)
                continue;
        } else {
            if (key == u"product_name"_s || key == u"brand"_s)
                continue;
            // When a product is edited, a row can stand for the model although its own key says
            // otherwise, so the mapped key is the one to test. On other routes the row's key is
            // used directly.
            const QString modelKey = route.isProductEdit() ? productEditInventoryFieldKey(row) : key;
            if (modelKey == u"model"_s)
                continue;
            // A barcode row is left out on entry but kept when a product is edited.
            if (!route.isProductEdit() && key == u"barcode"_s)
                continue;
        }
        const QString typed = s.specControllerFor(valueText(row.if_contains("id")))->trimmed();
        // Blank rows are skipped before the search for duplicates, so an empty row cannot erase
        // the text of an earlier one with the same label.
        if (typed.isEmpty())
            continue;
        const QString label = EntrySpecRows::displayName(row);
        // Labels are unique in the result: the last filled row wins but keeps the place of the
        // first. Rows Size = A, Case = B, Size = C give Size = C, then Case = B.
        auto same = std::find_if(pairs.begin(), pairs.end(), [&](const auto &pair) { return pair.first == label; });
        if (same != pairs.end())
            same->second = typed;
        else
            pairs.append({label, typed});
    }
    return pairs;
}

// The attribute rows come before the plain text values of the state, which serve as fallbacks for
// rows that are missing or blank.
EntryFieldValues EntryForms::usedEntryFieldValues(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    // Returns the first text that is not blank, trimmed. With a blank model row, a model text of
    // spaces and the category "iPhone 15", the model becomes "iPhone 15".
    const auto pick = [&](const QString &key, std::initializer_list<QString> fallbacks) {
        const QString fromRow = attributeValueByFieldKey(page, key);
        if (!fromRow.isEmpty())
            return fromRow;
        for (const QString &fallback : fallbacks)
            if (!fallback.trimmed().isEmpty())
                return fallback.trimmed();
        return QString();
    };
    EntryFieldValues values;
    // Only the model has a second fallback. The order matters: the category name may be broader
    // than what was typed, so it is used last.
    values.model = pick(u"model"_s, {s.model->text(), s.selectedCategoryName});
    values.color = pick(u"color"_s, {s.color->text()});
    values.storage = pick(u"storage"_s, {s.storage->text()});
    values.condition = pick(u"condition"_s, {s.condition->text()});
    // The battery is picked as text like the others and converted afterwards, so a row and the
    // fallback go through the same conversion.
    values.batteryHealth = entry_submit::batteryHealthFromText(pick(u"battery"_s, {s.battery->text()}));
    values.description = pick(u"description"_s, {s.description->text()});
    values.notes = pick(u"notes"_s, {s.notes->text()});
    return values;
}
