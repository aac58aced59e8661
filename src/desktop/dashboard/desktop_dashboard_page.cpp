/*
 * Draws a home page of sales, stock and finance figures and tears its blocks down and builds them
 * again whenever something it shows changes. The load cycle fetches the figures and signals back;
 * those signals, resizes and toggles go through scheduleRebuild(), which folds a burst of requests
 * into one rebuild(). The first load starts at the first show, and a successful load then starts
 * loadRecentLists() for the two lists of latest rows. Clicks go to a module, a route or a dialog,
 * and most of them check the session first. Work that suspends holds a QPointer to the page and
 * tests it before touching members again, because the page can be destroyed in between.
 */
#include "desktop/dashboard/desktop_dashboard_page.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/images/network_image_file_cache.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_observer.h"
#include "core/routing/desktop_module_request.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/ai/desktop_ai_assistant_dialog.h"
#include "desktop/dashboard/poster_type_dialog.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_spinner.h"
#include "features/dashboard/data/dashboard_service.h"
#include "features/inventory/inventory_service.h"
#include "features/shop/data/shop_share_token_service.h"
#include "features/shop/presentation/shop_poster_dialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace dashboard_home;

namespace {
namespace desktop_dashboard_page {

const QColor greyText(0x6B, 0x72, 0x80);
const QColor lightGrey(0x9C, 0xA3, 0xAF);
const QColor darkText(0x11, 0x18, 0x27);
const QColor green(0x05, 0x96, 0x69);
const QColor red(0xDC, 0x26, 0x26);

// With no parent given the label has no owner yet; the layout or panel that takes it in becomes
// responsible for it, so every label made here has to be added somewhere.
Text *label(const QString &text, const QColor &color, qreal size, int weight, QWidget *parent = nullptr)
{
    auto *shown = new Text(text, parent);
    styleDesktopLabel(shown, color, size, weight);
    return shown;
}

// A label that may be cut rather than widen the page.
Text *shrinkable(Text *text)
{
    // With the Ignored policy the layout no longer reads the text's own width, so a long shop name
    // or title cannot push its neighbours out. The minimum of 24 px keeps a sliver visible when
    // space runs out.
    text->setSizePolicy(QSizePolicy::Ignored, text->sizePolicy().verticalPolicy());
    text->setMinimumWidth(24);
    return text;
}

// A white rounded card holding `child`.
class WhiteCard : public QWidget
{
public:
    WhiteCard(int radius, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The card is drawn smaller than the widget, 1 px in at the left, top and right and 3 px
        // at the bottom, because a widget cannot paint outside its own rectangle and the shadow
        // needs that strip.
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
        // The shadow has to come first: the white fill drawn afterwards covers the part of it that
        // lies under the card.
        paintDesktopShadow(painter, card, m_radius, 2, 8, QColor(15, 23, 42, 12));
        painter.setPen(QPen(QColor(0xEE, 0xF0, 0xF4), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, m_radius, m_radius);
    }

private:
    int m_radius;
};

// A pill-shaped chip; `selected` in yellow.
QPushButton *chip(const QString &text, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    // %1 takes the background and %2 the weight, in the order of the two arg() calls. A selected
    // chip becomes #FFEB3B at weight 800, any other #F3F4F6 at 600.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 15px; padding: 6px 16px;"
                                         " font-size: 13px; color: #111827; background: %1; font-weight: %2; }")
                              .arg(selected ? QStringLiteral("#FFEB3B") : QStringLiteral("#F3F4F6"))
                              .arg(selected ? 800 : 600));
    return button;
}

QPushButton *smallTextButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    // The disabled colour matters for the banner's retry button, which buildBanner() switches off
    // while a load is running.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #B45309;"
                                         " font-size: 13px; font-weight: 600; padding: 2px 6px; }"
                                         "QPushButton:disabled { color: #9CA3AF; }"));
    return button;
}

// One caption and value line of a panel. The caption takes all the stretch and may be cut, while
// the value keeps its full width, so a narrow panel loses words before it loses figures. Without a
// valueColor the value is drawn in darkText.
QWidget *kvRow(const QString &labelText, const QString &value, bool dense = false,
               std::optional<QColor> valueColor = std::nullopt)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    const int pad = dense ? 5 : 6;
    layout->setContentsMargins(0, pad, 0, pad);
    auto *name = shrinkable(label(labelText, greyText, dense ? 13 : 14, QFont::Normal));
    auto *shown = label(value, valueColor.value_or(darkText), dense ? 14 : 15.5, QFont::Black);
    // Every value label gets the same object name, so a search by this name finds many widgets,
    // not one.
    shown->setObjectName(QStringLiteral("dashboardValue"));
    layout->addWidget(name, 1);
    layout->addWidget(shown, 0, Qt::AlignRight);
    return row;
}

// Stacks the rows in list order without gaps; the distance between them comes from the padding
// that kvRow() gives its own layout.
QWidget *column(const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *row : rows)
        layout->addWidget(row);
    return box;
}

// Cards on a grid of `columns`, 12 apart, equal widths.
QWidget *grid(const QList<QWidget *> &cards, int columns)
{
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The column count is used as a divisor and a modulus below, so anything under 1 is raised to
    // 1.
    columns = std::max(1, columns);
    for (int i = 0; i < cards.size(); ++i) {
        // Cells share the width evenly; a long caption is cut rather than widening the whole page.
        QSizePolicy policy = cards.at(i)->sizePolicy();
        // Only the horizontal policy changes; the vertical one is kept so that a card still
        // decides its own height.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        cards.at(i)->setSizePolicy(policy);
        // Cards fill row by row: with 3 columns, card 4 lands in row 1, column 1. AlignTop keeps a
        // short card at its own height instead of stretching it to the tallest one in its row.
        layout->addWidget(cards.at(i), i / columns, i % columns, Qt::AlignTop);
    }
    // Equal stretch goes to every column, also one that holds no card. Two cards on a grid of 3
    // therefore take a third each and stay in line with the fuller rows.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return box;
}

// One tile of the tools strip: the SVG icon, 40 x 40, and the title below it; a light amber hover.
class HomeToolTile : public QAbstractButton
{
public:
    // The height is passed in rather than measured, because buildToolsStrip() works out one height
    // for the whole strip and all tiles have to share it.
    HomeToolTile(const QString &id, const QString &title, const QString &icon, int height, qreal titleSize,
                 QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_height(height)
        , m_titleSize(titleSize)
    {
        // The id ends up in the object name, for example homeTool_aiAssistant, which makes a
        // single tile findable.
        setObjectName(QStringLiteral("homeTool_") + id);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // Asks Qt to repaint when the pointer enters or leaves. paintEvent() reads underMouse(),
        // so without these repaints the hover background could appear late or stay behind.
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The width of 96 is only a starting point, since the Expanding policy lets the grid widen the
    // tile. The height is binding because the vertical policy is Fixed.
    QSize sizeHint() const override { return {96, m_height}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFE, 0xF3, 0xC7));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        }
        const QFont base = font();
        QFont titleFont = base;
        // setPixelSize() needs a value above zero, hence the floor of 1. The size arrives as a
        // fraction, such as 11.5, and is rounded to whole pixels.
        titleFont.setPixelSize(std::max(1, qRound(m_titleSize)));
        titleFont.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(titleFont);
        const int blockHeight = 40 + 6 + metrics.height();
        // Icon, a 6 px gap and one text line are centred as one block. With a text height of 18
        // the block is 64, so a tile 86 high starts it at (86 - 64) / 2 = 11.
        const int top = (height() - blockHeight) / 2;
        QIcon(m_icon).paint(&painter, QRect((width() - 40) / 2, top, 40, 40));
        painter.setFont(titleFont);
        painter.setPen(QColor(0x37, 0x41, 0x51));
        // The title starts 46 px below the block's top, which is the 40 px icon plus the gap. It
        // has 4 px free on either side and is cut with an ellipsis at that same width, so it stays
        // on one line.
        painter.drawText(QRect(4, top + 46, width() - 8, metrics.height()), Qt::AlignCenter,
                         metrics.elidedText(text(), Qt::ElideRight, width() - 8));
    }

private:
    QString m_icon;
    int m_height;
    qreal m_titleSize;
};

// Gives the first `count` object rows of a reply, whichever of the listed keys its list sits
// under. Entries that are not objects are passed over and do not count, so buildRecentRow() can
// rely on getting objects.
json::array firstRows(const json::object &reply, int count)
{
    const json::array list =
        ResponseParser::extractList(reply, {"products", "inventory", "list", "items", "records", "data"});
    json::array rows;
    for (const json::value &row : list) {
        if (!row.is_object())
            continue;
        rows.push_back(row);
        // The limit is tested after a row has been added, so `count` has to be at least 1; the
        // callers here pass 6.
        if (int(rows.size()) >= count)
            break;
    }
    return rows;
}

