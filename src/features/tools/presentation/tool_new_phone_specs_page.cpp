/*
 * Shows one group of new phones as a scrolling page of pictures, prices, selectable units and
 * detail pictures above a fixed action bar. The constructor loads a state object from the route
 * arguments, and rebuild() turns that state into cards; choosing a unit changes the state and
 * rebuilds all cards instead of patching widgets. The shown picture's index is kept in the page,
 * so it outlives the widgets, while the pager and counter pointers are renewed by each rebuild.
 * The action bar is built once outside that content and only has its texts replaced. Store lookups
 * and sharing run as detached coroutines, which check a QPointer after a wait before they touch
 * the page again.
 */
#include "features/tools/presentation/tool_new_phone_specs_page.h"

#include "core/routing/app_page_back.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/share/share_media_service.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/phone_utils.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/swipe_pager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <boost/json.hpp>

namespace {
namespace tool_new_phone_specs_page {

QLabel *plain(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps names and prices literal: with Qt's automatic detection a text containing "<b>" would
    // be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// Serves twice: as the whole picture section when there are no images, and as the fallback inside
// each pictureView(). The stretches above and below keep icon and caption centred at whatever
// height the host gives.
QWidget *noImagePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setStyleSheet(QStringLiteral("background: #F3F4F6;"));
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch();
    auto *icon = new QLabel(panel);
    icon->setPixmap(appIcon(QStringLiteral("phone"), QColor(0x9C, 0xA3, 0xAF)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *text = plain(AppScope::literal(parent, QStringLiteral("暂无图片")), QStringLiteral("color: #9CA3AF;"), panel);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    return panel;
}

// Used by the pager and by the detail pictures with the same options, so an address is drawn the
// same way in both places.
AppNetworkImage *pictureView(const QString &url, QWidget *parent)
{
    AppNetworkImageOptions options;
    options.fit = AppImageFit::cover;
    options.cacheWidth = 900;
    options.cacheNamespace = QStringLiteral("new_phone_specs");
    options.filterQuality = Qt::FastTransformation;
    options.backgroundColor = QColor(0xF3, 0xF4, 0xF6);
    auto *image = new AppNetworkImage(url, options, parent);
    image->setFallback(noImagePanel(image));
    return image;
}

// "2/5" at the bottom right of the picture section, however wide the text grows.
void placeCounter(QLabel *counter, int index, int count)
{
    // index counts from 0, so index 1 of 5 reads "2/5".
    counter->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
    // Must come before the move, which uses the new width: going from "9/10" to "10/10" widens the
    // label, and it has to shift left to keep its right margin.
    counter->adjustSize();
    // The label is in no layout, so this is its only positioning and it needs a parent. In a 360
    // by 360 section a 40 by 20 label lands at (310, 330), 10 pixels from both edges.
    const QSize area = counter->parentWidget()->size();
    counter->move(area.width() - counter->width() - 10, area.height() - counter->height() - 10);
}

// A picture that opens the preview when pressed.
class Picture : public QWidget
{
public:
    // open is called without a check on every press, so it must hold a callable; an empty
    // std::function would throw from the event handler.
    Picture(const QString &url, QSize size, std::function<void()> open, QWidget *parent)
        : QWidget(parent)
        , m_open(std::move(open))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pictureView(url, this));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting the press stops it from travelling on to the card and the scroll area around
        // it.
        event->accept();
        m_open();
    }

private:
    std::function<void()> m_open;
};

} // namespace tool_new_phone_specs_page
} // namespace

