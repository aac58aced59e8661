/*
 * Shows a modal two-pane picker of brands and their models, and hands back the chosen pair or
 * nothing when the dialog is closed. The panel keeps the brand list, the highlighted brand, the
 * search keyword and the edit flag as its state, and each change to them ends in rebuild(), which
 * throws the rows away and makes them again. Adding, renaming and deleting run as detached
 * coroutines that ask the user, call the owner's callbacks and then reload the list. The filter
 * functions in smart_entry decide what either pane shows and which brand is highlighted first.
 * Both dialogs are opened without blocking, and their coroutines wait for the finished dialog.
 */
#include "features/smart_entry/presentation/smart_entry_category_picker.h"

#include "core/lists/debouncer.h"
#include "core/localization/composed_sentence.h"
#include "core/product/search_matcher.h"
#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/asset_icon.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_category_picker {

// One of the picker's own pictures (resources/smart_entry.qrc), in one colour.
QIcon tintedIcon(const QString &name, const QColor &color, int side)
{
    // Rendered at twice the asked side, so a side of 16 gives a 32 by 32 picture; the buttons
    // scale it down through their icon size.
    return QIcon(QPixmap::fromImage(
        AssetIcon::render(u":/smart_entry/"_s + name + u".svg"_s, QSize(side, side) * 2, Qt::KeepAspectRatio, color)));
}

// Two columns of three dots: the rows of edit mode carry it as a cue (they are not dragged).
QLabel *grip(bool compact, QWidget *parent)
{
    // The dots sit on a grid measured in dot widths. With a dot of 2 the pixmap is 8 by 12, the
    // columns start at 0 and 5 and the rows at 0, 4 and 8, so the last dot ends at 7 by 10, inside
    // the pixmap.
    const int dot = compact ? 2 : 3;
    QPixmap pixmap(dot * 4, dot * 6);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC4, 0xC9, 0xD2));
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            painter.drawEllipse(QRectF(column * dot * 2.5, row * dot * 2, dot, dot));
    // Painting has to end before the label takes the pixmap, as a pixmap should not be handed on
    // while a painter is still active on it.
    painter.end();
    auto *label = new QLabel(parent);
    label->setObjectName(u"smart-entry-picker-grip"_s);
    label->setPixmap(pixmap);
    label->setFixedWidth(dot * 4 + 6);
    label->setStyleSheet(u"background:transparent;"_s);
    return label;
}

// The default for confirmDelete. The question is taken by value so that it lives in the
// coroutine's own frame while the dialog is open.
QCoro::Task<bool> confirmWithAppDialog(QWidget *over, QString question)
{
    AppConfirmDialogOptions options;
    options.title = u"确认删除"_s;
    options.message = question;
    options.confirmText = u"确定删除"_s;
    options.confirmTextColor = QColor(0xE6, 0x43, 0x40);
    options.barrierDismissible = false;
    co_return co_await showAppConfirmDialog(over, options);
}