// A key that was never stored reads as an empty text, which firstNonEmptyText() then skips in the
// callers' lists of candidates.
QString storedText(const QString &key)
{
    return AppStorage::getString(key).value_or(QString());
}

// The trimmed token serves as the mark of a session: loadRecentLists() remembers it at the start
// and compares it after each wait to notice a logout or a change of account.
QString storedToken()
{
    return AppStorage::token().value_or(QString()).trimmed();
}

} // namespace desktop_dashboard_page
} // namespace

using desktop_dashboard_page::grid;
using desktop_dashboard_page::kvRow;
using desktop_dashboard_page::label;

// Sets up everything that lasts for the life of the page: the load cycle, the scroll area, the
// loading bar and the signal connections. The blocks inside are not built here but in rebuild(),
// and no load starts before showEvent().
DesktopDashboardPage::DesktopDashboardPage(int refreshToken, DesktopDashboardOptions options, QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(options.hooks))
    , m_refreshToken(refreshToken)
    , m_autoStart(options.autoStart)
{
    setObjectName(QStringLiteral("desktopDashboardPage"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF9));
    setPalette(shade);

    // The cycle starts without a service because the application scope is looked up through the
    // widget's place in the window. showEvent() hands the service over just before the first load.
    m_cycle = new DashboardLoadCycle(nullptr, options.load, this);
    m_cycle->setLiteral([this](const QString &chinese) { return AppScope::literal(this, chinese); });
    m_cycle->setShownCheck([this] { return isVisible(); });
    connect(m_cycle, &DashboardLoadCycle::changed, this, &DesktopDashboardPage::scheduleRebuild);
    // The stored tile order is filed under the user, store and user type, so it has to be read
    // again once these are known.
    connect(m_cycle, &DashboardLoadCycle::identityResolved, this, &DesktopDashboardPage::restoreHomeMenuOrder);
    connect(m_cycle, &DashboardLoadCycle::loadSucceeded, this, [this](bool forced) {
        // Marks the lists as pending before their load starts. loadRecentLists() first waits for
        // the identity and sets m_recentLoading only after that; without this flag isBusy() could
        // report a quiet page in between.
        m_recentPending = true;
        startDetached(loadRecentLists(forced), QStringLiteral("dashboard recent lists"));
    });
    connect(m_cycle, &DashboardLoadCycle::loggedOut, this, [this] {
        // Invalidating the generation makes a load still under way drop its rows. Such a load no
        // longer clears the busy flags either, so both are cleared here, along with the rows of
        // the session that ended.
        m_recentGeneration.invalidate();
        m_recentLoading = false;
        m_recentPending = false;
        m_recentSales.clear();
        m_recentInbound.clear();
        scheduleRebuild();
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page scrolls only downwards, so the content has to fit the width. That is why the grids
    // ignore their cards' own widths and long labels are allowed to shrink.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("dashboardHolder"));
    holder->setStyleSheet(QStringLiteral("#dashboardHolder { background: #F3F5F9; }"));
    auto *centre = new QHBoxLayout(holder);
    // The left and right margins add up to the 36 px that contentWidth() subtracts; change one and
    // the other has to follow.
    centre->setContentsMargins(18, 12, 18, 20);
    m_content = new QWidget(holder);
    // The same upper limit as in contentWidth(). If the two differed, column counts would be
    // worked out for a width the content does not have.
    m_content->setMaximumWidth(1600);
    m_blocks = new QVBoxLayout(m_content);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(12);
    centre->addWidget(m_content, 1, Qt::AlignTop);
    m_scroll->setWidget(holder);
    outer->addWidget(m_scroll);

    // The bar is a direct child of the page and in no layout, so it lies over the scroll area and
    // does not move the content when it appears. resizeEvent() sets its geometry.
    m_loadingBar = new QWidget(this);
    m_loadingBar->setObjectName(QStringLiteral("dashboardLoadingBar"));
    m_loadingBar->setStyleSheet(QStringLiteral("background: #F59E0B;"));
    m_loadingBar->hide();

    new AppScopeBinding(this, [this] { scheduleRebuild(); });
    // A page closed above the main window, or the client back in front, reloads the figures only while the home
    // module is the one on show (the navigator shows the route again before it reports the pop). Behind another
    // module nothing loads: choosing the home module again brings a new token, and with it the reload.
    connect(&appRouteObserver(), &AppRouteObserver::routePopped, this, [this](AppRoute *, AppRoute *previous) {
        if (m_started && isVisible() && previous && previous->page() && previous->page()->isAncestorOf(this))
            startDetached(m_cycle->refreshOnShow(), QStringLiteral("dashboard refresh on return"));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (m_started && isVisible() && state == Qt::ApplicationActive)
            startDetached(m_cycle->refreshOnShow(), QStringLiteral("dashboard refresh on resume"));
    });

    // The order has to be read before the first build, because buildToolsStrip() arranges the
    // tiles by m_homeMenuOrderIds. The build then shows a complete page with "--" for figures
    // until data arrives.
    restoreHomeMenuOrder();
    rebuild();
}

DesktopDashboardPage::~DesktopDashboardPage() = default;

// The login flag alone is not enough: a token has to be stored too, and one made only of spaces
// counts as none.
bool DesktopDashboardPage::isLoggedInSession()
{
    return AppStorage::isLoggedIn() && !AppStorage::token().value_or(QString()).trimmed().isEmpty();
}

bool DesktopDashboardPage::isBusy() const
{
    // Covers the first load, a running refresh and both stages of the recent lists: pending until
    // the identity is known, loading while the rows are fetched.
    if (!m_bootstrapDone || m_cycle->isLoading() || m_recentLoading || m_recentPending)
        return true;
    const QList<AppNetworkImage *> thumbs = findChildren<AppNetworkImage *>(QStringLiteral("recentThumb"));
    // Only visible thumbnails count. rebuild() hides the old blocks and leaves their deletion to
    // the event loop, so for a moment findChildren() still returns thumbnails that no longer
    // belong to the page on show.
    for (AppNetworkImage *thumb : thumbs)
        if (thumb->isVisible() && thumb->display() == AppNetworkImage::Display::placeholder)
            return true;
    // The thumbnails' downloads finish writing their files after the pictures show; a capture that quits the
    // application waits for them too.
    if (!thumbs.isEmpty()) {
        const auto queue = NetworkImageFileCache::downloadQueueStateForTesting();
        // Running downloads and those waiting in the three priority queues are added up, so the
        // page is quiet only when all four numbers are zero.
        if (queue.running + queue.critical + queue.foreground + queue.background > 0)
            return true;
    }
    return false;
}

void DesktopDashboardPage::updateModuleArgs(const DesktopModuleArgs &args)
{
    // An unchanged token means the shell only passed its arguments again, so nothing is loaded. A
    // new one is a request for fresh figures.
    if (args.refreshToken == m_refreshToken)
        return;
    m_refreshToken = args.refreshToken;
    // Before the first show only the token is remembered; the first load that showEvent() starts
    // brings current figures anyway.
    if (m_started)
        startDetached(m_cycle->refreshOnShow(), QStringLiteral("dashboard refresh on show"));
}

// Runs each time the page is shown, but its two jobs, connecting to the shell and starting the
// first load, each happen once and are guarded by their own flag.
void DesktopDashboardPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The search for the shell waits for a show because it climbs the parent chain, which may not
    // exist yet in the constructor. If no shell is found the flag stays false and the next show
    // looks again; once found, the flag prevents a second connection and double refreshes.
    if (!m_shellConnected) {
        // Chosen again while it is the module on show: the shell keeps the token, so the page listens.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (auto *shell = qobject_cast<DesktopRootShell *>(up)) {
                m_shellConnected = true;
                connect(shell, &DesktopRootShell::moduleRequestedAgain, this, [this](const QString &id) {
                    if (m_started && id == QLatin1String("dashboard"))
                        startDetached(m_cycle->refreshOnShow(), QStringLiteral("dashboard refresh on reselect"));
                });
                break;
            }
        }
    }
    if (m_started || !m_autoStart)
        return;
    // Set before the timer below is queued, so a page hidden and shown again straight away does
    // not start a second first load. The other refresh triggers also wait for this flag.
    m_started = true;
    qInfo().noquote() << "QNZ_BOOT dashboard_init";
    // The load starts from the event loop, after the show event has returned. With `this` as the
    // context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (AppScope *scope = AppScope::maybeOf(this))
            m_cycle->setService(scope->dashboardService());
        QPointer<DesktopDashboardPage> self(this);
        // The page is passed as a parameter and not captured: a coroutine copies its parameters
        // into its own frame, while captures live in the lambda object, a temporary that is gone
        // once this statement ends.
        startDetached(
            [](QPointer<DesktopDashboardPage> page) -> QCoro::Task<void> {
                // The page may be closed while this wait lasts, so the pointer is tested again
                // before the flag is set.
                co_await page->m_cycle->bootstrapInitialLoad();
                if (page)
                    page->m_bootstrapDone = true;
            }(self),
            QStringLiteral("dashboard first load"));
    });
}

