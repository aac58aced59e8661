/*
 * Opens a bottom sheet with brands on the left and the active brand's models on the right, and
 * carries out what the user answers there. The panel reports a single answer, which closes the
 * dialog and resumes the waiting coroutine. An answer without an action is a chosen model and goes
 * on to the category selection; one with an action runs a maintenance dialog, after which the
 * sheet is opened again from the page's current groups. Without groups, a flat option list takes
 * the sheet's place. The page may close during any wait, so it is checked again before its state
 * is used.
 */
#include "features/inventory/catalogue/entry_category_picker.h"

#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_finished.h"
#include "features/inventory/catalogue/entry_bottom_sheet.h"
#include "features/inventory/catalogue/entry_category_group_set.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_supplier_picker.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <memory>

namespace {
namespace entry_category_picker {


// A missing flag, or one that is not a boolean, counts as not virtual, so such a group keeps its
// edit actions.
bool isVirtual(const json::object &group)
{
    const json::value *flag = group.if_contains("virtual_group");
    return flag && flag->is_bool() && flag->as_bool();
}

// A category's name on at most `maxLines` lines, the last one cut with an ellipsis. The name is the shop's own
// data and is never translated.
class ElidedName : public QWidget
{
public:
    ElidedName(const QString &text, int maxLines, QWidget *parent) : QWidget(parent), m_text(text), m_maxLines(maxLines)
    {
        setObjectName(QStringLiteral("entryCategoryPickerName"));
        // The name lies on top of a row button; letting the mouse through makes a press on the
        // text reach that row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Ignored horizontally, so a long name cannot widen its column; it takes the given width
        // and answers with a height for it.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return m_text; }
    void setLook(const QColor &color, bool bold, int pixelSize)
    {
        m_color = color;
        QFont f = font();
        f.setBold(bold);
        f.setPixelSize(pixelSize);
        setFont(f);
        // Another font can break the text into a different number of lines, so the layout has to
        // ask for the height again.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Uses the same line breaking as the painting, so the reserved height fits the drawn lines.
    // Two lines at a spacing of 17 ask for 34 pixels.
    int heightForWidth(int width) const override { return int(lines(width).size()) * fontMetrics().lineSpacing(); }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().lineSpacing()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(m_color);
        const QStringList shown = lines(width());
        const int lineHeight = fontMetrics().lineSpacing();
        // Centres the block of lines: 34 pixels of text in a height of 48 start at 7.
        const int top = (height() - lineHeight * int(shown.size())) / 2;
        for (int i = 0; i < shown.size(); ++i)
            painter.drawText(QRect(0, top + i * lineHeight, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             shown[i]);
    }

private:
    // Breaks the text at the given width and stops at m_maxLines. With a limit of two and a text
    // that would need three lines, the first entry is the first line and the second is everything
    // after it, elided to the width.
    QStringList lines(int width) const
    {
        // Without a usable width the text counts as one line, which keeps the height above zero
        // before the first layout.
        if (width <= 0 || m_text.isEmpty())
            return {m_text};
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        QStringList out;
        while (out.size() < m_maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            const bool last = out.size() + 1 == m_maxLines;
            // The last permitted line takes the text up to its end instead of its own part, so
            // elidedText sees the overflow and adds the ellipsis.
            const QString rest = m_text.mid(line.textStart(), last ? -1 : line.textLength());
            out << (last ? fontMetrics().elidedText(rest.trimmed(), Qt::ElideRight, width) : rest.trimmed());
        }
        layout.endLayout();
        return out.isEmpty() ? QStringList{m_text} : out;
    }

    QString m_text;
    int m_maxLines;
    QColor m_color{0x33, 0x33, 0x33};
};

// The sheet's content: header, then the brand column and the model column. Its edit mode and its selected brand
// live only while it is open; every change rebuilds it.
class PickerPanel : public QWidget
{
public:
    using Finish = std::function<void(std::optional<EntryCategoryPickerAnswer>)>;

    // An initial index of -1, which initialGroupIndex gives for no groups, is raised to 0. The
    // layout must be installed before rebuild, which fetches it through layout().
    PickerPanel(InventoryOperationPage &page, json::array groups, int initialIndex, QString selectedCategoryId,
                Finish finish, QWidget *parent)
        : QWidget(parent)
        , m_page(&page)
        , m_groups(std::move(groups))
        , m_selected(std::max(0, initialIndex))
        , m_selectedCategoryId(selectedCategoryId.trimmed())
        , m_finish(std::move(finish))
    {
        setObjectName(QStringLiteral("entryCategoryPickerPanel"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        rebuild();
    }

private:
    // Falls back to the text as it is once the page has gone, since the panel's pointer to it is
    // guarded.
    QString literal(const QString &text) const { return m_page ? m_page->literal(text) : text; }

    void answer(EntryCategoryPickerAnswer result)
    {
        if (m_finish)
            m_finish(std::move(result));
    }

    // Replaces the whole content from m_editMode and m_selected. Both columns get new scroll
    // areas, so their scroll positions start again at the top.
    void rebuild()
    {
        QLayout *column = layout();
        while (QLayoutItem *item = column->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // The button whose click led here sits inside this widget, so it is deleted later
                // and not in the middle of its own signal. Hiding it keeps the old content from
                // showing beside the new one until then.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        auto *content = new QWidget(this);
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        rows->addWidget(header(content));
        auto *divider = new QFrame(content);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none;"));
        rows->addWidget(divider);
        auto *columns = new QHBoxLayout;
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(0);
        // The brand column keeps a fixed width and the model column gets the rest through its
        // stretch factor.
        QWidget *brands = brandColumn();
        brands->setFixedWidth(116);
        columns->addWidget(brands);
        columns->addWidget(modelColumn(), 1);
        rows->addLayout(columns, 1);
        column->addWidget(content);
    }

    QWidget *header(QWidget *parent)
    {
        auto *bar = new QWidget(parent);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 10, 8, 10);
        auto *title = new QLabel(literal(QStringLiteral("选择分类")), bar);
        title->setObjectName(QStringLiteral("entryCategoryPickerTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #222222;"));
        row->addWidget(title, 1);
        auto *toggle = new QPushButton(literal(m_editMode ? QStringLiteral("完成") : QStringLiteral("编辑")), bar);
        toggle->setObjectName(QStringLiteral("entryCategoryPickerEditToggle"));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #1890FF; font-size: 14px; padding: 6px 10px; }"));
        // The mode must be flipped before rebuild, which reads it for this button's label and for
        // the actions in the rows.
        QObject::connect(toggle, &QPushButton::clicked, this, [this] {
            m_editMode = !m_editMode;
            rebuild();
        });
        row->addWidget(toggle);
        auto *close = new QToolButton(bar);
        close->setObjectName(QStringLiteral("entryCategoryPickerClose"));
        close->setIcon(appIcon(QStringLiteral("close"), QColor(0x66, 0x66, 0x66)));
        close->setIconSize(QSize(20, 20));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setToolTip(literal(QStringLiteral("关闭")));
        // Answers with nothing, which rejects the dialog and ends the picker without a selection
        // or another round.
        QObject::connect(close, &QToolButton::clicked, this, [this] {
            if (m_finish)
                m_finish(std::nullopt);
        });
        row->addWidget(close);
        return bar;
    }

    // The edit-mode pair: rename, then delete.
    QWidget *editActions(QWidget *parent, EntryCategoryPickerAnswer edit, EntryCategoryPickerAnswer remove)
    {
        auto *pair = new QWidget(parent);
        pair->setObjectName(QStringLiteral("entryCategoryPickerActions"));
        auto *row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        // Makes one tool button of the pair. Its answer is captured by value, because the click
        // comes long after this function has returned.
        const auto button = [&](const char *name, const QString &icon, const QColor &color, const QString &tip,
                                EntryCategoryPickerAnswer result) {
            auto *tool = new QToolButton(pair);
            tool->setObjectName(QString::fromLatin1(name));
            tool->setIcon(appIcon(icon, color));
            tool->setIconSize(QSize(16, 16));
            tool->setAutoRaise(true);
            tool->setCursor(Qt::PointingHandCursor);
            tool->setToolTip(literal(tip));
            // The tool button sits inside a row button and takes its own press, so the row's click
            // handler does not run as well.
            QObject::connect(tool, &QToolButton::clicked, this, [this, result] { answer(result); });
            row->addWidget(tool);
        };
        button("entryCategoryPickerEdit", QStringLiteral("edit"), QColor(0x59, 0x59, 0x59), QStringLiteral("编辑"),
               std::move(edit));
        button("entryCategoryPickerDelete", QStringLiteral("deletion"), QColor(0xF5, 0x22, 0x2D), QStringLiteral("删除"),
               std::move(remove));
        return pair;
    }

    // A row that starts an addition. The plus sign stays outside literal, so the label alone is
    // looked up there.
    QPushButton *addRow(const QString &text, const char *name, EntryCategoryPickerAnswer result, QWidget *parent)
    {
        auto *row = new QPushButton(QStringLiteral("+  ") + literal(text), parent);
        row->setObjectName(QString::fromLatin1(name));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(40);
        row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #1890FF; font-size: 13px; text-align: left; padding-left: 12px; }"));
        QObject::connect(row, &QPushButton::clicked, this, [this, result] { answer(result); });
        return row;
    }

    // Wraps a column's content in a vertical scroll area. The area owns the content through
    // setWidget and gets its own parent when it is added to a layout.
    static QScrollArea *scrolling(QWidget *content, const QString &background)
    {
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(content);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(background));
        // Selects the content by its object name, so the background does not spread to the rows
        // inside. The name therefore has to be set before this call.
        content->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(content->objectName(), background));
        return area;
    }

    QWidget *brandColumn()
    {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("entryCategoryPickerBrands"));
        auto *list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            const json::object &group = m_groups[i].as_object();
            // Compared by position, not by id, so groups with equal or blank ids are still told
            // apart.
            const bool selected = int(i) == m_selected;
            auto *row = new QPushButton(content);
            row->setObjectName(QStringLiteral("entryCategoryPickerBrand"));
            row->setProperty("groupId", memberText(group, "id").trimmed());
            row->setProperty("selected", selected);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(48);
            row->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #FFFFFF; border: none; border-left: 3px solid #1890FF; }")
                                        : QStringLiteral("QPushButton { background: transparent; border: none; border-left: 3px solid transparent; }"));
            auto *cell = new QVBoxLayout(row);
            cell->setContentsMargins(9, 8, 8, 8);
            cell->setSpacing(4);
            auto *name = new ElidedName(memberText(group, "name").trimmed(), 2, row);
            name->setLook(selected ? QColor(0x11, 0x11, 0x11) : QColor(0x55, 0x55, 0x55), selected, 14);
            cell->addWidget(name);
            // A group made on the client has no record on the backend to rename or delete.
            if (m_editMode && !isVirtual(group))
                cell->addWidget(editActions(row, {QStringLiteral("editMain"), group, {}},
                                            {QStringLiteral("deleteMain"), group, {}}),
                                0, Qt::AlignLeft);
            // The captured position stays valid because m_groups is not changed after
            // construction. Pressing the active brand again returns early, which avoids a rebuild
            // and the loss of the scroll position.
            QObject::connect(row, &QPushButton::clicked, this, [this, i] {
                if (m_selected == int(i))
                    return;
                m_selected = int(i);
                rebuild();
            });
            list->addWidget(row);
        }
        // Carries no group, so runAction leaves the page's active brand as it is.
        list->addWidget(addRow(QStringLiteral("添加品牌"), "entryCategoryPickerAddBrand", {QStringLiteral("addMain"), {}, {}},
                               content));
        list->addStretch(1);
        return scrolling(content, QStringLiteral("#F5F6F8"));
    }

