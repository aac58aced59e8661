/*
 * Runs a small stock and sales demo on two JSON lists kept in local app storage, one of units and
 * one of sale records. loadInventory reads both, groups the unsold units by brand and model and
 * redraws the page. A group's button opens the sale sheet, whose sellRequested signal leads to
 * confirmSell. A sale changes the lists in memory, saves them and loads again, so the screen shows
 * what storage holds; clearing removes both keys and reloads the same way. Storage calls are
 * awaited, and the page checks that it still exists before it touches itself afterwards.
 */
#include "features/inventory/demo/mock_inventory_page.h"

#include "core/localization/composed_sentence.h"
#include "core/product/search_matcher.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/literal_texts.h"

#include <QFrame>
#include <QHash>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include <cmath>

namespace {
namespace mock_inventory_page {

// The keys under which both lists are stored. Data saved under a former key would no longer be
// found if one of them changed.
const QString inventoryKey = QStringLiteral("mockInventory");
const QString soldKey = QStringLiteral("mockSoldList");

const QColor greyText(0x8A, 0x8F, 0x99);
const QColor profitGreen(0x2E, 0x7D, 0x32);
const QColor lossRed(0xD3, 0x2F, 0x2F);
const QColor amber(0xFF, 0xB3, 0x00);

Text *styledText(const QString &text, const QString &css, QWidget *parent = nullptr)
{
    auto *label = new Text(text, parent);
    if (!css.isEmpty())
        label->setStyleSheet(css);
    return label;
}

QFrame *horizontalDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    line->setFixedHeight(1);
    return line;
}

} // namespace mock_inventory_page
} // namespace

// The two-step sale sheet: pick one unit of the group, then enter price, customer and remark. It lives while
// it is open (its fields with it) and asks the page to sell through `sellRequested`.
class MockInventorySellSheet : public QDialog
{
    Q_OBJECT
public:
    // Takes its own copy of the units, so a reload of the page while the sheet is open does not
    // change what the sheet lists.
    MockInventorySellSheet(std::vector<MockInventoryPage::StockUnit> units, QWidget *parent)
        : QDialog(parent)
        , m_units(std::move(units))
        , m_literals(new LiteralTexts(this))
    {
        setObjectName(QStringLiteral("mockInventorySellSheet"));
        // The sheet deletes itself once it is accepted, rejected or closed. Whoever holds on to it
        // across a wait needs a QPointer.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setWindowModality(Qt::WindowModal);
        setStyleSheet(QStringLiteral("#mockInventorySellSheet { background: white; border-top-left-radius: 18px;"
                                     " border-top-right-radius: 18px; }"));

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);

        auto *header = new QHBoxLayout;
        m_stepTitle = mock_inventory_page::styledText(QStringLiteral("选择具体商品"), QStringLiteral("font-weight: 600; font-size: 16px;"));
        m_stepTitle->setObjectName(QStringLiteral("mockInventorySellStepTitle"));
        auto *close = new QPushButton;
        close->setObjectName(QStringLiteral("mockInventorySellClose"));
        close->setFlat(true);
        m_literals->addButton(close, QStringLiteral("关闭"));
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        header->addWidget(m_stepTitle, 1);
        header->addWidget(close);
        column->addLayout(header);

        m_steps = new QStackedWidget;
        m_steps->addWidget(buildPickStep());
        m_steps->addWidget(buildDetailsStep());
        column->addWidget(m_steps, 1);

        // Both calls need widgets from the two steps: refilter() reads the search field and fills
        // the rows, updateProfit() writes the profit line. They can therefore run only after both
        // steps are built.
        refilter();
        updateProfit();
    }

    // Docks the sheet to the bottom of the parent's window at full width and 76 % of its height.
    // Over a window of 400 x 800 at (0, 0) it becomes 608 high and starts at y = 192. Without a
    // parent the geometry is left alone.
    void placeOverParent()
    {
        QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
        if (!window)
            return;
        const QRect area = window->geometry();
        const int height = qRound(area.height() * 0.76);
        setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
    }

