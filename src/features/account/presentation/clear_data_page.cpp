/*
 * Lets a shop owner clear chosen kinds of business data or reset the whole shop, behind an SMS
 * code and a final confirmation. The page keeps its state in a few members (mode, selected keys,
 * ticks, estimate figures, submitting flag), and refresh() copies that state into the widgets
 * after a change. Changing the mode or the selection starts a dry run through loadEstimate(),
 * whose figures appear on the page and in the final question of a partial clear. A submit goes
 * through canSubmit(), startSubmit() and then performPartial() or performFactory(), and closes the
 * page with true when it succeeds.
 */
#include "features/account/presentation/clear_data_page.h"

#include "core/localization/composed_sentence.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/storage/identity_rules.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/account/presentation/account_page_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
namespace clear_data_page {

// One row of the partial clear. The strings are literals that live as long as the program: `key`
// is read as Latin-1 and so has to stay ASCII, while the other three are read as UTF-8.
struct Target {
    // The same word is used in four places: in m_selected, in the `targets` array posted to the
    // server, as the name looked up in the reply's `estimated_targets`, and as the tail of the
    // tile's object name. Renaming a key changes all four.
    const char *key;
    const char *badge;
    const char *title;
    const char *description;
};

// The order here is the order of the tiles and of the default selection. The list is built on the
// first call and never changes, so returning a reference is enough.
const std::vector<Target> &targets()
{
    static const std::vector<Target> list = {
        {"inventory", "库", "商品和销售记录", "库存商品、销售流水、销售明细、商品图和关联同行圈展示（不含商品分类）"},
        {"customers", "客", "客户和供应商", "客户资料、客户欠账、供应商资料、采购记录和采购明细"},
        {"finance", "账", "记账本", "收入、支出、分类和账本统计基础数据"},
        {"repairs", "修", "维修记录", "维修单、维修进度日志和维修图片"},
        {"recycles", "回", "回收记录", "回收登记、回收报价记录和回收图片"},
        {"stocktake", "盘", "盘点记录", "盘点任务、盘点明细、扫码日志和盘点调整记录"},
    };
    return list;
}

// Serves three ends: the chip shows it, canSubmit() compares the typed text with it, and
// performFactory() posts it as `confirm_text`. A change here changes the request as well as the
// page.
const QString kFactoryPhrase = QStringLiteral("恢复初始");
// Not typed by the user: the phrase row is hidden in partial mode and performPartial() puts this
// text in the request itself.
const QString kPartialPhrase = QStringLiteral("清空数据");
const QString kSmsNote = QStringLiteral("为防止误操作，清理/恢复前需短信二次验证");

// Button texts and toasts pass through here before they are shown, whereas the Text widgets of
// this page are handed the Chinese directly. `context` is the widget from which the scope is
// looked up.
QString lit(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

// The label starts empty; refresh() writes the number, or "..." while an estimate is running.
QLabel *figure(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 800; color: #1F2329;"));
    return label;
}

// Takes `value` over into the new cell, whatever parent it had, and puts the caption under it.
QWidget *figureCell(QLabel *value, const QString &caption, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    value->setParent(cell);
    layout->addWidget(value);
    auto *text = new Text(caption, cell);
    text->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    layout->addWidget(text);
    return cell;
}

} // namespace clear_data_page
} // namespace

