/*
 * Shows a dialog with brands on the left and the selected brand's models on the right, and hands
 * back the picked pair. showSmartEntryCategoryPicker sizes the dialog, puts a Panel in it and
 * waits; a click on a model stores the choice and closes the dialog. The Panel derives its rows in
 * rebuild from the full brand list, the selected brand id and the applied keyword. The filters in
 * smart_entry touch no widgets, and both use the same entry list and match test, so the two
 * columns agree on what matches.
 */
#include "features/tools/presentation/smart_entry_category_picker.h"

#include "core/lists/debouncer.h"
#include "core/product/search_matcher.h"
#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "features/tools/presentation/smart_entry_category_tree.h"
#include "features/tools/presentation/smart_entry_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_category_picker {

QString textOf(const json::object &record, std::string_view key)
{
    return firstNonEmptyText(record, {key});
}

// The sheet: brands left, models right, rebuilt from its state on every change.
class Panel : public QWidget
{
public:
    // options.mains is moved into m_mains first, so the body must read m_mains; the other members
    // of options are still intact there.
    Panel(SmartEntryCategoryPickerOptions options, std::function<void(SmartEntryCategoryChoice)> choose, QWidget *parent)
        : QWidget(parent), m_mains(std::move(options.mains)), m_selectedCategoryId(options.selectedCategoryId),
          m_choose(std::move(choose)), m_debouncer(new Debouncer(options.searchDelay, this))
    {
        setObjectName(u"smart-entry-category-picker"_s);
        // Picks the brand to open on. With no brands the index is -1 and the selected id stays
        // empty.
        const int index =
            smart_entry::initialMainCategoryIndex(m_mains, options.selectedParentName, options.selectedCategoryId);
        if (index >= 0)
            m_selectedId = textOf(m_mains.at(std::size_t(index)).as_object(), "id");

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 0, 16, 8);
        column->setSpacing(8);
        auto *searchLine = new QHBoxLayout;
        m_search = new QLineEdit(this);
        m_search->setObjectName(u"smart-entry-picker-search"_s);
        m_search->setPlaceholderText(AppScope::literal(this, u"搜索品牌或型号"_s));
        m_search->setClearButtonEnabled(true);
        m_search->setMinimumHeight(38);
        m_search->setStyleSheet(u"QLineEdit{border:1px solid #E5E7EB;border-radius:8px;padding:0 10px;font-size:14px;}"_s);
        searchLine->addWidget(m_search);
        column->addLayout(searchLine);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (text.isEmpty()) {
                // The clear button applies at once.
                m_debouncer->cancel();
                applyKeyword(QString());
                return;
            }
            // The text is read when the delay ends, not when the key was pressed, so the latest
            // input is used. Because it is trimmed, adding a space at the end leads to no rebuild.
            m_debouncer->call([this] { applyKeyword(m_search->text().trimmed()); });
        });

        auto *panes = new QHBoxLayout;
        panes->setSpacing(0);
        // The brand column is fixed at 138 pixels. A width of 0 means not fixed, so the model
        // column takes the rest through its stretch of 1.
        m_brands = pane(u"smart-entry-picker-brands"_s, 138, u"#F7F8FA"_s, &m_brandRows);
        m_models = pane(u"smart-entry-picker-models"_s, 0, u"white"_s, &m_modelRows);
        panes->addWidget(m_brands);
        panes->addWidget(m_models, 1);
        column->addLayout(panes, 1);
        // Texts are translated as the widgets are filled, so a change in the scope needs a new
        // fill. The placeholder is set apart because rebuild does not touch the search field.
        // Without a scope, there is nothing to follow.
        if (AppScope *scope = AppScope::maybeOf(parent)) {
            connect(scope, &AppScope::changed, this, [this] {
                m_search->setPlaceholderText(AppScope::literal(this, u"搜索品牌或型号"_s));
                rebuild();
            });
        }
        // The first fill must come after both pane calls, which set the row layouts that rebuild
        // clears and fills.
        rebuild();
    }

    Debouncer *debouncer() const { return m_debouncer; }