Q_SIGNALS:
    // Carries the whole unit, meaning its place in the stock list and the item as shown, so that
    // the page can check it before selling. The price travels as the typed text. The signal needs
    // the moc output included at the end, as the class is declared in a source file.
    void sellRequested(QString customerName, QString remark, MockInventoryPage::StockUnit unit, QString price);

protected:
    // The position is worked out on each show, as the parent window may have been moved or resized
    // since the sheet was built.
    void showEvent(QShowEvent *event) override
    {
        m_literals->bind();
        placeOverParent();
        QDialog::showEvent(event);
    }

private:
    QWidget *buildPickStep()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 8, 0, 0);

        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("mockInventorySellSearch"));
        m_search->setClearButtonEnabled(true);
        m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
        m_literals->addPlaceholder(m_search, QStringLiteral("搜索颜色/内存/串码"));
        connect(m_search, &QLineEdit::textChanged, this, &MockInventorySellSheet::refilter);
        column->addWidget(m_search);

        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *list = new QWidget;
        m_rows = new QVBoxLayout(list);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);

        m_next = new QPushButton;
        m_next->setObjectName(QStringLiteral("mockInventorySellNext"));
        m_literals->addButton(m_next, QStringLiteral("下一步"));
        // The button is enabled only while a unit is chosen (see refilter), so the second step
        // opens with a unit to price.
        connect(m_next, &QPushButton::clicked, this, [this] { setStep(2); });
        column->addWidget(m_next);
        return page;
    }

    QWidget *buildDetailsStep()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 8, 0, 0);

        column->addWidget(new Text(QStringLiteral("售价")));
        m_price = new QLineEdit;
        m_price->setObjectName(QStringLiteral("mockInventorySellPrice"));
        AppNumberField::makeMoney(m_price);
        connect(m_price, &QLineEdit::textChanged, this, &MockInventorySellSheet::updateProfit);
        column->addWidget(m_price);

        m_customer = new QLineEdit;
        m_customer->setObjectName(QStringLiteral("mockInventorySellCustomer"));
        m_literals->addPlaceholder(m_customer, QStringLiteral("客户名称（选填）"));
        column->addWidget(m_customer);

        m_remark = new QPlainTextEdit;
        m_remark->setObjectName(QStringLiteral("mockInventorySellRemark"));
        // Room for two lines of text plus 16 px; longer remarks scroll inside the field.
        m_remark->setFixedHeight(m_remark->fontMetrics().lineSpacing() * 2 + 16);
        m_literals->addPlaceholder(m_remark, QStringLiteral("备注（选填）"));
        column->addWidget(m_remark);

        m_profit = new Text;
        m_profit->setObjectName(QStringLiteral("mockInventorySellProfit"));
        column->addWidget(m_profit);
        column->addStretch(1);

        auto *buttons = new QHBoxLayout;
        auto *back = new QPushButton;
        back->setObjectName(QStringLiteral("mockInventorySellBack"));
        m_literals->addButton(back, QStringLiteral("上一步"));
        // Going back only switches the visible page of the stack, so price, customer and remark
        // keep what was typed.
        connect(back, &QPushButton::clicked, this, [this] { setStep(1); });
        auto *confirm = new QPushButton;
        confirm->setObjectName(QStringLiteral("mockInventorySellConfirm"));
        m_literals->addButton(confirm, QStringLiteral("确认出库"));
        connect(confirm, &QPushButton::clicked, this, &MockInventorySellSheet::confirm);
        buttons->addWidget(back);
        buttons->addWidget(confirm, 1);
        column->addLayout(buttons);
        return page;
    }

    // Steps count from 1 while the stack counts from 0, so step 2 shows index 1. The profit is
    // worked out again because another unit, with another cost, may have been chosen while the
    // price text stayed the same.
    void setStep(int step)
    {
        m_steps->setCurrentIndex(step - 1);
        m_stepTitle->setText(step == 1 ? QStringLiteral("选择具体商品") : QStringLiteral("填写出库信息"));
        updateProfit();
    }

    // The units whose colour, storage or IMEI match the search text; all of them for a blank one.
    void refilter()
    {
        const QString keyword = m_search->text().trimmed();
        clearLayout(m_rows);
        // `i` is the position among all units, not the row number. If a search leaves units 0 and
        // 2, their rows still carry 0 and 2, which keeps m_selected valid under any filter.
        for (size_t i = 0; i < m_units.size(); ++i) {
            const json::object &item = m_units[i].item;
            const QString colour = MockInventoryPage::txt(item.if_contains("color"));
            const QString storage = MockInventoryPage::txt(item.if_contains("storage"));
            const QString imei = MockInventoryPage::txt(item.if_contains("imei"));
            if (!keyword.isEmpty() && !SearchMatcher::matchesKeyword(keyword, QStringList{colour, storage, imei}))
                continue;
            // Asks for rows already placed rather than for i > 0: when the first units are
            // filtered out, the list would otherwise begin with a divider.
            if (m_rows->count() > 0)
                m_rows->addWidget(mock_inventory_page::horizontalDivider());
            m_rows->addWidget(unitRow(int(i), colour, storage, imei));
        }
        m_rows->addStretch(1);
        // Depends on the choice alone. A chosen unit that the search hides stays chosen, and the
        // button stays enabled.
        m_next->setEnabled(m_selected >= 0);
    }

    QWidget *unitRow(int unitIndex, const QString &colour, const QString &storage, const QString &imei)
    {
        const json::object &item = m_units[size_t(unitIndex)].item;
        const bool selected = unitIndex == m_selected;
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("mockInventorySellUnit"));
        row->setProperty("selected", selected);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 8, 4, 8);
        auto *mark = new QLabel;
        mark->setFixedSize(18, 18);
        mark->setStyleSheet(selected ? QStringLiteral("border-radius: 9px; background: %1;").arg(mock_inventory_page::amber.name())
                                     : QStringLiteral("border-radius: 9px; border: 2px solid %1;").arg(mock_inventory_page::greyText.name()));
        layout->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new Text((colour + QLatin1Char(' ') + storage).trimmed()));
        texts->addWidget(mock_inventory_page::styledText(
            composeSentence(QStringLiteral("sentence.mockUnitLine"), QStringLiteral("串码: {imei}  成本: ¥{cost}"),
                            {{.name = QStringLiteral("imei"), .text = imei},
                             {.name = QStringLiteral("cost"),
                              .text = MockInventoryPage::money(MockInventoryPage::toDouble(item.if_contains("cost_price")))}}),
                                    QStringLiteral("color: %1; font-size: 12px;").arg(mock_inventory_page::greyText.name())));
        layout->addLayout(texts, 1);
        // A push button takes its size hint from its own text and icon and ignores a layout set on
        // it. Without this minimum the row would get the height of an empty button and cut off its
        // two lines of text.
        row->setMinimumHeight(layout->sizeHint().height());
        // The mark is drawn when a row is built, so a new choice redraws the list; this also
        // enables the next button after the first choice.
        connect(row, &QPushButton::clicked, this, [this, unitIndex] {
            m_selected = unitIndex;
            refilter();
        });
        return row;
    }

    // Shows price minus cost for the chosen unit, green from zero up and red below. The price text
    // goes through the same reader as stored values, so a blank price counts as 0: with a cost of
    // 1200 the line shows -1200 in red.
    void updateProfit()
    {
        // Without a choice there is no cost to compare with, and -1 must not be used as an index.
        if (m_selected < 0) {
            m_profit->setText(QString());
            return;
        }
        const double cost = MockInventoryPage::toDouble(m_units[size_t(m_selected)].item.if_contains("cost_price"));
        const json::value price(toJsonString(m_price->text()));
        const double profit = MockInventoryPage::toDouble(&price) - cost;
        m_profit->setText(composeSentence(QStringLiteral("sentence.mockProfit"), QStringLiteral("预计毛利: ¥{profit}"),
                                          {{.name = QStringLiteral("profit"), .text = MockInventoryPage::money(profit)}}));
        m_profit->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding: 10px; border-radius: 10px;"
                                               " background: #F5F7FA;")
                                    .arg((profit >= 0 ? mock_inventory_page::profitGreen : mock_inventory_page::lossRed).name()));
    }

    // Checks the input and hands the sale to the page. The sheet stays open here; the page accepts
    // it once the sale has been dealt with. Customer and remark may be blank, a blank price is
    // answered with a message.
    void confirm()
    {
        const QString price = m_price->text().trimmed();
        if (price.isEmpty()) {
            AppToast::showSnackBar(this, AppSnackBar{new Text(AppScope::literal(this, QStringLiteral("请输入售价")))});
            return;
        }
        // Guards the index below, since m_selected is -1 until a row has been clicked.
        if (m_selected < 0)
            return;
        Q_EMIT sellRequested(m_customer->text().trimmed(), m_remark->toPlainText().trimmed(),
                             m_units[size_t(m_selected)], price);
    }

    // Must keep its order and length while the sheet lives, because m_selected and the rows' click
    // handlers hold positions in it.
    std::vector<MockInventoryPage::StockUnit> m_units;
    // The chosen unit by its position among the group's units: every unit is told apart, with or without an id.
    int m_selected = -1;
    LiteralTexts *m_literals;
    Text *m_stepTitle = nullptr;
    QStackedWidget *m_steps = nullptr;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_next = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_customer = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    Text *m_profit = nullptr;
};