// Any initialMode other than "factory" opens the partial mode, and all targets start selected. The
// order of the body matters: refresh() uses the tabs, both bodies, the confirmation box, the
// submit button and the veil without null checks, so it may first run when they all exist.
ClearDataTargetPage::ClearDataTargetPage(const QString &initialMode, bool embedded, std::function<void()> closeHost,
                                         QWidget *parent, int countdownTickMs)
    : QWidget(parent)
    , m_closeHost(std::move(closeHost))
    , m_embedded(embedded)
    , m_mode(initialMode == QLatin1String("factory") ? QStringLiteral("factory") : QStringLiteral("partial"))
    , m_selected(targetKeys())
{
    using namespace clear_data_page;
    setObjectName(QStringLiteral("clearDataPage"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // selector with the object name keeps the grey from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#clearDataPage { background: #F5F6F8; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // An embedded page has no title bar of its own. refresh() therefore looks the bar up by its
    // object name and skips it when there is none.
    if (!m_embedded) {
        auto *bar = new Text(this);
        bar->setObjectName(QStringLiteral("clearDataTitle"));
        bar->setAlignment(Qt::AlignCenter);
        bar->setMinimumHeight(48);
        bar->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; background: white;"));
        outer->addWidget(bar);
    }

    auto *tabs = new QWidget(this);
    auto *tabLayout = new QHBoxLayout(tabs);
    tabLayout->setContentsMargins(16, 14, 16, 6);
    tabLayout->setSpacing(10);
    m_partialTab = new QPushButton(tabs);
    m_partialTab->setObjectName(QStringLiteral("clearModePartial"));
    m_factoryTab = new QPushButton(tabs);
    m_factoryTab->setObjectName(QStringLiteral("clearModeFactory"));
    for (QPushButton *tab : {m_partialTab, m_factoryTab}) {
        tab->setMinimumHeight(54);
        tab->setCursor(Qt::PointingHandCursor);
        tabLayout->addWidget(tab, 1);
    }
    connect(m_partialTab, &QPushButton::clicked, this, [this] { setMode(QStringLiteral("partial")); });
    connect(m_factoryTab, &QPushButton::clicked, this, [this] { setMode(QStringLiteral("factory")); });
    outer->addWidget(tabs);

    auto *scroll = new QScrollArea(this);
    // The content takes the width of the viewport, so the wrapped texts reflow and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("clearDataContent"));
    content->setStyleSheet(QStringLiteral("#clearDataContent { background: #F5F6F8; }"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 8, 16, 16);
    body->setSpacing(12);

    // Both mode bodies are built once and stay alive; refresh() shows one and hides the other.
    // What was chosen in partial mode is thus still there after a visit to the factory mode.
    m_partialBody = new QWidget(content);
    auto *partialLayout = new QVBoxLayout(m_partialBody);
    partialLayout->setContentsMargins(0, 0, 0, 0);
    partialLayout->setSpacing(12);
    buildPartialBody(partialLayout);
    body->addWidget(m_partialBody);

    m_factoryBody = new QWidget(content);
    auto *factoryLayout = new QVBoxLayout(m_factoryBody);
    factoryLayout->setContentsMargins(0, 0, 0, 0);
    factoryLayout->setSpacing(12);
    buildFactoryBody(factoryLayout);
    body->addWidget(m_factoryBody);

    // The confirmation box: the phrase (factory mode only) and the SMS block.
    auto *confirm = new QWidget;
    auto *confirmLayout = new QVBoxLayout(confirm);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    confirmLayout->setSpacing(10);
    m_confirmText = new Text(confirm);
    m_confirmText->setWordWrap(true);
    m_confirmText->setStyleSheet(QStringLiteral("font-size: 13px; color: #4E5969;"));
    confirmLayout->addWidget(m_confirmText);
    m_phraseRow = new QWidget(confirm);
    auto *phraseLayout = new QHBoxLayout(m_phraseRow);
    phraseLayout->setContentsMargins(0, 0, 0, 0);
    // What the user types, shown as it must be typed: in Chinese in every language, never translated.
    auto *chip = new QLabel(kFactoryPhrase, m_phraseRow);
    chip->setObjectName(QStringLiteral("clearDataPhraseChip"));
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(QStringLiteral("background: #F2ECFF; color: #722ED1; font-weight: 700; padding: 4px 10px;"
                                       " border-radius: 8px;"));
    m_phrase = new QLineEdit(m_phraseRow);
    m_phrase->setObjectName(QStringLiteral("clearDataPhrase"));
    m_phrase->setMinimumHeight(38);
    phraseLayout->addWidget(chip);
    phraseLayout->addWidget(m_phrase, 1);
    confirmLayout->addWidget(m_phraseRow);
    // The lambda reads m_mode when it is called, not when the block is built. With the mode copied
    // at construction, a page opened as partial and then switched to factory would still ask for a
    // `clear_store` code.
    m_sms = new DangerSmsBlock(
        kSmsNote,
        [this] { return m_mode == QLatin1String("factory") ? QStringLiteral("factory_reset") : QStringLiteral("clear_store"); },
        confirm, countdownTickMs);
    confirmLayout->addWidget(m_sms);
    // The card gets an empty title because its heading changes with the mode, and accountCard()
    // takes a title only at construction. The page puts its own Text at the top instead, and
    // refresh() fills it.
    QWidget *confirmCard = accountCard(QString(), confirm, content);
    m_confirmTitle = new Text(confirmCard);
    m_confirmTitle->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #1F2329;"));
    // The cast is not checked at run time: it relies on accountCard() laying its card out with a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(confirmCard->layout())->insertWidget(0, m_confirmTitle);
    body->addWidget(confirmCard);

    auto *keepNote = new Text(QStringLiteral("不会清理：登录账号、手机号、登录状态、推荐奖励、商品分类、店员账号、门店基本资料、语言设置、"
                                             "公众号后台素材、门店二维码和门店海报。若要清空分类并回到刚注册，请用「恢复初始」。"),
                              m_partialBody);
    keepNote->setObjectName(QStringLiteral("clearDataKeepNote"));
    keepNote->setWordWrap(true);
    keepNote->setStyleSheet(QStringLiteral("background: #FFF7E0; color: #8A5A00; font-size: 12px; padding: 10px;"
                                           " border-radius: 10px;"));
    // Adding the note to this layout makes it a child of `content`, even though it was created
    // under m_partialBody. Hiding the partial body does not hide it, so refresh() switches its
    // visibility separately.
    body->addWidget(keepNote);
    body->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("clearDataBottom"));
    bottom->setStyleSheet(QStringLiteral("#clearDataBottom { background: white; }"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 10, 16, 12);
    m_submit = new QPushButton(bottom);
    m_submit->setObjectName(QStringLiteral("clearDataSubmit"));
    m_submit->setMinimumHeight(44);
    m_submit->setCursor(Qt::PointingHandCursor);
    bottomLayout->addWidget(m_submit);
    outer->addWidget(bottom);

    // Only a visual cover: mouse events pass through it, and input is held off by the disabled
    // controls and the m_submitting checks. It belongs to no layout, so refresh() sets its
    // geometry.
    m_veil = new QLabel(this);
    m_veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_veil->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 90);"));
    m_veil->hide();

    connect(m_phrase, &QLineEdit::textChanged, this, &ClearDataTargetPage::refresh);
    connect(m_sms, &DangerSmsBlock::codeChanged, this, &ClearDataTargetPage::refresh);
    connect(m_submit, &QPushButton::clicked, this, [this] { startDetached(startSubmit(), QStringLiteral("clear data")); });
    // refresh() is a fit callback because it sets again every text that goes through lit(), such
    // as the button captions, which do not change by themselves.
    new AppScopeBinding(this, [this] { refresh(); });
    refresh();

    // The first estimate waits for the event loop, since ensureOwner() may open an alert and then
    // close the page, which should not begin inside the constructor. Passing `this` as the context
    // drops the call if the page is destroyed before the timer fires.
    QTimer::singleShot(0, this, [self = QPointer<ClearDataTargetPage>(this)] {
        if (self)
            startDetached(self->loadEstimate(), QStringLiteral("clear data estimate"));
    });
}

ClearDataTargetPage::~ClearDataTargetPage() = default;

// Derived from targets(), so the two cannot drift apart. It is the default selection, the result
// of selectAll() and the list of keys toggleTarget() accepts.
const QStringList &ClearDataTargetPage::targetKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const auto &target : clear_data_page::targets())
            list << QString::fromLatin1(target.key);
        return list;
    }();
    return keys;
}