// The order of the steps matters: the base address is trimmed before the state is loaded with it,
// and both the state and the content layout must exist before rebuild() runs.
ToolNewPhoneSpecsPage::ToolNewPhoneSpecsPage(QVariantMap arguments, QWidget *parent)
    : QWidget(parent)
    , m_adminBase(ApiClient::instance().adminUrl(QString()))
    , m_share(std::make_unique<StubShareMediaService>())
{
    // Removes every trailing slash, so "base//" becomes "base". The same trimmed value is used
    // later when a unit is selected and when the QR address is normalised.
    while (m_adminBase.endsWith(QLatin1Char('/')))
        m_adminBase.chop(1);
    m_state = NewPhoneSpecsState::load(arguments, m_adminBase);
    setObjectName(QStringLiteral("toolNewPhoneSpecsPage"));
    setStyleSheet(QStringLiteral("#toolNewPhoneSpecsPage { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Not added to the column: the button floats over the scrolling content and gets its place
    // from move() below.
    auto *back = new QPushButton(QStringLiteral("‹"), this);
    back->setObjectName(QStringLiteral("newPhoneSpecsBack"));
    back->setFixedSize(32, 32);
    back->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.45); color: white; border-radius: 16px; font-size: 20px; border: none;"));
    connect(back, &QPushButton::clicked, this, [this] {
        AppNavigator *navigator = AppNavigator::of(this);
        // When this page is the first on the stack there is nothing to pop, so the button leads to
        // the shop instead of doing nothing.
        if (navigator && navigator->canPop())
            navigator->pop();
        else
            goShopHome();
    });
    AppPageBack::markBackControl(back);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() below hands ownership to the scroll area.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("newPhoneSpecsContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(12, 12, 12, 12);
    m_contentLayout->setSpacing(12);
    scroll->setWidget(m_content);
    // The stretch gives all spare height to the scroll area, so the action bar stays at the bottom
    // at its own height.
    column->addWidget(scroll, 1);
    column->addWidget(actionBar());
    // The scroll area was created after the button and would otherwise be stacked on top of it,
    // hiding it and taking its clicks.
    back->raise();
    back->move(12, 8);
    rebuild();
    // Texts are read through the window's scope, which a page reaches only once it is placed.
    new AppScopeBinding(this, [this] { retranslate(); });
}

ToolNewPhoneSpecsPage::~ToolNewPhoneSpecsPage()
{
    // A group handed over through the store is read by one page only.
    startDetached(AppStorage::remove(QStringLiteral("newPhoneGroupData")), QStringLiteral("new phone hand-off"));
}


// Runs when the scope binding reports, including after the page is placed in its window. The
// buttons are translated from their stored Chinese source, never from the text they show, so
// repeated language changes start from the same words.
void ToolNewPhoneSpecsPage::retranslate()
{
    for (const auto &[button, chinese] : std::as_const(m_actionButtons))
        button->setText(AppScope::literal(this, chinese));
    // The cards keep no source texts, so they are made anew; m_imageIndex survives and the same
    // picture is shown again.
    rebuild();
}

// Takes ownership and destroys the previous service. Call it before a share starts, because
// shareGroup() waits on a call made through m_share.
void ToolNewPhoneSpecsPage::setShareServiceForTesting(std::unique_ptr<StubShareMediaService> service)
{
    m_share = std::move(service);
}

// Expects the Chinese source text and translates it here. Finished error messages go to AppToast
// directly instead.
void ToolNewPhoneSpecsPage::toast(const QString &text)
{
    AppToast::show(this, AppScope::literal(this, text));
}

void ToolNewPhoneSpecsPage::rebuild()
{
    using namespace tool_new_phone_specs_page;
    // Cleared first because their widgets are about to go. The error branch returns without
    // creating new ones, and a state without pictures has no pager, so null is a normal value that
    // users of both pointers test for.
    m_pager = nullptr;
    m_counter = nullptr;
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A rebuild can start inside the click of a row that is being removed, so the widget
            // may only be deleted once control is back in the event loop. Hiding it meanwhile
            // keeps old cards from showing through the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up ownership of the item, and the item does not own its widget, so each
        // needs its own deletion. Stretches have no widget and only reach this line.
        delete item;
    }
    // A load error replaces all cards with the message and a way home; the action bar below stays.
    if (!m_state.errorText.isEmpty()) {
        m_contentLayout->addStretch();
        auto *error = plain(AppScope::literal(this, m_state.errorText), QStringLiteral("color: #DC2626; font-size: 15px;"), m_content);
        error->setObjectName(QStringLiteral("newPhoneSpecsError"));
        error->setAlignment(Qt::AlignCenter);
        m_contentLayout->addWidget(error);
        auto *home = new QPushButton(AppScope::literal(this, QStringLiteral("返回首页")), m_content);
        home->setStyleSheet(QStringLiteral("background: #16A34A; color: white; border: none; border-radius: 8px; padding: 8px 20px;"));
        connect(home, &QPushButton::clicked, this, [this] {
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pushNamedAndRemoveUntil(QStringLiteral("/pages/index/index"), nullptr);
        });
        m_contentLayout->addWidget(home, 0, Qt::AlignCenter);
        m_contentLayout->addStretch();
        return;
    }
    m_contentLayout->addWidget(imageSection(), 0, Qt::AlignHCenter);
    m_contentLayout->addWidget(infoCard());
    if (!m_state.matchedItems.isEmpty())
        m_contentLayout->addWidget(matchedCard());
    if (!m_state.visibleImages.isEmpty())
        m_contentLayout->addWidget(detailCard());
    m_contentLayout->addStretch();
}

QWidget *ToolNewPhoneSpecsPage::imageSection()
{
    using namespace tool_new_phone_specs_page;
    const QSize square(360, 360);
    auto *section = new QWidget(m_content);
    // Fixing the size now also gives the section its real size before it is shown, which
    // placeCounter() reads further down.
    section->setFixedSize(square);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    const QStringList &images = m_state.visibleImages;
    // Has to be tested before the clamp below: with no images the upper bound would be -1, lower
    // than the lower bound, which std::clamp does not allow.
    if (images.isEmpty()) {
        layout->addWidget(noImagePanel(section));
        return section;
    }
    // Swiping pages through the pictures; a tap opens the preview at the picture shown.
    m_imageIndex = std::clamp(m_imageIndex, 0, int(images.size()) - 1);
    auto *pager = new SwipePager(section);
    pager->setObjectName(QStringLiteral("newPhoneSpecsPager"));
    pager->setCursor(Qt::PointingHandCursor);
    for (const QString &url : images)
        pager->addPage(pictureView(url, pager));
    // Restores the picture kept from before the rebuild, already clamped: with 3 pictures a stored
    // 5 becomes 2. It comes before the connections, so the handler below does not run for it.
    pager->setCurrentIndex(m_imageIndex, false);
    layout->addWidget(pager);
    m_pager = pager;
    QPointer<ToolNewPhoneSpecsPage> self(this);
    connect(pager, &SwipePager::tapped, this, [self](int index) {
        if (self)
            startDetached(showAppImagePreview(self, self->m_state.visibleImages, index), QStringLiteral("new phone preview"));
    });
    // Swipes and arrow presses both come through here, which keeps m_imageIndex and the counter in
    // step with the pager. With a single picture there is no counter.
    connect(pager, &SwipePager::currentChanged, this, [this](int index) {
        m_imageIndex = index;
        if (m_counter)
            tool_new_phone_specs_page::placeCounter(m_counter, index, int(m_state.visibleImages.size()));
    });
    if (images.size() >= 2) {
        auto *counter = plain(QString(), QStringLiteral("background: rgba(0,0,0,0.5); color: white; border-radius: 10px; padding: 2px 8px;"), section);
        counter->setObjectName(QStringLiteral("newPhoneSpecsCounter"));
        // plain() turns wrapping on; off, adjustSize() measures the text as one line.
        counter->setWordWrap(false);
        // The label lies over the pager, so presses on it must pass through to be swiped or
        // tapped.
        counter->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeCounter(counter, m_imageIndex, int(images.size()));
        m_counter = counter;
        for (int step : {-1, 1}) {
            // Created after the pager, so the arrows lie above it.
            auto *arrow = new QPushButton(step < 0 ? QStringLiteral("‹") : QStringLiteral("›"), section);
            arrow->setObjectName(step < 0 ? QStringLiteral("newPhoneSpecsPrevious") : QStringLiteral("newPhoneSpecsNext"));
            arrow->setFixedSize(28, 44);
            arrow->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.3); color: white; border: none; font-size: 20px;"));
            // Against the left or right edge and centred in height: x is 0 or 360 - 28 = 332, y is
            // (360 - 44) / 2 = 158.
            arrow->move(step < 0 ? 0 : square.width() - 28, (square.height() - 44) / 2);
            connect(arrow, &QPushButton::clicked, this, [this, step] {
                const int count = int(m_state.visibleImages.size());
                // Wraps around at both ends. Adding count keeps the remainder from going negative:
                // with 5 pictures, back from index 0 gives (0 - 1 + 5) % 5 = 4, and forward from 4
                // gives 10 % 5 = 0.
                showImage((m_imageIndex + step + count) % count);
            });
        }
    }
    return section;
}