private:
    // Makes one scrolling column and hands its row layout back through rows. The scroll area takes
    // ownership of the holder, and the holder owns the layout.
    QScrollArea *pane(const QString &name, int width, const QString &ground, QVBoxLayout **rows)
    {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(name);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        if (width > 0)
            scroll->setFixedWidth(width);
        auto *holder = new QWidget(scroll);
        holder->setStyleSheet(u"background:"_s + ground + u';');
        *rows = new QVBoxLayout(holder);
        (*rows)->setContentsMargins(0, 0, 0, 0);
        (*rows)->setSpacing(0);
        scroll->setWidget(holder);
        return scroll;
    }

    void applyKeyword(const QString &keyword)
    {
        // An unchanged keyword would give the same rows, so the widgets are left alone.
        if (keyword == m_keyword)
            return;
        m_keyword = keyword;
        rebuild();
    }

    static void clear(QVBoxLayout *rows)
    {
        // takeAt passes ownership of the item to this loop, hence the delete below, and returns
        // null once the layout is empty. A stretch has no widget, so only its item is deleted.
        while (QLayoutItem *item = rows->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Out of the tree at once; deleted when the event loop comes round.
                widget->hide();
                // rebuild can run from a click on a brand row, and that button is then among the
                // widgets removed here. Deleting it at once would destroy the sender while its
                // signal is still being delivered, so it is only detached and left to deleteLater.
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
    }

    // The text is translated here, so callers pass the Chinese literal. header differs: it takes
    // text ready to show, since a brand name may be part of it.
    QLabel *note(const QString &text, const QString &name)
    {
        auto *label = new QLabel(AppScope::literal(this, text), this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(60);
        label->setStyleSheet(u"color:#9CA3AF;font-size:13px;"_s);
        return label;
    }

    QLabel *header(const QString &text)
    {
        auto *label = new QLabel(text, this);
        label->setFixedHeight(44);
        label->setStyleSheet(u"color:#6B7280;font-size:12px;font-weight:700;padding-left:12px;border-bottom:1px solid #EEF0F3;"_s);
        return label;
    }

    // Filters the brands, settles which one is selected and only then replaces the rows of both
    // columns. The order matters because the highlight and the model list both depend on the
    // settled selection.
    void rebuild()
    {
        const json::array brands = smart_entry::filterCategoryPickerMains(m_mains, m_keyword);
        const bool kept = std::any_of(brands.begin(), brands.end(),
                                      [this](const json::value &b) { return textOf(b.as_object(), "id") == m_selectedId; });
        // When the filter hides the selected brand, the first one left takes over, and this is not
        // undone later. With A, B and C and C selected, a keyword that leaves only A selects A,
        // and A stays selected after the search is cleared.
        if (!kept)
            m_selectedId = brands.empty() ? QString() : textOf(brands.front().as_object(), "id");
        // A copy, because the click handlers of the model rows keep the brand after the local list
        // is gone.
        json::object main;
        for (const json::value &brand : brands) {
            if (textOf(brand.as_object(), "id") == m_selectedId)
                main = brand.as_object();
        }
        clear(m_brandRows);
        clear(m_modelRows);
        m_brandRows->addWidget(header(AppScope::literal(this, u"品牌"_s)));
        if (brands.empty())
            m_brandRows->addWidget(note(u"无匹配品牌"_s, u"smart-entry-picker-no-brand"_s));
        for (const json::value &value : brands) {
            const json::object brand = value.as_object();
            const bool on = textOf(brand, "id") == m_selectedId;
            auto *row = new QPushButton(this);
            row->setObjectName(u"smart-entry-picker-brand"_s);
            row->setMinimumHeight(58);
            row->setCursor(Qt::PointingHandCursor);
            // Counts all the brand's children whatever the keyword, so it can be higher than the
            // number of models listed on the right.
            const QString count = QString::number(smart_entry::categoryChildren(brand).size());
            row->setText(textOf(brand, "name") + u"  "_s + count);
            // The selected row has a 4 pixel bar and 10 pixels of padding, the others 14 pixels of
            // padding, so the names stay in line when the selection moves.
            row->setStyleSheet(on ? u"QPushButton{text-align:left;padding-left:10px;border:none;border-left:4px solid #FFD400;"
                                    "background:white;font-size:15px;font-weight:700;color:#111827;}"_s
                                  : u"QPushButton{text-align:left;padding-left:14px;border:none;background:transparent;"
                                    "font-size:15px;color:#4B5563;}"_s);
            const QString id = textOf(brand, "id");
            // Holds the id, not the row or a position, since the rows are replaced and the filter
            // can shift positions.
            connect(row, &QPushButton::clicked, this, [this, id] {
                m_selectedId = id;
                rebuild();
            });
            m_brandRows->addWidget(row);
        }
        m_brandRows->addStretch(1);

        const QString mainName = textOf(main, "name");
        m_modelRows->addWidget(header(mainName.isEmpty() ? AppScope::literal(this, u"型号"_s)
                                                         : mainName + u' ' + AppScope::literal(this, u"型号"_s)));
        // The keyword narrows the models too, unless it matches the brand itself; then all its
        // models are listed.
        const json::array models = main.empty() ? json::array() : smart_entry::filterCategoryPickerSubs(main, m_keyword);
        if (models.empty()) {
            // The brand check comes first, since without a brand the other two messages would
            // mislead. A brand with no children still gets one entry, so an empty list under a
            // brand points to children that pickerSubCategories dropped.
            const QString message = main.empty() ? u"请先选择品牌"_s : (m_keyword.isEmpty() ? u"暂无型号"_s : u"无匹配型号"_s);
            m_modelRows->addWidget(note(message, u"smart-entry-picker-no-model"_s), 1);
        }
        for (const json::value &value : models) {
            const json::object entry = value.as_object();
            // Compares with the category the dialog was opened with, which clicks in the panel do
            // not change.
            const bool current = textOf(entry, "id") == m_selectedCategoryId;
            auto *row = new QPushButton(this);
            row->setObjectName(u"smart-entry-picker-model"_s);
            row->setMinimumHeight(64);
            row->setCursor(Qt::PointingHandCursor);
            row->setText(textOf(entry, "name") + u"\n"_s + mainName);
            if (current) {
                // The page's current category.
                row->setIcon(appIcon(u"check"_s, QColor(0x3F, 0x2F, 0x00)));
            }
            row->setStyleSheet(u"QPushButton{text-align:left;padding-left:16px;border:none;border-bottom:1px solid #F0F1F3;"
                               "font-size:15px;color:#111827;background:"_s +
                               (current ? u"#FFFDF2"_s : u"white"_s) + u";}"_s);
            // Both objects are captured by value, as main and entry are locals of this rebuild.
            // The handler passes the brand along with the model, so the receiver need not look it
            // up.
            connect(row, &QPushButton::clicked, this, [this, main, entry] { m_choose({main, entry}); });
            m_modelRows->addWidget(row);
        }
        // Keeps the rows at the top. The note for an empty list already has a stretch of 1 and
        // fills the column itself.
        if (!models.empty())
            m_modelRows->addStretch(1);
    }

    // The unfiltered list. Every rebuild filters from it, so a shorter keyword brings brands back.
    json::array m_mains;
    QString m_selectedCategoryId;
    std::function<void(SmartEntryCategoryChoice)> m_choose;
    Debouncer *m_debouncer;
    // Id of the brand whose models are shown; empty when no brand is left.
    QString m_selectedId;
    // The trimmed keyword last applied; during the search delay it lags behind the text in the
    // field.
    QString m_keyword;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_brands = nullptr;
    QScrollArea *m_models = nullptr;
    QVBoxLayout *m_brandRows = nullptr;
    QVBoxLayout *m_modelRows = nullptr;
};

} // namespace smart_entry_category_picker
} // namespace