// Creates the summary card and one tile per target, with fixed texts only. The chip, figures,
// button captions, tile colours, ticks and estimate lines stay blank until refresh() fills them.
// Widgets made here without a parent get one when they are added to a layout or a card.
void ClearDataTargetPage::buildPartialBody(QVBoxLayout *layout)
{
    using namespace clear_data_page;
    auto *summary = new QWidget;
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    auto *title = new Text(QStringLiteral("选择清理目标"), summary);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
    m_chip = new QLabel(summary);
    m_chip->setObjectName(QStringLiteral("clearDataChip"));
    m_chip->setStyleSheet(QStringLiteral("background: #1F2329; color: white; border-radius: 9px; padding: 2px 10px;"));
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(m_chip);
    summaryLayout->addLayout(head);
    auto *intro = new Text(QStringLiteral("选择商品销售、记账本、维修、客户供应商、回收和盘点等经营数据，账号和店铺资料会保留。"), summary);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    summaryLayout->addWidget(intro);
    auto *figures = new QHBoxLayout;
    m_selectedFigure = figure(summary, QStringLiteral("clearDataSelected"));
    m_recordFigure = figure(summary, QStringLiteral("clearDataRecords"));
    m_fileFigure = figure(summary, QStringLiteral("clearDataFiles"));
    figures->addWidget(figureCell(m_selectedFigure, QStringLiteral("已选目标"), summary));
    figures->addWidget(figureCell(m_recordFigure, QStringLiteral("预计记录"), summary));
    figures->addWidget(figureCell(m_fileFigure, QStringLiteral("预计文件"), summary));
    summaryLayout->addLayout(figures);
    auto *buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(summary);
    m_selectAll->setObjectName(QStringLiteral("clearDataSelectAll"));
    m_selectNone = new QPushButton(summary);
    m_selectNone->setObjectName(QStringLiteral("clearDataSelectNone"));
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_selectNone);
    buttons->addStretch(1);
    summaryLayout->addLayout(buttons);
    connect(m_selectAll, &QPushButton::clicked, this, &ClearDataTargetPage::selectAll);
    connect(m_selectNone, &QPushButton::clicked, this, &ClearDataTargetPage::selectNone);
    layout->addWidget(accountCard(QString(), summary));

    auto *heading = new Text(QStringLiteral("清理目标"));
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #4E5969;"));
    layout->addWidget(heading);
    for (const Target &target : targets()) {
        const QString key = QString::fromLatin1(target.key);
        auto *tile = new QPushButton;
        // The key is stored in the object name, and refresh() cuts it out again to learn which
        // target a tile stands for. Prefix and cut must change together.
        tile->setObjectName(QStringLiteral("clearTarget_") + key);
        tile->setCursor(Qt::PointingHandCursor);
        auto *tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(12, 10, 12, 10);
        // At least 76 high, and as high as its texts need: a button takes its size from its own text, so its
        // layout sets its minimum.
        tileLayout->setSizeConstraint(QLayout::SetMinimumSize);
        // The strut gives the row an inner height of at least 56; with the margins of 10 above and
        // 10 below that makes 76. Changing the vertical margins means changing the 20 here.
        tileLayout->addStrut(76 - 20);
        tileLayout->setSpacing(12);
        auto *badge = new Text(QString::fromUtf8(target.badge), tile);
        badge->setObjectName(QStringLiteral("clearTargetBadge"));
        badge->setFixedSize(38, 38);
        badge->setAlignment(Qt::AlignCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new Text(QString::fromUtf8(target.title), tile);
        name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #1F2329;"));
        auto *description = new Text(QString::fromUtf8(target.description), tile);
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
        // Left empty on purpose: the line appears once an estimate has returned a count for this
        // target.
        auto *estimate = new QLabel(tile);
        estimate->setObjectName(QStringLiteral("clearTargetEstimate"));
        estimate->setStyleSheet(QStringLiteral("font-size: 12px; color: #F53F3F;"));
        texts->addWidget(name);
        texts->addWidget(description);
        texts->addWidget(estimate);
        auto *check = new QLabel(tile);
        check->setObjectName(QStringLiteral("clearTargetCheck"));
        check->setFixedSize(22, 22);
        check->setAlignment(Qt::AlignCenter);
        tileLayout->addWidget(badge);
        tileLayout->addLayout(texts, 1);
        tileLayout->addWidget(check);
        // Lets a click on a badge, text or tick reach the button underneath. The loop covers just
        // the children that exist at this point, so a widget added to the tile has to be created
        // before it.
        for (QWidget *child : tile->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // `key` is captured by value because it is a local of the loop and is gone when the click
        // arrives.
        connect(tile, &QPushButton::clicked, this, [this, key] { toggleTarget(key); });
        m_tiles << tile;
        layout->addWidget(tile);
    }
}

// Creates the banner, the lists of what is kept and what is cleared, the estimate rows and the two
// acknowledgements. The bullet lists are fixed texts, so a change in what the reset covers has to
// be written here by hand.
void ClearDataTargetPage::buildFactoryBody(QVBoxLayout *layout)
{
    using namespace clear_data_page;
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("factoryBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#factoryBanner { background: #722ED1; border-radius: 14px; }"));
    auto *bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(16, 14, 16, 14);
    auto *badge = new Text(QStringLiteral("初"), banner);
    badge->setFixedSize(42, 42);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: white; color: #722ED1; border-radius: 10px; font-size: 18px;"
                                        " font-weight: 800;"));
    auto *bannerTexts = new QVBoxLayout;
    auto *bannerTitle = new Text(QStringLiteral("恢复到刚注册时的状态"), banner);
    bannerTitle->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 800;"));
    auto *bannerText = new Text(QStringLiteral("会清空经营数据并重新加载默认分类。"), banner);
    bannerText->setStyleSheet(QStringLiteral("color: rgba(255,255,255,210); font-size: 12px;"));
    bannerTexts->addWidget(bannerTitle);
    bannerTexts->addWidget(bannerText);
    bannerLayout->addWidget(badge);
    bannerLayout->addLayout(bannerTexts, 1);
    layout->addWidget(banner);

    layout->addWidget(accountBulletCard(QStringLiteral("会保留"),
                                        {QStringLiteral("登录账号、手机号与密码"), QStringLiteral("推荐奖励等资金相关记录")},
                                        QStringLiteral("#00B42A"), QStringLiteral("#00B42A")));
    layout->addWidget(accountBulletCard(QStringLiteral("会清空并重置"),
                                        {QStringLiteral("库存、销售、记账、维修、回收、盘点等经营数据"),
                                         QStringLiteral("客户、供应商与店员账号"),
                                         QStringLiteral("门店展示资料（名称/地址/图片等）"),
                                         QStringLiteral("自定义分类，并恢复为系统默认分类模板")},
                                        QStringLiteral("#86909C")));

    auto *impact = new QWidget;
    auto *impactLayout = new QVBoxLayout(impact);
    impactLayout->setContentsMargins(0, 0, 0, 0);
    // Adds one line with the caption on the left and the figure on the right. It reparents `value`
    // to the card body, which is why the two figure labels below can be created without a parent.
    const auto impactRow = [impact, impactLayout](const QString &caption, QLabel *value) {
        auto *row = new QHBoxLayout;
        auto *text = new Text(caption, impact);
        text->setStyleSheet(QStringLiteral("font-size: 13px; color: #4E5969;"));
        value->setParent(impact);
        value->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 800;"));
        row->addWidget(text);
        row->addStretch(1);
        row->addWidget(value);
        impactLayout->addLayout(row);
    };
    m_factoryRecords = new QLabel;
    m_factoryRecords->setObjectName(QStringLiteral("factoryRecords"));
    m_factoryFiles = new QLabel;
    m_factoryFiles->setObjectName(QStringLiteral("factoryFiles"));
    impactRow(QStringLiteral("约涉及记录"), m_factoryRecords);
    impactRow(QStringLiteral("约涉及图片文件"), m_factoryFiles);
    auto *impactNote = new Text(QStringLiteral("预估仅供参考，实际以服务器执行为准。"), impact);
    impactNote->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    impactLayout->addWidget(impactNote);
    layout->addWidget(accountCard(QStringLiteral("预估影响"), impact));

    auto *acks = new QWidget;
    auto *ackLayout = new QVBoxLayout(acks);
    ackLayout->setContentsMargins(0, 0, 0, 0);
    ackLayout->setSpacing(0);
    // The bool is the row's `lastRow`: false here and true for the row below, which closes the
    // list.
    m_ackBlankRow = new AccountCheckRow(QStringLiteral("我理解这会让门店回到刚注册时的经营空白状态"), false, acks);
    m_ackBlankRow->setObjectName(QStringLiteral("factoryAckBlank"));
    m_ackIrreversibleRow = new AccountCheckRow(QStringLiteral("我已知晓经营数据清空后不可恢复"), true, acks);
    m_ackIrreversibleRow->setObjectName(QStringLiteral("factoryAckIrreversible"));
    ackLayout->addWidget(m_ackBlankRow);
    ackLayout->addWidget(m_ackIrreversibleRow);
    // The page's own flag decides, not the box: the handler flips m_ackBlankState and refresh()
    // sets the box from it. A press during a submit changes nothing.
    connect(m_ackBlankRow, &AccountCheckRow::toggled, this, [this] {
        if (m_submitting)
            return;
        m_ackBlankState = !m_ackBlankState;
        refresh();
    });
    connect(m_ackIrreversibleRow, &AccountCheckRow::toggled, this, [this] {
        if (m_submitting)
            return;
        m_ackIrreversible = !m_ackIrreversible;
        refresh();
    });
    layout->addWidget(accountCard(QStringLiteral("请逐项确认"), acks));
}