    // Lists the models of the brand at m_selected; with no brand at that position the column has
    // no row for adding a model.
    QWidget *modelColumn()
    {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("entryCategoryPickerModels"));
        auto *list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // A copy, which the row handlers and the answers capture in turn, so they do not refer
        // back into the panel's data.
        const json::object group = m_selected < int(m_groups.size()) ? m_groups[std::size_t(m_selected)].as_object()
                                                                      : json::object();
        for (const json::value &value : EntryCategoryGroups::groupChildren(group)) {
            const json::object &model = value.as_object();
            const QString id = memberText(model, "id").trimmed();
            // The check for an empty selection keeps a model without an id from being marked as
            // chosen when nothing is selected.
            const bool chosen = !m_selectedCategoryId.isEmpty() && id == m_selectedCategoryId;
            auto *row = new QPushButton(content);
            row->setObjectName(QStringLiteral("entryCategoryPickerModel"));
            row->setProperty("categoryId", id);
            row->setProperty("chosen", chosen);
            // In edit mode a press on the row itself has no effect, so the pointing hand is left
            // to the action buttons.
            row->setCursor(m_editMode ? Qt::ArrowCursor : Qt::PointingHandCursor);
            row->setMinimumHeight(48);
            row->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; border: none; border-bottom: 1px solid #F0F0F0; }"
                                              "QPushButton:hover { background: #FAFAFA; }"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(16, 6, 12, 6);
            auto *name = new ElidedName(memberText(model, "name").trimmed(), 1, row);
            name->setLook(chosen ? QColor(0x11, 0x11, 0x11) : QColor(0x33, 0x33, 0x33), chosen, 14);
            line->addWidget(name, 1);
            if (m_editMode) {
                line->addWidget(editActions(row, {QStringLiteral("editSub"), group, model},
                                            {QStringLiteral("deleteSub"), group, model}));
            } else {
                auto *end = new QLabel(row);
                end->setObjectName(chosen ? QStringLiteral("entryCategoryPickerCheck") : QStringLiteral("entryCategoryPickerChevron"));
                // Turned by -90 degrees, the downward chevron points to the right.
                QPixmap mark = chosen ? appIcon(QStringLiteral("check"), QColor(0x18, 0x90, 0xFF)).pixmap(18, 18)
                                      : appIcon(QStringLiteral("chevron_down"), QColor(0xBB, 0xBB, 0xBB))
                                            .pixmap(16, 16)
                                            .transformed(QTransform().rotate(-90));
                end->setPixmap(mark);
                end->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
                line->addWidget(end);
            }
            // An empty action marks the answer as a choice of this model. The mode is read when
            // the click comes; in edit mode the row does not answer.
            QObject::connect(row, &QPushButton::clicked, this, [this, group, model] {
                if (!m_editMode)
                    answer({QString(), group, model});
            });
            list->addWidget(row);
        }
        // A new model needs a brand to belong to, so the row appears only when there is one.
        if (!group.empty())
            list->addWidget(addRow(QStringLiteral("添加型号"), "entryCategoryPickerAddModel",
                                   {QStringLiteral("addSub"), group, {}}, content));
        list->addStretch(1);
        return scrolling(content, QStringLiteral("#FFFFFF"));
    }