// ---- readers ------------------------------------------------------------------------------------------------

QString MockInventoryPage::txt(const json::value *value, const QString &fallback)
{
    // A missing key (null pointer), blank text and the literal word "null" all yield the fallback,
    // so callers can pass the result of if_contains() directly.
    const QString text = value ? valueText(*value).trimmed() : QString();
    return text.isEmpty() || text == QLatin1String("null") ? fallback : text;
}

// Reads amounts stored as numbers or as text. Text is parsed with a dot as the decimal sign and no
// group separators: "12.5" gives 12.5, while "1,200" and other unreadable text give 0. Missing
// values give 0 too, and so do "inf" and "nan", which would otherwise spoil every sum they enter.
double MockInventoryPage::toDouble(const json::value *value)
{
    if (value && value->is_number())
        return value->to_number<double>();
    bool ok = false;
    const double number = txt(value, QStringLiteral("0")).toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

// Whole amounts without decimals, others with two. Amounts are taken to the cent first, so that the noise of
// binary fractions (1500.1 - 1200.1) does not turn a whole amount into "300.00".
QString MockInventoryPage::money(double amount)
{
    // 12.5 becomes 1250 cents and prints as "12.50"; 300 becomes 30000 cents and prints as "300".
    // An amount that has no 64-bit integer form falls back to "0".
    const qint64 cents = int64OfNumber(std::round(amount * 100)).value_or(0);
    if (cents % 100 == 0)
        return QString::number(cents / 100);
    return QString::number(double(cents) / 100, 'f', 2);
}

// Missing, blank or unreadable text, and JSON that is not an array, all give an empty list, so a
// first start simply shows an empty page. Inside an array, elements that are not objects and empty
// objects are left out; positions in the stock list therefore count the kept elements only.
std::vector<json::object> MockInventoryPage::decodeList(const std::optional<QString> &text)
{
    std::vector<json::object> list;
    if (!text || text->trimmed().isEmpty())
        return list;
    const std::optional<json::value> parsed = parseJson(*text);
    if (!parsed || !parsed->is_array())
        return list;
    for (const json::value &element : parsed->get_array()) {
        if (element.is_object() && !element.get_object().empty())
            list.push_back(element.get_object());
    }
    return list;
}

// ---- screen -------------------------------------------------------------------------------------------------

MockInventoryPage::MockInventoryPage(QWidget *parent, std::function<QDateTime()> clock)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
    , m_literals(new LiteralTexts(this))
{
    setObjectName(QStringLiteral("mockInventoryPage"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("mockInventoryTopBar"));
    bar->setStyleSheet(QStringLiteral("#mockInventoryTopBar { background: #FFF8DA; }"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 8, 8);
    barLayout->addWidget(mock_inventory_page::styledText(QStringLiteral("模拟库存"), QStringLiteral("font-size: 17px; font-weight: 600;")), 1);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("mockInventoryRefresh"));
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setAutoRaise(true);
    m_literals->addToolTip(refresh, QStringLiteral("刷新"));
    connect(refresh, &QToolButton::clicked, this, &MockInventoryPage::loadInventory);
    barLayout->addWidget(refresh);
    root->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    column->addWidget(buildStatsCard());

    auto *groups = new QFrame;
    groups->setObjectName(QStringLiteral("mockInventoryGroups"));
    auto *groupsColumn = new QVBoxLayout(groups);
    groupsColumn->addWidget(mock_inventory_page::styledText(QStringLiteral("在库型号分组"), QStringLiteral("font-weight: 600;")));
    m_groupRows = new QVBoxLayout;
    m_groupRows->setSpacing(0);
    groupsColumn->addLayout(m_groupRows);
    column->addWidget(groups);

    auto *sold = new QFrame;
    sold->setObjectName(QStringLiteral("mockInventorySold"));
    auto *soldColumn = new QVBoxLayout(sold);
    auto *soldHeader = new QHBoxLayout;
    soldHeader->addWidget(mock_inventory_page::styledText(QStringLiteral("出库记录"), QStringLiteral("font-weight: 600;")), 1);
    m_soldCountText = mock_inventory_page::styledText(QString(), QStringLiteral("color: %1;").arg(mock_inventory_page::greyText.name()));
    m_soldCountText->setObjectName(QStringLiteral("mockInventorySoldCountLine"));
    soldHeader->addWidget(m_soldCountText);
    soldColumn->addLayout(soldHeader);
    m_soldRows = new QVBoxLayout;
    m_soldRows->setSpacing(0);
    soldColumn->addLayout(m_soldRows);
    column->addWidget(sold);

    auto *clear = new QPushButton;
    clear->setObjectName(QStringLiteral("mockInventoryClear"));
    clear->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; background: #FDECEA; border: none;"
                                        " border-radius: 10px; padding: 10px; }"));
    m_literals->addButton(clear, QStringLiteral("清空模拟数据"));
    // A click handler cannot wait for a coroutine, so the task is started detached.
    // confirmClearAll() guards itself against the page going away meanwhile.
    connect(clear, &QPushButton::clicked, this, [this] { startDetached(confirmClearAll(), QStringLiteral("mock clear")); });
    column->addWidget(clear);
    column->addStretch(1);

    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    // Comes last because it writes into the value labels, the count line and the two row layouts
    // created above.
    loadInventory();
}