// Both phrases, the factory one first, whatever the current mode is. confirmPhrase() gives the one
// for the mode in use.
const QStringList &ClearDataTargetPage::confirmPhrases()
{
    static const QStringList phrases{clear_data_page::kFactoryPhrase, clear_data_page::kPartialPhrase};
    return phrases;
}

QString ClearDataTargetPage::confirmPhrase() const
{
    return m_mode == QLatin1String("factory") ? clear_data_page::kFactoryPhrase : clear_data_page::kPartialPhrase;
}

// The single gate for the submit button: refresh() enables the button with it and startSubmit()
// asks again. A running estimate blocks it, so the final question cannot quote a count still being
// fetched. In factory mode, both ticks, a six-digit code and the phrase typed with spaces around
// it pass, as the text is trimmed. In partial mode a valid code with nothing selected does not.
bool ClearDataTargetPage::canSubmit() const
{
    if (m_submitting || m_estimating || !m_sms->smsOk())
        return false;
    if (m_mode == QLatin1String("factory"))
        return m_ackBlankState && m_ackIrreversible && m_phrase->text().trimmed() == clear_data_page::kFactoryPhrase;
    return !m_selected.isEmpty();
}

// Writes the whole state to the widgets and can be called at any time once the page is built. Code
// that changes a state member has to call it, or the page keeps showing the old state. It must not
// set the text of m_phrase: textChanged is connected to this method, so that would call it again
// from within itself.
void ClearDataTargetPage::refresh()
{
    using clear_data_page::lit;
    const bool factory = m_mode == QLatin1String("factory");
    if (auto *bar = findChild<Text *>(QStringLiteral("clearDataTitle")))
        bar->setText(factory ? QStringLiteral("恢复初始") : QStringLiteral("数据清理"));
    // Each tab: a title over its caption, two lines each read through its own row.
    m_partialTab->setText(lit(this, QStringLiteral("选择清理")) + QLatin1Char('\n') // joined-text: ok (two lines)
                          + lit(this, QStringLiteral("按模块清理，分类/店员保留")));
    m_factoryTab->setText(lit(this, QStringLiteral("恢复初始")) + QLatin1Char('\n') // joined-text: ok (two lines)
                          + lit(this, QStringLiteral("回到刚注册")));
    const QString idle = QStringLiteral("QPushButton { background: white; color: #4E5969; border-radius: 12px;"
                                        " font-weight: 700; }");
    m_partialTab->setStyleSheet(factory ? idle
                                        : QStringLiteral("QPushButton { background: #1F2329; color: white;"
                                                         " border-radius: 12px; font-weight: 700; }"));
    m_factoryTab->setStyleSheet(factory ? QStringLiteral("QPushButton { background: #722ED1; color: white;"
                                                         " border-radius: 12px; font-weight: 700; }")
                                        : idle);
    m_partialTab->setEnabled(!m_submitting);
    m_factoryTab->setEnabled(!m_submitting);
    m_partialBody->setVisible(!factory);
    m_factoryBody->setVisible(factory);
    if (auto *note = findChild<Text *>(QStringLiteral("clearDataKeepNote")))
        note->setVisible(!factory);

    const QString pending = QStringLiteral("...");
    // The 6 is the number of entries in targets(); adding or removing a target means changing it
    // here too.
    m_chip->setText(QStringLiteral("%1/6").arg(m_selected.size()));
    m_selectedFigure->setText(QString::number(m_selected.size()));
    // While a dry run is under way the old figures are hidden behind "...", since they belong to
    // an earlier mode or selection.
    m_recordFigure->setText(m_estimating ? pending : QString::number(m_estimatedTotal));
    m_fileFigure->setText(m_estimating ? pending : QString::number(m_estimatedFiles));
    m_factoryRecords->setText(m_estimating ? pending : QString::number(m_estimatedTotal));
    m_factoryFiles->setText(m_estimating ? pending : QString::number(m_estimatedFiles));
    m_selectAll->setText(lit(this, QStringLiteral("全选")));
    m_selectNone->setText(lit(this, QStringLiteral("清空")));
    m_selectAll->setEnabled(!m_submitting);
    m_selectNone->setEnabled(!m_submitting);
    for (QPushButton *tile : std::as_const(m_tiles)) {
        // Drops the 12 characters of the prefix: "clearTarget_finance" gives "finance".
        const QString key = tile->objectName().mid(int(qstrlen("clearTarget_")));
        const bool selected = m_selected.contains(key);
        tile->setEnabled(!m_submitting);
        tile->setStyleSheet(selected ? QStringLiteral("QPushButton { background: white; border: 1.5px solid #1F2329;"
                                                      " border-radius: 12px; text-align: left; }")
                                     : QStringLiteral("QPushButton { background: white; border: 1px solid #E5E6EB;"
                                                      " border-radius: 12px; text-align: left; }"));
        if (auto *badge = tile->findChild<QLabel *>(QStringLiteral("clearTargetBadge")))
            badge->setStyleSheet(selected ? QStringLiteral("background: #1F2329; color: white; border-radius: 8px;"
                                                           " font-weight: 800;")
                                          : QStringLiteral("background: #F2F3F5; color: #4E5969; border-radius: 8px;"
                                                           " font-weight: 800;"));
        if (auto *check = tile->findChild<QLabel *>(QStringLiteral("clearTargetCheck"))) {
            // An empty pixmap removes the tick when the tile is no longer selected.
            check->setPixmap(selected ? appIcon(QStringLiteral("check"), Qt::white).pixmap(14, 14) : QPixmap());
            check->setStyleSheet(selected ? QStringLiteral("background: #1F2329; color: white; border-radius: 11px;")
                                          : QStringLiteral("border: 1.5px solid #C9CDD4; border-radius: 11px;"));
        }
        if (auto *estimate = tile->findChild<QLabel *>(QStringLiteral("clearTargetEstimate"))) {
            // A target that the last estimate did not name has no line at all. A named one shows
            // the waiting text during a new dry run and its count afterwards. On first opening the
            // map is empty, so no tile shows a line until the first reply.
            const bool known = m_targetEstimates.contains(key);
            estimate->setVisible(known);
            estimate->setText(!known ? QString()
                              : m_estimating
                                  ? lit(this, QStringLiteral("预估中..."))
                                  : lit(this, countSentence(QStringLiteral("sentence.aboutRecords"), QStringLiteral("约 {count} 条"),
                                                            m_targetEstimates.value(key))));
        }
    }

    m_ackBlankRow->setChecked(m_ackBlankState);
    m_ackIrreversibleRow->setChecked(m_ackIrreversible);
    m_ackBlankRow->setEnabled(!m_submitting);
    m_ackIrreversibleRow->setEnabled(!m_submitting);
    m_confirmTitle->setText(factory ? QStringLiteral("输入确认文字") : QStringLiteral("确认操作"));
    m_confirmText->setText(factory ? QStringLiteral("为防止误触，请原样输入：")
                                   : QStringLiteral("该操作不可恢复。确认清理所选目标前，请完成短信验证。"));
    m_phraseRow->setVisible(factory);
    m_phrase->setEnabled(!m_submitting);
    m_phrase->setPlaceholderText(lit(this, QStringLiteral("请输入 恢复初始")));
    m_sms->setSubmitting(m_submitting);

    m_submit->setEnabled(canSubmit());
    m_submit->setText(lit(this, factory ? (m_submitting ? QStringLiteral("恢复中...") : QStringLiteral("确认恢复初始"))
                                        : (m_submitting ? QStringLiteral("清理中...") : QStringLiteral("清理所选数据"))));
    const QString color = factory ? QStringLiteral("#722ED1") : QStringLiteral("#F53F3F");
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 22px;"
                                           " font-size: 15px; font-weight: 700; }"
                                           " QPushButton:disabled { background: #E5E6EB; color: #A9AEB8; }")
                                .arg(color));
    // The veil follows the page's size only when its geometry is set, so this is done on each
    // refresh. Raising it puts it above its sibling widgets.
    m_veil->setGeometry(rect());
    m_veil->setVisible(m_submitting);
    m_veil->raise();
}