    QPointer<InventoryOperationPage> m_page;
    json::array m_groups;
    // Position in m_groups of the brand whose models are shown. It belongs to the panel; the
    // page's active brand changes after an answer, not while the user browses.
    int m_selected = 0;
    QString m_selectedCategoryId;
    Finish m_finish;
    // Survives a rebuild but not the sheet: a new panel is made for the next opening, so the sheet
    // comes back with edit mode off after a maintenance action.
    bool m_editMode = false;
};

// Holds the function that opens the sheet. It starts as showSheet, and the reference lets the
// testing methods replace it.
EntryCategoryPicker::SheetFunction &sheetFunction()
{
    static EntryCategoryPicker::SheetFunction sheet = EntryCategoryPicker::showSheet;
    return sheet;
}

// The maintenance an answer asks for; its brand becomes the active one first, so a new model goes to it.
QCoro::Task<void> runAction(QPointer<InventoryOperationPage> page, EntryCategoryPickerAnswer answer)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    // Adding a brand comes without a group and skips this, keeping the active brand. For the other
    // actions the answer's brand is set before any dialog opens.
    if (!answer.group.empty()) {
        const QString id = memberText(answer.group, "id").trimmed(), name = memberText(answer.group, "name").trimmed();
        s.update([&] {
            s.selectedBrandId = id;
            s.selectedBrandName = name;
        });
    }
    // Refers into the answer, which is a by-value parameter and so lives in the coroutine for as
    // long as the dialogs are awaited.
    const QString &action = answer.action;
    // The boolean passed on tells brand (true) from model (false). Editing and deleting also hand
    // over the row's own object, and an action not named here does nothing.
    if (action == QLatin1String("addMain")) {
        auto run = EntryCategoryMaintenance::showCategoryDialog(page, true);
        co_await std::move(run);
    } else if (action == QLatin1String("addSub")) {
        auto run = EntryCategoryMaintenance::showCategoryDialog(page, false);
        co_await std::move(run);
    } else if (action == QLatin1String("editMain")) {
        auto run = EntryCategoryMaintenance::showCategoryDialog(page, true, answer.group);
        co_await std::move(run);
    } else if (action == QLatin1String("deleteMain")) {
        auto run = EntryCategoryMaintenance::confirmDelete(page, true, answer.group);
        co_await std::move(run);
    } else if (action == QLatin1String("editSub")) {
        auto run = EntryCategoryMaintenance::showCategoryDialog(page, false, answer.category);
        co_await std::move(run);
    } else if (action == QLatin1String("deleteSub")) {
        auto run = EntryCategoryMaintenance::confirmDelete(page, false, answer.category);
        co_await std::move(run);
    }
}