MockInventoryPage::~MockInventoryPage() = default;

void MockInventoryPage::showEvent(QShowEvent *event)
{
    m_literals->bind();
    QWidget::showEvent(event);
}

// Builds the card once, with blank figures. The three labels are kept in members so that
// loadInventory() can replace just their text on every reload.
QWidget *MockInventoryPage::buildStatsCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("mockInventoryStats"));
    card->setStyleSheet(QStringLiteral("#mockInventoryStats { background: white; border-radius: 14px; }"));
    auto *row = new QHBoxLayout(card);
    const auto valueLabel = [](const char *name) {
        auto *label = new QLabel;
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
        return label;
    };
    m_inStockValue = valueLabel("mockInventoryInStockCount");
    m_soldValue = valueLabel("mockInventorySoldCount");
    m_costValue = valueLabel("mockInventoryInStockCost");
    row->addWidget(statItem(m_inStockValue, QStringLiteral("在库总数")), 1);
    row->addWidget(verticalDivider());
    row->addWidget(statItem(m_soldValue, QStringLiteral("已出库")), 1);
    row->addWidget(verticalDivider());
    row->addWidget(statItem(m_costValue, QStringLiteral("在库成本")), 1);
    return card;
}

// The layout makes `value` a child of the returned widget, which then owns it; the caller keeps
// only a pointer for later updates.
QWidget *MockInventoryPage::statItem(QLabel *value, const QString &label)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->addWidget(value);
    auto *caption = mock_inventory_page::styledText(label, QStringLiteral("color: %1; font-size: 12px;").arg(mock_inventory_page::greyText.name()));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return item;
}