// With a pager the index is not written here; the currentChanged handler does that. Without one
// the value is only stored, and imageSection() clamps it when it next has pictures.
void ToolNewPhoneSpecsPage::showImage(int index)
{
    if (m_pager)
        m_pager->setCurrentIndex(index);
    else
        m_imageIndex = index;
}

QWidget *ToolNewPhoneSpecsPage::infoCard()
{
    using namespace tool_new_phone_specs_page;
    auto *card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("newPhoneSpecsInfo"));
    // The id selector limits the rule to the card itself; a bare rule would also reach the labels
    // inside.
    card->setStyleSheet(QStringLiteral("#newPhoneSpecsInfo { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    auto *top = new QHBoxLayout;
    auto *title = plain(m_state.displayTitle(), QStringLiteral("font-size: 17px; font-weight: 700; color: #202124;"), card);
    title->setObjectName(QStringLiteral("newPhoneSpecsTitle"));
    top->addWidget(title, 1);
    top->addWidget(plain(AppScope::literal(this, QStringLiteral("全新正品")),
                         QStringLiteral("background: #DCFCE7; color: #166534; border-radius: 6px; padding: 2px 6px; font-size: 12px;"), card));
    auto *prices = new QVBoxLayout;
    // An empty range shows as "¥-", so the price line never disappears.
    auto *retail = plain(QStringLiteral("¥") + (m_state.retailRangeText.isEmpty() ? QStringLiteral("-") : m_state.retailRangeText),
                         QStringLiteral("font-size: 22px; font-weight: 700; color: #DC2626;"), card);
    retail->setObjectName(QStringLiteral("newPhoneSpecsRetail"));
    retail->setAlignment(Qt::AlignRight);
    prices->addWidget(retail);
    // The peer price needs both the right to see it and a range; otherwise the line is left out
    // entirely, with no dash in its place.
    if (m_state.canViewTransferPrice() && !m_state.transferRangeText.isEmpty()) {
        auto *peer = plain(AppScope::t(this, QStringLiteral("sentence.peerPriceRange"), QStringLiteral("同行价：¥{range}"),
                                       {{QStringLiteral("range"), m_state.transferRangeText}}),
                           QStringLiteral("font-size: 12px; color: #16A34A;"), card);
        peer->setObjectName(QStringLiteral("newPhoneSpecsPeer"));
        peer->setAlignment(Qt::AlignRight);
        prices->addWidget(peer);
    }
    top->addLayout(prices);
    layout->addLayout(top);
    auto *strip = new QHBoxLayout;
    for (const char16_t *label : {u"全新未拆封", u"官方正品", u"品质保障"})
    {
        // A button is used because it draws icon and text together; no click is connected.
        auto *item = new QPushButton(appIcon(QStringLiteral("check"), QColor(0x16, 0xA3, 0x4A)),
                                     AppScope::literal(this, QString::fromUtf16(label)), card);
        item->setFlat(true);
        item->setStyleSheet(QStringLiteral("color: #166534; background: #F0FDF4; padding: 4px; font-size: 12px; border: none;"));
        strip->addWidget(item);
    }
    layout->addLayout(strip);
    return card;
}

QWidget *ToolNewPhoneSpecsPage::matchedCard()
{
    using namespace tool_new_phone_specs_page;
    auto *card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("newPhoneSpecsMatched"));
    card->setStyleSheet(QStringLiteral("#newPhoneSpecsMatched { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(8);
    layout->addWidget(plain(AppScope::t(this, QStringLiteral("sentence.availableUnits"), QStringLiteral("可选商品 ({count}台)"),
                                        {{QStringLiteral("count"), QString::number(m_state.matchedItems.size())}}),
                            QStringLiteral("font-size: 15px; font-weight: 700;"), card));
    for (int i = 0; i < m_state.matchedItems.size(); ++i) {
        const json::object &item = m_state.matchedItems.at(i);
        const bool selected = m_state.isSelected(item);
        auto *row = new QPushButton(card);
        row->setObjectName(QStringLiteral("newPhoneSpecsUnit"));
        // Checkable for the sake of the :checked style. The toggle made by a click does not last,
        // since selectItem() rebuilds the rows and the mark is then taken from the state.
        row->setCheckable(true);
        row->setChecked(selected);
        row->setMinimumHeight(46);
        row->setStyleSheet(QStringLiteral("QPushButton { background: #FAFAFA; border: 1px solid transparent; border-radius: 8px; }"
                                          "QPushButton:checked { background: #F3F4F6; border: 1px solid #D1D5DB; }"));
        auto *inner = new QHBoxLayout(row);
        for (const char *key : {"color", "storage"}) {
            // A unit without a colour or storage value gets no tag, instead of an empty coloured
            // box.
            const QString tag = NewPhoneSpecsState::text({member(item, key)});
            if (!tag.isEmpty())
                inner->addWidget(plain(tag, QStringLiteral("background: #EEF2FF; color: #3730A3; border-radius: 6px; padding: 2px 8px;"), row));
        }
        inner->addStretch();
        // The price may be under either key; when neither gives a text the row shows "¥-".
        const QString price = NewPhoneSpecsState::text({member(item, "retail"), member(item, "retail_price")});
        inner->addWidget(plain(QStringLiteral("¥") + (price.isEmpty() ? QStringLiteral("-") : price),
                               QStringLiteral("color: #DC2626; font-weight: 700;"), row));
        auto *check = new QLabel(row);
        // The fixed size holds the place on unselected rows too, so prices line up; a radius of 10
        // on 20 pixels makes a circle.
        check->setFixedSize(20, 20);
        check->setAlignment(Qt::AlignCenter);
        if (selected)
            check->setPixmap(appIcon(QStringLiteral("check"), Qt::white).pixmap(14, 14));
        check->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                 .arg(selected ? QStringLiteral("#16A34A") : QStringLiteral("transparent")));
        check->setObjectName(QStringLiteral("newPhoneSpecsCheck"));
        inner->addWidget(check);
        // Captures the position, not the item, and selectItem() looks the item up when clicked.
        connect(row, &QPushButton::clicked, this, [this, i] { selectItem(i); });
        layout->addWidget(row);
    }
    return card;
}

void ToolNewPhoneSpecsPage::selectItem(int matchedIndex)
{
    if (matchedIndex < 0 || matchedIndex >= m_state.matchedItems.size())
        return;
    m_state.selectItem(m_state.matchedItems.at(matchedIndex), m_adminBase);
    // The new unit may bring other pictures, so the pager starts over. This must precede
    // rebuild(), which restores the pager from this index.
    m_imageIndex = 0;
    rebuild();
}

QWidget *ToolNewPhoneSpecsPage::detailCard()
{
    using namespace tool_new_phone_specs_page;
    auto *card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("newPhoneSpecsDetail"));
    card->setStyleSheet(QStringLiteral("#newPhoneSpecsDetail { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(10);
    layout->addWidget(plain(AppScope::literal(this, QStringLiteral("商品详情")), QStringLiteral("font-size: 15px; font-weight: 700;"), card));
    QPointer<ToolNewPhoneSpecsPage> self(this);
    // Repeats every visible picture at full size, one below the other. The captured index stays
    // right because selecting another unit replaces this card together with the picture list.
    for (int i = 0; i < m_state.visibleImages.size(); ++i)
        layout->addWidget(new Picture(m_state.visibleImages.at(i), QSize(420, 420), [self, i] {
            if (self)
                startDetached(showAppImagePreview(self, self->m_state.visibleImages, i), QStringLiteral("new phone preview"));
        }, card), 0, Qt::AlignHCenter);
    return card;
}

// Meant to be called once, by the constructor: each call appends its buttons to m_actionButtons,
// which retranslate() walks through.
QWidget *ToolNewPhoneSpecsPage::actionBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("newPhoneSpecsActions"));
    bar->setStyleSheet(QStringLiteral("#newPhoneSpecsActions { background: white; border-top: 1px solid #EEF0F3; }"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    struct Action {
        const char16_t *label;
        const char *icon;
        const char *name;
        std::function<void()> run;
    };
    const Action actions[] = {
        {u"首页", "shouye.png", "newPhoneSpecsHome", [this] { goShopHome(); }},
        {u"分享", "fenxiang.png", "newPhoneSpecsShare", [this] { startDetached(shareGroup(), QStringLiteral("new phone share")); }},
        {u"微信", "weixin-2.png", "newPhoneSpecsWechat", [this] { startDetached(showWechatQr(), QStringLiteral("new phone qr")); }},
        {u"电话", "dianhua.png", "newPhoneSpecsCall", [this] { startDetached(contactStore(), QStringLiteral("new phone call")); }},
    };
    for (const Action &action : actions) {
        auto *button = new QPushButton(QIcon(QStringLiteral(":/assets/images/") + QString::fromLatin1(action.icon)),
                                       AppScope::literal(this, QString::fromUtf16(action.label)), bar);
        button->setObjectName(QString::fromLatin1(action.name));
        button->setIconSize(QSize(16, 16));
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("background: #F5F6F8; border: none; border-radius: 8px; font-size: 12px;"));
        // connect() keeps its own copy of the function, so the local table may end with this
        // method.
        connect(button, &QPushButton::clicked, this, action.run);
        // Stores the Chinese source beside the button, because the button itself may already show
        // a translation.
        m_actionButtons.append({button, QString::fromUtf16(action.label)});
        layout->addWidget(button, 1);
    }
    return bar;
}

void ToolNewPhoneSpecsPage::goShopHome()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    // Without a store owner there is no shop to show, so the index page is pushed on top of this
    // one. With an owner the shop replaces this page, and going back does not return here.
    if (m_state.targetUserId.isEmpty()) {
        navigator->pushNamed(QStringLiteral("/pages/index/index"));
        return;
    }
    // Encodes the value so that characters such as "&" or "=" cannot split the query: "a&b"
    // becomes "a%26b". The keys are fixed plain words and need no encoding.
    const auto pair = [](const char *key, const QString &value) {
        return QString::fromLatin1(key) + QLatin1Char('=') + QString::fromUtf8(QUrl::toPercentEncoding(value));
    };
    QStringList query{pair("userId", m_state.targetUserId), pair("shareType", m_state.shareType)};
    if (!m_state.shareToken.isEmpty())
        query.append(pair("share_token", m_state.shareToken));
    navigator->pushReplacementNamed(QStringLiteral("/pkg-tools/shop-display/shop-display?") + query.join(QLatin1Char('&')));
}