// No groups: the flat list of selectable categories. A chosen option is found in the groups, else its brand is
// made from the option's parent fields.
QCoro::Task<std::optional<EntryCategoryMatch>> pickFromOptions(QPointer<InventoryOperationPage> page)
{
    // The caller has checked the page just before. After the wait below this reference may be used
    // only once the page has been checked again.
    InventoryOperationState &s = page->state();
    auto picking = EntrySupplierPicker::showOptionPicker(page, s.categoryOptions, s.selectedCategoryId,
                                                         QStringLiteral("选择分类"));
    const std::optional<json::object> chosen = co_await std::move(picking);
    if (!chosen || !page)
        co_return std::nullopt;
    // The groups are asked first, so a match brings its brand from there instead of one made from
    // the option.
    const QString id = valueText(chosen->if_contains("id"));
    if (std::optional<EntryCategoryMatch> match = EntrySpecRows::findCategoryMatch(s, id))
        co_return match;
    EntryCategoryMatch made;
    made.category = *chosen;
    // An option with id 21 and parent_id 5 gets a brand with id 5. If it names no parent, the
    // page's active brand stands in, and the name is filled in the same way.
    made.group["id"] = toJsonString(
        firstNonEmptyText({firstNonEmptyText(*chosen, {"parent_id"}, EmptyTexts::blankOrNull), s.selectedBrandId},
                          EmptyTexts::blankOrNull));
    made.group["name"] = toJsonString(
        firstNonEmptyText({firstNonEmptyText(*chosen, {"parent_name"}, EmptyTexts::blankOrNull), s.selectedBrandName},
                          EmptyTexts::blankOrNull));
    // A missing flag is written as an explicit null, so the made brand has the key in either case.
    made.group["for_new_phone"] = chosen->contains("parent_for_new_phone") ? chosen->at("parent_for_new_phone") : json::value(nullptr);
    made.group["is_accessory"] = chosen->contains("parent_is_accessory") ? chosen->at("parent_is_accessory") : json::value(nullptr);
    co_return made;
}

} // namespace entry_category_picker
} // namespace


