/*
 * Shows the widgets of the desktop kit, pumps events until their layouts settle, and then checks
 * geometry, visibility, texts and signals. Table tests feed a small model and read the header, the
 * overlay and the row and action signals. Row chips are painted and not widgets of their own, so
 * they are pressed at positions computed from the cell's rectangle in the viewport. The tests on
 * DesktopButtonLanguage take their window and language switch from WidgetFixture and change the
 * language while widgets are alive, so captions, widths and menus have to follow.
 */
#include "core/localization/record_delete_question.h"
#include "core/widgets/app_confirm_dialog.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"
#include "support/cut_labels.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Customers with a name, a phone, a balance and the row actions.
class CustomerModel : public QAbstractTableModel
{
public:
    explicit CustomerModel(int rows, QObject *parent = nullptr)
        : QAbstractTableModel(parent)
        , m_rows(rows)
    {
    }
    // A table model has no children, so any valid parent has zero rows; otherwise a view could
    // take the cells for branches of a tree.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Chips travel through a role of their own, not as display text, and only the fourth
        // column has them.
        if (role == DesktopDataTable::ActionsRole && index.column() == 3)
            return QVariant::fromValue(QList<DesktopChipSpec>{DesktopChipSpec::details("details", "详情"),
                                                              DesktopChipSpec::edit("edit", "编辑"),
                                                              DesktopChipSpec::remove("delete", "删除")});
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return QStringLiteral("客户 %1").arg(index.row() + 1);
        // The row is padded to four digits, so each number has eleven: row 7 gives 13800130007.
        case 1: return QStringLiteral("1380013%1").arg(index.row() % 10000, 4, 10, QLatin1Char('0'));
        case 2: return QStringLiteral("¥%1").arg(index.row() * 10);
        default: return {};
        }
    }
    // The count changes between begin and end of the reset, which tells attached views to drop
    // their old indexes and read the rows again.
    void setRows(int rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

private:
    int m_rows;
};

// The flex values add up to 7, and the width checks below divide by that 7; a change here has to
// be carried over to them.
const QList<DesktopTableColumn> kColumns{{QStringLiteral("姓名"), 2, Qt::AlignLeft},
                                        {QStringLiteral("电话"), 2, Qt::AlignLeft},
                                        {QStringLiteral("欠款"), 1, Qt::AlignRight},
                                        {QStringLiteral("操作"), 2, Qt::AlignRight}};

} // namespace

// Takes one table through its body states in turn. Loading wins over existing rows, an empty model
// shows a text or the caller's placeholder, and new rows uncover the table again.
TEST(DesktopDataTable, BodyShowsSpinnerEmptyTextPlaceholderOrRows)
{
    CustomerModel model(5);
    DesktopDataTable table(kColumns);
    table.setModel(&model);
    table.resize(700, 400);
    table.show();
    auto *overlay = table.findChild<QWidget *>("desktopDataTableOverlay");
    auto *spinner = table.findChild<DesktopSpinner *>();
    auto *empty = table.findChild<Text *>("desktopDataTableEmpty");

    EXPECT_EQ(table.bodyState(), DesktopDataTable::BodyState::rows);
    EXPECT_FALSE(overlay->isVisible());

    // The model still has its five rows at this point, so this checks which state has priority.
    table.setLoading(true); // rows exist, yet the spinner shows
    EXPECT_EQ(table.bodyState(), DesktopDataTable::BodyState::loading);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(spinner->isVisible() && spinner->isSpinning());
    EXPECT_FALSE(empty->isVisible());
    // The heading stays above the covered rows.
    EXPECT_GE(overlay->geometry().top(), DesktopDataTable::headerHeight);

    // Loading has to end first, as it would otherwise go on hiding the empty state.
    table.setLoading(false);
    model.setRows(0);
    EXPECT_EQ(table.bodyState(), DesktopDataTable::BodyState::empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->sourceText(), QStringLiteral("暂无数据"));
    EXPECT_FALSE(spinner->isSpinning());

    auto *placeholder = new QLabel(QStringLiteral("还没有客户"));
    // Set while the table is already empty, so the placeholder must replace the default text at
    // once, without another model change.
    table.setEmptyPlaceholder(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(empty->isVisible());

    // Rows alone must remove the overlay, with no further call on the table.
    model.setRows(3);
    EXPECT_FALSE(overlay->isVisible());
}

TEST(DesktopDataTable, ColumnsShareTheWidthByFlex)
{
    CustomerModel model(3);
    DesktopDataTable table(kColumns);
    table.setModel(&model);
    table.resize(702, 300);
    table.show();
    pumpEvents(10);
    QHeaderView *header = table.view()->horizontalHeader();
    // Shares are taken from the viewport and not from the table's own 702, since a frame or a
    // scroll bar may take some of that. With 700 available, the columns get 200, 200, 100 and 200.
    const int available = table.view()->viewport()->width();
    EXPECT_EQ(header->sectionSize(0), available * 2 / 7);
    EXPECT_EQ(header->sectionSize(2), available * 1 / 7);
    // The sum must be exact although each share is rounded down. With 701 available the shares add
    // up to 700, and the last pixel has to go to some column instead of leaving a gap.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3),
              available);
    EXPECT_EQ(header->height(), DesktopDataTable::headerHeight + 1);
}