// The sheet: brands left, models right, rebuilt from its state on every change. In edit mode the rows carry a
// grip and their edit and delete actions, and a model row is no longer a choice.
class Panel : public QWidget
{
public:
    // The brands and the maintenance callbacks are moved out of the options here, so the body must
    // read them from the members. The selected parent name, the selected id and the search delay
    // are not moved and can still be read from the options.
    Panel(SmartEntryCategoryPickerOptions options, std::function<void(SmartEntryCategoryChoice)> choose, QWidget *parent)
        : QWidget(parent), m_mains(std::move(options.mains)), m_selectedCategoryId(options.selectedCategoryId),
          m_maintenance(std::move(options.maintenance)), m_choose(std::move(choose)),
          m_debouncer(new Debouncer(options.searchDelay, this))
    {
        setObjectName(u"smart-entry-category-picker"_s);
        // The two dialogs have defaults, so an owner may leave them out. Saving and removing have
        // none; maintains() tests for them instead.
        if (!m_maintenance.askName)
            m_maintenance.askName = showSmartEntryCategoryNameInput;
        if (!m_maintenance.confirmDelete)
            m_maintenance.confirmDelete = confirmWithAppDialog;
        // The starting highlight is worked out from m_mains, since options.mains has already been
        // moved from. The index is -1 for an empty list, and the highlighted id then stays empty.
        const int index =
            smart_entry::initialMainCategoryIndex(m_mains, options.selectedParentName, options.selectedCategoryId);
        if (index >= 0)
            m_selectedId = firstNonEmptyText(m_mains.at(std::size_t(index)).as_object(), {"id"});

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 0, 16, 8);
        column->setSpacing(8);
        auto *searchLine = new QHBoxLayout;
        m_search = new QLineEdit(this);
        m_search->setObjectName(u"smart-entry-picker-search"_s);
        m_search->setClearButtonEnabled(true);
        m_search->setMinimumHeight(38);
        m_search->setStyleSheet(u"QLineEdit{border:1px solid #E5E7EB;border-radius:8px;padding:0 10px;font-size:14px;}"_s);
        searchLine->addWidget(m_search, 1);
        // The toggle exists only when the owner can both save and remove. Otherwise m_editToggle
        // stays null, edit mode can't be entered, and rebuild() has to test the pointer.
        if (maintains()) {
            m_editToggle = new QPushButton(this);
            m_editToggle->setObjectName(u"smart-entry-picker-edit"_s);
            m_editToggle->setCursor(Qt::PointingHandCursor);
            m_editToggle->setMinimumSize(64, 38);
            connect(m_editToggle, &QPushButton::clicked, this, [this] {
                m_editMode = !m_editMode;
                rebuild();
            });
            searchLine->addWidget(m_editToggle);
        }
        column->addLayout(searchLine);
        m_notice = new QLabel(this);
        m_notice->setObjectName(u"smart-entry-picker-edit-notice"_s);
        m_notice->setStyleSheet(u"background:#FFF8DB;color:#8A6200;font-size:12px;padding:6px 10px;border-radius:6px;"_s);
        m_notice->hide();
        column->addWidget(m_notice);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (text.isEmpty()) {
                // The clear button applies at once.
                m_debouncer->cancel();
                applyKeyword(QString());
                return;
            }
            // The text is read when the delay runs out, not when the key was pressed, so the
            // latest input counts. It is trimmed, so typing only spaces gives the empty keyword
            // and changes nothing if no filter was set.
            m_debouncer->call([this] { applyKeyword(m_search->text().trimmed()); });
        });

        auto *panes = new QHBoxLayout;
        panes->setSpacing(0);
        // These two calls also fill m_brandRows and m_modelRows, which rebuild() uses without a
        // test, so they must come before the first rebuild().
        m_brands = pane(u"smart-entry-picker-brands"_s, 138, u"#F7F8FA"_s, &m_brandRows);
        m_models = pane(u"smart-entry-picker-models"_s, 0, u"white"_s, &m_modelRows);
        panes->addWidget(m_brands);
        panes->addWidget(m_models, 1);
        column->addLayout(panes, 1);
        // Texts are looked up through the scope while the rows are being built, so a change of
        // scope needs a full rebuild to show. Without a scope above the parent there is nothing to
        // listen to.
        if (AppScope *scope = AppScope::maybeOf(parent))
            connect(scope, &AppScope::changed, this, [this] { rebuild(); });
        rebuild();
    }

    Debouncer *debouncer() const { return m_debouncer; }