// The function has to be callable, since showCategoryPicker invokes it without a check.
// resetForTesting brings the real sheet back.
void EntryCategoryPicker::setSheetForTesting(SheetFunction sheet)
{
    entry_category_picker::sheetFunction() = std::move(sheet);
}

void EntryCategoryPicker::resetForTesting()
{
    entry_category_picker::sheetFunction() = showSheet;
}

// Tries the selected brand, then the brand that contains the selected category, then the first
// group; -1 stands for no groups at all. With groups 3 and 5, an unknown brand 9 and category 21
// listed under 5, the result is 1.
int EntryCategoryPicker::initialGroupIndex(const json::array &groups, const QString &selectedBrandId,
                                           const QString &selectedCategoryId)
{
    if (groups.empty())
        return -1;
    const QString brandId = selectedBrandId.trimmed(), categoryId = selectedCategoryId.trimmed();
    if (!brandId.isEmpty()) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (valueText(groups[i].as_object().if_contains("id")) == brandId)
                return int(i);
    }
    if (!categoryId.isEmpty()) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (const json::value &child : EntryCategoryGroups::groupChildren(groups[i].as_object()))
                if (valueText(child.as_object().if_contains("id")) == categoryId)
                    return int(i);
    }
    return 0;
}

// Builds the groups again for the edited product's type and hands them to the page. An empty
// category tree leaves the present groups untouched.
void EntryCategoryPicker::rebuildProductEditGroups(InventoryOperationPage &page, const QString &productType)
{
    InventoryOperationState &s = page.state();
    if (s.categoryTree.empty())
        return;
    // The group set gets a shared copy of the rows, so it does not depend on later changes to the
    // page's tree.
    auto rows = std::make_shared<const json::array>(s.categoryTree);
    // The page's product type decides the scope; it is the edited product's only while the groups are built.
    const QString former = s.editProductType;
    // customOrderScope takes the page, not a type, so the type is put into the state just for this
    // calculation. There is no wait before it is put back, so other coroutines on this thread do
    // not run in between.
    s.editProductType = productType;
    EntryCategoryScope scope;
    scope.scope = EntryOptionsLoader::customOrderScope(page);
    scope.accessoryRoute = page.route().isAccessoryEntry();
    scope.newProductType = scope.scope == QLatin1String("new");
    s.editProductType = former;
    // Store and scope together select the custom order saved on the device, so the rebuilt groups
    // follow the order made for this product type.
    const QString storeId = InventoryIdentity::storeIdForUser(InventoryIdentity::resolveUserId()).trimmed();
    EntrySpecRows::applyResolvedGroups(
        page, EntryCategoryGroupSet::build(std::move(rows), scope, EntryCategoryGroups::storedCustomOrder(storeId, scope.scope)));
}