namespace smart_entry {

// Lists what can be picked under a brand, each entry in the form categoryLeaf gives it. The
// filters and the opening selection use it too, so they see the same entries as the model column.
json::array pickerSubCategories(const json::object &brand)
{
    const json::array children = categoryChildren(brand);
    // A brand without children becomes its own single entry, so it can still be picked.
    if (children.empty())
        return json::array{SmartEntryController::categoryLeaf(brand, {})};
    json::array entries;
    QSet<QString> seen;
    for (const json::value &child : children) {
        if (!child.is_object())
            continue;
        json::object leaf = SmartEntryController::categoryLeaf(child.as_object(), brand);
        const QString id = valueText(leaf.if_contains("id"));
        // An entry without an id could not be told apart from others, and of entries sharing an id
        // only the first is kept.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        entries.emplace_back(std::move(leaf));
    }
    return entries;
}

// Matches one keyword against the item's name and parent name taken together. The filters pass the
// brand's name as extra when they test a model, so the brand counts in the match even if the entry
// lacks a parent name.
bool pickerMatchesKeyword(const QString &keyword, const json::object &item, const QString &extra)
{
    QStringList values{valueText(item.if_contains("name")), valueText(item.if_contains("parent_name"))};
    if (!extra.isEmpty())
        values.append(extra);
    return SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(values));
}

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
        // A brand that matches by itself gets an empty list here, which skips the loop and the
        // cost of building its entries. Otherwise one matching model is enough to keep the brand.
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