TEST(DesktopDataTable, HeadingNamesEveryColumnWithoutRows)
{
    DesktopDataTable table(kColumns);
    table.resize(702, 300);
    table.show();
    pumpEvents(10);
    QHeaderView *header = table.view()->horizontalHeader();
    auto *empty = table.findChild<Text *>("desktopDataTableEmpty");
    // No model yet: the heading still has its four cells, shared by flex, over the empty text.
    ASSERT_EQ(header->count(), 4);
    EXPECT_EQ(header->sectionSize(0), table.view()->viewport()->width() * 2 / 7);
    EXPECT_EQ(table.bodyState(), DesktopDataTable::BodyState::empty);
    EXPECT_TRUE(empty->isVisible());

    // A model that goes away takes its rows with it, not the heading.
    auto *model = new CustomerModel(5);
    table.setModel(model);
    EXPECT_EQ(table.bodyState(), DesktopDataTable::BodyState::rows);
    // Deletes the model while the table still uses it. The table must notice by itself, forget the
    // rows and bring back the empty state.
    delete model;
    pumpEvents(5);
    EXPECT_EQ(header->count(), 4);
    EXPECT_EQ(table.bodyState(), DesktopDataTable::BodyState::empty);
    EXPECT_TRUE(empty->isVisible());
}

TEST(DesktopDataTable, PressOnAPaintedChipReportsItsRowAndAction)
{
    CustomerModel model(20);
    DesktopDataTable table(kColumns);
    table.setModel(&model);
    table.resize(900, 400);
    table.show();
    pumpEvents(10);
    QSignalSpy actions(&table, &DesktopDataTable::actionTriggered);
    QSignalSpy rows(&table, &DesktopDataTable::rowClicked);
    QWidget *viewport = table.view()->viewport();

    // The last chip ("删除") ends at the cell's right padding.
    const QRect cell = table.view()->visualRect(model.index(3, 3));
    // Going in from the right edge by the side padding reaches the end of the last chip; 6 pixels
    // more land inside it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(cell.right() - DesktopDataTable::sidePadding - 6,
                                                           cell.center().y()));
    ASSERT_EQ(actions.count(), 1);
    // The signal carries the row first and then the action's id, "delete", not the caption the
    // user sees.
    EXPECT_EQ(actions.at(0).at(0).toInt(), 3);
    EXPECT_EQ(actions.at(0).at(1).toString(), QStringLiteral("delete"));

    // Left of the chips, in the same cell, and in a text cell: no action, only the row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
    const QRect nameCell = table.view()->visualRect(model.index(5, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, nameCell.center());
    EXPECT_EQ(actions.count(), 1);
    // Only a lower bound, because the press beside the chips may report its row too; the last
    // entry is the one that belongs to the name cell.
    ASSERT_GE(rows.count(), 1);
    EXPECT_EQ(rows.last().at(0).toInt(), 5);
}