// Does nothing during a submit or when the mode is already on. Otherwise it drops what was entered
// to confirm the other operation, but keeps the selected targets.
void ClearDataTargetPage::setMode(const QString &mode)
{
    if (m_submitting || mode == m_mode)
        return;
    m_mode = mode == QLatin1String("factory") ? QStringLiteral("factory") : QStringLiteral("partial");
    m_phrase->clear();
    // The two modes request codes for different purposes, so a code typed for one is not carried
    // over to the other.
    m_sms->clearCode();
    // The ticks are reset on entering the factory mode, so a user who leaves it and comes back has
    // to tick both again.
    if (m_mode == QLatin1String("factory")) {
        m_ackBlankState = false;
        m_ackIrreversible = false;
    }
    refresh();
    startDetached(loadEstimate(), QStringLiteral("clear data estimate"));
}

// Unknown keys are ignored, which keeps m_selected within targetKeys(). A key that is switched on
// again goes to the end, so after clicks the list follows their order and not that of the tiles;
// the request sends it in that order.
void ClearDataTargetPage::toggleTarget(const QString &key)
{
    if (m_submitting || !targetKeys().contains(key))
        return;
    if (m_selected.contains(key))
        m_selected.removeAll(key);
    else
        m_selected << key;
    // loadEstimate() refreshes too, but not before its owner check has passed. This call shows the
    // new selection even when that check stops the estimate.
    refresh();
    startDetached(loadEstimate(), QStringLiteral("clear data estimate"));
}