// Shows the sheet and waits for it without a nested event loop. The result is none when the sheet
// is dismissed or the page is gone by the time it finishes.
QCoro::Task<std::optional<EntryCategoryPickerAnswer>> EntryCategoryPicker::showSheet(InventoryOperationPage &page,
                                                                                   json::array groups, int initialIndex,
                                                                                   QString selectedCategoryId)
{
    QPointer<InventoryOperationPage> guard(&page);
    const EntryBottomSheet parts = EntryBottomSheet::create(page, QStringLiteral("entryCategoryPicker"),
                                                            QStringLiteral("entryCategoryPickerSheet"), 0.82, 18);
    AppDialogFrame *frame = parts.frame;
    // Shared between this coroutine and the panel's callback, because the panel's lifetime is not
    // tied to this function.
    auto result = std::make_shared<std::optional<EntryCategoryPickerAnswer>>();
    auto *column = new QVBoxLayout(parts.body);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    // Guards the callback against a frame that has already been destroyed; an answer arriving then
    // is dropped.
    QPointer<AppDialogFrame> closing(frame);
    column->addWidget(new entry_category_picker::PickerPanel(
        page, std::move(groups), initialIndex, std::move(selectedCategoryId),
        [closing, result](std::optional<EntryCategoryPickerAnswer> answer) {
            if (!closing)
                return;
            *result = std::move(answer);
            // The result is stored before done is called, so it is in place when the waiting
            // coroutine reads it. An empty answer rejects the dialog.
            closing->done(result->has_value() ? QDialog::Accepted : QDialog::Rejected);
        },
        parts.body));
    frame->open();
    DialogFinished finished(frame);
    const int code = co_await finished;
    if (!guard || code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *result;
}

// Ends when the sheet is dismissed, when a model has been passed to the selection, or when the
// page closes.
QCoro::Task<void> EntryCategoryPicker::showCategoryPicker(QPointer<InventoryOperationPage> page)
{
    // One round per opening: a maintenance answer runs its dialog and the sheet opens again from the top.
    while (page) {
        // Loads the groups when there are none, unless a load is already under way; in that case
        // the round goes on with what the state holds now.
        if (page->state().categoryGroups.empty() && !page->state().categoriesLoading) {
            auto load = EntryOptionsLoader::bootstrap(page);
            co_await std::move(load);
            if (!page)
                co_return;
        }
        // Taken anew in each round, after the page check, because the waits of the previous round
        // may have outlived the page.
        InventoryOperationState &s = page->state();
        const bool productEdit = page->route().isProductEdit();
        if (productEdit)
            rebuildProductEditGroups(*page, page->route().entryProductType(s.editProductType, s.productDetail));
        // Read from the state in each round, so the reopened sheet shows the groups as the
        // maintenance action left them.
        const json::array groups = s.categoryGroups.toJson();
        std::optional<EntryCategoryMatch> choice;
        if (groups.empty()) {
            auto fallback = entry_category_picker::pickFromOptions(page);
            choice = co_await std::move(fallback);
        } else {
            const int initial = initialGroupIndex(groups, s.selectedBrandId, s.selectedCategoryId);
            auto open = entry_category_picker::sheetFunction()(*page, groups, initial, s.selectedCategoryId);
            const std::optional<EntryCategoryPickerAnswer> answer = co_await std::move(open);
            // Covers a dismissed sheet and a page closed while it was open; both end the loop and
            // leave the selection as it was.
            if (!page || !answer)
                co_return;
            if (!answer->action.isEmpty()) {
                auto run = entry_category_picker::runAction(page, *answer);
                co_await std::move(run);
                continue;
            }
            choice = EntryCategoryMatch{answer->group, answer->category};
        }
        // Both the brand and the model must be present. This also ends the flat-list path when it
        // was cancelled.
        if (!page || !choice || choice->group.empty() || choice->category.empty())
            co_return;
        // Product edit keeps the form: the typed values travel to the new model's rows.
        auto select = EntrySpecRows::selectEntryCategory(page, choice->group, choice->category, !productEdit, false);
        co_await std::move(select);
        co_return;
    }
}