private:
    // Both callbacks are required: with one missing, the edit toggle and the add tiles are all
    // left out.
    bool maintains() const { return bool(m_maintenance.save) && bool(m_maintenance.remove); }

    // Makes one scrolling column and gives its row layout back through the last parameter. A width
    // of 0 means no fixed width, which lets the models pane take the space left beside the 138
    // pixel brands pane.
    QScrollArea *pane(const QString &name, int width, const QString &ground, QVBoxLayout **rows)
    {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(name);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (width > 0)
            scroll->setFixedWidth(width);
        auto *holder = new QWidget(scroll);
        holder->setStyleSheet(u"background:"_s + ground + u';');
        *rows = new QVBoxLayout(holder);
        (*rows)->setContentsMargins(0, 0, 0, 0);
        (*rows)->setSpacing(0);
        // The scroll area takes ownership of the holder, and with it the row layout, so neither is
        // deleted by hand.
        scroll->setWidget(holder);
        return scroll;
    }

    // An unchanged keyword is dropped here, because a rebuild would replace all rows for the same
    // result.
    void applyKeyword(const QString &keyword)
    {
        if (keyword == m_keyword)
            return;
        m_keyword = keyword;
        rebuild();
    }

    static void clear(QVBoxLayout *rows)
    {
        // Items are taken from the front until the layout is empty. The closing stretch is an item
        // without a widget, so for it only the item itself is deleted.
        while (QLayoutItem *item = rows->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Out of the tree at once; deleted when the event loop comes round.
                widget->hide();
                widget->setParent(nullptr);
                // rebuild() is often called from the clicked signal of a row that is being
                // cleared. Deleting that button directly would destroy it while it is still
                // emitting.
                widget->deleteLater();
            }
            delete item;
        }
    }

    // The text is translated in here, so callers pass the source string; header() in contrast
    // expects text that is ready to show, since it may hold a composed sentence with a brand's
    // name.
    QLabel *note(const QString &text, const QString &name, bool compact)
    {
        auto *label = new QLabel(AppScope::literal(this, text), this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMinimumHeight(compact ? 48 : 60);
        label->setStyleSheet(compact ? u"color:#9CA3AF;font-size:12px;"_s : u"color:#9CA3AF;font-size:14px;"_s);
        return label;
    }

    QLabel *header(const QString &text)
    {
        auto *label = new QLabel(text, this);
        label->setFixedHeight(44);
        label->setStyleSheet(u"color:#6B7280;font-size:12px;font-weight:700;padding-left:12px;border-bottom:1px solid #EEF0F3;"_s);
        return label;
    }

    // A disabled tile turns grey in both its text and its icon, and loses the hand cursor. This is
    // used for adding a model while no brand is highlighted.
    QPushButton *addTile(const QString &label, const QString &name, bool compact, bool enabled)
    {
        auto *tile = new QPushButton(AppScope::literal(this, label), this);
        tile->setObjectName(name);
        tile->setEnabled(enabled);
        tile->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        tile->setMinimumHeight(compact ? 50 : 54);
        const QColor color = enabled ? QColor(0x06, 0xC1, 0x67) : QColor(0xB8, 0xBE, 0xC8);
        tile->setIcon(tintedIcon(u"add"_s, color, compact ? 15 : 16));
        tile->setIconSize(compact ? QSize(15, 15) : QSize(16, 16));
        tile->setStyleSheet(u"QPushButton{border:none;border-bottom:1px solid #EEF0F3;background:white;font-weight:600;"_s +
                            (compact ? u"text-align:left;padding-left:12px;font-size:14px;"_s : u"font-size:15px;"_s) +
                            u"color:"_s + color.name() + u";}"_s);
        return tile;
    }

    QPushButton *rowAction(const QString &tooltip, const QString &icon, bool danger, const QString &name, bool compact)
    {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setToolTip(AppScope::literal(this, tooltip));
        button->setFixedSize(compact ? 24 : 30, compact ? 24 : 30);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(tintedIcon(icon, danger ? QColor(0xE6, 0x43, 0x40) : QColor(0x9C, 0xA3, 0xAF), 17));
        button->setIconSize(QSize(17, 17));
        button->setStyleSheet(u"QPushButton{border:none;border-radius:12px;background:transparent;}"
                              "QPushButton:hover{background:#F3F4F6;}"_s);
        return button;
    }

    // An edit-mode row: grip, the name (and a second line), the two actions.
    QFrame *editRow(const QString &objectName, const QString &name, const QString &under, bool compact, bool on)
    {
        auto *row = new QFrame(this);
        row->setObjectName(objectName);
        row->setProperty("categoryName", name);
        row->setMinimumHeight(compact ? 58 : 64);
        // The rule is tied to the object name so that the border and background stay on the row
        // and don't spread to the labels and buttons inside it.
        row->setStyleSheet(u"#"_s + objectName + u"{border:none;border-bottom:1px solid #EEF0F3;background:"_s +
                           (on ? u"white"_s : u"transparent"_s) + u";}"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(compact ? 4 : 12, 0, compact ? 2 : 6, 0);
        line->setSpacing(compact ? 2 : 6);
        QLabel *handle = grip(compact, row);
        // The grip and the labels let mouse events through to what lies beneath them. In a brand
        // row that is the pick button, so a press on the name still highlights the brand.
        handle->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(handle);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(name, row);
        title->setWordWrap(compact);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setStyleSheet(compact ? u"font-size:14px;color:#111827;background:transparent;"_s
                                     : u"font-size:16px;font-weight:700;color:#111827;background:transparent;"_s);
        texts->addWidget(title);
        if (!under.isEmpty()) {
            auto *second = new QLabel(under, row);
            second->setStyleSheet(u"font-size:13px;color:#9CA3AF;background:transparent;"_s);
            second->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(second);
        }
        line->addLayout(texts, 1);
        // The action buttons are not in the row yet. The caller casts the row's layout to
        // QHBoxLayout and appends them, so the outer layout must stay of that type.
        return row;
    }

    // Renders the whole state: texts and toggle first, then the highlight is settled against the
    // filtered brands, and only then are both panes filled. The order matters, as the right pane
    // depends on the brand settled on.
    void rebuild()
    {
        m_search->setPlaceholderText(AppScope::literal(this, u"搜索品牌或型号"_s));
        if (m_editToggle) {
            m_editToggle->setText(AppScope::literal(this, m_editMode ? u"完成"_s : u"编辑"_s));
            m_editToggle->setStyleSheet(m_editMode ? u"QPushButton{border:1px solid #06C167;background:#E8F9F0;color:#047A42;"
                                                     "border-radius:8px;padding:0 12px;font-weight:600;}"_s
                                                   : u"QPushButton{border:1px solid #D1D5DB;background:transparent;color:#374151;"
                                                     "border-radius:8px;padding:0 12px;}"_s);
        }
        m_notice->setText(AppScope::literal(this, u"编辑模式：修改或删除分类"_s));
        m_notice->setVisible(m_editMode);

        const json::array brands = smart_entry::filterCategoryPickerMains(m_mains, m_keyword);
        // The highlight is tested against the filtered list, not the full one. With brands 1 and
        // 2, 1 highlighted and a keyword that leaves only 2, the highlight moves to 2 and stays
        // there when the search is cleared. If no brand matches, the id becomes empty.
        const bool kept = std::any_of(brands.begin(), brands.end(),
                                      [this](const json::value &b) { return firstNonEmptyText(b.as_object(), {"id"}) == m_selectedId; });
        if (!kept)
            m_selectedId = brands.empty() ? QString() : firstNonEmptyText(brands.front().as_object(), {"id"});
        json::object main;
        for (const json::value &brand : brands) {
            if (firstNonEmptyText(brand.as_object(), {"id"}) == m_selectedId) {
                main = brand.as_object();
                break;
            }
        }
        // Kept for the add and delete coroutines, which start from a later click and need the
        // brand the right pane was built for. It is an empty object when no brand is listed.
        m_main = main;
        clear(m_brandRows);
        clear(m_modelRows);
        m_brandRows->addWidget(header(AppScope::literal(this, u"品牌"_s)));
        if (brands.empty())
            m_brandRows->addWidget(note(u"无匹配品牌"_s, u"smart-entry-picker-no-brand"_s, true));
        for (const json::value &value : brands) {
            const json::object brand = value.as_object();
            const QString id = firstNonEmptyText(brand, {"id"});
            const bool on = id == m_selectedId;
            if (m_editMode) {
                QFrame *row = editRow(u"smart-entry-picker-brand-edit"_s, firstNonEmptyText(brand, {"name"}), QString(),
                                      true, on);
                auto *pick = new QPushButton(row);
                // A press on the row still highlights the brand: a flat button under the row's texts.
                pick->setObjectName(u"smart-entry-picker-brand-pick"_s);
                pick->setFlat(true);
                pick->setStyleSheet(u"QPushButton{border:none;background:transparent;}"_s);
                // The button is not part of the row's layout, so nothing sizes it by itself. It
                // gets the present size here and follows later changes through eventFilter().
                pick->setGeometry(row->rect());
                pick->lower();
                row->installEventFilter(this);
                // The id is captured by value because the handler runs long after this loop, and
                // the rebuild it starts discards the row it came from.
                connect(pick, &QPushButton::clicked, this, [this, id] {
                    m_selectedId = id;
                    rebuild();
                });
                auto *line = static_cast<QHBoxLayout *>(row->layout());
                QPushButton *edit = rowAction(u"编辑品牌"_s, u"edit"_s, false, u"smart-entry-picker-edit-brand"_s, true);
                QPushButton *remove = rowAction(u"删除品牌"_s, u"delete"_s, true, u"smart-entry-picker-delete-brand"_s, true);
                // Adding to the layout makes the button a child of the row. It comes after pick
                // was lowered, so it lies above pick and receives its own clicks.
                line->addWidget(edit);
                line->addWidget(remove);
                // The handler keeps its own copy of the brand and starts the coroutine without
                // waiting, so the click returns at once while the dialogs run.
                connect(edit, &QPushButton::clicked, this,
                        [this, brand] { startDetached(saveMain(brand, true), u"smart entry picker brand"_s); });
                connect(remove, &QPushButton::clicked, this,
                        [this, brand] { startDetached(deleteCategory(brand, false), u"smart entry picker delete"_s); });
                m_brandRows->addWidget(row);
                continue;
            }
            auto *row = new QPushButton(this);
            row->setObjectName(u"smart-entry-picker-brand"_s);
            row->setMinimumHeight(58);
            row->setCursor(Qt::PointingHandCursor);
            // Counts the brand's children as they are stored, so the number doesn't shrink with
            // the search keyword. A brand without children shows 0, though the right pane still
            // offers one entry made from the brand itself.
            const QString count = QString::number(smart_entry::categoryChildren(brand).size());
            row->setText(firstNonEmptyText(brand, {"name"}) + u"  "_s + count);
            row->setStyleSheet(on ? u"QPushButton{text-align:left;padding-left:10px;border:none;border-left:4px solid #FFD400;"
                                    "background:white;font-size:15px;font-weight:700;color:#111827;}"_s
                                  : u"QPushButton{text-align:left;padding-left:14px;border:none;background:transparent;"
                                    "font-size:15px;color:#4B5563;}"_s);
            connect(row, &QPushButton::clicked, this, [this, id] {
                m_selectedId = id;
                rebuild();
            });
            m_brandRows->addWidget(row);
        }
        // The add tile is shown outside edit mode too; it depends only on the callbacks.
        if (maintains()) {
            QPushButton *addBrand = addTile(u"添加品牌"_s, u"smart-entry-picker-add-brand"_s, true, true);
            connect(addBrand, &QPushButton::clicked, this,
                    [this] { startDetached(saveMain({}, false), u"smart entry picker brand"_s); });
            m_brandRows->addWidget(addBrand);
        }
        // Takes up the free height so that the rows stay together at the top instead of spreading
        // out.
        m_brandRows->addStretch(1);

        const QString mainName = firstNonEmptyText(main, {"name"});
        m_modelRows->addWidget(header(mainName.isEmpty() ? AppScope::literal(this, u"型号"_s)
                                                         : AppScope::t(this, u"sentence.modelsOfBrand"_s, u"{brand} 型号"_s,
                                                                       {{u"brand"_s, mainName}})));
        // The empty test keeps an empty object from being treated as a brand without children, for
        // which pickerSubCategories() would produce an entry.
        const json::array models = main.empty() ? json::array() : smart_entry::filterCategoryPickerSubs(main, m_keyword);
        if (models.empty()) {
            // Three cases: no brand is listed, the brand has no usable entries, or the keyword has
            // hidden them all.
            const QString message = main.empty() ? u"请先选择品牌"_s : (m_keyword.isEmpty() ? u"暂无型号"_s : u"无匹配型号"_s);
            // Without an add tile below it, the note gets a stretch of 1 and shares the free
            // height with the closing stretch. With the tile, it keeps to its own height so that
            // the tile follows directly.
            m_modelRows->addWidget(note(message, u"smart-entry-picker-no-model"_s, false), maintains() ? 0 : 1);
        }
        for (const json::value &value : models) {
            const json::object entry = value.as_object();
            if (m_editMode) {
                QFrame *row = editRow(u"smart-entry-picker-model-edit"_s, firstNonEmptyText(entry, {"name"}), mainName,
                                      false, false);
                auto *line = static_cast<QHBoxLayout *>(row->layout());
                QPushButton *edit = rowAction(u"编辑型号"_s, u"edit"_s, false, u"smart-entry-picker-edit-model"_s, false);
                QPushButton *remove = rowAction(u"删除型号"_s, u"delete"_s, true, u"smart-entry-picker-delete-model"_s, false);
                line->addWidget(edit);
                line->addWidget(remove);
                connect(edit, &QPushButton::clicked, this,
                        [this, entry] { startDetached(saveSub(entry, true), u"smart entry picker model"_s); });
                connect(remove, &QPushButton::clicked, this,
                        [this, entry] { startDetached(deleteCategory(entry, true), u"smart entry picker delete"_s); });
                m_modelRows->addWidget(row);
                continue;
            }
            const bool current = firstNonEmptyText(entry, {"id"}) == m_selectedCategoryId;
            auto *row = new QPushButton(this);
            row->setObjectName(u"smart-entry-picker-model"_s);
            row->setMinimumHeight(64);
            row->setCursor(Qt::PointingHandCursor);
            row->setText(firstNonEmptyText(entry, {"name"}) + u"\n"_s + mainName);
            if (current) {
                // The page's current category.
                row->setIcon(appIcon(u"check"_s, QColor(0x3F, 0x2F, 0x00)));
            }
            row->setStyleSheet(u"QPushButton{text-align:left;padding-left:16px;border:none;border-bottom:1px solid #F0F1F3;"
                               "font-size:15px;color:#111827;background:"_s +
                               (current ? u"#FFFDF2"_s : u"white"_s) + u";}"_s);
            // Brand and model are captured as they were when the row was built, so the choice
            // carries a matching pair whatever the state is later.
            connect(row, &QPushButton::clicked, this, [this, main, entry] { m_choose({main, entry}); });
            m_modelRows->addWidget(row);
        }
        if (maintains()) {
            QPushButton *addModel = addTile(u"添加型号"_s, u"smart-entry-picker-add-model"_s, false, !main.empty());
            connect(addModel, &QPushButton::clicked, this,
                    [this] { startDetached(saveSub({}, false), u"smart entry picker model"_s); });
            m_modelRows->addWidget(addModel);
        }
        m_modelRows->addStretch(1);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Keeps the press target of an edit-mode brand row as large as the row.
        if (event->type() == QEvent::Resize) {
            if (auto *pick = watched->findChild<QPushButton *>(u"smart-entry-picker-brand-pick"_s, Qt::FindDirectChildrenOnly))
                pick->setGeometry(static_cast<QWidget *>(watched)->rect());
        }
        // The event is only watched, not consumed, so the row still handles its own resize and
        // lays out its texts. The row's rect is already the new one at this point.
        return QWidget::eventFilter(watched, event);
    }

    void toast(const QString &message) { AppToast::show(this, AppScope::literal(this, message)); }

    // After a change: the owner's brands anew; the given brand highlighted, else the current one while it is
    // still there, else the first.
    void reloadPickerState(const QString &selectedId)
    {
        // Without reloadMains the list in hand is kept, and only the highlight and the rows are
        // renewed.
        if (m_maintenance.reloadMains)
            m_mains = m_maintenance.reloadMains();
        // A given id is taken without looking for it in the list. rebuild() replaces it with the
        // first listed brand if it is missing or hidden by the current keyword, so a newly added
        // brand that doesn't match the search is not highlighted.
        QString id = selectedId;
        if (id.isEmpty()) {
            const bool stillThere = std::any_of(m_mains.begin(), m_mains.end(), [this](const json::value &b) {
                return firstNonEmptyText(b.as_object(), {"id"}) == m_selectedId;
            });
            id = stillThere ? m_selectedId
                            : (m_mains.empty() ? QString() : firstNonEmptyText(m_mains.front().as_object(), {"id"}));
        }
        m_selectedId = id;
        rebuild();
    }

    // Asks for a name, saves it, then reloads with the saved brand highlighted. For an addition
    // the category is empty and so is the suggested name. The category comes by value so that it
    // outlives the click handler across the waits.
    QCoro::Task<void> saveMain(json::object category, bool editing)
    {
        QPointer<Panel> self(this);
        const QString initial = editing ? firstNonEmptyText(category, {"name"}) : QString();
        auto asking = m_maintenance.askName(this, initial, editing ? u"编辑品牌"_s : u"添加品牌"_s, QString());
        const std::optional<QString> name = co_await std::move(asking);
        // The panel may have been destroyed during the wait, so self is tested before any member
        // is touched. No name means the input was cancelled or left blank, and nothing is saved.
        if (!self || !name)
            co_return;
        // The false and the empty object mark a brand with no parent; saveSub() passes true and
        // the model's brand in these places.
        auto saving = m_maintenance.save(category, editing, false, *name, json::object());
        const std::optional<json::object> saved = co_await std::move(saving);
        if (!self || !saved)
            co_return;
        reloadPickerState(firstNonEmptyText(*saved, {"id"}));
    }

    // Works like saveMain(), but needs a highlighted brand to put the model under, and without one
    // it shows a toast and stops.
    QCoro::Task<void> saveSub(json::object category, bool editing)
    {
        // The brand is copied before the first wait. A rebuild while the name dialog is open may
        // replace m_main, and the model must still go to the brand the user started from.
        const json::object main = m_main;
        if (main.empty()) {
            toast(u"请先选择品牌"_s);
            co_return;
        }
        QPointer<Panel> self(this);
        const QString initial = editing ? firstNonEmptyText(category, {"name"}) : QString();
        auto asking = m_maintenance.askName(this, initial, editing ? u"编辑型号"_s : u"添加型号"_s,
                                            firstNonEmptyText(main, {"name"}));
        const std::optional<QString> name = co_await std::move(asking);
        if (!self || !name)
            co_return;
        auto saving = m_maintenance.save(category, editing, true, *name, main);
        const std::optional<json::object> saved = co_await std::move(saving);
        if (!self || !saved)
            co_return;
        // The highlight goes by brand, so the parent's id is passed on, not that of the saved
        // model.
        reloadPickerState(firstNonEmptyText(main, {"id"}));
    }

    // Confirms, removes, then reloads. A refused question or a failed removal ends it with the
    // list and highlight left alone.
    QCoro::Task<void> deleteCategory(json::object category, bool isSubCategory)
    {
        const QString id = firstNonEmptyText(category, {"id", "category_id"});
        const QString name = firstNonEmptyText(category, {"name", "category_name"});
        // Without an id there is nothing to remove, so the user is told before being asked to
        // confirm.
        if (id.isEmpty()) {
            toast(u"分类信息不完整"_s);
            co_return;
        }
        QPointer<Panel> self(this);
        const QString question =
            isSubCategory
                ? composeSentence(u"sentence.deleteModelQuestion"_s, u"确定要删除型号\"{name}\"吗？"_s, {{.name = u"name"_s, .text = name}})
                : composeSentence(u"sentence.deleteBrandQuestion"_s, u"确定要删除品牌\"{name}\"吗？删除后其下的所有型号也会被删除。"_s,
                                  {{.name = u"name"_s, .text = name}});
        auto asking = m_maintenance.confirmDelete(this, question);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed)
            co_return;
        // The brand to show next, from the list as it was before the deletion.
        QString next;
        if (isSubCategory) {
            next = firstNonEmptyText(m_main, {"id"});
        } else {
            // Takes the first brand that is not the deleted one. With brands 1, 2 and 3, deleting
            // 1 gives 2, and deleting 3 gives 1. If it was the only brand, next stays empty and
            // reloadPickerState() looks for a highlight itself.
            for (const json::value &brand : m_mains) {
                const QString other = firstNonEmptyText(brand.as_object(), {"id"});
                if (other != id) {
                    next = other;
                    break;
                }
            }
        }
        auto removing = m_maintenance.remove(id, isSubCategory);
        const bool removed = co_await std::move(removing);
        if (!self || !removed)
            co_return;
        reloadPickerState(next);
    }

    json::array m_mains;
    // The category the page already has, used for the check mark in the models pane. It is not
    // changed after construction, unlike m_selectedId, which is the highlighted brand.
    QString m_selectedCategoryId;
    SmartEntryCategoryPickerMaintenance m_maintenance;
    std::function<void(SmartEntryCategoryChoice)> m_choose;
    Debouncer *m_debouncer;
    // Id of the highlighted brand. rebuild() keeps it pointing into the filtered list, or empty
    // when that list is.
    QString m_selectedId;
    // The trimmed keyword in force; it lags behind the text field while the debouncer waits.
    QString m_keyword;
    json::object m_main; // the highlighted brand of the latest build
    bool m_editMode = false;
    QLineEdit *m_search = nullptr;
    QPushButton *m_editToggle = nullptr;
    QLabel *m_notice = nullptr;
    QScrollArea *m_brands = nullptr;
    QScrollArea *m_models = nullptr;
    QVBoxLayout *m_brandRows = nullptr;
    QVBoxLayout *m_modelRows = nullptr;
};

} // namespace smart_entry_category_picker
} // namespace