// Moves the loading bar to the new width at once, but rebuilds the blocks only if the signature
// differs. Dragging the window edge thus does not rebuild the page on each pixel.
void DesktopDashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_loadingBar->setGeometry(0, 0, width(), 2);
    if (layoutSignature() != m_lastLayout)
        scheduleRebuild();
}

void DesktopDashboardPage::setPeriod(const QString &period)
{
    // Clicking the chip that is already selected changes nothing and causes no rebuild. A new
    // period needs no request either, because homeFigures() derives the figures for it from the
    // parts already loaded.
    if (period == m_period)
        return;
    m_period = period;
    scheduleRebuild();
}

// Orders the tiles by the same call as buildToolsStrip(), so the ids come in the order the strip
// shows after its next build.
QStringList DesktopDashboardPage::shownMenuIds() const
{
    QStringList ids;
    for (const HomeMenuItem &item : orderHomeMenus(defaultHomeMenus(), m_homeMenuOrderIds))
        ids << item.id;
    return ids;
}

// Reads the saved tile order for the current user, store and user type. It only stores the ids;
// the strip takes them up at the next rebuild().
void DesktopDashboardPage::restoreHomeMenuOrder()
{
    const QString key = homeMenuOrderKey(AppStorage::userId(), AppStorage::storeId(), AppStorage::userType());
    const QStringList ids = readHomeMenuOrderIds(AppStorage::getJson(key));
    if (ids != m_homeMenuOrderIds)
        m_homeMenuOrderIds = ids;
}

// The width the blocks may use: the viewport less the side margins, held between 200 and 1600. A
// viewport of 1000 gives 964, one of 1700 gives 1600. The lower bound keeps the column arithmetic
// sensible before the page has its real size.
int DesktopDashboardPage::contentWidth() const
{
    const int available = m_scroll->viewport()->width() - 36;
    return std::clamp(available, 200, 1600);
}

// Sums up the width decisions of the builders in one text: column counts, the breakpoints at 640,
// 700, 820 and 1280, and the width in steps of 40. A breakpoint added to a builder has to be added
// here as well, or crossing it may not trigger a rebuild.
QString DesktopDashboardPage::layoutSignature() const
{
    const int w = contentWidth();
    // The 32 taken off for the tools strip is its card's left and right margin of 16 each. The
    // last entry covers choices that depend on measured text: 1000 and 1039 both give 25, while
    // 1040 gives 26 and so rebuilds.
    return QStringList{QString::number(metricStripColumns(4, w, 4)), QString::number(metricStripColumns(5, w, 5)),
                       QString::number(toolsColumns(w - 32, 7)), QString::number(w >= 640), QString::number(w >= 820),
                       QString::number(w >= 1280), QString::number(w >= 700), QString::number(w / 40)}
        .join(QLatin1Char(','));
}

void DesktopDashboardPage::scheduleRebuild()
{
    // A rebuild is already queued and will read the state as it is when it runs, so further
    // requests in the same turn add nothing.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuild() runs, so that a change reported during the build queues another
        // one instead of being lost.
        m_rebuildPending = false;
        rebuild();
    });
}

// Takes the first usable name: the loaded store data, then the name kept in storage, then the
// translated placeholder. The stored name lets the toolbar show the shop before the first load has
// finished.
QString DesktopDashboardPage::storeName() const
{
    const json::object store = dataOf(m_cycle->parts().store);
    return firstNonEmptyText({valueText(store.if_contains("name")), valueText(store.if_contains("store_name")),
                              desktop_dashboard_page::storedText(QStringLiteral("store_name")),
                              AppScope::t(this, QStringLiteral("homePage.storeNameFallback"), QStringLiteral("你的店名"))},
                             EmptyTexts::blankOrNull);
}

