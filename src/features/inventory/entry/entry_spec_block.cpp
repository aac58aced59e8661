/*
 * Draws step two of a stock-in from the page's state: the category trail, one row per entry of
 * specRows, and the buttons that maintain them. The widgets keep no values of their own: each
 * row's text lives in the controller found by its row id, and every build decides afresh between
 * chips and a text field from specEditMode, the loaded options and manualSpecIds. Picking a chip
 * or typing changes the text, and syncLinkedFields then passes it on to the linked form fields.
 * Mode changes go through state().update, and click handlers hold the page in a QPointer because
 * it can go away before they run.
 */
#include "features/inventory/entry/entry_spec_block.h"

#include "core/product/entry_spec_recommendations.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/product_display.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/spec_action_row.h"
#include "features/inventory/catalogue/entry_spec_maintenance.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace entry_spec_block {

// The edit-mode pair of an attribute row: rename, then delete.
void addRowActions(InventoryOperationPage &page, QHBoxLayout *layout, QWidget *line, const json::object &row)
{
    QPointer<InventoryOperationPage> self(&page);
    auto *edit = new QToolButton(line);
    edit->setObjectName(QStringLiteral("entrySpecEdit"));
    edit->setText(page.literal(QStringLiteral("编辑")));
    auto *remove = new QToolButton(line);
    remove->setObjectName(QStringLiteral("entrySpecDelete"));
    remove->setText(page.literal(QStringLiteral("删除")));
    remove->setStyleSheet(QStringLiteral("color: #F5222D;"));
    // The button is its own context object, so the connection ends with it. The row is captured as
    // a copy, so the dialog gets the attribute as it was drawn even if specRows has been replaced
    // since.
    QObject::connect(edit, &QToolButton::clicked, edit, [self, row] {
        if (self)
            startDetached(EntrySpecMaintenance::showSpecDialog(self, row), QStringLiteral("rename spec"));
    });
    QObject::connect(remove, &QToolButton::clicked, remove, [self, row] {
        if (self)
            startDetached(EntrySpecMaintenance::confirmDelete(self, row), QStringLiteral("delete spec"));
    });
    layout->addWidget(edit);
    layout->addWidget(remove);
}

// Selected is tested before dashed, so a chosen chip never has the dashed outline, even when the
// caller asks for both.
QPushButton *chip(const QString &text, bool selected, bool dashed, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumHeight(27);
    button->setCursor(Qt::PointingHandCursor);
    if (selected)
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #FFEB3B; background: #FFF8CF; border-radius: 4px; font-size: 12px; font-weight: 600; padding: 2px 8px; }"));
    else if (dashed)
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px dashed #BBBBBB; background: #FFFFFF; color: #5B6B8C; border-radius: 4px; font-size: 12px; padding: 2px 8px; }"));
    else
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E5E5E5; background: #F5F5F5; color: #666666; border-radius: 4px; font-size: 12px; padding: 2px 8px; }"));
    return button;
}