void ClearDataTargetPage::selectAll()
{
    if (m_submitting)
        return;
    m_selected = targetKeys();
    refresh();
    startDetached(loadEstimate(), QStringLiteral("clear data estimate"));
}

// An empty selection is allowed and still gets a dry run, with an empty `targets` array.
// canSubmit() then keeps the button disabled.
void ClearDataTargetPage::selectNone()
{
    if (m_submitting)
        return;
    m_selected.clear();
    refresh();
    startDetached(loadEstimate(), QStringLiteral("clear data estimate"));
}

// Reads a count from a reply without ever throwing on a missing value: a null pointer, JSON null,
// a number intOfNumber() cannot turn into an int, and unreadable text all give 0. A JSON number
// 12.5 is rounded to 13, but the text "12.5" gives 0, because toInt() accepts whole numbers only.
int ClearDataTargetPage::parseInt(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_double())
        return intOfNumber(std::round(value->get_double())).value_or(0);
    if (value->is_number())
        return intOfNumber(*value).value_or(0);
    bool ok = false;
    const int parsed = valueText(*value).trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// Turns a failure into a text for the user. The message is lowercased and searched for signs of an
// expired login first, then of too many requests; anything else is left to
// userFacingErrorMessage() with `fallback`. So a message with both "401" and "429" is reported as
// a login problem. A null `error` leaves the text empty and takes the last path.
QString ClearDataTargetPage::friendlyError(std::exception_ptr error, const QString &fallback)
{
    QString text;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        text = exception.toString();
    } catch (const std::exception &exception) {
        text = QString::fromUtf8(exception.what());
    } catch (...) {
    }
    text = text.toLower();
    if (text.contains(QLatin1String("token")) || text.contains(QLatin1String("401"))
        || text.contains(QLatin1String("unauthorized")))
        return QStringLiteral("token过期需要登录，请重新登录后再操作");
    if (text.contains(QLatin1String("429")) || text.contains(QStringLiteral("频繁")))
        return QStringLiteral("操作过于频繁，请稍后再试");
    return userFacingErrorMessage(error, fallback);
}

// Answers whether the estimate may go on: there must be a non-blank token, and the user must not
// be staff. On a refusal the alert is started detached, so the caller gets false at once and does
// not wait for the user to close it.
QCoro::Task<bool> ClearDataTargetPage::ensureOwner()
{
    if (AppStorage::token().value_or(QString()).trimmed().isEmpty()) {
        startDetached(blockAndClose(QStringLiteral("未找到登录凭证，请重新登录后再试"), QStringLiteral("无法操作")),
                      QStringLiteral("clear data guard"));
        co_return false;
    }
    if (identity::isStaffType(AppStorage::userType())) {
        startDetached(blockAndClose(QStringLiteral("店员账号不能清理门店数据，请使用店主账号操作。"),
                                    QStringLiteral("无法清理")),
                      QStringLiteral("clear data guard"));
        co_return false;
    }
    co_return true;
}