// A cell of two lines (a product and its attributes) elides each line to the cell on its own: measured as one
// line, a title that fits used to cut the attribute line short or push it out.
TEST(DesktopDataTable, EachLineOfACellIsElidedOnItsOwn)
{
    // Uses a fixed pixel size and measures with the same font that is passed to shownLines, so the
    // limits below fit whatever font is installed.
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString title = QStringLiteral("Apple iPhone 14 256G #9987");
    const QString attributes = QStringLiteral("黑色 256G");
    const QString cell = title + QLatin1Char('\n') + attributes;

    // Wide enough for the title, the longer line, with 4 pixels to spare.
    const int fitsEach = metrics.horizontalAdvance(title) + 4;
    // Proves that the width is a real test: both lines together do not fit, so measuring the cell
    // as one line would cut it.
    ASSERT_LT(fitsEach, metrics.horizontalAdvance(title + attributes));
    EXPECT_EQ(DesktopDataTable::shownLines(cell, font, fitsEach), (QStringList{title, attributes}));

    // Now only the attribute line fits. The title must end in an ellipsis while the line below it
    // stays whole.
    const int narrow = metrics.horizontalAdvance(attributes) + 4;
    const QStringList cut = DesktopDataTable::shownLines(cell, font, narrow);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[0].endsWith(QChar(0x2026))) << cut[0].toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut[0]), narrow);
    EXPECT_EQ(cut[1], attributes);

    EXPECT_EQ(DesktopDataTable::shownLines(attributes, font, narrow), QStringList{attributes});
    // A trailing line break still gives two entries, the second one empty, so the number of lines
    // does not depend on whether the attributes are filled in.
    EXPECT_EQ(DesktopDataTable::shownLines(title + QLatin1Char('\n'), font, fitsEach), (QStringList{title, QString()}));
}

TEST(DesktopActionGroup, EmptyTakesNoSpaceAndChildrenSitRight)
{
    DesktopActionGroup empty({});
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    QWidget row;
    auto *box = new QHBoxLayout(&row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *left = new QLabel(QStringLiteral("x"));
    box->addWidget(left, 1);
    // The row has neither margins nor spacing, so any width the empty group claimed would be
    // missing from the label's 300.
    box->addWidget(new DesktopActionGroup({}));
    row.resize(300, 40);
    row.show();
    pumpEvents(5);
    EXPECT_EQ(left->width(), 300);

    auto *first = new DesktopActionChip(QStringLiteral("编辑"), QColor(0xE3F2FD), QColor(0x1976D2));
    auto *second = new DesktopActionChip(QStringLiteral("删除"), QColor(0xFFEBEE), QColor(0xD32F2F));
    DesktopActionGroup group({first, second});
    group.resize(400, 30);
    group.show();
    pumpEvents(5);
    // QRect::right() is the last pixel inside the rectangle, so the right edge of a group 400 wide
    // is 399.
    EXPECT_EQ(second->geometry().right(), 399);
    // The 1 comes off for the same reason. If the first chip ends at pixel 300 and the second
    // starts at 306, the gap between them is 306 - 300 - 1 = 5.
    EXPECT_EQ(second->x() - first->geometry().right() - 1, 5);
}

TEST(DesktopPanel, BlankTitleShowsNoHeaderEvenWithActions)
{
    auto *action = new DesktopSecondaryButton(QStringLiteral("导出"));
    // A title of blanks counts as no title, and then neither the subtitle nor the action brings
    // the header back.
    DesktopPanel blank(QStringLiteral("   "), QStringLiteral("副标题"), {action}, new QLabel("body"),
                      QMargins(14, 0, 14, 14), false);
    blank.show();
    EXPECT_FALSE(blank.hasHeader());
    EXPECT_EQ(blank.findChild<Text *>("desktopPanelTitle"), nullptr);
    EXPECT_FALSE(action->isVisible());

    // A second button, since the first was already given to the panel above.
    auto *action2 = new DesktopSecondaryButton(QStringLiteral("导出"));
    DesktopPanel titled(QStringLiteral(" 最近销售 "), QString(), {action2}, new QLabel("body"),
                        QMargins(14, 0, 14, 14), false);
    titled.show();
    ASSERT_TRUE(titled.hasHeader());
    EXPECT_EQ(titled.findChild<Text *>("desktopPanelTitle")->sourceText(), QStringLiteral("最近销售"));
    // An empty subtitle creates no label at all, so the lookup gives null and not a hidden widget.
    EXPECT_EQ(titled.findChild<Text *>("desktopPanelSubtitle"), nullptr);
    EXPECT_TRUE(action2->isVisible());
}

// The card switches with the height it is given: 70 is less than the 92 it asks for, so it turns
// compact and its icon shrinks from 54 to 44. More room must turn it back.
TEST(DesktopMetricCard, CompactWhenGivenLessThanItsHeight)
{
    QWidget holder;
    auto *box = new QVBoxLayout(&holder);
    box->setContentsMargins(0, 0, 0, 0);
    auto *card = new DesktopMetricCard(QStringLiteral("今日销售"), QStringLiteral("¥1200"), QStringLiteral("较昨日"),
                                       desktopIcon(DesktopIcon::search, Qt::black), QColor(0x3B82F6), 92);
    box->addWidget(card);
    holder.resize(300, 70);
    holder.show();
    pumpEvents(5);
    EXPECT_TRUE(card->isCompact());
    EXPECT_EQ(card->findChild<QLabel *>("desktopMetricIcon")->width(), 44);

    holder.resize(300, 200); // room enough: normal measures
    pumpEvents(5);
    EXPECT_FALSE(card->isCompact());
    EXPECT_EQ(card->findChild<QLabel *>("desktopMetricIcon")->width(), 54);

    // This card stands in no layout and only its size hint is read; the hint may not fall below
    // the height asked for. An empty hint text creates no label.
    DesktopMetricCard free(QStringLiteral("库存"), QStringLiteral("12"), QString(), QIcon(), Qt::red, 84);
    EXPECT_GE(free.sizeHint().height(), 84);
    EXPECT_EQ(free.findChild<Text *>("desktopMetricHint"), nullptr);
}

TEST(DesktopMetricCard, EyeAndTapReportThroughSignals)
{
    DesktopMetricCard card(QStringLiteral("利润"), QStringLiteral("****"), QString(), QIcon(), Qt::red, 84);
    card.resize(300, 90);
    card.show();
    QSignalSpy taps(&card, &DesktopMetricCard::clicked);
    QSignalSpy toggles(&card, &DesktopMetricCard::toggleVisibilityRequested);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 40));
    // The spies are connected before the card is made clickable, so a tap reported too early would
    // be counted.
    EXPECT_EQ(taps.count(), 0); // inert until clickable
    card.setClickable(true);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 40));
    EXPECT_EQ(taps.count(), 1);

    // The eye exists from the start and is merely hidden, so it can be found before it is switched
    // on.
    auto *eye = card.findChild<QToolButton *>("desktopMetricEye");
    EXPECT_FALSE(eye->isVisible());
    card.setVisibilityToggleShown(true);
    ASSERT_TRUE(eye->isVisible());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(toggles.count(), 1);
    // The card only asks for the change. Its value stays as it was until the owner sets another.
    EXPECT_EQ(card.value(), QStringLiteral("****")); // drawn as given
}