// The row's chips with "自定义" last (marked chosen while the row is typed by hand).
QWidget *chipRow(InventoryOperationPage &page, const json::object &row, const QString &fieldKey,
                 InventoryTextValue *controller, const QStringList &values, const QString &selected, bool customChosen)
{
    QPointer<InventoryOperationPage> self(&page);
    // No parent is given here: the scroll area takes ownership in setWidget below.
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("entrySuggestionChips"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(3);
    // Both sides of the comparison are normalised, so an option is marked when its key matches
    // that of the chosen text, even if the two are spelled differently.
    const QString current = EntrySuggestions::normalizeKey(selected);
    // The id as text is the key under which manualSpecIds remembers rows typed by hand, and the
    // text fields carry the same text in their rowId property.
    const QString rowId = valueText(row.if_contains("id"));
    // A colour chip reads as the value it enters, the catalogue's or the shop's name for the colour, in every
    // language (a row of them is never half translated); the other rows' chips read in the user's language.
    const bool colours = fieldKey == QLatin1String("color");
    for (const QString &value : values) {
        QPushButton *button = chip(colours ? value : page.literal(value), EntrySuggestions::normalizeKey(value) == current, false, chips);
        if (colours)
            markPaintedShopTexts(button, {value}); // the value it paints is the one it enters
        button->setObjectName(QStringLiteral("entrySuggestionChip"));
        // The label may be a translation, so the value itself is kept as a property. The click
        // handler also enters this value and not the label.
        button->setProperty("value", value);
        // The text and the linked fields are set before the update, so whatever redraws on that
        // update finds the new value. Taking the row id out of manualSpecIds turns a row typed by
        // hand back into chips; for other rows the removal changes nothing.
        QObject::connect(button, &QPushButton::clicked, button, [self, controller, fieldKey, rowId, value] {
            if (!self)
                return;
            controller->setText(value);
            EntrySpecRows::syncLinkedFields(*self, fieldKey, value);
            self->state().update([&] { self->state().manualSpecIds.remove(rowId); });
        });
        chipRow->addWidget(button);
    }
    const bool batch = page.route().isBatchEntry();
    // The custom chip stands for no value, so its mark comes from the caller and not from a
    // comparison of texts.
    QPushButton *custom = chip(page.literal(QStringLiteral("自定义")), customChosen, batch, chips);
    custom->setObjectName(QStringLiteral("entrySuggestionCustom"));
    // A click only records the row id; the controller keeps its text. The next buildRows finds the
    // id in manualSpecIds and draws a text field for the row.
    QObject::connect(custom, &QPushButton::clicked, custom, [self, rowId, fieldKey] {
        if (!self)
            return;
        self->state().update([&] { self->state().manualSpecIds.insert(rowId); });
        // The model row does not take the keyboard. Outside accessory and batch entry its field is
        // read-only as soon as it holds text.
        if (fieldKey == QLatin1String("model"))
            return;
        // The row's new field takes the keyboard once it is drawn.
        QTimer::singleShot(0, self, [self, rowId] {
            if (!self)
                return;
            // All value fields share one object name, so the rowId property picks out the right
            // one. The search has to wait until now because the field did not exist at the time of
            // the click when the row was showing chips.
            for (QLineEdit *edit : self->findChildren<QLineEdit *>(QStringLiteral("entrySpecValue")))
                if (edit->property("rowId").toString() == rowId && !edit->isReadOnly())
                    edit->setFocus();
        });
    });
    chipRow->addWidget(custom);
    // The stretch takes up the spare width, which keeps a short row of chips on the left.
    chipRow->addStretch(1);
    // A long row (battery has 24 values) scrolls sideways instead of widening the form.
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("entrySuggestionScroller"));
    area->setFrameShape(QFrame::NoFrame);
    // The chips widget grows with the viewport but is not squeezed below its minimum size, and
    // that is what brings up the horizontal bar on a long row.
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollBar:horizontal { height: 4px; }"));
    chips->setStyleSheet(QStringLiteral("#entrySuggestionChips { background: transparent; }"));
    area->setWidget(chips);
    // The size hint counts only once all chips are in the layout, so this has to follow the loop.
    // The 6 extra pixels give the 4-pixel scroll bar room: a hint of 27 makes the area 33 high.
    area->setFixedHeight(chips->sizeHint().height() + 6);
    return area;
}

} // namespace entry_spec_block
} // namespace