// The strings are taken by value because the coroutine runs detached: references to the caller's
// temporaries would dangle once it is suspended on the alert. The page may be destroyed while the
// alert is open, hence the check before closing.
QCoro::Task<void> ClearDataTargetPage::blockAndClose(QString text, QString title)
{
    QPointer<ClearDataTargetPage> self(this);
    co_await showAppAlertDialog(this, QStringLiteral("确定"), text, title);
    if (self)
        closePage(false);
}

// Asks the server what the current mode and selection would affect, and stores the totals and the
// counts per target. Refused users leave before any state changes. Each wait is followed by a
// check that the page still exists.
QCoro::Task<void> ClearDataTargetPage::loadEstimate()
{
    QPointer<ClearDataTargetPage> self(this);
    const bool owner = co_await ensureOwner();
    if (!self || !owner)
        co_return;
    // Only the newest estimate may set the figures: a late reply for an older selection would otherwise make the
    // last confirmation quote a wrong count before an irreversible clear.
    const quint64 generation = m_estimateGeneration.next();
    m_estimating = true;
    refresh();
    ApiPostOptions options;
    QString endpoint;
    if (m_mode == QLatin1String("factory")) {
        endpoint = QStringLiteral("/api/factory-reset-store.php");
        // performFactory() and performPartial() post to the same two endpoints without this field.
        // It is what marks the request as an estimate, so it must be set in both branches.
        options.body["dry_run"] = true;
    } else {
        endpoint = QStringLiteral("/api/clear-store-data.php");
        options.body["dry_run"] = true;
        json::array keys;
        for (const QString &key : std::as_const(m_selected))
            keys.push_back(toJsonString(key));
        options.body["targets"] = std::move(keys);
    }
    // The exception is kept and handled after the check below, so a failure that arrives for a
    // destroyed page or an outdated selection shows no toast.
    std::exception_ptr error;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().post(endpoint, options);
    } catch (...) {
        error = std::current_exception();
    }
    // An outdated reply also leaves m_estimating alone: the newer request set it and will clear
    // it. Clearing it here would enable the submit button while that request is still running.
    if (!self || !m_estimateGeneration.isCurrent(generation))
        co_return;
    m_estimating = false;
    // A failed estimate resets the figures to 0 but does not block the operation: m_estimating is
    // already false, so canSubmit() depends on the user's input again.
    if (error) {
        m_estimatedTotal = 0;
        m_estimatedFiles = 0;
        m_targetEstimates.clear();
        refresh();
        AppToast::show(this, clear_data_page::lit(this, friendlyError(error, QStringLiteral("预估失败，仍可继续确认操作"))));
        co_return;
    }
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    // Returns the value of the first name that exists, in the order given. With `total_estimate`
    // 40 and `total` 50 the result is 40. A name that is present but null still wins, and
    // parseInt() makes it 0. The pointer points into `data`, so it must not outlive it.
    const auto firstPresent = [&data](std::initializer_list<std::string_view> keys) -> const json::value * {
        for (std::string_view key : keys)
            if (const json::value *value = data.if_contains(key))
                return value;
        return nullptr;
    };
    m_estimatedTotal = parseInt(firstPresent({"estimated_total", "total_estimate", "total"}));
    m_estimatedFiles = parseInt(firstPresent({"estimated_files", "files", "estimated_file_count"}));
    QMap<QString, int> perTarget;
    // Each entry may be an object with a `count` or a bare number: {"inventory": {"count": 12},
    // "finance": 3} gives 12 and 3. If the field is missing or is not an object, the map stays
    // empty and the tiles show no estimate.
    if (const json::object *targets = data.contains("estimated_targets") ? data.at("estimated_targets").if_object() : nullptr) {
        for (const auto &entry : *targets) {
            const json::value &value = entry.value();
            const json::object *map = value.if_object();
            perTarget.insert(toQString(entry.key()),
                             map ? parseInt(map->if_contains("count")) : parseInt(&value));
        }
    }
    m_targetEstimates = perTarget;
    refresh();
}

// Runs from the submit button and asks the last question before anything is cleared. Nothing is
// posted until the user agrees, and m_submitting is set by the perform methods, not here.
QCoro::Task<void> ClearDataTargetPage::startSubmit()
{
    using clear_data_page::lit;
    if (!canSubmit())
        co_return;
    QPointer<ClearDataTargetPage> self(this);
    // Read once before the dialog, so the operation that runs afterwards is the one whose question
    // the user answered.
    const bool factory = m_mode == QLatin1String("factory");
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("最后确认");
    if (factory) {
        if (!m_ackBlankState || !m_ackIrreversible) {
            AppToast::show(this, lit(this, QStringLiteral("请先勾选全部确认项")));
            co_return;
        }
        if (m_phrase->text().trimmed() != clear_data_page::kFactoryPhrase) {
            AppToast::show(this, lit(this, QStringLiteral("请输入确认文字：恢复初始")));
            co_return;
        }
        options.message = QStringLiteral("将清空经营数据并恢复默认分类，登录账号会保留，确定继续吗？");
        options.confirmText = QStringLiteral("确定恢复");
        options.confirmTextColor = QColor(0x72, 0x2E, 0xD1);
    } else {
        if (m_selected.isEmpty()) {
            AppToast::show(this, lit(this, QStringLiteral("请选择清理目标")));
            co_return;
        }
        // The sentence is translated first and filled in afterwards, so the lookup sees the fixed
        // text with its placeholders. With 3 targets and 120 records, the first arg() replaces %1
        // by 3 and the second %2 by 120.
        options.message = lit(this, QStringLiteral("将清理 %1 个目标，预计 %2 条记录。该操作不可恢复，确定继续吗？"))
                              .arg(m_selected.size())
                              .arg(m_estimatedTotal);
        options.confirmText = QStringLiteral("确认清理");
        options.confirmTextColor = QColor(0xF5, 0x3F, 0x3F);
    }
    if (!m_sms->smsOk()) {
        AppToast::show(this, lit(this, QStringLiteral("请输入6位短信验证码")));
        co_return;
    }
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    // The page can be destroyed while the dialog is open; `self` turns null then and the operation
    // is not started.
    if (!confirmed || !self)
        co_return;
    if (factory)
        co_await performFactory();
    else
        co_await performPartial();
}