QWidget *MockInventoryPage::verticalDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    line->setFixedWidth(1);
    return line;
}

// Replaces everything in memory with what storage holds and redraws all sections. Everything is
// gathered in locals first and moved into the members at the end. It runs at construction, on
// refresh, after a sale and after clearing.
void MockInventoryPage::loadInventory()
{
    std::vector<json::object> stock = decodeList(AppStorage::getString(mock_inventory_page::inventoryKey));
    std::vector<json::object> sold = decodeList(AppStorage::getString(mock_inventory_page::soldKey));

    std::vector<Group> groups;
    QHash<QString, size_t> groupIndex;
    int inStock = 0;
    double inStockCost = 0;
    for (size_t i = 0; i < stock.size(); ++i) {
        const json::object &item = stock[i];
        // Sold units stay in the stock list with their status changed and are only passed over
        // here. Nothing is removed, so `i` remains the unit's position in the full list, which
        // confirmSell relies on.
        if (txt(item.if_contains("status")) == QLatin1String("sold"))
            continue;
        const QString brand = txt(item.if_contains("brand"));
        const QString model = txt(item.if_contains("model"));
        const QString key = brand + QLatin1Char('_') + model;
        // The map holds positions rather than pointers, because push_back may move the groups in
        // memory. Groups appear in the order of their first unit: A/X, B/Y, A/X gives A/X with two
        // units, then B/Y with one.
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.constEnd()) {
            found = groupIndex.insert(key, groups.size());
            groups.push_back(Group{brand, model, {}, 0, 0.0});
        }
        Group &group = groups[*found];
        const double cost = toDouble(item.if_contains("cost_price"));
        // Keeps both the position and a copy of the item, so that a later sale can tell whether
        // that position still holds the same unit.
        group.items.push_back(StockUnit{int(i), item});
        group.inStockCount += 1;
        group.totalCost += cost;
        ++inStock;
        inStockCost += cost;
    }

    // Only now, after the loop, since `item` refers into the local list while it runs.
    m_stock = std::move(stock);
    m_sold = std::move(sold);
    m_groups = std::move(groups);
    m_inStockCount = inStock;
    // Counts the sale records, not the stock units marked as sold, and reads the member because
    // the local list has just been moved from.
    m_soldCount = int(m_sold.size());
    m_inStockCostText = money(inStockCost);

    m_inStockValue->setText(QString::number(m_inStockCount));
    m_soldValue->setText(QString::number(m_soldCount));
    m_costValue->setText(QStringLiteral("¥") + m_inStockCostText);
    rebuildGroupSection();
    rebuildSoldSection();
}