TEST(DesktopWorkspaceScaffold, CentredAtMaxWidthAndNarrowHeaderPutsActionsBelow)
{
    auto *add = new DesktopPrimaryButton(QStringLiteral("添加客户"));
    DesktopWorkspaceScaffold page({.title = QStringLiteral("客户管理"),
                                   .subtitle = QStringLiteral("  共 12 位客户 "),
                                   .actions = {add},
                                   .body = new QLabel(QStringLiteral("body")),
                                   .maxWidth = 1100});
    page.resize(1500, 700);
    page.show();
    pumpEvents(10);
    // The left edge is (1500 - 1100) / 2 = 200, and the content takes the full height.
    EXPECT_EQ(page.content()->geometry(), QRect(200, 0, 1100, 700));
    EXPECT_FALSE(page.isHeaderNarrow());
    auto *title = page.findChild<Text *>("desktopWorkspaceTitle");
    auto *actions = page.findChild<QWidget *>("desktopWorkspaceActions");
    // The blanks around the subtitle are trimmed.
    EXPECT_EQ(page.findChild<Text *>("desktopWorkspaceSubtitle")->sourceText(), QStringLiteral("共 12 位客户"));
    // Wide: the actions beside the title, at the right.
    EXPECT_LT(actions->geometry().top(), title->geometry().bottom());
    EXPECT_GT(actions->geometry().left(), page.header()->width() / 2);

    page.resize(500, 700);
    pumpEvents(10);
    // 500 is below the maximum width, so the content fills the page from the left edge with no
    // margin around it.
    EXPECT_EQ(page.content()->geometry(), QRect(0, 0, 500, 700));
    EXPECT_TRUE(page.isHeaderNarrow());
    // Narrow: the actions start no higher than the lower edge of the block that holds the title,
    // and at the left.
    EXPECT_GE(actions->geometry().top(), title->parentWidget()->geometry().bottom());
    EXPECT_EQ(actions->geometry().left(), 0);
}