json::array filterCategoryPickerSubs(const json::object &main, const QString &keyword)
{
    const json::array entries = pickerSubCategories(main);
    const QString k = keyword.trimmed();
    // A keyword that fits the brand must not hide its models: if it matches the brand "Apple", all
    // entries stay. If it fits only some model names, just those are listed.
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

// Finds the brand to open on: first by name, then by the id of one of its entries, else the first
// brand. The result is -1 only for an empty list.
int initialMainCategoryIndex(const json::array &mains, const QString &selectedParentName, const QString &selectedCategoryId)
{
    const QString parentKey = normalizeCategoryName(selectedParentName);
    // The name is normalised on both sides. An empty key is skipped, as it would otherwise match a
    // brand whose own name normalises to nothing.
    if (!parentKey.isEmpty()) {
        for (std::size_t i = 0; i < mains.size(); ++i) {
            if (normalizeCategoryName(valueText(mains[i].as_object().if_contains("name"))) == parentKey)
                return int(i);
        }
    }
    const QString id = selectedCategoryId.trimmed();
    if (!id.isEmpty()) {
        for (std::size_t i = 0; i < mains.size(); ++i) {
            // Searching the picker entries also finds a brand without children, through the entry
            // made from the brand itself.
            for (const json::value &entry : pickerSubCategories(mains[i].as_object())) {
                if (valueText(entry.as_object().if_contains("id")) == id)
                    return int(i);
            }
        }
    }
    return mains.empty() ? -1 : 0;
}

} // namespace smart_entry

// Opens the picker over the page's window and resumes when the dialog finishes. The result is
// empty unless a model was clicked. The page must not be null, as its window is read at once.
QCoro::Task<std::optional<SmartEntryCategoryChoice>> showSmartEntryCategoryPicker(QWidget *page,
                                                                                   SmartEntryCategoryPickerOptions options)
{
    QWidget *window = page->window();
    // Takes 72% of the window's width and 82% of its height within fixed limits. A window of 1000
    // by 800 gives 720 by 656; one 700 wide would give 504, which is raised to 640.
    const QSize size(std::clamp(int(window->width() * 0.72), 640, 920), std::clamp(int(window->height() * 0.82), 520, 760));
    auto *frame = new AppDialogFrame(page, u"选择品牌型号"_s, QString(), true);
    frame->setObjectName(u"smart-entry-category-picker-dialog"_s);
    frame->card()->setMaximumWidth(QWIDGETSIZE_MAX);
    frame->card()->setFixedSize(size);
    // Shared between this coroutine and the callback held by the panel, so the value stays alive
    // whichever of them goes first.
    auto choice = std::make_shared<std::optional<SmartEntryCategoryChoice>>();
    QPointer<AppDialogFrame> guard(frame);
    auto *panel = new smart_entry_category_picker::Panel(
        std::move(options),
        [choice, guard](SmartEntryCategoryChoice chosen) {
            *choice = std::move(chosen);
            // The choice is stored before this call because done ends the wait below, after which
            // the stored value is returned.
            if (guard)
                guard->done(QDialog::Accepted);
        },
        frame->card());
    // The cast relies on the card's layout being a QVBoxLayout. The stretch of 1 gives the panel
    // the spare height of the fixed-size card.
    static_cast<QVBoxLayout *>(frame->card()->layout())->insertWidget(2, panel, 1);
    QPushButton *close = frame->addAction(u"smart-entry-picker-close"_s, u"关闭"_s, QColor(0x57, 0x6B, 0x95), -1);
    QObject::connect(close, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    // A search still waiting for its delay is dropped, so it does not rebuild rows in a dialog
    // that has closed.
    QObject::connect(frame, &QDialog::finished, panel, [panel] { panel->debouncer()->cancel(); });
    frame->open();
    DialogFinished finished(frame);
    co_await finished;
    // Closing without a pick never writes to choice, so the caller gets an empty optional.
    co_return *choice;
}
