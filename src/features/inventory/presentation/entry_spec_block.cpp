/*
 * Builds the second step of the entry form: a scrolling column with an optional message, the
 * category trail and one editable line per specification. The outer builder adds the header parts
 * and delegates the lines, which are drawn from the page state as it stands at that moment. Edits
 * flow back through the per-row controllers and the linked-field sync, while mode switches go
 * through the state's update call. Handlers keep a guarded pointer to the page and do nothing once
 * it is gone.
 */
#include "features/inventory/presentation/entry_spec_block.h"

#include "core/product/product_display.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/spec_action_row.h"
#include "core/product/entry_spec_recommendations.h"
#include "features/inventory/presentation/entry_spec_rows.h"
#include "features/inventory/presentation/entry_suggestions.h"
#include "features/inventory/presentation/inventory_operation_page.h"
#include "features/inventory/presentation/inventory_operation_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QWidget *EntrySpecBlock::buildRows(InventoryOperationPage &page, QWidget *parent)
{
    InventoryOperationState &s = page.state();
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("entrySpecBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Becomes null when the page is destroyed, which the handlers below test before they touch the
    // state.
    QPointer<InventoryOperationPage> self(&page);
    // Loading wins over the empty notice, and the empty notice is held back after a failed load
    // because the retry button at the end covers that case. Rows already in the state are still
    // drawn below either way.
    if (s.specsLoading) {
        auto *loading = new Text(QStringLiteral("规格加载中..."), block);
        loading->setStyleSheet(QStringLiteral("color: #999999; font-size: 13px;"));
        column->addWidget(loading);
    } else if (s.specRows.empty() && !s.specsLoadFailed) {
        auto *none = new Text(QStringLiteral("暂无规格，可在下方添加"), block);
        none->setStyleSheet(QStringLiteral("color: #999999; font-size: 13px;"));
        column->addWidget(none);
    }
    for (const json::value &value : s.specRows) {
        const json::object &row = value.as_object();
        // Brand and product name are left out of the normal view and appear only in edit mode, so
        // a row in the state does not always have a line on screen.
        const QString fieldKey = productSpecificationFieldKey(value);
        if (!s.specEditMode && (fieldKey == QLatin1String("brand") || fieldKey == QLatin1String("product_name")))
            continue;
        // The accessory form asks for the models it fits in a field of its own.
        if (page.route().isAccessoryEntry()
            && (fieldKey == QLatin1String("model") || fieldKey == QLatin1String("applicable_model")))
            continue;
        auto *line = new QWidget(block);
        line->setObjectName(QStringLiteral("entrySpecRow"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QString label = page.literal(EntrySpecRows::displayName(row));
        if (EntrySpecRows::isRequired(row))
            label.prepend(QLatin1Char('*'));
        auto *name = new QLabel(label, line);
        name->setFixedWidth(96);
        name->setStyleSheet(QStringLiteral("font-size: 14px; color: #333333;"));
        layout->addWidget(name);
        auto *edit = new QLineEdit(line);
        edit->setObjectName(QStringLiteral("entrySpecValue"));
        edit->setProperty("fieldKey", fieldKey);
        edit->setPlaceholderText(page.literal(valueText(row.if_contains("placeholder"))));
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #F7F7F7; border: 1px solid #EEEEEE; border-radius: 6px; padding: 6px 8px; }"));
        // The controller is looked up by the row's id, not by its field key, and the same pointer
        // serves the battery and chip handlers further down.
        InventoryTextValue *controller = s.specControllerFor(valueText(row.if_contains("id")));
        bindLineEdit(edit, controller);
        // On the used-phone form the chosen category fixes the model once it is there.
        if (fieldKey == QLatin1String("model") && !page.route().isAccessoryEntry() && !page.route().isBatchEntry()
            && !controller->trimmed().isEmpty())
            edit->setReadOnly(true);
        // Qt emits textEdited for typing only, not for text set by code. The battery and chip
        // handlers set text by code and therefore have to call the linked-field sync themselves.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [self, fieldKey](const QString &text) {
            if (!self)
                return;
            EntrySpecRows::syncLinkedFields(*self, fieldKey, text);
        });
        if (fieldKey == QLatin1String("battery")) {
            // "85" means 85 %: the sign is added once typing ends.
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [self, controller, fieldKey] {
                // The text is written back and synced only if completion changed it. This matters
                // because editingFinished comes on Enter as well as on loss of focus, so it can
                // fire when there is nothing left to complete.
                const QString completed = EntrySpecRecommendations::completeBattery(controller->text());
                if (self && completed != controller->text()) {
                    controller->setText(completed);
                    EntrySpecRows::syncLinkedFields(*self, fieldKey, completed);
                }
            });
        }
        layout->addWidget(edit, 1);
        column->addWidget(line);
        const QString suggestionKey = EntrySuggestions::suggestionKeyOf(row);
        // In edit mode the lookup is skipped altogether, so no chips are drawn while
        // specifications are being managed.
        const QStringList suggestions =
            s.specEditMode ? QStringList() : EntrySuggestions::load(page, fieldKey, true, suggestionKey);
        if (!suggestions.isEmpty()) {
            auto *chips = new QWidget(block);
            chips->setObjectName(QStringLiteral("entrySuggestionChips"));
            auto *chipRow = new QHBoxLayout(chips);
            // The indent of 100 pixels clears the label column, which is fixed at 96, so the chips
            // start under the value field and not under the name.
            chipRow->setContentsMargins(100, 0, 0, 0);
            chipRow->setSpacing(3);
            // The current text and each suggestion are normalized before they are compared, so a
            // chip can be highlighted even when the two are not written identically. The highlight
            // is worked out here once and is not recomputed by this code as the user types.
            const QString current = EntrySuggestions::normalizeKey(controller->text());
            const QString rowId = valueText(row.if_contains("id"));
            for (const QString &value : suggestions) {
                const bool selected = EntrySuggestions::normalizeKey(value) == current;
                auto *chip = new QPushButton(page.literal(value), chips);
                chip->setObjectName(QStringLiteral("entrySuggestionChip"));
                // The property carries the untranslated value, since the caption has passed
                // through the page's literal lookup. The click handler likewise stores the raw
                // value.
                chip->setProperty("value", value);
                chip->setMinimumHeight(27);
                chip->setCursor(Qt::PointingHandCursor);
                chip->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 1px solid #FFEB3B; background: #FFF8CF; border-radius: 4px; font-size: 12px; font-weight: 600; padding: 2px 8px; }")
                                             : QStringLiteral("QPushButton { border: 1px solid #E5E5E5; background: #F5F5F5; color: #666666; border-radius: 4px; font-size: 12px; padding: 2px 8px; }"));
                QObject::connect(chip, &QPushButton::clicked, chip, [self, controller, fieldKey, rowId, value] {
                    if (!self)
                        return;
                    // Text first, then linked fields, then the state update, so whatever reacts to
                    // the update finds the new value already in place.
                    controller->setText(value);
                    EntrySpecRows::syncLinkedFields(*self, fieldKey, value);
                    // Taking a suggestion drops the row from the manual set, so the value no
                    // longer counts as entered by hand.
                    self->state().update([&] { self->state().manualSpecIds.remove(rowId); });
                });
                chipRow->addWidget(chip);
            }
            // The stretch takes up the spare width and keeps the chips packed to the left.
            chipRow->addStretch(1);
            column->addWidget(chips);
        }
    }
    // Placed after the rows because a failed load does not stop existing rows from being shown.
    // The button is disabled while another load is running.
    if (s.specsLoadFailed) {
        auto *retry = new QPushButton(page.literal(QStringLiteral("规格加载失败，点击重试")), block);
        retry->setObjectName(QStringLiteral("entrySpecRetry"));
        retry->setFlat(true);
        retry->setEnabled(!s.specsLoading);
        // The category id is read at the click, not when the button is built, so a retry loads the
        // category selected by then.
        QObject::connect(retry, &QPushButton::clicked, retry, [self] {
            if (self)
                startDetached(EntrySpecRows::loadCategorySpecs(self, self->state().selectedCategoryId),
                              QStringLiteral("retry spec load"));
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    auto *actions = new SpecActionRow(s.specEditMode, block);
    actions->setObjectName(QStringLiteral("entrySpecActions"));
    // The flag is flipped from its value at the click, so the handler does not depend on the mode
    // this block was built in.
    QObject::connect(actions, &SpecActionRow::toggleDeleteRequested, actions, [self] {
        if (self)
            self->state().update([&] { self->state().specEditMode = !self->state().specEditMode; });
    });
    QObject::connect(actions, &SpecActionRow::addRequested, actions, [self] {
        if (self)
            startDetached(EntrySpecRows::showAddSpecDialog(self), QStringLiteral("add spec"));
    });
    // The row's buttons size themselves by their text only once laid out with it: give them the room it needs.
    for (QPushButton *button : actions->findChildren<QPushButton *>()) {
        // The minimum is the translated caption's width plus 40, so a caption measuring 60 pixels
        // gives a button at least 100 wide. Buttons without a Text child keep their own size.
        if (const Text *label = button->findChild<Text *>())
            button->setMinimumWidth(40 + label->fontMetrics().horizontalAdvance(page.literal(label->sourceText())));
    }
    column->addWidget(actions);
    return block;
}

QWidget *EntrySpecBlock::build(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    auto *root = new QWidget(&page);
    root->setObjectName(QStringLiteral("entryStepTwo"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; the scroll area takes ownership in setWidget below, and the
    // returned root then owns the whole tree.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(page.literal(s.inlineMessage), content));
    auto *trailRow = new QHBoxLayout;
    // With a category chosen the trail is data and is shown as it is. Without one it is a fixed
    // text and goes through the page's literal lookup.
    auto *trail = new QLabel(s.selectedCategoryName.trimmed().isEmpty() ? page.literal(EntrySpecRows::categoryTrail(s))
                                                                        : EntrySpecRows::categoryTrail(s),
                             content);
    // QLabel would otherwise detect markup on its own and could render a category name as rich
    // text.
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
    // Lets the content follow the width of the area instead of keeping its own size; the stretch
    // above then absorbs the spare height at the bottom.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    outer->addWidget(area);
    return root;
}