namespace smart_entry {

// The entries a brand offers. Children that are not objects, have no id or repeat an earlier id
// are skipped, so ids "7", "7" and "" give one entry, the first. The stored order is kept.
json::array pickerSubCategories(const json::object &brand)
{
    const json::array children = categoryChildren(brand);
    // A brand without children can still be chosen: it yields a single entry built from the brand,
    // with no parent.
    if (children.empty())
        return json::array{SmartEntryController::categoryLeaf(brand, {})};
    json::array entries;
    QSet<QString> seen;
    for (const json::value &child : children) {
        if (!child.is_object())
            continue;
        json::object leaf = SmartEntryController::categoryLeaf(child.as_object(), brand);
        const QString id = valueText(leaf.if_contains("id"));
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        entries.emplace_back(std::move(leaf));
    }
    return entries;
}

// The item's name, its parent_name and the extra text are searched together as one haystack.
// Callers pass the brand's name as extra, so an entry can be found by it even when it carries no
// parent_name.
bool pickerMatchesKeyword(const QString &keyword, const json::object &item, const QString &extra)
{
    QStringList values{valueText(item.if_contains("name")), valueText(item.if_contains("parent_name"))};
    if (!extra.isEmpty())
        values.append(extra);
    return SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(values));
}

// Keeps a brand if it matches itself or if one of its entries does, so a search for a model still
// leaves its brand on the left. A blank keyword returns the list untouched, and the order never
// changes.
json::array filterCategoryPickerMains(const json::array &mains, const QString &keyword)
{
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return mains;
    json::array kept;
    for (const json::value &value : mains) {
        const json::object &brand = value.as_object();
        const QString name = valueText(brand.if_contains("name"));
        bool match = pickerMatchesKeyword(k, brand);
        // A brand that already matches loops over an empty array, which saves building its
        // entries.
        for (const json::value &entry : match ? json::array() : pickerSubCategories(brand)) {
            if (pickerMatchesKeyword(k, entry.as_object(), name)) {
                match = true;
                break;
            }
        }
        if (match)
            kept.push_back(value);
    }
    return kept;
}