// Sets the stored flags that tell the other pages their lists are out of date. All nine business
// flags are set even if only one target was cleared. The staff flag is added for the factory reset
// alone, because a partial clear keeps the staff accounts. It uses no member of the page, which
// matters because the page may be gone when it runs.
QCoro::Task<void> ClearDataTargetPage::markBusinessStale(bool includeStaff)
{
    QList<QLatin1StringView> flags = {StorageKeys::needRefreshHome,        StorageKeys::needRefreshInventory,
                                      StorageKeys::needRefreshFinance,     StorageKeys::needRefreshTonghangquan,
                                      StorageKeys::needRefreshCustomers,   StorageKeys::needRefreshSuppliers,
                                      StorageKeys::needRefreshRepairs,     StorageKeys::needRefreshRecycles,
                                      StorageKeys::needRefreshStocktake};
    if (includeStaff)
        flags << StorageKeys::needRefreshStaff;
    for (QLatin1StringView flag : flags) {
        // The try is inside the loop, so one failed write does not keep the remaining flags from
        // being set.
        try {
            const auto flagKey = QString(flag);
            co_await AppStorage::setBool(flagKey, true);
        } catch (...) {
            // A flag that cannot be written only means one list reloads later than it could.
        }
    }
}

// Posts the selected keys with the fixed phrase and the SMS code. m_submitting stays true from
// here until the closing alert is dismissed, which keeps the inputs disabled and canSubmit()
// false, so a second submit cannot start in between.
QCoro::Task<void> ClearDataTargetPage::performPartial()
{
    QPointer<ClearDataTargetPage> self(this);
    m_submitting = true;
    refresh();
    ApiPostOptions options;
    json::array keys;
    for (const QString &key : std::as_const(m_selected))
        keys.push_back(toJsonString(key));
    options.body["targets"] = std::move(keys);
    options.body["confirm_text"] = toJsonString(clear_data_page::kPartialPhrase);
    options.body["sms_code"] = toJsonString(m_sms->code());
    std::exception_ptr error;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().post(QStringLiteral("/api/clear-store-data.php"), options);
        // Comes before the check of `self`, so the lists are marked even if the page was closed
        // during the request. Failed writes are swallowed inside, so they cannot turn a completed
        // clear into an error message.
        co_await markBusinessStale(false);
    } catch (...) {
        // Stored rather than handled here because C++ does not allow co_await inside a catch
        // handler, and the error path has to wait for an alert.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        const QString text = friendlyError(error, QStringLiteral("清理失败，请稍后重试"));
        co_await showAppAlertDialog(this, QStringLiteral("确定"), text, QStringLiteral("清理失败"));
        // The page stays open after a failure, and the alert was another wait, so `self` is
        // checked again before the controls are released.
        if (self) {
            m_submitting = false;
            refresh();
        }
        co_return;
    }
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    // A reply without this field counts as 0 records; the clear is still reported as done.
    const int deleted = parseInt(data.if_contains("total_deleted_records"));
    const QString text = clear_data_page::lit(this, QStringLiteral("所选经营数据已清理，账号保留可继续登录。本次清理 %1 条记录。"))
                             .arg(deleted);
    co_await showAppAlertDialog(this, QStringLiteral("确定"), text, QStringLiteral("清理完成"));
    if (!self)
        co_return;
    m_submitting = false;
    refresh();
    closePage(true);
}

// Follows the same course as performPartial(), but sends no targets, marks the staff list as well
// and does not read the reply, since the success text quotes no count.
QCoro::Task<void> ClearDataTargetPage::performFactory()
{
    QPointer<ClearDataTargetPage> self(this);
    m_submitting = true;
    refresh();
    ApiPostOptions options;
    options.body["confirm_text"] = toJsonString(clear_data_page::kFactoryPhrase);
    options.body["sms_code"] = toJsonString(m_sms->code());
    std::exception_ptr error;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/factory-reset-store.php"), options);
        co_await markBusinessStale(true);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        const QString text = friendlyError(error, QStringLiteral("恢复初始失败，请稍后重试"));
        co_await showAppAlertDialog(this, QStringLiteral("确定"), text, QStringLiteral("恢复失败"));
        if (self) {
            m_submitting = false;
            refresh();
        }
        co_return;
    }
    co_await showAppAlertDialog(this, QStringLiteral("确定"), QStringLiteral("门店已恢复为刚注册时的初始状态。"),
                                QStringLiteral("恢复完成"));
    if (!self)
        co_return;
    m_submitting = false;
    refresh();
    closePage(true);
}

// `result` is true after a completed operation and false when blockAndClose() turned the user
// away, so whoever opened the page on the navigator can tell the two apart.
void ClearDataTargetPage::closePage(bool result)
{
    closeAccountPage(this, m_closeHost, result);
}