TEST(DesktopModuleScaffold, HidesTheHeaderAndStacksToolbarOverBody)
{
    auto *toolbar = new DesktopToolbarCard(new DesktopSearchField(QStringLiteral("搜索客户"), 280));
    auto *body = new QLabel(QStringLiteral("body"));
    DesktopModuleScaffold module(QStringLiteral("客户"), QString(), toolbar, body);
    module.resize(1000, 600);
    module.show();
    pumpEvents(10);
    // The module is built on the workspace but leaves its header out altogether. Its title must
    // therefore appear nowhere, not even as a hidden label.
    EXPECT_EQ(module.workspace()->header(), nullptr);
    EXPECT_EQ(module.findChild<Text *>("desktopWorkspaceTitle"), nullptr);
    // Both widgets sit several layers down, so their positions are mapped to the module before
    // they are compared.
    const QPoint toolbarTop = toolbar->mapTo(&module, QPoint(0, 0));
    EXPECT_EQ(toolbarTop, QPoint(12, 8));
    // The body starts 10 below the toolbar: a toolbar 52 high at y 8 would put it at 70.
    EXPECT_EQ(body->mapTo(&module, QPoint(0, 0)).y(), toolbarTop.y() + toolbar->height() + 10);
    EXPECT_EQ(module.findChild<DesktopSearchField *>()->height(), 36);
}

TEST(DesktopFieldLabel, MarksRequiredFields)
{
    // The labels come back as plain pointers and get no parent here, so the test takes ownership
    // of them itself.
    std::unique_ptr<Text> plain(desktopFieldLabel(QStringLiteral("备注")));
    std::unique_ptr<Text> required(desktopFieldLabel(QStringLiteral("姓名"), true));
    ASSERT_TRUE(required->span().has_value());
    // The star is part of the label's rich text, so it shows up in the plain text of the span.
    EXPECT_EQ(required->span()->plainText(), QStringLiteral("姓名 *"));
    EXPECT_EQ(plain->span()->plainText(), QStringLiteral("备注"));
    EXPECT_EQ(required->contentsMargins().bottom(), 8);
}

// Adds nothing to WidgetFixture; it only gives these tests a suite name of their own.
class DesktopButtonLanguage : public WidgetFixture
{
};

TEST_F(DesktopButtonLanguage, PrimaryButtonTakesTheWidthOfTheShownLanguage)
{
    auto *layout = new QHBoxLayout(window.get());
    QPixmap symbol(20, 20);
    symbol.fill(Qt::black);
    auto *button = new DesktopPrimaryButton(QStringLiteral("入库"), QIcon(symbol), window.get());
    layout->addWidget(button);
    // Takes the spare width, so the button stays at its size hint and its width can be compared
    // with that hint.
    layout->addStretch(1);
    button->show();
    pumpEvents(20);
    const int chinese = button->width();
    // The starting point for the checks below, which come back to this width after the language
    // has gone to English and back.
    ASSERT_EQ(chinese, button->sizeHint().width());

    runTask(languages->setLanguage(QStringLiteral("en")));
    pumpEvents(20);
    const int english = button->sizeHint().width();
    // If both captions were equally wide, the next check could pass with a button that never
    // changed its size.
    EXPECT_NE(english, chinese);
    EXPECT_EQ(button->width(), english);

    // Switched back while the bar is hidden (another page on top), then shown again.
    window->hide();
    runTask(languages->setLanguage(QStringLiteral("zh")));
    pumpEvents(20);
    window->show();
    pumpEvents(20);
    // Hint and width are checked apart: the hint shows that the caption was measured again, the
    // width that the layout followed although the window was hidden during the switch.
    EXPECT_EQ(button->sizeHint().width(), chinese);
    EXPECT_EQ(button->width(), chinese);
}

// A header's actions built in Chinese and shown in another language: each shows its whole caption, whether the
// page was on show during the switch or hidden under another one and shown after.
TEST_F(DesktopButtonLanguage, HeaderActionsTakeTheWidthOfEachLanguage)
{
    auto *layout = new QVBoxLayout(window.get());
    auto *page = new DesktopWorkspaceScaffold(
        {.title = QStringLiteral("客户管理"),
         .actions = {new DesktopPrimaryButton(QStringLiteral("添加客户")),
                     new DesktopSecondaryButton(QStringLiteral("导出")), new DesktopGhostButton(QStringLiteral("刷新"), {})},
         .body = new DesktopMetricPill(QStringLiteral("客户"), QStringLiteral("0"))},
        window.get());
    layout->addWidget(page);
    settleEvents();
    auto *actions = page->findChild<QScrollArea *>("desktopWorkspaceActions");
    // Wide enough for all of them in every language: none is scrolled out of sight.
    const auto wholeInView = [&] {
        QStringList outside;
        for (auto *button : actions->widget()->findChildren<QPushButton *>()) {
            const QRect inView(button->mapTo(actions->viewport(), QPoint(0, 0)), button->size());
            if (!actions->viewport()->rect().contains(inView))
                outside << button->findChild<Text *>()->text();
        }
        return outside;
    };
    for (const bool hiddenDuringSwitch : {false, true}) {
        // Chinese comes last so that the second round also starts from Chinese.
        for (const char *language : {"en", "ug", "zh"}) {
            SCOPED_TRACE(std::string(language) + (hiddenDuringSwitch ? ", hidden during the switch" : ", on show"));
            if (hiddenDuringSwitch)
                page->hide();
            runTask(languages->setLanguage(QString::fromLatin1(language)));
            settleEvents();
            // Changes nothing when the page was on show all along; in the second round this is the
            // moment when the captions must fit.
            page->show();
            settleEvents();
            // Collects the labels whose text does not fit, so the message can list them all at
            // once.
            const QStringList cut = cutLabels(window.get());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            EXPECT_TRUE(wholeInView().isEmpty()) << wholeInView().join(u' ').toStdString();
        }
    }
}