// A keyword that matches the brand itself shows all of its entries, since the user searched for
// the brand. Otherwise only the matching entries remain.
json::array filterCategoryPickerSubs(const json::object &main, const QString &keyword)
{
    const json::array entries = pickerSubCategories(main);
    const QString k = keyword.trimmed();
    if (k.isEmpty() || pickerMatchesKeyword(k, main))
        return entries;
    const QString name = valueText(main.if_contains("name"));
    json::array kept;
    for (const json::value &entry : entries) {
        if (pickerMatchesKeyword(k, entry.as_object(), name))
            kept.push_back(entry);
    }
    return kept;
}

// Picks the brand to open on: first by normalised parent name, then by the brand that holds the
// selected id, then the first one. With brands A and B, no parent name and an id found under B,
// the result is 1; an unknown id gives 0, and an empty list gives -1.
int initialMainCategoryIndex(const json::array &mains, const QString &selectedParentName, const QString &selectedCategoryId)
{
    const QString parentKey = normalizeCategoryName(selectedParentName);
    // An empty key is skipped, as it would otherwise match a brand that has no name.
    if (!parentKey.isEmpty()) {
        for (std::size_t i = 0; i < mains.size(); ++i) {
            if (normalizeCategoryName(valueText(mains[i].as_object().if_contains("name"))) == parentKey)
                return int(i);
        }
    }
    const QString id = selectedCategoryId.trimmed();
    if (!id.isEmpty()) {
        for (std::size_t i = 0; i < mains.size(); ++i) {
            // Searches the same entries the right pane shows, so a childless brand is also found
            // through its own entry.
            for (const json::value &entry : pickerSubCategories(mains[i].as_object())) {
                if (valueText(entry.as_object().if_contains("id")) == id)
                    return int(i);
            }
        }
    }
    return mains.empty() ? -1 : 0;
}

} // namespace smart_entry