// Replaces every block of the page from the current state: banner if there is one, toolbar, two
// metric strips, tools, panels, then charts and recent lists. Apart from the constructor, callers
// here go through scheduleRebuild(). Nothing may keep a pointer to a block, since the next call
// removes it.
void DesktopDashboardPage::rebuild()
{
    ++m_rebuildCount;
    // Recorded from the width this build uses, so resizeEvent() compares against what is really on
    // screen.
    m_lastLayout = layoutSignature();
    // Read before the blocks go, because emptying the content can shorten the scroll range and
    // pull the position back to the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    while (QLayoutItem *item = m_blocks->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hiding takes the old block off the screen at once, while deleteLater() waits for the
            // event loop, so a widget whose own signal is still being handled is not destroyed
            // under it. Deleting the layout item does not delete its widget.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    const bool isStaff = AppStorage::isStaff();
    const bool canViewCost = resolveStaffPermission(AppStorage::userInfo(), "can_view_cost");
    const int w = contentWidth();

    if (QWidget *banner = buildBanner())
        m_blocks->addWidget(banner);
    m_blocks->addWidget(buildToolbar(isStaff));

    const HomeFigures figures = homeFigures(m_cycle->parts(), m_period);
    const bool hasData = figures.hasData;
    const bool month = m_period != QLatin1String("today");
    const QString periodLabel = month ? QStringLiteral("本月") : QStringLiteral("今日");
    const QString unit = AppScope::t(this, QStringLiteral("common.unitTai"), QStringLiteral("台"));
    const QString pieceUnit = AppScope::t(this, QStringLiteral("common.unitPiece"), QStringLiteral("件"));
    // Until data is there every figure reads "--", which keeps "not loaded" apart from a real
    // zero.
    auto dash = [hasData](const QString &text) { return hasData ? text : QStringLiteral("--"); };
    // For a count of 12 and the unit 台 this gives "12 台". The unit goes in before dash() is
    // applied, so an unloaded figure shows "--" without a unit.
    auto withUnit = [&](double count, const QString &u) { return dash(formatCount(count) + QLatin1Char(' ') + u); };
    auto t = [this](const char *key, const char *chinese) {
        return AppScope::t(this, QString::fromLatin1(key), QString::fromUtf8(chinese));
    };
    QPointer<DesktopDashboardPage> self(this);
    // Makes a metric card that opens `module` on a click. The module name is copied into the click
    // handler, because the lambda's other references end with this function while the card lives
    // on.
    auto card = [&](const QString &name, const QString &labelText, const QString &value, const QString &hint,
                    const QString &icon, const QColor &accent, int height, const QString &module) {
        auto *metric = new DesktopMetricCard(labelText, value, hint, appIcon(icon, accent), accent, height);
        metric->setObjectName(name);
        metric->setClickable(true);
        connect(metric, &DesktopMetricCard::clicked, this, [this, module] { openDesktopModule(module); });
        return metric;
    };
    // Adds the eye button to a card. `flag` points to a member of the page, not to a local, so it
    // is still valid when the click comes, and the chosen visibility outlasts the card itself,
    // which is replaced at the next build.
    auto eye = [&](DesktopMetricCard *metric, bool *flag) {
        metric->setVisibilityToggleShown(true);
        metric->setValueVisible(*flag);
        connect(metric, &DesktopMetricCard::toggleVisibilityRequested, this, [this, flag] {
            *flag = !*flag;
            scheduleRebuild();
        });
        return metric;
    };
    const QString statistics = QStringLiteral("statistics");
    const QString inventory = QStringLiteral("inventory");
    // Only staff without the right to see costs get the reduced arrangement. Staff who hold the
    // right get the same strips as an owner, including profit and total cost.
    const bool staffLayout = isStaff && !canViewCost;

    // The colour is built from a plain RGB number; Qt ignores the alpha part in this constructor,
    // so the accent is fully opaque although the number carries no alpha.
    auto *salesCount = card(QStringLiteral("metricSalesCount"),
                            month ? t("homePage.overview.monthSales", "本月销售") : t("homePage.overview.todaySales", "今日销售"),
                            withUnit(figures.salesCount, unit), {}, QStringLiteral("sale"), QColor(0x3B82F6), 92,
                            statistics);
    // The hint under the amount is the period's name, unless there is debt to report. In the
    // reduced staff arrangement the debt is never mentioned, even when it is above zero.
    QString amountHint = periodLabel;
    if (!staffLayout && figures.debt > 0)
        amountHint = AppScope::t(this, QStringLiteral("sentence.debtInfo"), QStringLiteral("（含{amount}赊账）"),
                                 {{QStringLiteral("amount"), formatMoney(figures.debt)}});
    auto *salesAmount = card(QStringLiteral("metricSalesAmount"), t("homePage.overview.salesAmount", "销售金额"),
                             dash(formatMoney(figures.salesAmount)), amountHint, QStringLiteral("statistics"),
                             QColor(0xF59E0B), 92, statistics);
    auto *inbound = card(QStringLiteral("metricInbound"),
                         month ? t("homePage.overview.monthInbound", "本月入库") : t("homePage.overview.todayInbound", "今日入库"),
                         withUnit(figures.inbound, unit), {}, QStringLiteral("inventory"), QColor(0x06B6D4), 92, inventory);
    // The height is a parameter because this card sits in the first strip for the reduced staff
    // arrangement, 92 high, and in the second strip otherwise, 84 high like its neighbours there.
    auto inventoryTotalCard = [&](int height) {
        return eye(card(QStringLiteral("metricInventoryTotal"), t("homePage.overview.inventoryTotal", "在库总数"),
                        m_showInventoryTotal ? withUnit(figures.inventoryTotal, unit) : dash(QStringLiteral("***")), {},
                        QStringLiteral("inventory"), QColor(0x8B5CF6), height, inventory),
                   &m_showInventoryTotal);
    };
    auto stockCard = [&](const char *name, const char *key, const char *chinese, double count, const QString &u) {
        return card(QString::fromLatin1(name), t(key, chinese), withUnit(count, u), {}, QStringLiteral("inventory"),
                    QColor(0x10B981), 84, inventory);
    };

    QList<QWidget *> first;
    QList<QWidget *> second;
    // Reduced arrangement: 4 cards above and 3 below, without profit or cost. Otherwise the first
    // strip has 3 or 4 cards and the second 4 or 5, depending on canViewCost.
    if (staffLayout) {
        first = {salesCount, salesAmount, inbound, inventoryTotalCard(92)};
        second = {stockCard("metricUsed", "homePage.overview.usedInventory", "二手机", figures.usedStock, unit),
                  stockCard("metricNew", "homePage.overview.newInventory", "全新机", figures.newStock, unit),
                  stockCard("metricAccessory", "homePage.overview.accessoryInventory", "配件", figures.accessoryStock,
                            pieceUnit)};
    } else {
        first = {salesCount, salesAmount};
        if (canViewCost)
            first << eye(card(QStringLiteral("metricProfit"), t("homePage.overview.profit", "毛利"),
                              m_showProfit ? dash(formatMoney(figures.profit)) : dash(QStringLiteral("***")),
                              periodLabel, QStringLiteral("sync"), QColor(0x10B981), 92, statistics),
                         &m_showProfit);
        first << inbound;
        second = {stockCard("metricUsed", "homePage.overview.usedInventory", "二手机", figures.usedStock, unit),
                  stockCard("metricNew", "homePage.overview.newInventory", "全新机", figures.newStock, unit),
                  stockCard("metricAccessory", "homePage.overview.accessoryInventory", "配件", figures.accessoryStock,
                            pieceUnit),
                  inventoryTotalCard(84)};
        if (canViewCost)
            second << eye(card(QStringLiteral("metricTotalCost"), t("homePage.overview.totalCost", "总成本"),
                               m_showCost ? dash(formatMoney(figures.stockCost)) : dash(QStringLiteral("***")), {},
                               QStringLiteral("document"), QColor(0xEF4444), 84, inventory),
                          &m_showCost);
    }
    // A value never gets cut: a card draws it smaller down to 18 px, and when even that does not fit, the strip
    // takes fewer cards a row so that each card grows. A label or hint longer than its card wraps instead, so a
    // long language keeps as many cards a row as Chinese.
    auto stripColumns = [w](const QList<QWidget *> &cards, int asked) {
        int columns = metricStripColumns(asked, w, int(cards.size()));
        int needed = 0;
        for (QWidget *card : cards)
            if (auto *metric = qobject_cast<DesktopMetricCard *>(card))
                needed = std::max(needed, metric->widthForWholeTexts(18));
        // Drops one column at a time until the narrowest text need fits. For a width of 1000 and 4
        // columns a card gets (1000 - 36) / 4 = 241; if 260 is needed, 3 columns give (1000 - 24)
        // / 3 = 325 and the loop stops. One column is always accepted.
        while (columns > 1 && (w - (columns - 1) * 12) / columns < needed)
            --columns;
        return columns;
    };
    // The number asked for follows the number of cards, held to 2 to 4 above and 3 to 5 below, so
    // a strip of 3 cards spreads over the full width rather than leaving a hole.
    m_blocks->addWidget(grid(first, stripColumns(first, std::clamp(int(first.size()), 2, 4))));
    m_blocks->addWidget(grid(second, stripColumns(second, std::clamp(int(second.size()), 3, 5))));
    m_blocks->addWidget(buildToolsStrip());

    // The three panels.
    {
        const QString noRight = QStringLiteral("无权限");
        auto panel = [&](const QString &name, const QString &title, const QString &subtitle, const QString &button,
                         const QString &module, const QList<QWidget *> &rows) {
            // A panel without a button text gets no action at all; the reminder panel uses this
            // and passes an empty module name with it.
            QList<QWidget *> actions;
            if (!button.isEmpty()) {
                auto *action = desktop_dashboard_page::smallTextButton(AppScope::literal(this, button), nullptr);
                connect(action, &QPushButton::clicked, this, [this, module] { openDesktopModule(module); });
                actions << action;
            }
            auto *shown = new DesktopPanel(title, subtitle, actions, desktop_dashboard_page::column(rows),
                                           QMargins(16, 4, 16, 12), false);
            shown->setObjectName(name);
            return shown;
        };
        const InventoryOverview &overview = figures.overview;
        // The missing right is tested before anything else, so such a user reads 无权限 even while
        // figures are still loading. With the right, the cost follows the same eye setting as the
        // total cost card.
        auto costValue = [&](double value) {
            if (!canViewCost)
                return noRight;
            return dash(m_showCost ? formatMoney(value) : QStringLiteral("***"));
        };
        // Follows the eye setting of the profit card, so hiding profit there also hides the profit
        // lines in the inventory and sales panels.
        auto profitValue = [&](double value) {
            if (!canViewCost)
                return noRight;
            return dash(m_showProfit ? formatMoney(value) : QStringLiteral("***"));
        };
        QList<QWidget *> panels;
        // The SKU count and the retail total show "--" also when they are zero or below, unlike
        // the other figures, where a loaded zero is shown as a number.
        panels << panel(QStringLiteral("panelInventory"), QStringLiteral("库存总览"), QStringLiteral("在库结构"),
                        QStringLiteral("库存"), inventory,
                        {kvRow(QStringLiteral("在库数量"), withUnit(figures.inventoryTotal, unit)),
                         kvRow(QStringLiteral("SKU"), overview.skuCount > 0 ? dash(formatCount(overview.skuCount)) : QStringLiteral("--")),
                         kvRow(QStringLiteral("在库成本"), costValue(figures.stockCost)),
                         kvRow(QStringLiteral("总零售价"),
                               overview.totalRetail > 0 ? dash(formatMoney(overview.totalRetail)) : QStringLiteral("--")),
                         kvRow(QStringLiteral("预期毛利"), profitValue(overview.expectedProfit), false,
                               desktop_dashboard_page::green)});
        // Sales of the chosen period, except the last line, which is the cumulative total. Debt
        // turns red only when it is above zero; otherwise the default colour is used.
        panels << panel(QStringLiteral("panelSales"), month ? QStringLiteral("本月销售") : QStringLiteral("今日销售"),
                        periodLabel, QStringLiteral("报表"), statistics,
                        {kvRow(QStringLiteral("销量(台)"), dash(formatCount(figures.salesCount))),
                         kvRow(QStringLiteral("销售额"), dash(formatMoney(figures.salesAmount))),
                         kvRow(QStringLiteral("赊账金额"), dash(formatMoney(figures.debt)), false,
                               figures.debt > 0 ? std::optional<QColor>(desktop_dashboard_page::red) : std::nullopt),
                         kvRow(QStringLiteral("毛利"), profitValue(figures.profit), false, desktop_dashboard_page::green),
                         kvRow(QStringLiteral("累计销售额"), dash(formatMoney(figures.cumulativeSales)), true)});
        // This choice depends on being staff alone, not on the cost right: staff who may see costs
        // still get the reminder panel instead of the finance one.
        if (isStaff) {
            panels << panel(QStringLiteral("panelReminder"), QStringLiteral("经营提醒"), QStringLiteral("店员视角"), QString(), QString(),
                            {kvRow(QStringLiteral("待处理维修"), dash(formatCount(figures.pendingRepairs))),
                             kvRow(QStringLiteral("在库数量"), withUnit(figures.inventoryTotal, unit)),
                             kvRow(QStringLiteral("本月销售额"), dash(formatMoney(figures.monthSalesAmount)))});
        } else {
            const FinanceSnapshot &fm = figures.financeMonth;
            const FinanceSnapshot &ft = figures.financeTotal;
            // The first three lines are for the month, the last two for the whole time, and the
            // chips do not change the caption. Net income is green from zero upwards and red only
            // below it.
            panels << panel(QStringLiteral("panelFinance"), QStringLiteral("本月收支"), QStringLiteral("记账本"),
                            QStringLiteral("记账"), QStringLiteral("finance"),
                            {kvRow(QStringLiteral("记账收入"), dash(formatMoney(fm.income)), false, desktop_dashboard_page::green),
                             kvRow(QStringLiteral("记账支出"), dash(formatMoney(fm.expense)), false, desktop_dashboard_page::red),
                             kvRow(QStringLiteral("净收入"), dash(formatMoney(fm.net)), false,
                                   fm.net >= 0 ? desktop_dashboard_page::green : desktop_dashboard_page::red),
                             kvRow(QStringLiteral("累计记账收入"), dash(formatMoney(ft.income))),
                             kvRow(QStringLiteral("累计记账支出"), dash(formatMoney(ft.expense)))});
        }
        m_blocks->addWidget(grid(panels, w >= 640 ? 3 : 1));
    }

    // Charts and the recent lists.
    {
        auto *row = new QWidget;
        // The casts give both branches the common base type that the conditional operator needs.
        // QBoxLayout is enough, since addWidget() with a stretch is all that is used.
        auto *layout = w >= 1280 ? static_cast<QBoxLayout *>(new QHBoxLayout(row))
                                 : static_cast<QBoxLayout *>(new QVBoxLayout(row));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        if (w >= 1280) {
            // The stretches 12 and 8 split the row 12 to 20 for the charts. buildChartsSection()
            // works out its own width with the same ratio, so the numbers have to change together.
            layout->addWidget(buildChartsSection(), 12, Qt::AlignTop);
            layout->addWidget(buildRecentSection(canViewCost, true), 8, Qt::AlignTop);
        } else {
            layout->addWidget(buildChartsSection());
            layout->addWidget(buildRecentSection(canViewCost, false));
        }
        m_blocks->addWidget(row);
    }
    // Takes up leftover height, so that on a tall window the blocks stay together at the top.
    m_blocks->addStretch(1);

    m_loadingBar->setVisible(m_cycle->showsLoadingBar());
    // Raised after each build so that it stays above the scroll area and does not disappear behind
    // newly added widgets.
    m_loadingBar->raise();
    // The position is put back from the event loop, because the scroll range follows the new
    // content only after its layout has been worked out; set right now, the value could be cut to
    // an outdated range.
    QTimer::singleShot(0, this, [self, scrolled] {
        if (self)
            self->m_scroll->verticalScrollBar()->setValue(scrolled);
    });
    // Sent when the new blocks are in place, but before the scroll position has been restored.
    Q_EMIT rebuilt();
}