// Five row actions in a column sized for their Chinese captions: in Chinese each is a chip of its own; in English
// they would shrink below a readable size, so those that do not fit go behind "More", whose menu reports them as
// their chips would.
TEST_F(DesktopButtonLanguage, RowChipsThatWouldShrinkUnreadablyGoBehindMore)
{
    // Three rows of two columns: a product name, and five chips under the actions role.
    class FiveActions : public QAbstractTableModel
    {
    public:
        int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
        int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
        QVariant data(const QModelIndex &index, int role) const override
        {
            if (role == DesktopDataTable::ActionsRole && index.column() == 1)
                return QVariant::fromValue(QList<DesktopChipSpec>{
                    DesktopChipSpec::details("details", "详情"), DesktopChipSpec::edit("edit", "编辑"),
                    DesktopChipSpec::edit("sell", "出库"), DesktopChipSpec::details("print", "打印"),
                    DesktopChipSpec::remove("delete", "删除")});
            return role == Qt::DisplayRole && index.column() == 0 ? QVariant(QStringLiteral("iPhone 15")) : QVariant();
        }
    } model;
    auto *layout = new QVBoxLayout(window.get());
    auto *table = new DesktopDataTable({{QStringLiteral("商品"), 1, Qt::AlignLeft}, {QStringLiteral("操作"), 1, Qt::AlignRight}},
                                       window.get());
    table->setModel(&model);
    layout->addWidget(table);
    // Two columns of equal flex share the window's 560, so the actions have somewhat less than
    // 280.
    window->resize(560, 400);
    settleEvents();
    QSignalSpy actions(table, &DesktopDataTable::actionTriggered);
    QWidget *viewport = table->view()->viewport();
    // Presses whatever stands last in row 1: the delete chip when all five fit, the More chip
    // otherwise. The cell is looked up at each press, as a language switch may have moved it.
    const auto pressLast = [&] {
        const QRect cell = table->view()->visualRect(model.index(1, 1));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(cell.right() - DesktopDataTable::sidePadding - 6,
                                                               cell.center().y()));
    };
    // The menu is a window of its own, so it is searched among the top-level widgets by name. Null
    // means that none is open, which the test also uses to prove that no menu appeared.
    const auto openMenu = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible()
                && menu->objectName() == QLatin1String("desktopTableMoreActions"))
                return menu;
        return static_cast<QMenu *>(nullptr);
    };

    pressLast();
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.at(0).at(1).toString(), QStringLiteral("delete"));
    EXPECT_EQ(openMenu(), nullptr);

    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    pressLast();
    // Still the one action from the Chinese press: pressing More opens the menu and reports
    // nothing yet.
    EXPECT_EQ(actions.count(), 1) << "the last place is the More chip";
    QMenu *menu = nullptr;
    // Polled, because the menu opens without blocking and may appear only after some events have
    // run.
    ASSERT_TRUE(waitUntil([&] { return (menu = openMenu()) != nullptr; }));
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->text();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last(), QStringLiteral("Delete"));
    EXPECT_FALSE(entries.contains(QStringLiteral("Details"))) << "the first actions keep their chips";
    // Picking from the menu must send the same signal as the chip: row 1 and the id "delete",
    // although the entry reads "Delete".
    menu->actions().last()->trigger();
    ASSERT_EQ(actions.count(), 2);
    EXPECT_EQ(actions.at(1).at(0).toInt(), 1);
    EXPECT_EQ(actions.at(1).at(1).toString(), QStringLiteral("delete"));
    // Closes the menu if it is still open, so it does not stay on screen when the test's widgets
    // are destroyed.
    menu->close();
}