// The result is empty unless a model row was pressed. The page must exist at the call, since its
// window gives the dialog its size.
QCoro::Task<std::optional<SmartEntryCategoryChoice>> showSmartEntryCategoryPicker(QWidget *page,
                                                                                   SmartEntryCategoryPickerOptions options)
{
    QWidget *window = page->window();
    // The size follows the window within limits. An 800 by 600 window would give 576 by 492 and is
    // raised to 640 by 520; a 1600 by 1000 window would give 1152 by 820 and is cut to 920 by 760.
    const QSize size(std::clamp(int(window->width() * 0.72), 640, 920), std::clamp(int(window->height() * 0.82), 520, 760));
    auto *frame = new AppDialogFrame(page, u"选择品牌型号"_s, QString(), true);
    frame->setObjectName(u"smart-entry-category-picker-dialog"_s);
    frame->card()->setMaximumWidth(QWIDGETSIZE_MAX);
    frame->card()->setFixedSize(size);
    // Shared between this coroutine and the panel's callback, so the value can be read after the
    // dialog has finished without going through the panel or the frame.
    auto choice = std::make_shared<std::optional<SmartEntryCategoryChoice>>();
    QPointer<AppDialogFrame> guard(frame);
    auto *panel = new smart_entry_category_picker::Panel(
        std::move(options),
        [choice, guard](SmartEntryCategoryChoice chosen) {
            *choice = std::move(chosen);
            // The choice is stored before done() is called, because done() is what ends the wait
            // below.
            if (guard)
                guard->done(QDialog::Accepted);
        },
        frame->card());
    static_cast<QVBoxLayout *>(frame->card()->layout())->insertWidget(2, panel, 1);
    QPushButton *close = frame->addAction(u"smart-entry-picker-close"_s, u"关闭"_s, QColor(0x57, 0x6B, 0x95), -1);
    QObject::connect(close, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    // A search still waiting for its delay is dropped when the dialog finishes, so it doesn't
    // rebuild a panel that is closing.
    QObject::connect(frame, &QDialog::finished, panel, [panel] { panel->debouncer()->cancel(); });
    // open() returns at once, so the event loop keeps running and the coroutine is suspended until
    // the dialog finishes.
    frame->open();
    DialogFinished finished(frame);
    co_await finished;
    co_return *choice;
}

// The default for askName, used for brands and models alike. A parent name adds a line that says
// which brand the model belongs to; for a brand it is empty and the line is left out.
QCoro::Task<std::optional<QString>> showSmartEntryCategoryNameInput(QWidget *over, QString initialName, QString title,
                                                                    QString parentName)
{
    QPointer<QWidget> guard(over);
    auto *frame = new AppDialogFrame(over, title, QString(), true);
    frame->setObjectName(u"smart-entry-category-name"_s);
    auto *holder = new QWidget(frame->card());
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(28, 0, 28, 18);
    column->setSpacing(6);
    if (!parentName.isEmpty()) {
        auto *brand = new QLabel(AppScope::t(over, u"sentence.brandOfModel"_s, u"所属品牌：{brand}"_s, {{u"brand"_s, parentName}}),
                                 holder);
        brand->setObjectName(u"smart-entry-category-name-brand"_s);
        brand->setStyleSheet(u"font-size:12px;color:#6B7280;"_s);
        column->addWidget(brand);
    }
    auto *caption = new QLabel(AppScope::literal(over, u"名称"_s), holder);
    caption->setStyleSheet(u"font-size:12px;color:#374151;"_s);
    column->addWidget(caption);
    auto *field = new QLineEdit(holder);
    field->setObjectName(u"smart-entry-category-name-field"_s);
    // The limit must agree with the "/20" in the counter below. Both count UTF-16 units, so a
    // character outside the basic plane takes two. An initial name that is longer is cut to fit.
    field->setMaxLength(20);
    field->setText(initialName);
    field->setMinimumHeight(38);
    field->setStyleSheet(u"QLineEdit{border:1px solid #D1D5DB;border-radius:6px;padding:0 8px;font-size:14px;}"_s);
    column->addWidget(field);
    auto *counter = new QLabel(holder);
    counter->setObjectName(u"smart-entry-category-name-counter"_s);
    counter->setAlignment(Qt::AlignRight);
    counter->setStyleSheet(u"font-size:11px;color:#9CA3AF;"_s);
    const auto count = [counter, field] { counter->setText(QString::number(field->text().size()) + u"/20"_s); };
    // Called once by hand, because the text was set before the signal is connected and the counter
    // would otherwise start out blank.
    count();
    QObject::connect(field, &QLineEdit::textChanged, counter, count);
    column->addWidget(counter);
    static_cast<QVBoxLayout *>(frame->card()->layout())->insertWidget(2, holder);
    QPushButton *cancel = frame->addAction(u"smart-entry-category-name-cancel"_s, AppScope::literal(over, u"取消"_s),
                                           QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
    frame->addActionDivider();
    QPushButton *save = frame->addAction(u"smart-entry-category-name-save"_s, AppScope::literal(over, u"保存"_s),
                                         QColor(0x57, 0x6B, 0x95), Qt::BottomRightCorner);
    auto result = std::make_shared<QString>();
    // Shared by the save button and the Return key. The trimmed text is copied out before done(),
    // so the code after the wait doesn't need the field any more.
    const auto accept = [frame, field, result] {
        *result = field->text().trimmed();
        frame->done(QDialog::Accepted);
    };
    QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    QObject::connect(save, &QPushButton::clicked, frame, accept);
    QObject::connect(field, &QLineEdit::returnPressed, frame, accept);
    frame->open();
    field->setFocus();
    DialogFinished finished(frame);
    const int code = co_await finished;
    // A blank name counts as a cancel: three spaces are trimmed to nothing, the dialog closes as
    // accepted, and the caller still gets no name and saves nothing.
    if (code != QDialog::Accepted || result->isEmpty())
        co_return std::nullopt;
    co_return *result;
}