// Returns nullptr for a guest or when there is no error text, and rebuild() then adds no banner at
// all. A load error therefore never shows to someone who is not logged in.
QWidget *DesktopDashboardPage::buildBanner()
{
    const std::optional<QString> &error = m_cycle->loadError();
    if (!isLoggedInSession() || !error || error->trimmed().isEmpty())
        return nullptr;
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("dashboardLoadBanner"));
    banner->setStyleSheet(QStringLiteral("#dashboardLoadBanner { background: #FFF7ED; border: 1px solid #FED7AA;"
                                         " border-radius: 10px; }"));
    auto *layout = new QHBoxLayout(banner);
    layout->setContentsMargins(12, 6, 8, 6);
    auto *text = label(*error, QColor(0xB4, 0x53, 0x09), 12, QFont::Medium);
    text->setObjectName(QStringLiteral("dashboardLoadError"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto *retry = desktop_dashboard_page::smallTextButton(AppScope::literal(this, QStringLiteral("重试")), banner);
    retry->setObjectName(QStringLiteral("dashboardRetry"));
    // Switched off during a load so that clicks do not start retries on top of one another. A
    // rebuild makes a new button, which picks up the state of the moment.
    retry->setEnabled(!m_cycle->isLoading());
    connect(retry, &QPushButton::clicked, this,
            [this] { startDetached(m_cycle->retryNow(), QStringLiteral("dashboard retry")); });
    layout->addWidget(retry);
    return banner;
}

QWidget *DesktopDashboardPage::buildToolbar(bool isStaff)
{
    // Built inside the page from the start, so that every caption reads in the page's language, in its own font,
    // when the row is measured below.
    auto *toolbar = new desktop_dashboard_page::WhiteCard(12, this);
    toolbar->setObjectName(QStringLiteral("dashboardToolbar"));
    const bool wide = contentWidth() >= 820;

    auto *titleBlock = new QWidget(toolbar);
    auto *titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    auto *name = desktop_dashboard_page::shrinkable(label(storeName(), desktop_dashboard_page::darkText, 17, QFont::Black));
    name->setObjectName(QStringLiteral("dashboardStoreName"));
    // Only a real shop name is marked as the shop's own text. The placeholder is the client's
    // wording and stays an ordinary caption, which is why the name is compared with the same
    // translated text that storeName() falls back to.
    if (const QString shown = storeName();
        shown != AppScope::t(this, QStringLiteral("homePage.storeNameFallback"), QStringLiteral("你的店名")))
        name->setShopText(shown);
    titles->addWidget(name);
    auto *subtitle = desktop_dashboard_page::shrinkable(
        label(QStringLiteral("经营总览 · 大屏工作台"), desktop_dashboard_page::greyText, 12, QFont::Normal));
    subtitle->setObjectName(QStringLiteral("dashboardSubtitle"));
    titles->addWidget(subtitle);

    auto *chips = new QWidget(toolbar);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // Both chips are made anew in each build, and the selection is simply read from m_period; a
    // click only changes that value and lets the rebuild recolour them.
    const bool month = m_period == QLatin1String("month");
    auto *today = desktop_dashboard_page::chip(
        AppScope::t(this, QStringLiteral("homePage.overview.today"), QStringLiteral("今日")), !month, chips);
    today->setObjectName(QStringLiteral("periodToday"));
    auto *monthChip = desktop_dashboard_page::chip(
        month ? AppScope::t(this, QStringLiteral("homePage.overview.monthActive"), QStringLiteral("本月"))
              : AppScope::t(this, QStringLiteral("homePage.overview.month"), QStringLiteral("本月")),
        month, chips);
    monthChip->setObjectName(QStringLiteral("periodMonth"));
    connect(today, &QPushButton::clicked, this, [this] { setPeriod(QStringLiteral("today")); });
    connect(monthChip, &QPushButton::clicked, this, [this] { setPeriod(QStringLiteral("month")); });
    chipRow->addWidget(today);
    chipRow->addWidget(monthChip);

    auto *buttons = new QWidget(toolbar);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    const QColor iconColor(0x37, 0x41, 0x51);
    auto *report = new DesktopGhostButton(QStringLiteral("销售报表"), appIcon(QStringLiteral("statistics"), iconColor), buttons);
    report->setObjectName(QStringLiteral("dashboardReport"));
    connect(report, &QPushButton::clicked, this, [this] { openDesktopModule(QStringLiteral("statistics")); });
    buttonRow->addWidget(report);
    auto *code = new DesktopGhostButton(QStringLiteral("门店码"), appIcon(QStringLiteral("qr_code"), iconColor), buttons);
    code->setObjectName(QStringLiteral("dashboardStoreCode"));
    connect(code, &QPushButton::clicked, this, [this] { startDetached(showQrCode(), QStringLiteral("store code")); });
    buttonRow->addWidget(code);
    // Staff do not get the settings button. openStoreSettings() tests the same condition again
    // when it is called.
    if (!isStaff) {
        auto *settings = new DesktopGhostButton(QStringLiteral("门店设置"), appIcon(QStringLiteral("settings"), iconColor), buttons);
        settings->setObjectName(QStringLiteral("dashboardStoreSettings"));
        connect(settings, &QPushButton::clicked, this,
                [this] { startDetached(openStoreSettings(), QStringLiteral("store settings")); });
        buttonRow->addWidget(settings);
    }
    auto *publish = new DesktopPrimaryButton(QStringLiteral("发布"), desktopIcon(DesktopIcon::add, QColor(0x11, 0x18, 0x27)), buttons);
    publish->setObjectName(QStringLiteral("dashboardPublish"));
    connect(publish, &QPushButton::clicked, this, [] { DesktopModuleRequest::open(QStringLiteral("quick")); });
    buttonRow->addWidget(publish);

    // One row only when the chips and buttons leave the title some room (English captions are wider), and the
    // client's own subtitle the room to read whole (the Uyghur one is the longest); the shop's name may shrink.
    toolbar->ensurePolished();
    const int titleRoom = std::max(260, subtitle->sizeHint().width());
    // Adds the two 12 px gaps and the two 16 px margins. With chips of 150, buttons of 420 and a
    // subtitle of 200 the title gets its minimum of 260, so 150 + 24 + 420 + 260 + 32 = 886 is
    // needed: 900 makes one row, 860 is stacked although it passes the 820 limit.
    const int needed = chips->sizeHint().width() + 24 + buttons->sizeHint().width() + titleRoom + 32;
    if (wide && needed <= contentWidth()) {
        auto *row = new QHBoxLayout(toolbar);
        row->setContentsMargins(16, 12, 16, 14);
        row->setSpacing(0);
        row->addWidget(titleBlock, 1);
        row->addSpacing(12); // the title never touches the chips, however long it reads
        row->addWidget(chips);
        row->addSpacing(12);
        row->addWidget(buttons);
    } else {
        auto *stack = new QVBoxLayout(toolbar);
        stack->setContentsMargins(16, 12, 16, 14);
        stack->setSpacing(10);
        stack->addWidget(titleBlock);
        // In the stacked form the chips keep to the left and the buttons to the right on their own
        // row, and the title has the whole width above them.
        auto *row = new QHBoxLayout;
        row->addWidget(chips);
        row->addStretch(1);
        row->addWidget(buttons);
        stack->addLayout(row);
    }
    return toolbar;
}

// Builds the tools card from the default menus in the user's saved order, with one tile for each
// item.
QWidget *DesktopDashboardPage::buildToolsStrip()
{
    auto *card = new desktop_dashboard_page::WhiteCard(14);
    card->setObjectName(QStringLiteral("dashboardTools"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(label(QStringLiteral("常用工具"), desktop_dashboard_page::darkText, 13.5, QFont::Black));
    const QList<HomeMenuItem> items = orderHomeMenus(defaultHomeMenus(), m_homeMenuOrderIds);
    const int columns = toolsColumns(contentWidth() - 32, int(items.size()));
    // The height grows with the page font but stays between 86 and 118. A 13 px font gives 1.2 *
    // 12 + 58 = 72.4, rounded up to 73 and then raised to 86; only from 26 px on does the font
    // push it higher.
    const int rowHeight = std::clamp(int(std::ceil(1.2 * QFontInfo(font()).pixelSize() * 12.0 / 13.0 + 58)), 86, 118);
    auto *tiles = new QWidget;
    auto *tileGrid = new QGridLayout(tiles);
    tileGrid->setContentsMargins(0, 0, 0, 0);
    tileGrid->setSpacing(4);
    for (int i = 0; i < items.size(); ++i) {
        const HomeMenuItem &item = items.at(i);
        auto *tile = new desktop_dashboard_page::HomeToolTile(item.id, AppScope::t(this, item.titleKey, item.chineseTitle),
                                                              item.icon, rowHeight, localeFontSize(this, 13, 11.5));
        // The id is copied because `item` refers into a list that ends with this function, while
        // the click comes later.
        const QString id = item.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { startDetached(openHomeMenu(id), QStringLiteral("home tool")); });
        tileGrid->addWidget(tile, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c)
        tileGrid->setColumnStretch(c, 1);
    layout->addWidget(tiles);
    return card;
}

// Both distribution cards come from the inventory part of the last load. With nothing loaded the
// slice lists are simply what the helpers make of an empty object.
QWidget *DesktopDashboardPage::buildChartsSection()
{
    const json::object data = dataOf(m_cycle->parts().inventory);
    const QList<DesktopChartSlice> brands = brandSlices(brandList(data));
    const QList<DesktopChartSlice> ages = stockAgeSlices(stockAgeMap(data));
    auto *brandCard = new DesktopDistributionCard(QStringLiteral("品牌库存分布"), QStringLiteral("当前在库结构"), brands, true,
                                                  QStringLiteral("品牌"), QString::number(brands.size()), 220);
    brandCard->setObjectName(QStringLiteral("dashboardBrandCard"));
    auto *ageCard = new DesktopDistributionCard(QStringLiteral("库龄分析"), QStringLiteral("在库时长结构"), ages, false, {},
                                                {}, 220);
    ageCard->setObjectName(QStringLiteral("dashboardAgeCard"));
    const int w = contentWidth();
    // In the wide form the charts share their row with the recent lists and get 12 of 20 parts. At
    // 1280 that is 1268 * 12 / 20 = 760, already above 700, so the wide form always places the two
    // cards side by side.
    const int sectionWidth = w >= 1280 ? (w - 12) * 12 / 20 : w;
    return desktop_dashboard_page::grid({brandCard, ageCard}, sectionWidth >= 700 ? 2 : 1);
}

// In the wide form the two lists stand in a narrow column next to the charts, so they go one under
// the other; below the charts they have the full width and sit side by side.
QWidget *DesktopDashboardPage::buildRecentSection(bool canViewCost, bool vertical)
{
    return desktop_dashboard_page::grid({buildRecentPanel(canViewCost, true), buildRecentPanel(canViewCost, false)},
                                        vertical ? 1 : 2);
}

QWidget *DesktopDashboardPage::buildRecentPanel(bool canViewCost, bool isSale)
{
    const json::array &rows = isSale ? m_recentSales : m_recentInbound;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The spinner appears only while there is nothing to show. During a refresh the rows already
    // loaded stay visible, which spares the page a flicker.
    if (m_recentLoading && rows.empty()) {
        layout->addSpacing(28);
        layout->addWidget(new DesktopSpinner(22, 2.4, QColor(0xF5, 0x9E, 0x0B)), 0, Qt::AlignCenter);
        layout->addSpacing(28);
    } else if (rows.empty()) {
        // An error text takes the place of the empty notice. It is reached only without rows, so
        // after a failed refresh the earlier rows stay on screen instead.
        const QString empty = m_recentError.value_or(isSale ? QStringLiteral("暂无销售记录") : QStringLiteral("暂无入库记录"));
        auto *text = label(empty, desktop_dashboard_page::lightGrey, 13, QFont::Normal);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addSpacing(28);
        layout->addWidget(text);
        layout->addSpacing(28);
    } else {
        // as_object() throws for anything else, which cannot happen here because firstRows() kept
        // only objects. Each row but the last gets a divider: with 6 rows, the one at index 5 has
        // none.
        for (std::size_t i = 0; i < rows.size(); ++i)
            layout->addWidget(buildRecentRow(canViewCost, isSale, rows.at(i).as_object(), i + 1 < rows.size()));
    }
    auto *all = desktop_dashboard_page::smallTextButton(AppScope::literal(this, QStringLiteral("查看全部")), nullptr);
    connect(all, &QPushButton::clicked, this,
            [this, isSale] { startDetached(openRecentList(isSale), QStringLiteral("recent list")); });
    auto *panel = new DesktopPanel(isSale ? QStringLiteral("最近销售") : QStringLiteral("最近入库"), {}, {all}, body,
                                   QMargins(16, 0, 16, 8), false);
    panel->setObjectName(isSale ? QStringLiteral("recentSales") : QStringLiteral("recentInbound"));
    return panel;
}

// Lays out one row as picture, title with details, and price with time. Each part that has no data
// is left out, and the middle column takes the space that becomes free.
QWidget *DesktopDashboardPage::buildRecentRow(bool canViewCost, bool isSale, const json::object &row, bool divider)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("recentRow"));
    if (divider)
        box->setStyleSheet(QStringLiteral("#recentRow { border-bottom: 1px solid #F1F2F4; }"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(0);

    const QString url = recentImageOf(row, imageHostBase());
    // An address that has already failed is skipped, so the row is drawn without a picture instead
    // of asking for it again at each rebuild. The set holds trimmed addresses, hence the trim
    // before the lookup.
    if (!url.trimmed().isEmpty() && !m_invalidRecentImages.contains(url.trimmed())) {
        AppNetworkImageOptions options;
        options.fit = AppImageFit::cover;
        options.borderRadius = 6;
        options.backgroundColor = QColor(0xF3, 0xF4, 0xF6);
        options.fadeInDurationMs = 150;
        // The cached size has the same 3 to 4 proportion as the 48 x 64 thumbnail, so the two
        // describe the same frame.
        options.cacheWidth = 300;
        options.cacheHeight = 400;
        options.qiniuVariant = AppQiniuImageVariant::inventoryCard;
        options.cacheNamespace = QStringLiteral("inventory");
        options.priority = NetworkImageLoadPriority::foreground;
        QPointer<DesktopDashboardPage> self(this);
        // The failure may be reported after the page is gone, so the handler holds a guarded
        // pointer rather than `this`.
        options.onError = [self, url] {
            if (self)
                self->markRecentImageInvalid(url);
        };
        auto *thumb = new AppNetworkImage(url, options);
        thumb->setObjectName(QStringLiteral("recentThumb"));
        thumb->setFixedSize(48, 64);
        layout->addWidget(thumb, 0, Qt::AlignTop);
        layout->addSpacing(10);
    }

    auto *middle = new QVBoxLayout;
    middle->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *title = desktop_dashboard_page::shrinkable(label(recentTitleOf(row), desktop_dashboard_page::darkText, 13.5, QFont::Bold));
    title->setObjectName(QStringLiteral("recentTitle"));
    // Like the shop's name in the toolbar, a real title is marked as the shop's text and the
    // placeholder is not. The literal has to match the placeholder that recentTitleOf() gives.
    if (const QString shown = recentTitleOf(row); shown != QStringLiteral("未命名商品"))
        title->setShopText(shown);
    titleRow->addWidget(title, 1);
    if (const QString badge = recentTypeLabel(row); !badge.isEmpty()) {
        auto *pill = label(badge, desktop_dashboard_page::greyText, 10.5, QFont::Medium);
        pill->setStyleSheet(pill->styleSheet()
                            + QStringLiteral("background: #F3F4F6; border-radius: 6px; padding: 1px 6px;"));
        titleRow->addWidget(pill);
    }
    middle->addLayout(titleRow);
    // The row's colour, storage, code and operator are the shop's; the seller's caption in front of the operator
    // is the client's (it stands where the marker is).
    const QChar seller(0xE000);
    if (const QString meta = recentMetaOf(row, isSale, QString(seller)); !meta.isEmpty()) {
        TextSpan line;
        const QStringList pieces = meta.split(seller);
        // If the text is "红色 · " followed by the marker and "张三", the pieces are "红色 · " and "张三".
        // The line becomes shop text, the client's "店员 ", then shop text. With the marker at the
        // very start the first piece is empty and is dropped, but the caption still goes in before
        // the second.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                line.children.append(TextSpan{QStringLiteral("店员 ")});
            TextSpan piece{pieces.at(i)};
            piece.shop = true;
            if (!piece.text.isEmpty())
                line.children.append(piece);
        }
        Text *metaText = label(QString(), desktop_dashboard_page::lightGrey, 12, QFont::Normal);
        metaText->setSpan(line);
        middle->addWidget(desktop_dashboard_page::shrinkable(metaText));
    }
    layout->addLayout(middle, 1);
    layout->addSpacing(10);

    auto *right = new QVBoxLayout;
    right->setSpacing(3);
    // Stays empty for an inbound row when the user may not see costs, and then no amount label is
    // made. Sale prices are shown to everyone.
    QString money;
    if (isSale)
        money = recentMoneyOf(row, {"sale_price", "sold_price", "price", "amount", "total_amount"});
    else if (canViewCost)
        money = recentMoneyOf(row, {"cost_price", "purchase_price", "buy_price", "cost", "price"});
    if (!money.isEmpty()) {
        auto *amount = label(money, isSale ? desktop_dashboard_page::green : desktop_dashboard_page::darkText, 13.5,
                             QFont::Black);
        amount->setAlignment(Qt::AlignRight);
        right->addWidget(amount);
    }
    if (const QString time = recentTimeOf(row); !time.isEmpty()) {
        auto *shown = label(shortTime(time), desktop_dashboard_page::lightGrey, 11, QFont::Normal);
        shown->setAlignment(Qt::AlignRight);
        right->addWidget(shown);
    }
    layout->addLayout(right);
    return box;
}

// Called when a thumbnail fails to load. The same address can fail more than once, in both lists
// or after a rebuild; only the first report is recorded and redraws the page.
void DesktopDashboardPage::markRecentImageInvalid(const QString &url)
{
    const QString key = url.trimmed();
    if (key.isEmpty() || m_invalidRecentImages.contains(key))
        return;
    m_invalidRecentImages.insert(key);
    scheduleRebuild();
}

// ---- actions ---------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopDashboardPage::pushRoute(QString route)
{
    // A hook, when set, takes the place of the navigator completely. Without a hook and without a
    // navigator above this widget the call does nothing. The route is taken by value because a
    // coroutine may outlive the caller's string.
    if (m_hooks.pushRoute) {
        co_await m_hooks.pushRoute(this, route);
        co_return;
    }
    if (AppNavigator *navigator = AppNavigator::of(this))
        co_await navigator->push(route);
}

QCoro::Task<void> DesktopDashboardPage::openLoginForGuest()
{
    co_await pushRoute(QStringLiteral("/pages/login/login"));
}

// The common door to a module for the cards, panels and lists: a guest is led to the login page
// instead, and the requested module is not remembered for afterwards.
void DesktopDashboardPage::openDesktopModule(const QString &key)
{
    if (isLoggedInSession())
        DesktopModuleRequest::open(key);
    else
        startDetached(openLoginForGuest(), QStringLiteral("guest login"));
}

// Handles a click on a tool tile. The login test comes first, so it applies to every tile; then
// the assistant's dialog, then ids that belong to a module, and last the item's own route.
QCoro::Task<void> DesktopDashboardPage::openHomeMenu(QString id)
{
    if (!isLoggedInSession()) {
        co_await openLoginForGuest();
        co_return;
    }
    if (id == QLatin1String("aiAssistant")) {
        if (m_hooks.showAiAssistant)
            co_await m_hooks.showAiAssistant(this);
        else
            co_await showDesktopAiAssistantDialog(this);
        co_return;
    }
    if (const QString module = moduleForHomeMenu(id); !module.isEmpty()) {
        DesktopModuleRequest::open(module);
        co_return;
    }
    // Only ids that belong to no module get here. An id that is not in the default menus matches
    // nothing and the click has no effect.
    for (const HomeMenuItem &item : defaultHomeMenus())
        if (item.id == id)
            co_await pushRoute(item.route);
}

QCoro::Task<void> DesktopDashboardPage::loadRecentLists(bool forceRefresh)
{
    // An ordinary request gives way to a load already running, which will also clear the pending
    // flag. A forced one goes on and replaces it through the new generation below.
    if (m_recentLoading && !forceRefresh)
        co_return;
    // Only the newest load applies its rows and ends the busy state; a load of a session that has ended
    // meanwhile applies nothing.
    const quint64 generation = m_recentGeneration.next();
    const QString sessionToken = desktop_dashboard_page::storedToken();
    QPointer<DesktopDashboardPage> self(this);
    // To be asked after every wait, before any member is touched. If the page is gone or a newer
    // load has begun it only says yes, because the flags now belong to that load. If the token
    // changed, this load is still the newest, so nobody else would clear the flags and it does so
    // itself.
    auto stale = [&self, generation, sessionToken] {
        if (!self || !self->m_recentGeneration.isCurrent(generation))
            return true;
        if (desktop_dashboard_page::storedToken() != sessionToken) {
            self->m_recentGeneration.invalidate();
            self->m_recentLoading = false;
            self->m_recentPending = false;
            self->scheduleRebuild();
            return true;
        }
        return false;
    };
    // Without a session there is nothing to fetch. The new generation above has already cut off
    // any earlier load, so its loading flag is cleared here too.
    if (sessionToken.isEmpty()) {
        m_recentLoading = false;
        m_recentPending = false;
        co_return;
    }
    AuthResolveOptions resolveOptions;
    resolveOptions.requireStoreId = true;
    const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(resolveOptions);
    if (stale())
        co_return;
    if (auth.userId.isEmpty()) {
        m_recentPending = false;
        co_return;
    }
    // Set only once the identity is known, so the spinner stands for rows actually being fetched.
    // The earlier error goes at the same time and does not stay beside the spinner.
    m_recentLoading = true;
    m_recentError.reset();
    scheduleRebuild();

    InventoryService *shared = nullptr;
    if (AppScope *scope = AppScope::maybeOf(this))
        shared = scope->inventoryService();
    // Used when no scope or shared service is at hand. It is a local of the coroutine and so stays
    // alive across the waits below, which the raw pointer `shared` depends on.
    std::unique_ptr<InventoryService> own;
    if (!shared) {
        own = std::make_unique<InventoryService>(ApiClient::instance());
        shared = own.get();
    }
    // An account without a separate store id uses its user id as the store.
    const QString storeId = auth.storeId.isEmpty() ? auth.userId : auth.storeId;
    InventoryFetchOptions options;
    options.forceRefresh = forceRefresh;
    std::exception_ptr failure;
    json::object sold;
    json::object available;
    try {
        // Both requests are started before either is awaited, so they run side by side and the
        // total wait is about that of the slower one.
        auto soldRead = shared->fetchInventory(1, 8, QStringLiteral("sold"), storeId, auth.userId, options);
        auto availableRead = shared->fetchInventory(1, 8, QStringLiteral("available"), storeId, auth.userId, options);
        sold = co_await std::move(soldRead);
        available = co_await std::move(availableRead);
    } catch (...) {
        // The error is only kept here, so that the staleness test comes before it is shown. A load
        // that has been replaced thus drops its error just as it drops its rows.
        failure = std::current_exception();
    }
    if (stale())
        co_return;
    m_recentLoading = false;
    m_recentPending = false;
    if (failure) {
        // On failure both lists keep their earlier rows. They are replaced only when both reads
        // succeeded, so the page does not mix one fresh list with one from before.
        m_recentError = userFacingActionErrorMessage(failure, QStringLiteral("加载"));
    } else {
        m_recentSales = desktop_dashboard_page::firstRows(sold, 6);
        m_recentInbound = desktop_dashboard_page::firstRows(available, 6);
        m_recentError.reset();
    }
    scheduleRebuild();
    // Sent after a load that ran to its end, whether it succeeded or failed; a stale or guest load
    // returns earlier and sends nothing.
    Q_EMIT recentListsLoaded();
}

QCoro::Task<void> DesktopDashboardPage::openRecentList(bool isSale)
{
    QPointer<DesktopDashboardPage> self(this);
    json::object filter;
    filter["source"] = "dashboard_recent";
    filter["status"] = isSale ? "sold" : "available";
    // The filter has to be stored before the inventory module is asked to open, since it is the
    // stored value that carries the choice of sold or available over to it.
    co_await AppStorage::setJson(QStringLiteral("pendingInventoryFilter"), filter);
    if (self)
        openDesktopModule(QStringLiteral("inventory"));
}

QCoro::Task<void> DesktopDashboardPage::openStoreSettings()
{
    // Tested here as well as in buildToolbar(), because the role is read at the moment of the
    // click, and the button may have been drawn before it changed.
    if (AppStorage::isStaff()) {
        AppToast::show(this, QStringLiteral("暂无权限"), 4000);
        co_return;
    }
    co_await pushRoute(QStringLiteral("/pkg-tools/store/store"));
}

// Finds out whose shop it is, then hands name and id to the poster choice. The identity is
// resolved first, and the stored values serve as a fallback.
QCoro::Task<void> DesktopDashboardPage::showQrCode()
{
    QPointer<DesktopDashboardPage> self(this);
    AuthResolveOptions options;
    const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(options);
    if (!self)
        co_return;
    // Starts from the stored user data and lets the freshly resolved fields overwrite it, so a
    // field found in both takes the resolved value and one found only in storage is kept.
    json::object merged = AppStorage::userInfo().value_or(json::object());
    for (const auto &field : auth.userInfo)
        merged[field.key()] = field.value();
    // The resolved id wins, then the stored one. Among the fields of the user data boss_user_id
    // comes before the user's own id, so a record that carries both leads to the former.
    const QString userId = firstNonEmptyText(
        {auth.userId, AppStorage::userId(), valueText(merged.if_contains("boss_user_id")),
         valueText(merged.if_contains("user_id")), valueText(merged.if_contains("userId")), valueText(merged.if_contains("id"))},
        EmptyTexts::blankOrNull);
    // A poster cannot be made without an owner id, so an empty one is treated like a missing login
    // and leads to the login page.
    if (userId.isEmpty() || !AppStorage::isLoggedIn()) {
        co_await openLoginForGuest();
        co_return;
    }
    const json::object store = dataOf(m_cycle->parts().store);
    // The loaded store data comes first, then the user data, then storage. The last entry is never
    // empty, so the poster always gets a name.
    const QString shopName = firstNonEmptyText(
        {valueText(store.if_contains("name")), valueText(store.if_contains("store_name")),
         valueText(merged.if_contains("store_name")), valueText(merged.if_contains("shop_name")),
         desktop_dashboard_page::storedText(QStringLiteral("store_name")), QStringLiteral("我的手机店")},
        EmptyTexts::blankOrNull);
    co_await showPosterTypeSelector(shopName, userId);
}

QCoro::Task<void> DesktopDashboardPage::showPosterTypeSelector(QString shopName, QString userId)
{
    QPointer<DesktopDashboardPage> self(this);
    auto *dialog = new PosterTypeDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Attached before the dialog opens, so its result cannot be missed. The dialog deletes itself
    // on closing, so only the number is used after the wait and not the dialog.
    DialogFinished finished(dialog);
    dialog->open();
    const int choice = co_await finished;
    // A result other than the two poster types, such as a dismissed dialog, ends the process
    // quietly, as does a page that was closed in the meantime.
    if (!self || (choice != PosterTypeDialog::customer && choice != PosterTypeDialog::peer))
        co_return;
    const auto peerText = choice == PosterTypeDialog::peer ? QStringLiteral("peer") : QStringLiteral("customer");
    co_await generateShopPoster(peerText, shopName, userId);
}

// Gathers what the poster needs from the store data, the user data and storage, puts it into one
// argument object and opens the poster dialog. The texts are taken by value because they are still
// needed after a wait.
QCoro::Task<void> DesktopDashboardPage::generateShopPoster(QString shareType, QString shopName, QString userId)
{
    QPointer<DesktopDashboardPage> self(this);
    const json::object user = AppStorage::userInfo().value_or(json::object());
    json::object store = dataOf(m_cycle->parts().store);
    // Reduces the share type to two values: anything other than "peer" is treated as "customer".
    const QString type = shareType == QLatin1String("peer") ? QStringLiteral("peer") : QStringLiteral("customer");
    QString token;
    // Only the peer poster needs a share token. This is also the only wait before the arguments
    // are built, which is why the page is tested again inside this branch.
    if (type == QLatin1String("peer")) {
        if (m_hooks.resolveShareToken) {
            token = co_await m_hooks.resolveShareToken(userId);
        } else {
            const ShopShareTokenService service;
            token = co_await service.resolve(userId);
        }
        if (!self)
            co_return;
    }
    auto text = [](const json::object &map, std::string_view key) { return valueText(map.if_contains(key)); };
    using desktop_dashboard_page::storedText;
    // The owner's name falls back to the shop's name as the last choice, while phone and address
    // may stay empty.
    const QString ownerName = firstNonEmptyText({text(store, "owner_name"), text(store, "ownerName"), text(user, "name"),
                                                 text(user, "nickname"), storedText(QStringLiteral("owner_name")), shopName},
                                                EmptyTexts::blankOrNull);
    const QString phone = firstNonEmptyText({text(store, "phone"), text(store, "storePhone"), text(store, "store_phone"),
                                             text(user, "phone"), storedText(QStringLiteral("phone"))},
                                            EmptyTexts::blankOrNull);
    const QString address = firstNonEmptyText({text(store, "address"), text(store, "location"),
                                               storedText(QStringLiteral("address"))},
                                              EmptyTexts::blankOrNull);
    const QString storefront = httpsOf(firstNonEmptyText({text(store, "storefront"), text(store, "store_front"),
                                                          text(store, "front_image"), text(store, "shop_image")},
                                                         EmptyTexts::blankOrNull));
    json::object arguments;
    arguments["user_id"] = toJsonString(userId);
    arguments["shop_name"] = toJsonString(shopName);
    arguments["share_type"] = toJsonString(type);
    // A blank token leaves the key out altogether, so the receiver sees no share_token rather than
    // an empty one. Customer posters always take this way.
    if (!token.trimmed().isEmpty())
        arguments["share_token"] = toJsonString(token.trimmed());
    arguments["owner_name"] = toJsonString(ownerName);
    arguments["phone"] = toJsonString(phone);
    arguments["address"] = toJsonString(address);
    arguments["storefront"] = toJsonString(storefront);
    // Writes the chosen values back into the local store object, so that store_info agrees with
    // the top-level fields, for instance when the phone came from the user data. The copy held by
    // the load cycle is not touched.
    store["name"] = toJsonString(shopName);
    store["storefront"] = toJsonString(storefront);
    store["phone"] = toJsonString(phone);
    store["address"] = toJsonString(address);
    store["owner_name"] = toJsonString(ownerName);
    // Moved in last, since `store` must not be read once its contents have been given away.
    arguments["store_info"] = std::move(store);
    if (m_hooks.showPoster)
        co_await m_hooks.showPoster(this, std::move(arguments));
    else
        co_await showShopPosterDialog(this, std::move(arguments));
}