// Shared by the call and QR actions. Request errors pass through to them as exceptions, and each
// words its own message.
QCoro::Task<json::object> ToolNewPhoneSpecsPage::readStoreRecord()
{
    ApiGetOptions options;
    options.owner = this;
    options.query["user_id"] = toJsonString(m_state.targetUserId);
    options.skipContext = true;
    // Only the user's own store is read with the sign-in. For another user's store the request
    // skips it and mutes the failure notice, so that a visitor is not sent through sign-in to see
    // a contact.
    if (NewPhoneSpecsState::selfUserId() != m_state.targetUserId) {
        options.skipAuth = true;
        options.suppressAuthFailureNotification = true;
    }
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"), options);
    // A reply without a usable record becomes an empty object, which the callers then report as a
    // phone or QR code that is not set.
    co_return ResponseParser::extractSingleMap(reply).value_or(json::object());
}

QCoro::Task<void> ToolNewPhoneSpecsPage::contactStore()
{
    if (m_state.targetUserId.isEmpty()) {
        toast(QStringLiteral("店铺信息错误"));
        co_return;
    }
    // Must be taken before the first wait, because the page can be closed while the request runs.
    QPointer<ToolNewPhoneSpecsPage> self(this);
    QString phone;
    // The message is only kept inside the catch and shown later, so the check that the page still
    // exists comes before any use of it.
    QString failure;
    try {
        const json::object record = co_await readStoreRecord();
        phone = NewPhoneSpecsState::text({member(record, "phone")});
    } catch (...) {
        failure = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("加载门店电话"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // Goes past toast(), which would put the finished message through the literal lookup.
        AppToast::show(this, failure);
        co_return;
    }
    if (phone.isEmpty()) {
        toast(QStringLiteral("门店未设置电话"));
        co_return;
    }
    const bool dialled = co_await dialPhoneNumber(phone);
    // Dialling waits as well, so the page is checked a second time before the toast.
    if (!dialled && self)
        toast(QStringLiteral("无法拨打电话"));
}

QCoro::Task<void> ToolNewPhoneSpecsPage::showWechatQr()
{
    if (m_state.targetUserId.isEmpty()) {
        toast(QStringLiteral("店铺信息错误"));
        co_return;
    }
    QPointer<ToolNewPhoneSpecsPage> self(this);
    QString qr;
    QString failure;
    try {
        const json::object record = co_await readStoreRecord();
        // Offers the three keys under which the record may carry the code.
        qr = NewPhoneSpecsState::text({member(record, "serviceQrCode"), member(record, "service_qr_code"), member(record, "qr_code")});
    } catch (...) {
        failure = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("加载客服二维码"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        AppToast::show(this, failure);
        co_return;
    }
    if (qr.isEmpty()) {
        toast(QStringLiteral("门店未设置客服二维码"));
        co_return;
    }
    // Brought to full form against the trimmed base address and wrapped in a list, since the
    // preview takes a list and a start index.
    const QStringList images{NewPhoneSpecsState::normalizeImageUrl(qr, m_adminBase)};
    co_await showAppImagePreview(this, images, 0);
}

QString ToolNewPhoneSpecsPage::shareText() const
{
    // A shop name that was never stored is passed on as an empty text.
    return m_state.shareText(AppStorage::getString(QStringLiteral("shopName")).value_or(QString()).trimmed());
}

QCoro::Task<void> ToolNewPhoneSpecsPage::shareGroup()
{
    QPointer<ToolNewPhoneSpecsPage> self(this);
    // Built before the wait, while the page is certain to exist.
    const QString text = shareText();
    // False means the system share did not open and the text was copied instead, which the user
    // has to be told. Success needs no message.
    const bool shared = co_await m_share->shareTextWithFallback(text);
    if (!shared && self)
        toast(QStringLiteral("系统分享未拉起，内容已复制"));
}