void MockInventoryPage::rebuildGroupSection()
{
    clearLayout(m_groupRows);
    if (m_groups.empty()) {
        m_groupRows->addWidget(mock_inventory_page::styledText(QStringLiteral("暂无模拟库存"), QStringLiteral("color: %1;").arg(mock_inventory_page::greyText.name())));
        return;
    }
    for (size_t i = 0; i < m_groups.size(); ++i) {
        const Group &group = m_groups[i];
        if (i > 0)
            m_groupRows->addWidget(mock_inventory_page::horizontalDivider());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("mockInventoryGroupRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 8, 0, 8);
        auto *texts = new QVBoxLayout;
        // Trimming removes the joining space when brand or model is missing.
        auto *title = new Text((group.brand + QLatin1Char(' ') + group.model).trimmed());
        title->setObjectName(QStringLiteral("mockInventoryGroupTitle"));
        texts->addWidget(title);
        auto *subtitle = mock_inventory_page::styledText(composeSentence(QStringLiteral("sentence.inStockUnitsCost"),
                                                                        QStringLiteral("在库 {count} 台  成本 ¥{cost}"),
                                                                        {{.name = QStringLiteral("count"),
                                                                          .text = QString::number(group.inStockCount)},
                                                                         {.name = QStringLiteral("cost"),
                                                                          .text = money(group.totalCost)}}),
                                    QStringLiteral("color: %1; font-size: 12px;").arg(mock_inventory_page::greyText.name()));
        subtitle->setObjectName(QStringLiteral("mockInventoryGroupSubtitle"));
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *sell = new QPushButton;
        sell->setObjectName(QStringLiteral("mockInventoryGroupSell"));
        sell->setEnabled(group.inStockCount >= 1);
        m_literals->addButton(sell, QStringLiteral("出库"));
        // The handler keeps a position in m_groups. It stays fitting because each reload replaces
        // the groups and these rows together; showSellSheet checks the range all the same.
        const int groupIndex = int(i);
        connect(sell, &QPushButton::clicked, this, [this, groupIndex] { showSellSheet(groupIndex); });
        layout->addWidget(sell);
        m_groupRows->addWidget(row);
    }
}

void MockInventoryPage::rebuildSoldSection()
{
    clearLayout(m_soldRows);
    // The count with its noun, read whole in the language of the scope the line comes under ("1 record").
    TextSpan count;
    count.children = {TextSpan{.text = countSentence(QStringLiteral("sentence.records"), QStringLiteral("{count} 条"),
                                                     qint64(m_sold.size()))}};
    m_soldCountText->setSpan(count);
    if (m_sold.empty()) {
        m_soldRows->addWidget(mock_inventory_page::styledText(QStringLiteral("暂无出库记录"), QStringLiteral("color: %1;").arg(mock_inventory_page::greyText.name())));
        return;
    }
    // Newest sale first, since confirmSell puts each record at the front of the list.
    for (size_t i = 0; i < m_sold.size(); ++i) {
        const json::object &record = m_sold[i];
        if (i > 0)
            m_soldRows->addWidget(mock_inventory_page::horizontalDivider());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("mockInventorySoldRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new Text((txt(record.if_contains("brand")) + QLatin1Char(' ') + txt(record.if_contains("model"))).trimmed()));
        // A sale without a customer name shows 散客 instead. clientWords is set just for this
        // built-in word, not for a name that was typed in.
        const QString customer = txt(record.if_contains("customer_name"));
        auto *subtitle = mock_inventory_page::styledText(
            composeSentence(QStringLiteral("sentence.mockSoldLine"), QStringLiteral("{time}  客户: {customer}"),
                            {{.name = QStringLiteral("time"), .text = txt(record.if_contains("sell_time"))},
                             {.name = QStringLiteral("customer"), .text = customer.isEmpty() ? QStringLiteral("散客") : customer,
                              .clientWords = customer.isEmpty()}}),
                                    QStringLiteral("color: %1; font-size: 12px;").arg(mock_inventory_page::greyText.name()));
        subtitle->setObjectName(QStringLiteral("mockInventorySoldSubtitle"));
        subtitle->setWordWrap(true);
        // At most two lines of text, plus 2 px, are visible; a long customer name is cut there
        // instead of stretching the row.
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        // The price was stored as typed, so it is read and formatted again: "1500.0" shows as
        // ¥1500.
        auto *amount = mock_inventory_page::styledText(QStringLiteral("¥") + money(toDouble(record.if_contains("sell_price"))),
                                  QStringLiteral("color: %1; font-weight: 700;").arg(mock_inventory_page::profitGreen.name()));
        amount->setObjectName(QStringLiteral("mockInventorySoldAmount"));
        layout->addWidget(amount);
        m_soldRows->addWidget(row);
    }
}

// Opens the sale sheet for one group. An index outside the groups, or a group with no unsold unit,
// opens nothing.
void MockInventoryPage::showSellSheet(int groupIndex)
{
    if (groupIndex < 0 || size_t(groupIndex) >= m_groups.size())
        return;
    std::vector<StockUnit> units;
    for (const StockUnit &unit : m_groups[size_t(groupIndex)].items) {
        if (txt(unit.item.if_contains("status")) != QLatin1String("sold"))
            units.push_back(unit);
    }
    if (units.empty())
        return;
    auto *sheet = new MockInventorySellSheet(std::move(units), this);
    // The sheet may delete itself while the sale is still being saved, so the handler carries a
    // QPointer instead of a plain pointer. The unit and texts are taken by value for the same
    // reason: they must outlast the sheet's signal.
    connect(sheet, &MockInventorySellSheet::sellRequested, this,
            [this, sheet = QPointer<MockInventorySellSheet>(sheet)](QString customer, QString remark, StockUnit unit,
                                                                   QString price) {
                startDetached(confirmSellFromSheet(sheet, customer, remark, unit, price), QStringLiteral("mock sale"));
            });
    // Returns at once without blocking; the outcome arrives later through sellRequested.
    sheet->open();
}

QCoro::Task<void> MockInventoryPage::confirmSellFromSheet(QPointer<MockInventorySellSheet> sheet, QString customerName,
                                                          QString remark, StockUnit unit, QString price)
{
    // While the sale is awaited the page may be destroyed or the sheet closed by the user, so both
    // are checked before the sheet is touched. It is accepted even when confirmSell found the unit
    // changed and sold nothing.
    QPointer<MockInventoryPage> self(this);
    co_await confirmSell(customerName, remark, std::move(unit), price);
    if (self && sheet)
        sheet->accept();
}

QCoro::Task<void> MockInventoryPage::confirmSell(QString customerName, QString remark, StockUnit unit, QString price)
{
    // The unit is sold by its place in the list, and only while that place still holds the very item the sheet
    // showed: a list changed in the meantime sells nothing rather than another unit.
    if (unit.stockIndex < 0 || size_t(unit.stockIndex) >= m_stock.size() || m_stock[size_t(unit.stockIndex)] != unit.item)
        co_return;
    // Works on a copy: the finished record goes back to the same place in the stock list and also
    // becomes the sale record.
    json::object sold = m_stock[size_t(unit.stockIndex)];
    const json::value priceValue(toJsonString(price));
    sold["status"] = "sold";
    // The price is kept as typed, while the profit is stored as formatted text: a price of "1500"
    // with a cost of 1200 gives "300".
    sold["sell_price"] = toJsonString(price);
    // The time comes from the page's clock, which the constructor lets a caller replace; without
    // one it is the system time.
    sold["sell_time"] = toJsonString(secondText(m_clock()));
    sold["customer_name"] = toJsonString(customerName);
    sold["sell_remark"] = toJsonString(remark);
    sold["profit"] = toJsonString(money(toDouble(&priceValue) - toDouble(sold.if_contains("cost_price"))));
    // Replacing in place keeps the positions of all other units. It also happens before the first
    // wait, so a second confirmation of the same unit finds a changed item above and ends there.
    // The copy must precede the move below, which empties `sold`.
    m_stock[size_t(unit.stockIndex)] = sold;
    m_sold.insert(m_sold.begin(), std::move(sold));

    QPointer<MockInventoryPage> self(this);
    co_await saveStorage();
    if (!self)
        co_return;
    // Reads the saved lists back, which also regroups the units and renews the counts and rows.
    loadInventory();
    showMessage(QStringLiteral("出库成功"));
}

QCoro::Task<void> MockInventoryPage::saveStorage()
{
    // Both lists are copied before the first wait. From then on only locals of the coroutine are
    // used, so the second write still works if the page is destroyed during the first, and it
    // belongs to the same state as the first.
    json::array stock(m_stock.begin(), m_stock.end());
    json::array sold(m_sold.begin(), m_sold.end());
    const auto stockText = toJsonText(stock);
    co_await AppStorage::setString(mock_inventory_page::inventoryKey, stockText);
    const auto soldText = toJsonText(sold);
    co_await AppStorage::setString(mock_inventory_page::soldKey, soldText);
}

QCoro::Task<void> MockInventoryPage::confirmClearAll()
{
    // Taken before the dialog is awaited, because the page can be closed while the question is
    // open; `this` must not be used after that without asking it.
    QPointer<MockInventoryPage> self(this);
    // A named value: GCC 12 destroys braced temporaries of a co_await expression twice.
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("清空确认");
    options.message = QStringLiteral("确定清空模拟库存和出库记录吗？");
    options.confirmText = QStringLiteral("清空");
    options.cancelText = QStringLiteral("取消");
    const bool yes = co_await showAppConfirmDialog(this, options);
    if (!yes || !self)
        co_return;
    // The removals use no member of the page, so both are carried out even if it goes away in
    // between. Only the redraw and the message need it, hence the second check below.
    co_await AppStorage::remove(mock_inventory_page::inventoryKey);
    co_await AppStorage::remove(mock_inventory_page::soldKey);
    if (!self)
        co_return;
    // With both keys gone the lists decode as empty, so the counts fall to 0 and both sections
    // show their placeholder texts.
    loadInventory();
    showMessage(QStringLiteral("已清空"));
}

void MockInventoryPage::showMessage(const QString &text)
{
    AppToast::showSnackBar(this, AppSnackBar{new Text(AppScope::literal(this, text))});
}

#include "mock_inventory_page.moc"