// Rows already in specRows are drawn even while a load runs or after one has failed, since neither
// case returns early; the notice goes above them and the retry button below. The returned block
// belongs to `parent`.
QWidget *EntrySpecBlock::buildRows(InventoryOperationPage &page, QWidget *parent)
{
    InventoryOperationState &s = page.state();
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("entrySpecBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<InventoryOperationPage> self(&page);
    // At most one notice appears. An empty list is announced only when nothing is loading and no
    // load has failed; after a failure the retry button speaks for it.
    if (s.specsLoading) {
        auto *loading = new Text(QStringLiteral("规格加载中..."), block);
        loading->setStyleSheet(QStringLiteral("color: #999999; font-size: 13px;"));
        column->addWidget(loading);
    } else if (s.specRows.empty() && !s.specsLoadFailed) {
        auto *none = new Text(QStringLiteral("暂无规格，可在下方添加"), block);
        none->setStyleSheet(QStringLiteral("color: #999999; font-size: 13px;"));
        column->addWidget(none);
    }
    const bool batch = page.route().isBatchEntry();
    for (const json::value &value : s.specRows) {
        // specRows must hold objects only, as as_object does not convert other kinds of value.
        const json::object &row = value.as_object();
        const QString fieldKey = productSpecificationFieldKey(value);
        // Brand and product name rows are hidden while values are entered and come back in edit
        // mode, where attributes themselves are maintained.
        if (!s.specEditMode && (fieldKey == QLatin1String("brand") || fieldKey == QLatin1String("product_name")))
            continue;
        // The accessory form asks for the models it fits in a field of its own.
        if (page.route().isAccessoryEntry()
            && (fieldKey == QLatin1String("model") || fieldKey == QLatin1String("applicable_model")))
            continue;
        const QString rowId = valueText(row.if_contains("id"));
        // The controller is chosen by row id and not by position, so a typed value does not depend
        // on the order of the rows.
        InventoryTextValue *controller = s.specControllerFor(rowId);
        const QString suggestionKey = EntrySuggestions::suggestionKeyOf(row);
        const QStringList options =
            s.specEditMode ? QStringList() : EntrySuggestions::load(page, fieldKey, true, suggestionKey);
        // The chosen value: the option the text stands for, else the text itself; chips show it even when it is
        // none of the options.
        QString selected = ModelSpecCatalog::resolveRecommendedValue(options, fieldKey, controller->text());
        if (selected.isEmpty())
            selected = controller->text().trimmed();
        // The chosen value is added to a copy, because the tests on `options` below must see real
        // suggestions only. With options 128GB and 256GB and an unmatched text of 64GB, the chips
        // become 128GB, 256GB, 64GB, and the last one is marked.
        QStringList chips = options;
        if (!selected.isEmpty() && !chips.contains(selected))
            chips << selected;
        // A text field is used in edit mode, when there is nothing to suggest, or after the custom
        // chip was clicked. A row with three options that is in none of these cases shows chips.
        const bool typing = s.specEditMode || options.isEmpty() || s.manualSpecIds.contains(rowId);

        auto *line = new QWidget(block);
        line->setObjectName(QStringLiteral("entrySpecRow"));
        line->setProperty("rowId", rowId);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QString label = page.literal(EntrySpecRows::displayName(row));
        // Outside accessory and batch entry the model row gets its star even if isRequired says
        // no. The star is only part of the label and enforces nothing.
        const bool starred = EntrySpecRows::isRequired(row) ||
                             (fieldKey == QLatin1String("model") && !page.route().isAccessoryEntry() && !batch);
        if (starred)
            label.prepend(QLatin1Char('*'));
        auto *name = new QLabel(label, line);
        name->setFixedWidth(96);
        name->setStyleSheet(QStringLiteral("font-size: 14px; color: #333333;"));
        layout->addWidget(name);
        if (typing) {
            auto *edit = new QLineEdit(line);
            edit->setObjectName(QStringLiteral("entrySpecValue"));
            edit->setProperty("fieldKey", fieldKey);
            edit->setProperty("rowId", rowId);
            // "请输入" + a name the shop typed: the word is translated, the name stays as typed.
            const QString hint = EntrySpecMaintenance::hintText(row);
            const QString rowLabel = EntrySpecRows::displayName(row);
            // For a row named 内存, the hint 请输入内存 matches and is rebuilt from the translated
            // sentence with the name filled in. A hint worded in any other way goes through
            // literal as a whole.
            const bool madeHint = hint == QStringLiteral("请输入") + rowLabel; // joined-text: ok (a comparison)
            edit->setPlaceholderText(madeHint ? AppScope::t(&page, QStringLiteral("sentence.enterValue"), QStringLiteral("请输入{name}"),
                                                            {{QStringLiteral("name"), page.literal(rowLabel)}})
                                              : page.literal(hint));
            // On the used-phone form the chosen category fixes the model once it is there.
            const bool fixedModel = fieldKey == QLatin1String("model") && !page.route().isAccessoryEntry() && !batch
                                    && !controller->trimmed().isEmpty();
            // Edit mode changes the attributes and not their values, so every field is locked
            // there. The model test looks at the text as it is during this build, so a model being
            // typed does not lock its own field halfway through.
            edit->setReadOnly(s.specEditMode || fixedModel);
            edit->setStyleSheet(QStringLiteral("QLineEdit { background: #F7F7F7; border: 1px solid #EEEEEE; border-radius: 6px; padding: 6px 8px; }"));
            bindLineEdit(edit, controller);
            layout->addWidget(edit, 1);
            if (s.specEditMode) {
                // A row that canEdit refuses is still listed in edit mode, just without the two
                // buttons.
                if (EntrySpecMaintenance::canEdit(page, row))
                    entry_spec_block::addRowActions(page, layout, line, row);
            } else {
                // textEdited fires for the user's own typing and not for setText, so values
                // written by code start no sync here. That is why handlers that call setText on
                // the controller call syncLinkedFields themselves.
                QObject::connect(edit, &QLineEdit::textEdited, edit, [self, fieldKey](const QString &text) {
                    if (self)
                        EntrySpecRows::syncLinkedFields(*self, fieldKey, text);
                });
                if (fieldKey == QLatin1String("battery")) {
                    // "85" means 85 %: the sign is added once typing ends.
                    QObject::connect(edit, &QLineEdit::editingFinished, edit, [self, controller, fieldKey] {
                        const QString completed = EntrySpecRecommendations::completeBattery(controller->text());
                        if (self && completed != controller->text()) {
                            controller->setText(completed);
                            EntrySpecRows::syncLinkedFields(*self, fieldKey, completed);
                        }
                    });
                }
            }
        } else {
            // A row drawn as chips is not in manualSpecIds, hence `false` for the custom chip.
            layout->addWidget(entry_spec_block::chipRow(page, row, fieldKey, controller, chips, selected, false), 1);
        }
        column->addWidget(line);
        // A row switched to free typing keeps its chips in view under the field (not in batch entry, not the model).
        if (typing && !s.specEditMode && !batch && fieldKey != QLatin1String("model") && !options.isEmpty()) {
            // With options present and edit mode off, only manualSpecIds can have made this row a
            // typed one, so the custom chip is passed as chosen. A chip matching the typed text is
            // marked along with it, and clicking any value chip ends the typing.
            auto *under = new QWidget(block);
            under->setObjectName(QStringLiteral("entrySuggestionChipsUnder"));
            auto *indent = new QHBoxLayout(under);
            // The left margin of 100 clears the 96-pixel name column, so the chips line up with
            // the field and not the label.
            indent->setContentsMargins(100, 0, 0, 0);
            indent->addWidget(entry_spec_block::chipRow(page, row, fieldKey, controller, chips, selected, true));
            column->addWidget(under);
        }
    }
    if (s.specsLoadFailed) {
        auto *retry = new QPushButton(page.literal(QStringLiteral("规格加载失败，点击重试")), block);
        retry->setObjectName(QStringLiteral("entrySpecRetry"));
        retry->setFlat(true);
        // A failed state and a running load can hold together. The button then stays in place but
        // cannot start another load.
        retry->setEnabled(!s.specsLoading);
        // The category is read at the click and not at the build, so the retry loads whatever is
        // selected by then.
        QObject::connect(retry, &QPushButton::clicked, retry, [self] {
            if (self)
                startDetached(EntrySpecRows::loadCategorySpecs(self, self->state().selectedCategoryId),
                              QStringLiteral("retry spec load"));
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    column->addWidget(actionRow(page, "entrySpecActions", true, block));
    return block;
}

QWidget *EntrySpecBlock::actionRow(InventoryOperationPage &page, const char *objectName, bool resetModelSuggestions,
                                   QWidget *parent)
{
    QPointer<InventoryOperationPage> self(&page);
    auto *actions = new SpecActionRow(page.state().specEditMode, parent);
    actions->setObjectName(QString::fromLatin1(objectName));
    // The mode is flipped from its value at the click, and the suggestions are reset inside the
    // same update, so both count as one change of state.
    QObject::connect(actions, &SpecActionRow::toggleDeleteRequested, actions, [self, resetModelSuggestions] {
        if (self)
            self->state().update([&] {
                self->state().specEditMode = !self->state().specEditMode;
                if (resetModelSuggestions)
                    EntrySuggestions::resetAccessoryModelSuggestionState(*self);
            });
    });
    QObject::connect(actions, &SpecActionRow::addRequested, actions, [self] {
        if (self)
            startDetached(EntrySpecRows::showAddSpecDialog(self), QStringLiteral("add spec"));
    });
    // The row's buttons size themselves by their text only once laid out with it: give them the room it needs.
    for (QPushButton *button : actions->findChildren<QPushButton *>()) {
        // The width is measured on the translated text in the label's own font: a text 56 pixels
        // wide gives a minimum of 96. Buttons without a Text child keep their size.
        if (const Text *label = button->findChild<Text *>())
            button->setMinimumWidth(40 + label->fontMetrics().horizontalAdvance(page.literal(label->sourceText())));
    }
    return actions;
}

// The message card, trail and rows share one scroll area, so a long category scrolls as a whole.
// The caller gets a widget that is already a child of the page.
QWidget *EntrySpecBlock::build(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    auto *root = new QWidget(&page);
    root->setObjectName(QStringLiteral("entryStepTwo"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(page.literal(s.inlineMessage), content));
    auto *trailRow = new QHBoxLayout;
    // With a category chosen, the trail is painted as it stands, so the category's name is not
    // translated. Only the trail without a name goes through literal.
    auto *trail = new QLabel(s.selectedCategoryName.trimmed().isEmpty() ? page.literal(EntrySpecRows::categoryTrail(s))
                                                                        : EntrySpecRows::categoryTrail(s),
                             content);
    // Names in the trail are data. Plain text keeps the label from reading angle brackets in them
    // as markup.
    trail->setTextFormat(Qt::PlainText);
    trail->setObjectName(QStringLiteral("entryCategoryTrail"));
    trail->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"));
    trailRow->addWidget(trail, 1);
    auto *change = new QPushButton(page.literal(QStringLiteral("改分类")), content);
    change->setObjectName(QStringLiteral("entryChangeCategory"));
    change->setFlat(true);
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(change, &QPushButton::clicked, change, [self] {
        if (self)
            EntrySpecRows::returnToEntryStepOne(*self);
    });
    trailRow->addWidget(change);
    column->addLayout(trailRow);
    column->addWidget(buildRows(page, content));
    column->addStretch(1);
    auto *area = new QScrollArea(root);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    outer->addWidget(area);
    return root;
}