// The "More" menu does not block: the list can reload, or lose rows, while it is open. Its pick acts on the
// record its row showed when it opened (at the row that record stands at now) or on nothing, never on whatever
// record a reload put at that row number.
TEST_F(DesktopButtonLanguage, MorePickActsOnTheRecordItWasOpenedFor)
{
    const QList<DesktopChipSpec> chips{DesktopChipSpec::details("details", "详情"), DesktopChipSpec::edit("edit", "编辑"),
                                       DesktopChipSpec::edit("sell", "出库"), DesktopChipSpec::details("print", "打印"),
                                       DesktopChipSpec::remove("delete", "删除")};
    QStandardItemModel model;
    // Stands for a reload: clear() resets the whole model, columns included, so the column count
    // is set again before rows are added. The model takes over the new items.
    const auto fill = [&](const QStringList &names) {
        model.clear();
        model.setColumnCount(2);
        for (const QString &name : names) {
            auto *actions = new QStandardItem;
            actions->setData(QVariant::fromValue(chips), DesktopDataTable::ActionsRole);
            model.appendRow({new QStandardItem(name), actions});
        }
    };
    struct Case {
        const char *name;
        std::function<void()> change; // what lands while the menu is open
        // True only allows a pick, it does not demand one: a menu that closes itself without
        // acting passes as well.
        bool mayAct;                  // whether the record still stands in the list
    };
    // The menu is opened on row 1, "Pixel 8". The reload moves that record to row 2 and puts
    // "iPhone 15" at row 1, removing row 0 moves it up to row 0, and removing row 1 takes it out
    // of the list.
    const QList<Case> cases{
        {"a reload puts another record at its row", [&] { fill({QStringLiteral("Galaxy S24"), QStringLiteral("iPhone 15"), QStringLiteral("Pixel 8")}); }, true},
        {"a row above it is removed", [&] { model.removeRow(0); }, true},
        {"its own row is removed", [&] { model.removeRow(1); }, false},
    };
    auto *layout = new QVBoxLayout(window.get());
    auto *table = new DesktopDataTable({{QStringLiteral("商品"), 1, Qt::AlignLeft}, {QStringLiteral("操作"), 1, Qt::AlignRight}},
                                       window.get());
    table->setModel(&model);
    layout->addWidget(table);
    window->resize(560, 400);
    // In English the captions are too long for the column, and only then is there a More chip to
    // press.
    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    const auto openMenu = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible()
                && menu->objectName() == QLatin1String("desktopTableMoreActions"))
                return menu;
        return static_cast<QMenu *>(nullptr);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same order, whatever the case before it did to the model.
        fill({QStringLiteral("iPhone 15"), QStringLiteral("Pixel 8"), QStringLiteral("Galaxy S24")});
        settleEvents();
        // Made anew for each case, so it holds only the picks of this one.
        QSignalSpy actions(table, &DesktopDataTable::actionTriggered);
        const QRect cell = table->view()->visualRect(model.index(1, 1));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                          QPoint(cell.right() - DesktopDataTable::sidePadding - 6, cell.center().y()));
        // Menu and entry are held by guarded pointers, as the change below may close and delete
        // them.
        QPointer<QMenu> menu;
        ASSERT_TRUE(waitUntil([&] { return (menu = openMenu()) != nullptr; }));
        ASSERT_EQ(menu->actions().last()->text(), QStringLiteral("Delete"));
        // Taken before the change, so the pick uses the entry that was made for the original
        // record.
        QPointer<QAction> remove = menu->actions().last();
        c.change();
        // Lets the table react to the change before the user's pick arrives.
        settleEvents();
        // The user picks "Delete" if the menu still stands.
        if (menu && menu->isVisible() && remove)
            remove->trigger();
        if (menu)
            menu->close();
        settleEvents();
        // Without a pick the loop has nothing to check. If there is one, the reported row is
        // looked up in the model as it is now and must hold "Pixel 8", so row 1 would be wrong
        // after the reload.
        for (const QList<QVariant> &pick : std::as_const(actions)) {
            EXPECT_TRUE(c.mayAct) << "a pick for a record no longer listed";
            EXPECT_EQ(pick.at(1).toString(), QStringLiteral("delete"));
            EXPECT_EQ(model.index(pick.at(0).toInt(), 0).data().toString(), QStringLiteral("Pixel 8"))
                << "the pick acted on row " << pick.at(0).toInt();
        }
    }
}

// A record's delete names it, in every language; the name reads as the shop wrote it, and in Uyghur it is one
// isolated run inside the quotes, so a Latin name ending in a bracket keeps its order and its quotes their sides.
TEST_F(DesktopButtonLanguage, DeleteQuestionsNameTheirRecord)
{
    // The Unicode characters first strong isolate and pop directional isolate. They wrap a run
    // whose direction is worked out on its own, which keeps a Latin name in order inside
    // right-to-left text.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    // The question is built once and is the same in each language; the dialog is expected to show
    // it translated, with the name or amount kept as it was given. Only the Uyghur texts contain
    // isolates, around each inserted value, so the debt has two of them.
    const struct {
        QString question;
        const char *zh;
        const char *en;
        QString ug;
    } cases[] = {
        {productDeleteQuestion(QStringLiteral("iPhone 13 Pro (黑)")), "确定要删除「iPhone 13 Pro (黑)」吗？删除后无法恢复。",
         "Delete the product “iPhone 13 Pro (黑)”? This cannot be undone.",
         QStringLiteral("مەھسۇلات «") + fsi + QStringLiteral("iPhone 13 Pro (黑)") + pdi
             + QStringLiteral("» نى ئۆچۈرەمسىز؟ ئۆچۈرگەندىن كېيىن ئەسلىگە كەلتۈرگىلى بولمايدۇ.")},
        {customerDeleteQuestion(QStringLiteral("张三")), "确定删除客户「张三」吗？删除后不可恢复。",
         "Delete the customer “张三”? This cannot be undone.",
         QStringLiteral("خېرىدار «") + fsi + QStringLiteral("张三") + pdi
             + QStringLiteral("» نى ئۆچۈرەمسىز؟ ئۆچۈرۈلگەندىن كېيىن ئەسلىگە كەلمەيدۇ.")},
        {debtDeleteQuestion(QStringLiteral("Ali 阿力"), QStringLiteral("¥1,200.00")),
         "删除后无法恢复，确定删除「Ali 阿力」¥1,200.00 的欠款记录？",
         "This cannot be undone. Delete the debt of “Ali 阿力” ¥1,200.00?",
         QStringLiteral("ئۆچۈرۈلگەندىن كېيىن ئەسلىگە كەلمەيدۇ، «") + fsi + QStringLiteral("Ali 阿力") + pdi
             + QStringLiteral("» نىڭ ") + fsi + QStringLiteral("¥1,200.00") + pdi
             + QStringLiteral(" قەرز خاتىرىسىنى ئۆچۈرەمسىز؟")},
        // No name: the question as it was, without one.
        {supplierDeleteQuestion(QStringLiteral("  ")), "确定删除该供应商吗？", "Delete this supplier?",
         QStringLiteral("بۇ تەمىنلىگۈچىنى ئۆچۈرەمسىز؟")},
    };
    for (const auto &c : cases) {
        for (const char *language : {"zh", "en", "ug"}) {
            SCOPED_TRACE(std::string(language) + ": " + c.zh);
            // The language is set before the dialog opens, so the message is checked as it is
            // first shown.
            runTask(languages->setLanguage(QString::fromLatin1(language)));
            // The dialog waits for an answer, so its task is kept here and finished only after the
            // cancel button has been clicked.
            QCoro::Task<bool> asking = showAppConfirmDialog(window.get(), {.title = QStringLiteral("确认删除"),
                                                                           .message = c.question,
                                                                           .confirmText = QStringLiteral("删除")});
            QLabel *message = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (message = waitFor<QLabel>(QStringLiteral("appDialogMessage"))); }));
            // The first letter of the code picks the expected text: z for Chinese, e for English,
            // and Uyghur for what remains.
            const QString expected = language[0] == 'z'   ? QString::fromUtf8(c.zh)
                                     : language[0] == 'e' ? QString::fromUtf8(c.en)
                                                          : c.ug;
            EXPECT_EQ(message->text(), expected);
            // Compares addresses to pick out the first case, so pictures are kept of one question
            // only, one for each language.
            if (&c == &cases[0])
                test_shots::keep(message->window(), QStringLiteral("delete_named_product_") + QLatin1String(language));
            auto *cancel = message->window()->findChild<QPushButton *>(QStringLiteral("appDialogCancel"));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
            // A cancelled question answers false, and running the task to its end makes sure that
            // it is finished before the next one opens.
            EXPECT_FALSE(runTask(std::move(asking)));
            // The next round looks for a message of the same name and could find the old one if it
            // were still there.
            ASSERT_TRUE(waitUntil([&] { return !waitFor<QLabel>(QStringLiteral("appDialogMessage"), 0); }));
        }
    }
    // The loop ends in Uyghur; this sets the language back to Chinese.
    runTask(languages->setLanguage(QStringLiteral("zh")));
}
