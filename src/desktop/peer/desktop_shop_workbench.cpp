/*
 * Shows one user's shop as a store header, category chips, a search field and a product grid, fed
 * by a paged product read and two side reads for the store and its owner. load() is the centre: it
 * finds out whose shop is meant, reads a page, groups the merged products into a display list and
 * calls refresh(), which puts the state on the widgets. Chips are built apart by rebuildChips(),
 * so a change of categories or selection needs both calls. Overlapping loads are settled by a
 * generation number: the latest goes on, an older one stops at its next check.
 */
#include "desktop/peer/desktop_shop_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/images/thumbnail_image_loader.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/search_matcher.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/peer/peer_card_grid.h"
#include "desktop/peer/peer_cards.h"
#include "desktop/peer/peer_detail_dialog.h"
#include "desktop/peer/peer_links.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"
#include "features/shop/data/shop_pagination.h"
#include "features/shop/data/shop_product_records.h"
#include "features/shop/data/shop_share_token_service.h"
#include "features/shop/presentation/shop_poster_dialog.h"

#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {
namespace desktop_shop_workbench {

// Sent as "limit" and also given to hasMorePages, so both sides judge a full page by the same
// number.
constexpr int kPageSize = 24;

// The style is bound to the object name, so the border and radius stay on the card and do not
// reach its child widgets. With a null parent the caller must hand the card to an owner.
QFrame *whiteCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("shopCard"));
    card->setStyleSheet(QStringLiteral("#shopCard { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
    return card;
}

// `size` is in logical pixels. At size 22 and ratio 2 the pixmap has 44 x 44 device pixels, and
// since the ratio is set before painting, the drawing below still works in 22 x 22.
QPixmap initialAvatar(const QString &name, int size, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    peer_cards::paintInitialAvatar(painter, QRectF(0, 0, size, size), name, QColor(0xFB, 0xBF, 0x24),
                                   QColor(0x78, 0x35, 0x0F), 0.43);
    return pixmap;
}

QPushButton *linkButton(const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(appIcon(icon, QColor(0x6B, 0x72, 0x80)));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #374151; text-align: left; padding: 0 2px; }"
                                         "QPushButton:hover { color: #B45309; }"));
    return button;
}

// The grid's rows: the rows of the display list in the selected category.
class GridRows final : public PeerCardRows
{
public:
    // The parameters hide the members of the same name, so the moves take from the parameters.
    GridRows(std::shared_ptr<const shop_records::ShopDisplayList> display, std::vector<std::size_t> rows)
        : display(std::move(display))
        , rows(std::move(rows))
    {
    }

    int count() const override { return static_cast<int>(rows.size()); }
    // `row` is a place in the grid, not in the display list: with rows {2, 5}, row 1 reads display
    // item 5. There is no range check here, so callers keep to 0..count()-1.
    const json::object &at(int row) const override { return display->at(rows[static_cast<std::size_t>(row)]); }

    // Shared ownership keeps this list alive for the grid after a load has put a new one into
    // m_display.
    const std::shared_ptr<const shop_records::ShopDisplayList> display;
    // refresh() compares these indices with a fresh filter result to see whether the grid needs a
    // new row set.
    const std::vector<std::size_t> rows;
};

} // namespace desktop_shop_workbench
} // namespace

// Fills the state from the arguments first, then builds the widgets, then shows the state; the
// network starts later from the event loop. buildUi() already reads m_categories and m_args, so
// they must be set before it.
DesktopShopWorkbench::DesktopShopWorkbench(DesktopShopArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_searchDebounce(new Debouncer(320ms, this))
    , m_products(std::make_shared<shop_records::ShopProductList>())
    , m_display(std::make_shared<const shop_records::ShopDisplayList>())
{
    setObjectName(QStringLiteral("desktopShopWorkbench"));
    // Must come before the first isViewingOtherStore() call, which takes its target from this
    // list.
    m_candidates = shop_records::targetCandidates(m_args.userId, m_args.ownerUserId, m_args.storeId);
    // Defaults for the keys the header reads. What is handed in overwrites them key by key, so a
    // key missing there keeps its default.
    m_storeInfo = json::object{{"name", "小店"}, {"phone", ""}, {"address", ""}, {"storefront", ""}};
    // Gives the chip row an entry before the first reply. A count of 0 is left out of the chip's
    // label.
    m_categories.push_back(json::object{{"id", "all"}, {"name", "全部"}, {"count", 0}, {"server_filter_id", "all"}});
    if (!m_args.initialOwnerName.trimmed().isEmpty())
        m_ownerName = m_args.initialOwnerName.trimmed();
    if (m_args.initialStoreInfo && !m_args.initialStoreInfo->empty())
        for (const auto &entry : *m_args.initialStoreInfo)
            m_storeInfo[entry.key()] = entry.value();
    // An explicit shop name wins over the one in the store info; load() applies the same rule
    // after merging the store's reply.
    if (!m_args.shopName.trimmed().isEmpty())
        m_storeInfo["name"] = toJsonString(m_args.shopName.trimmed());
    if (!m_args.initialProducts.empty()) {
        // The active user id is set later, by bootstrap(), so this early check rests on the stored
        // user id.
        const bool other = isViewingOtherStore();
        auto rows = std::make_shared<json::array>();
        for (const json::value &value : m_args.initialProducts)
            if (const json::object *product = value.if_object())
                rows->push_back(shop_records::sanitizeForAccess(*product, other, false));
        // The products handed in are shown as given, without a merge by id.
        *m_products = shop_records::ShopProductList::normalize(std::move(rows));
        m_display = std::make_shared<const shop_records::ShopDisplayList>(shop_records::groupNewPhones(m_products));
        // Rows can be shown at once, and the refresh button is usable until the first load sets
        // the flag again.
        m_loading = false;
    }
    buildUi();
    // Needed before the refresh() below, which asks it for pictures; refreshHeaderPictures() does
    // nothing while it is null. A picture that arrives later comes back through imageReady and
    // redraws the header.
    m_headerPictures = new ThumbnailImageLoader(QSize(88, 88), this);
    connect(m_headerPictures, &ThumbnailImageLoader::imageReady, this, [this] { refreshHeaderPictures(); });
    // Chip labels are translated when the chips are created, so refresh() alone would leave them
    // in the earlier language.
    new AppScopeBinding(this, [this] {
        rebuildChips();
        refresh();
    });
    // This emits stateChanged inside the constructor, before a caller can have connected to it.
    refresh();
    QPointer<DesktopShopWorkbench> self(this);
    // A zero timer lets the constructor return first, so the load does not run on a widget its
    // creator has not yet received.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("shop bootstrap"));
    });
}

DesktopShopWorkbench::~DesktopShopWorkbench() = default;

void DesktopShopWorkbench::setSearchDelay(std::chrono::milliseconds delay)
{
    m_searchDebounce->setDelay(delay);
}

// Empty when the arguments name no target, which the rest of the class takes as the user's own
// shop.
QString DesktopShopWorkbench::primaryTargetUserId() const
{
    return m_candidates.isEmpty() ? QString() : m_candidates.first();
}

// Without a target the shop is the user's own. With target "7" and current user "7" the result is
// false; with current user "8", or with no known user, it is true. The answer decides whether
// requests go without login, whether rows are sanitized and whether the settings button shows.
bool DesktopShopWorkbench::isViewingOtherStore() const
{
    const QString target = primaryTargetUserId();
    if (target.isEmpty())
        return false;
    // The id resolved by bootstrap() has priority; the stored values below stand in until it is
    // there.
    QString current = m_activeUserId;
    if (current.isEmpty()) {
        const std::optional<json::object> info = AppStorage::userInfo();
        // Both choices below are const lvalues, so `user` binds without a copy. It may refer to
        // this object, which therefore has to live as long.
        const json::object empty;
        const json::object &user = info ? *info : empty;
        current = shop_records::normalizeUserId(shop_records::first(
            {AppStorage::userId(), AppStorage::getString(QStringLiteral("user_id")).value_or(QString()),
             shop_records::first(user, {"id"}), shop_records::first(user, {"user_id"})}));
    }
    // An unknown user counts as a visitor, so the owner's controls stay hidden until the login is
    // known.
    return current.isEmpty() || current != target;
}

QString DesktopShopWorkbench::title() const
{
    return isViewingOtherStore() ? QStringLiteral("同行小店") : QStringLiteral("我的小店");
}

QString DesktopShopWorkbench::storeName() const
{
    // refresh() compares the result with the last literal to tell the client's own words from a
    // shop's name, so a change here must be made there too.
    return shop_records::first({shop_records::first(m_storeInfo, {"name"}), m_args.shopName, QStringLiteral("Quindaroz小店")});
}

// The placeholder doubles as the mark for "no address": refresh() and openMap() compare with the
// same text.
QString DesktopShopWorkbench::displayAddress() const
{
    const QString address = shop_records::first(m_storeInfo, {"address", "location"});
    return address.isEmpty() ? QStringLiteral("暂未设置地址") : address;
}

// May be empty; refresh() then hides the phone link and callPhone() shows a toast.
QString DesktopShopWorkbench::displayPhone() const
{
    return shop_records::first(m_storeInfo, {"storePhone", "phone", "mobile"});
}

json::array DesktopShopWorkbench::products() const
{
    return m_products->toArray();
}

json::array DesktopShopWorkbench::displayItems() const
{
    return m_display->toArray();
}

// Uses the same filter as refresh(), so the order and number match the grid, but gives the full
// items rather than the ones the cards read.
json::array DesktopShopWorkbench::visibleProducts() const
{
    json::array out;
    for (std::size_t row : shop_records::visibleRows(*m_display, m_selectedCategoryId, m_categories))
        out.push_back(m_display->fullItem(row));
    return out;
}

// Looks the row up in the row set the grid holds, not in m_display, so a click resolves to the
// card that is on show.
json::object DesktopShopWorkbench::detailItem(int row) const
{
    const auto *shown = dynamic_cast<const desktop_shop_workbench::GridRows *>(m_grid->cards()->rows());
    // A row outside the range or a foreign row set falls back to the grid's own item. The copy is
    // made with the default memory resource, so it does not share that of its source.
    if (!shown || row < 0 || row >= shown->count())
        return json::object(m_grid->cards()->itemAt(row), json::storage_ptr());
    return shown->display->fullItem(shown->rows[static_cast<std::size_t>(row)]);
}

// Both the card painter and the detail dialog ask here, which keeps the two in agreement. In
// another shop the peer price needs the share type "peer".
bool DesktopShopWorkbench::peerPriceShown() const
{
    return !isViewingOtherStore() || shop_records::normalizeShareType(m_shareType) == QLatin1String("peer");
}

// The type is normalized as in ensureShareToken(), so both use one key. Gives an empty string when
// no token is held.
QString DesktopShopWorkbench::tokenFor(const QString &type) const
{
    return m_shareTokens.value(shop_records::normalizeShareType(type));
}

// Dropped while the view is hidden, so a task that ends after the overlay was left shows nothing.
void DesktopShopWorkbench::toast(const QString &text)
{
    if (isVisible())
        AppToast::show(this, AppScope::literal(this, text), 2000);
}

// Resolves the login before the first load, because load() decides through isViewingOtherStore()
// whether its requests carry it. A store id is not required, so a user without one gets this far
// too.
QCoro::Task<void> DesktopShopWorkbench::bootstrap()
{
    QPointer<DesktopShopWorkbench> self(this);
    AuthResolveOptions options;
    options.requireStoreId = false;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(options);
    // The view may have been destroyed during the wait; after each such wait the members may be
    // touched only if the pointer still holds.
    if (!self)
        co_return;
    m_activeUserId = context.userId.trimmed();
    co_await load(true);
}

// Gives the user whose shop is to be read, which need not be the logged-in one: if user 7 views
// the shop of user 12, the result is "12". Empty means neither a target nor a login was found, or
// the view is gone.
QCoro::Task<QString> DesktopShopWorkbench::resolveActiveUserId()
{
    QPointer<DesktopShopWorkbench> self(this);
    const QString target = primaryTargetUserId();
    if (!target.isEmpty())
        co_return target;
    if (m_activeUserId.isEmpty()) {
        AuthResolveOptions options;
        options.requireStoreId = false;
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve(options);
        if (!self)
            co_return QString();
        // Another task may have stored the id during the wait; the value already there is kept.
        if (m_activeUserId.isEmpty())
            m_activeUserId = context.userId.trimmed();
    }
    co_return shop_records::normalizeUserId(m_activeUserId);
}

// Tries a read twice: the first failure is swallowed, the second reaches the caller as an
// exception. The arguments are taken by value and no member is used, so the task can run on after
// the view is gone.
QCoro::Task<json::object> DesktopShopWorkbench::safeGet(QString endpoint, json::object query, bool otherStore,
                                                       std::chrono::milliseconds retryDelay, ApiReadOwner owner)
{
    ApiGetOptions options;
    options.owner = owner;
    options.query = query;
    options.dedupe = false;
    options.skipContext = true;
    // A visit to another shop sends its reads without the login.
    options.skipAuth = otherStore;
    try {
        json::object reply = co_await ApiClient::instance().get(endpoint, options);
        co_return reply;
    } catch (...) {
    }
    // The pause stands outside the handler because C++ does not allow co_await inside a catch
    // block.
    QTimer pause;
    pause.setSingleShot(true);
    // Has to start before the await, which waits for the timeout of a running timer.
    pause.start(retryDelay);
    co_await pause;
    json::object again = co_await ApiClient::instance().get(endpoint, options);
    co_return again;
}

// With `reset` it reads page one and replaces the list, categories and store data; without it, it
// adds the next page. Failures end as a message in m_error and do not reach the caller.
QCoro::Task<void> DesktopShopWorkbench::load(bool reset)
{
    QPointer<DesktopShopWorkbench> self(this);
    // Taken before the first wait, so a newer load outdates this one from the start. If a search
    // begins while page 2 is on its way, the late page 2 is dropped instead of being mixed into
    // the search result.
    const quint64 generation = m_loadGeneration.next();
    const QString userId = co_await resolveActiveUserId();
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    if (userId.isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        m_error = QStringLiteral("请先登录");
        // Without a user a fresh load empties the list, so the message gets the whole panel; a
        // next page leaves the rows in place.
        if (reset) {
            m_products = std::make_shared<shop_records::ShopProductList>();
            m_display = std::make_shared<const shop_records::ShopDisplayList>();
        }
        refresh();
        co_return;
    }
    // m_page moves on only when a page has arrived. If page 3 fails, m_page stays 2 and the next
    // attempt asks for page 3 again.
    const int page = reset ? 1 : m_page + 1;
    if (reset) {
        m_loading = true;
        m_error.clear();
        // Assumed until the reply tells otherwise, so the count pill carries a "+" in the
        // meantime.
        m_hasMore = true;
    } else {
        m_loadingMore = true;
    }
    // Shows the loading state at once: the spinner when there is nothing to show, else the earlier
    // rows stay until the reply.
    refresh();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    json::object query{{"user_id", toJsonString(userId)}, {"page", page}, {"limit", desktop_shop_workbench::kPageSize}, {"t", now}};
    const QString keyword = m_keyword.trimmed();
    if (!keyword.isEmpty()) {
        const QString search = SearchMatcher::buildServerSearchKeyword(keyword);
        // The built search text can be empty even for a keyword that is not; the parameter is then
        // left out.
        if (!search.isEmpty())
            query["search"] = toJsonString(search);
    }
    // Chips carry client ids, so the selected one is translated through the current categories.
    // "all" sends no filter.
    const QString category = shop_records::serverCategoryId(m_categories, m_selectedCategoryId);
    if (!category.isEmpty() && category != QLatin1String("all"))
        query["category_id"] = toJsonString(category);
    query["share_type"] = toJsonString(shop_records::normalizeShareType(m_shareType));
    if (const QString token = tokenFor(m_shareType); !token.isEmpty())
        query["share_token"] = toJsonString(token);
    // Fixed once for this load, so the three requests and the sanitizing below agree even if the
    // active user changes during a wait.
    const bool otherStore = isViewingOtherStore();
    const json::object sideQuery{{"user_id", toJsonString(userId)}, {"t", now}};
    // Held as optionals because a next page does not start these two reads.
    std::optional<QCoro::Task<json::object>> storeTask;
    std::optional<QCoro::Task<json::object>> userTask;
    // Side reads that nobody awaits any more finish on their own.
    const auto release = [&storeTask, &userTask] {
        if (storeTask)
            startDetached(std::move(*storeTask), QStringLiteral("shop store record"));
        if (userTask)
            startDetached(std::move(*userTask), QStringLiteral("shop owner record"));
        // Moving a task out leaves the optional filled with an emptied task, so it is reset; a
        // second call of release() then finds nothing to do.
        storeTask.reset();
        userTask.reset();
    };
    try {
        // QCoro tasks start running when they are called, so on a reset all three requests are
        // under way before the first one is awaited.
        QCoro::Task<json::object> productsTask = safeGet(QStringLiteral("/api/get-shop-products.php"), query, otherStore, m_retryDelay, ApiReadOwner::of(this));
        if (reset) {
            storeTask.emplace(safeGet(QStringLiteral("/api/get-store-simple.php"), sideQuery, otherStore, m_retryDelay, ApiReadOwner::of(this)));
            userTask.emplace(safeGet(QStringLiteral("/api/get-user-info.php"), sideQuery, otherStore, m_retryDelay, ApiReadOwner::of(this)));
        }
        // The product reply is the one the load cannot do without: its failure goes to the outer
        // handler, while the side reads below may fail quietly.
        const json::object reply = co_await std::move(productsTask);
        if (!self || !m_loadGeneration.isCurrent(generation)) {
            release();
            co_return;
        }
        // The tokens are kept for tokenFor(), so later pages and the poster can use them.
        shop_records::captureShareTokens(reply, m_shareType, m_shareTokens);
        json::object storeReply;
        json::object userReply;
        if (reset) {
            // A failed store read leaves storeReply empty and the products are still shown. The
            // same holds for the owner read below.
            try {
                storeReply = co_await std::move(*storeTask);
            } catch (...) {
            }
            // The task is used up; if it stayed, release() in the outer handler would try to
            // detach it.
            storeTask.reset();
            try {
                userReply = co_await std::move(*userTask);
            } catch (...) {
            }
            userTask.reset();
            // One check is enough for both waits, since no member is touched between them. Both
            // side tasks are finished here, so nothing has to be released.
            if (!self || !m_loadGeneration.isCurrent(generation))
                co_return;
        }
        // A first page starts a new list; a next page is merged into the list shown until the refresh below.
        std::shared_ptr<shop_records::ShopProductList> merged =
            reset ? std::make_shared<shop_records::ShopProductList>() : m_products;
        const bool peerShare = shop_records::normalizeShareType(m_shareType) == QLatin1String("peer");
        auto rows = std::make_shared<json::array>(shop_records::parseProductRows(reply));
        // Done before the rows enter the list, so the rows merged from another shop are the
        // sanitized ones.
        if (otherStore)
            for (json::value &row : *rows)
                row = shop_records::sanitizeForAccess(row.as_object(), true, peerShare);
        shop_records::ShopProductList pageProducts = shop_records::ShopProductList::normalize(std::move(rows));
        // Must be read before the merge: for a next page `merged` and m_products are the same
        // object. With 24 products shown and 20 new ones, hasMorePages gets 24 and 44; read
        // afterwards, both would be 44 and the growth would be lost.
        const qsizetype previous = static_cast<qsizetype>(m_products->size());
        // Counted before the move below empties pageProducts.
        const int rowCount = static_cast<int>(pageProducts.size());
        // A next page is merged into the list in place: the rows shown until the refresh below keep their places.
        merged->merge(std::move(pageProducts));
        const bool more = shop_records::hasMorePages(reply, rowCount, reset,
                                                     static_cast<qsizetype>(merged->size()), previous,
                                                     desktop_shop_workbench::kPageSize);
        // Built as a new list, while the grid goes on reading the earlier one until the next
        // refresh().
        auto display = std::make_shared<const shop_records::ShopDisplayList>(shop_records::groupNewPhones(merged));
        if (reset) {
            // Categories change with a first page and not with later ones, so the chips stay
            // steady while the user scrolls.
            m_categories = shop_records::buildCategories(reply, *display);
            // A selected id that the new categories lack would leave the filter without its chip,
            // so the selection goes back to "all".
            if (!shop_records::hasCategory(m_categories, m_selectedCategoryId))
                m_selectedCategoryId = QStringLiteral("all");
            const json::object store = shop_records::extractStoreMap(storeReply, shop_records::first(m_storeInfo, {"name"}));
            // Merged key by key: a key absent from the reply, or a failed read, keeps the value
            // already shown.
            for (const auto &entry : store)
                m_storeInfo[entry.key()] = entry.value();
            if (!m_args.shopName.trimmed().isEmpty())
                m_storeInfo["name"] = toJsonString(m_args.shopName.trimmed());
            // Kept in a named variable because `user` may refer into it.
            const json::value unwrapped = ResponseParser::unwrapDataMap(userReply);
            const json::object &user = objectOrEmpty(unwrapped);
            // Looks at the top level of the reply, then inside its data part, then at the name
            // already known, so a failed read does not wipe the owner.
            const QString owner = shop_records::first({shop_records::first(userReply, {"nickname", "username", "name"}),
                                                       shop_records::first(user, {"nickname", "username", "name"}), m_ownerName});
            if (!owner.isEmpty())
                m_ownerName = owner;
            const QString avatar = shop_records::https(shop_records::first(
                {shop_records::first(userReply, {"avatar", "headimgurl"}), shop_records::first(user, {"avatar", "headimgurl"}),
                 m_ownerAvatar}));
            if (!avatar.isEmpty())
                m_ownerAvatar = avatar;
        }
        m_loading = false;
        m_loadingMore = false;
        m_page = page;
        m_hasMore = more;
        m_error.clear();
        // The list and the display list made from it are replaced together, with no wait between
        // them, so refresh() cannot see one without the other.
        m_products = std::move(merged);
        m_display = std::move(display);
        // Chips need rebuilding only after a first page, the case in which the categories were
        // replaced.
        if (reset)
            rebuildChips();
        refresh();
        // A page may be too short to fill the panel, and then no scrolling would ask for the next
        // one. The check goes by checkNearEnd() and maybeLoadMore() back to load(false), and
        // repeats until the grid is filled or no page is left.
        if (m_hasMore)
            scheduleFillViewport();
    } catch (...) {
        // Comes before the check of the view: when the product read fails, the side reads may
        // still be running and have to be let go either way.
        release();
        if (!self || !m_loadGeneration.isCurrent(generation))
            co_return;
        m_loading = false;
        m_loadingMore = false;
        // With an empty display list refresh() gives the message the whole panel; otherwise it
        // becomes a banner above the visible rows. m_page is left alone, so paging can be tried
        // again.
        m_error = reset && m_display->empty() ? QStringLiteral("小店加载失败，请重试") : QStringLiteral("加载更多失败，请重试");
        refresh();
    }
}

// The grid can report its end many times while scrolling; the flags let one page run at a time.
// load() sets m_loadingMore after its first wait, and a second call that gets in before that
// outdates the first through the generation.
void DesktopShopWorkbench::maybeLoadMore()
{
    if (m_loading || m_loadingMore || !m_hasMore)
        return;
    startDetached(load(false), QStringLiteral("shop next page"));
}

// Waits one turn of the event loop, so the grid can lay out its new rows before their height is
// judged.
void DesktopShopWorkbench::scheduleFillViewport()
{
    QPointer<DesktopShopWorkbench> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_grid)
            self->m_grid->checkNearEnd();
    });
}

// Filters the loaded rows at once and then asks the server for page one of the category. A click
// on the selected chip does nothing, so it is no way to reload.
void DesktopShopWorkbench::selectCategory(const QString &id)
{
    if (id == m_selectedCategoryId)
        return;
    m_selectedCategoryId = id;
    rebuildChips();
    refresh();
    startDetached(load(true), QStringLiteral("shop category"));
}

// Builds the widgets once; texts, visibility and pictures that depend on the state come from
// refresh(). The title row exists only inside a dialog, otherwise the body goes into the workspace
// scaffold.
void DesktopShopWorkbench::buildUi()
{
    using namespace desktop_shop_workbench;
    // Created without a parent; the layout or the scaffold at the end of this method takes it
    // over.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Store header.
    QFrame *header = whiteCard(body);
    header->setFixedHeight(52);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 6, 8, 6);
    headerRow->setSpacing(10);
    m_storefront = new QLabel(header);
    m_storefront->setFixedSize(40, 40);
    m_storefront->setAlignment(Qt::AlignCenter);
    m_storefront->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 8px;"));
    m_storefront->setPixmap(appIcon(QStringLiteral("store"), QColor(0x9C, 0xA3, 0xAF)).pixmap(22, 22));
    headerRow->addWidget(m_storefront);
    m_storeNameText = new Text(header);
    m_storeNameText->setObjectName(QStringLiteral("shopStoreName"));
    styleDesktopLabel(m_storeNameText, QColor(0x11, 0x18, 0x27), 15, 700);
    // The name and the address have the same stretch factor, so they share the header's spare
    // width evenly.
    headerRow->addWidget(m_storeNameText, 3);
    m_ownerAvatarLabel = new QLabel(header);
    m_ownerAvatarLabel->setFixedSize(22, 22);
    headerRow->addWidget(m_ownerAvatarLabel);
    m_ownerText = new Text(header);
    m_ownerText->setObjectName(QStringLiteral("shopOwnerName"));
    styleDesktopLabel(m_ownerText, QColor(0x37, 0x41, 0x51), 13, 600);
    headerRow->addWidget(m_ownerText);
    m_phoneLink = linkButton(QStringLiteral("phone"), header);
    m_phoneLink->setObjectName(QStringLiteral("shopPhoneLink"));
    connect(m_phoneLink, &QPushButton::clicked, this, [this] { callPhone(); });
    headerRow->addWidget(m_phoneLink);
    m_addressLink = linkButton(QStringLiteral("store"), header);
    m_addressLink->setObjectName(QStringLiteral("shopAddressLink"));
    connect(m_addressLink, &QPushButton::clicked, this, [this] { openMap(); });
    headerRow->addWidget(m_addressLink, 3);
    auto *back = new DesktopSecondaryButton(QStringLiteral("返回"), appIcon(QStringLiteral("arrow_back"), QColor(0x37, 0x41, 0x51)), header);
    back->setObjectName(QStringLiteral("shopBack"));
    // Without a close action the button stays visible but cannot be pressed.
    back->setEnabled(static_cast<bool>(m_args.onClose));
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_args.onClose)
            m_args.onClose();
    });
    headerRow->addWidget(back);
    auto *poster = new DesktopSecondaryButton(QStringLiteral("海报"), appIcon(QStringLiteral("qr_code"), QColor(0x37, 0x41, 0x51)), header);
    poster->setObjectName(QStringLiteral("shopPoster"));
    connect(poster, &QPushButton::clicked, this, [this] { startDetached(showPosterMenu(), QStringLiteral("shop poster menu")); });
    headerRow->addWidget(poster);
    m_settingsButton = new DesktopSecondaryButton(QStringLiteral("设置"), appIcon(QStringLiteral("store"), QColor(0x37, 0x41, 0x51)), header);
    m_settingsButton->setObjectName(QStringLiteral("shopSettings"));
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { startDetached(editStore(), QStringLiteral("shop store settings")); });
    headerRow->addWidget(m_settingsButton);
    m_refreshButton = new QToolButton(header);
    m_refreshButton->setObjectName(QStringLiteral("shopRefresh"));
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setFixedSize(32, 32);
    m_refreshButton->setIcon(appIcon(QStringLiteral("sync"), QColor(0x37, 0x41, 0x51)));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { startDetached(load(true), QStringLiteral("shop refresh")); });
    headerRow->addWidget(m_refreshButton);
    column->addWidget(header);

    // Filter bar.
    QFrame *filters = whiteCard(body);
    auto *filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(12, 10, 12, 10);
    filterColumn->setSpacing(10);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    m_search = new DesktopSearchField(QStringLiteral("搜索型号 / 品牌 / 颜色 / 容量"), 280, filters);
    m_search->setObjectName(QStringLiteral("shopSearch"));
    m_search->setFixedHeight(36);
    // With no maximum width and an expanding policy the field takes the spare width of the row
    // beside the count pill.
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchRow->addWidget(m_search, 1);
    m_countPill = new DesktopMetricPill(QStringLiteral("商品"), QStringLiteral("0"), QColor(0x11, 0x18, 0x27), filters);
    m_countPill->setObjectName(QStringLiteral("shopCount"));
    searchRow->addWidget(m_countPill);
    filterColumn->addLayout(searchRow);
    auto *chips = new QScrollArea(filters);
    chips->setFixedHeight(36);
    chips->setFrameShape(QFrame::NoFrame);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the wheel and a drag of the row scroll it
    chips->setWidgetResizable(true);
    chips->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    chips->viewport()->setAutoFillBackground(false);
    m_chipHolder = new QWidget;
    m_chipHolder->setObjectName(QStringLiteral("shopChips"));
    m_chipHolder->setStyleSheet(QStringLiteral("#shopChips { background: transparent; }"));
    m_chipRow = new QHBoxLayout(m_chipHolder);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(8);
    chips->setWidget(m_chipHolder);
    filterColumn->addWidget(chips);
    column->addWidget(filters);
    // m_keyword changes when the delayed call runs, not at each key. A refresh pressed while the
    // user is still typing therefore uses the previous keyword.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        QPointer<DesktopShopWorkbench> self(this);
        m_searchDebounce->call([self, text] {
            if (!self)
                return;
            self->m_keyword = text.trimmed();
            startDetached(self->load(true), QStringLiteral("shop search"));
        });
    });

    // Product panel.
    m_panel = new QStackedWidget(body);
    m_panel->setObjectName(QStringLiteral("shopPanel"));
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new DesktopSpinner(28, 3, QColor(0xF5, 0x9E, 0x0B), spinnerPage), 0, Qt::AlignCenter);
    // The order of the addWidget calls is the page index refresh() switches by: 0 spinner, 1
    // message with retry, 2 empty text, 3 grid. A new page belongs at the end, or the numbers
    // there must follow.
    m_panel->addWidget(spinnerPage);
    auto *messagePage = new QWidget;
    auto *messageLayout = new QVBoxLayout(messagePage);
    messageLayout->addStretch(1);
    m_messageText = new Text(messagePage);
    m_messageText->setObjectName(QStringLiteral("shopMessage"));
    m_messageText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(m_messageText, QColor(0xDC, 0x26, 0x26), 14, 600);
    messageLayout->addWidget(m_messageText);
    m_retryButton = new DesktopPrimaryButton(QStringLiteral("重试"), appIcon(QStringLiteral("sync"), QColor(0x33, 0x33, 0x33)), messagePage);
    m_retryButton->setObjectName(QStringLiteral("shopRetry"));
    connect(m_retryButton, &QPushButton::clicked, this, [this] { startDetached(load(true), QStringLiteral("shop retry")); });
    messageLayout->addWidget(m_retryButton, 0, Qt::AlignCenter);
    messageLayout->addStretch(1);
    m_panel->addWidget(messagePage);
    m_emptyText = new Text(QStringLiteral("暂无上架商品"));
    m_emptyText->setObjectName(QStringLiteral("shopEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(m_emptyText, QColor(0x9C, 0xA3, 0xAF), 14, 600);
    m_panel->addWidget(m_emptyText);
    // Has no parent yet; the stacked widget takes it over when it is added as the last page.
    QFrame *gridCard = whiteCard(nullptr);
    auto *gridColumn = new QVBoxLayout(gridCard);
    gridColumn->setContentsMargins(1, 1, 1, 8);
    gridColumn->setSpacing(0);
    m_bannerText = new Text(gridCard);
    m_bannerText->setObjectName(QStringLiteral("shopBanner"));
    m_bannerText->setStyleSheet(QStringLiteral("color: #C2410C; background: #FFF7ED; padding: 8px 12px; font-size: 13px;"));
    gridColumn->addWidget(m_bannerText);
    PeerCardGridLayout layout;
    layout.columns = &shop_records::gridColumns;
    layout.sideMargin = 12;
    layout.textHeight = 102;
    layout.maxTile = 360;
    layout.nearEndPixels = 240;
    m_grid = new PeerCardGrid(
        layout,
        [this](QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state) {
            // Asked at each paint rather than stored with the rows, so a repaint is enough when
            // the answer changes.
            peer_cards::paintShopCard(painter, card, item, state, peerPriceShown());
        },
        &peer_cards::shopPicture, gridCard);
    m_grid->setObjectName(QStringLiteral("shopGrid"));
    gridColumn->addWidget(m_grid, 1);
    m_footerText = new Text(gridCard);
    m_footerText->setObjectName(QStringLiteral("shopFooter"));
    m_footerText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(m_footerText, QColor(0x9C, 0xA3, 0xAF), 12, 400);
    gridColumn->addWidget(m_footerText);
    m_panel->addWidget(gridCard);
    column->addWidget(m_panel, 1);
    connect(m_grid, &PeerCardGrid::nearEnd, this, [this] { maybeLoadMore(); });
    // detailItem() returns a copy, so the dialog keeps its product even if a load replaces the
    // rows while it is open.
    connect(m_grid, &PeerCardGrid::cardClicked, this, [this](int row, const QPoint &) {
        startDetached(showProductDetail(detailItem(row)), QStringLiteral("shop product detail"));
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_args.inDialog) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(16, 12, 10, 8);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        m_titleText = new Text(this);
        m_titleText->setObjectName(QStringLiteral("shopTitle"));
        styleDesktopLabel(m_titleText, QColor(0x11, 0x18, 0x27), 18, 700);
        m_titleStore = new Text(this);
        styleDesktopLabel(m_titleStore, QColor(0x6B, 0x72, 0x80), 12, 400);
        titles->addWidget(m_titleText);
        titles->addWidget(m_titleStore);
        titleRow->addLayout(titles, 1);
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("shopClose"));
        close->setAutoRaise(true);
        close->setIcon(appIcon(QStringLiteral("close"), QColor(0x37, 0x41, 0x51)));
        close->setToolTip(AppScope::literal(this, QStringLiteral("关闭")));
        connect(close, &QToolButton::clicked, this, [this] {
            if (m_args.onClose)
                m_args.onClose();
        });
        titleRow->addWidget(close, 0, Qt::AlignTop);
        outer->addLayout(titleRow);
        auto *bodyHolder = new QVBoxLayout;
        bodyHolder->setContentsMargins(16, 0, 16, 16);
        bodyHolder->addWidget(body, 1);
        outer->addLayout(bodyHolder, 1);
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        // The rule matches the object name set in the constructor.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#desktopShopWorkbench { background: #F3F5F9; }"));
    } else {
        DesktopWorkspaceOptions options;
        options.title = QStringLiteral("我的小店");
        options.body = body;
        options.maxWidth = 1560;
        options.contentInsets = QMargins(20, 8, 20, 14);
        options.headerShown = false;
        options.headerGap = 16;
        outer->addWidget(new DesktopWorkspaceScaffold(options, this));
    }
    // The chip row and its holder have to exist by now; this shows the categories set up before
    // buildUi().
    rebuildChips();
}

void DesktopShopWorkbench::refreshHeaderPictures()
{
    if (!m_headerPictures)
        return;
    const qreal ratio = devicePixelRatioF();
    const QString storefront = shop_records::https(shop_records::first(m_storeInfo, {"storefront"}));
    const QImage front = storefront.isEmpty() ? QImage() : m_headerPictures->image(storefront);
    if (!front.isNull()) {
        // Sized in device pixels: 40 logical pixels at ratio 1.5 make a 60 x 60 pixmap.
        QPixmap pixmap(QSize(40, 40) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 40, 40), 8, 8);
        painter.setClipPath(clip);
        const QSizeF box = QSizeF(40, 40) * ratio;
        // Scales the picture to cover the square, then cuts out its middle. A 200 x 100 picture at
        // ratio 2 has a box of 80 x 80, is scaled to 160 x 80, and the source rectangle starts at
        // x = (160 - 80) / 2 = 40.
        const QImage scaled = front.scaled(box.toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QRectF(0, 0, 40, 40), scaled,
                          QRectF((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2, box.width(), box.height()));
        // Painting is ended before the label takes a shared copy of the pixmap.
        painter.end();
        m_storefront->setPixmap(pixmap);
    } else {
        // Also puts the icon back when the store no longer has a picture.
        m_storefront->setPixmap(appIcon(QStringLiteral("store"), QColor(0x9C, 0xA3, 0xAF)).pixmap(22, 22));
    }
    const QImage avatar = m_ownerAvatar.isEmpty() ? QImage() : m_headerPictures->image(m_ownerAvatar);
    if (avatar.isNull()) {
        // The initial is drawn from the owner's name, so it has to be redrawn when a load changes
        // that name.
        m_ownerAvatarLabel->setPixmap(desktop_shop_workbench::initialAvatar(m_ownerName, 22, ratio));
        return;
    }
    QPixmap pixmap(QSize(22, 22) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 22, 22));
    painter.setClipPath(circle);
    painter.drawImage(QRectF(0, 0, 22, 22), avatar);
    painter.end();
    m_ownerAvatarLabel->setPixmap(pixmap);
}

// Throws the whole row away and builds it from m_categories and the selected id. Call it before
// refresh() when either has changed.
void DesktopShopWorkbench::rebuildChips()
{
    // Also removes the stretch at the end, which has no widget. An item taken from a layout
    // belongs to the caller, hence the delete.
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        // A chip's own click can lead here through selectCategory(), so the button must outlive
        // its signal; a direct delete would destroy it in the middle of the call.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const json::value &value : m_categories) {
        const json::object &entry = objectOrEmpty(value);
        const QString id = valueText(member(entry, "id"));
        const bool selected = id == m_selectedCategoryId;
        const qint64 count = shop_records::toInt(member(entry, "count"));
        // A category's name is the shop's, shown as it stands; "全部" and the fallback "其他" are the client's.
        const QString name = shop_records::first(entry, {"name"});
        const bool clients = id == QLatin1String("all") || name == QStringLiteral("其他");
        QString label = clients ? AppScope::literal(this, name) : name;
        // A count of 12 is added as two spaces and "12"; zero leaves the bare name.
        if (count > 0)
            label += QStringLiteral("  %1").arg(count);
        auto *chip = new QPushButton(label, m_chipHolder);
        chip->setObjectName(QStringLiteral("shopChip_") + id);
        markShopText(chip, !clients);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(30);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 1px solid #F59E0B; background: #FFFBEB; color: #92400E; "
                                                      "border-radius: 15px; padding: 0 12px; font-weight: 700; }")
                                     : QStringLiteral("QPushButton { border: 1px solid #E5E7EB; background: #F9FAFB; color: #374151; "
                                                      "border-radius: 15px; padding: 0 12px; }"));
        // The id is captured by value, since the entry it came from goes away when the categories
        // are replaced.
        connect(chip, &QPushButton::clicked, this, [this, id] { selectCategory(id); });
        m_chipRow->addWidget(chip);
    }
    // Takes the spare width, so the chips stay together at the left.
    m_chipRow->addStretch(1);
}

// Puts the whole state on the widgets, starts no request and can be called at any time after
// buildUi(). It leaves the chips alone.
void DesktopShopWorkbench::refresh()
{
    const bool other = isViewingOtherStore();
    // The title labels are created in the dialog form alone, and both at once, so one check covers
    // the two.
    if (m_titleText) {
        m_titleText->setText(title());
        if (storeName() == QStringLiteral("Quindaroz小店"))
            m_titleStore->setText(storeName());
        else
            m_titleStore->setShopText(storeName());
        m_titleStore->setVisible(!storeName().trimmed().isEmpty());
    }
    // The store's name, its owner and its address are the shop's; only the fallbacks are the client's words.
    const QString name = storeName();
    if (name == QStringLiteral("Quindaroz小店"))
        m_storeNameText->setText(name);
    else
        m_storeNameText->setShopText(name);
    if (m_ownerName.isEmpty())
        m_ownerText->setText(QStringLiteral("店长"));
    else
        m_ownerText->setShopText(m_ownerName);
    refreshHeaderPictures();
    const QString phone = displayPhone();
    m_phoneLink->setVisible(!phone.isEmpty());
    m_phoneLink->setText(phone);
    const QString address = displayAddress();
    const bool addressSet = address != QStringLiteral("暂未设置地址");
    m_addressLink->setText(addressSet ? address : AppScope::literal(this, address));
    markShopText(m_addressLink, addressSet);
    m_addressLink->setEnabled(addressSet);
    m_settingsButton->setVisible(!other);
    // Blocked while a first page loads; loading a next page does not block it, and a press then
    // outdates that page.
    m_refreshButton->setEnabled(!m_loading);
    m_refreshButton->setToolTip(AppScope::literal(this, QStringLiteral("刷新")));
    m_search->setPlaceholderText(AppScope::literal(this, QStringLiteral("搜索型号 / 品牌 / 颜色 / 容量")));
    std::vector<std::size_t> visible = shop_records::visibleRows(*m_display, m_selectedCategoryId, m_categories);
    // Counts the loaded rows of the category, not the shop's total: "24+" means 24 so far and more
    // pages to come.
    m_countPill->setValue(QString::number(visible.size()) + (m_hasMore ? QStringLiteral("+") : QString()));
    // The order matters: loading goes before an error and an error before the empty text, but both
    // need an empty display list. Rows already there are thus not replaced by a spinner or a
    // message page.
    if (m_loading && m_display->empty()) {
        m_panel->setCurrentIndex(0);
    } else if (!m_error.isEmpty() && m_display->empty()) {
        m_messageText->setText(m_error);
        m_panel->setCurrentIndex(1);
    } else if (visible.empty()) {
        m_panel->setCurrentIndex(2);
    } else {
        m_bannerText->setVisible(!m_error.isEmpty());
        m_bannerText->setText(m_error);
        m_panel->setCurrentIndex(3);
    }
    const auto *shown = dynamic_cast<const desktop_shop_workbench::GridRows *>(m_grid->cards()->rows());
    // The lists are compared by pointer, which is enough because a finished load makes a new one.
    // With nothing changed the grid keeps its row set. `visible` is moved from here, so it must
    // not be read below this point.
    if (!shown || shown->display != m_display || shown->rows != visible)
        m_grid->setRows(std::make_shared<const desktop_shop_workbench::GridRows>(m_display, std::move(visible)));
    // Repaints the cards even when the rows are the same, for example when the peer price has
    // become visible.
    m_grid->viewport()->update();
    m_grid->setFooter(m_footerText, m_loadingMore, !m_hasMore);
    // Captions translated in place change the buttons' widths: let the header lay them out again.
    QTimer::singleShot(0, this, [this] {
        for (QWidget *widget : findChildren<QPushButton *>())
            widget->updateGeometry();
        m_countPill->updateGeometry();
    });
    // Sent last, so a listener finds the widgets and the state in agreement.
    Q_EMIT stateChanged();
}

// Turns a display item into the dialog's description. A grouped item carries its single products
// in "groupItems"; their pictures are added and, for more than one, a price line each.
QCoro::Task<void> DesktopShopWorkbench::showProductDetail(json::object item)
{
    json::array group;
    if (const json::array *rows = memberArray(item, "groupItems"))
        for (const json::value &row : *rows)
            if (row.is_object())
                group.push_back(row);
    QStringList images;
    // Prefers the "images" list and falls back to the single "image" when the list is absent or
    // null. Doubles are skipped, so the order of first appearance stays and the item's own
    // pictures lead.
    const auto addImages = [&images](const json::object &product) {
        const json::value *list = member(product, "images");
        for (const QString &image : shop_records::extractImages(list && !list->is_null() ? list : member(product, "image")))
            if (!images.contains(image))
                images << image;
    };
    addImages(item);
    for (const json::value &row : group)
        addImages(row.as_object());
    PeerDetailSpec spec;
    spec.title = shop_records::first({shop_records::first(item, {"name"}), shop_records::first(item, {"model"}), QStringLiteral("商品详情")});
    spec.images = images;
    spec.name = shop_records::first({shop_records::first(item, {"name"}), QStringLiteral("--")});
    if (const json::array *specs = memberArray(item, "formattedSpecs"))
        for (const json::value &text : *specs)
            if (!valueText(text).trimmed().isEmpty())
                spec.specs << valueText(text).trimmed();
    spec.prices << PeerDetailPrice{QColor(0xDC, 0x26, 0x26), QStringLiteral("零售价"), shop_records::money(member(item, "retail"))};
    // Follows the same rule as the cards, so the dialog shows no price that the grid leaves out.
    if (peerPriceShown())
        spec.prices << PeerDetailPrice{QColor(0x25, 0x63, 0xEB), QStringLiteral("同行价"), shop_records::money(member(item, "transfer"))};
    spec.facts << qMakePair(QStringLiteral("库存"), QString::number(shop_records::toInt(member(item, "quantity"))));
    spec.facts << qMakePair(QStringLiteral("品牌"), shop_records::first(item, {"brand"}));
    spec.facts << qMakePair(QStringLiteral("型号"), shop_records::first(item, {"model"}));
    // A group of one would merely repeat the item's own price.
    if (group.size() > 1) {
        for (const json::value &value : group) {
            const json::object &row = value.as_object();
            QStringList parts;
            for (const QString &text : {shop_records::first(row, {"storage"}), shop_records::first(row, {"color"}),
                                        shop_records::first(row, {"condition_level", "condition"})})
                if (!text.isEmpty())
                    parts << text;
            // Empty parts are skipped: storage "128G" and color "黑色" without a condition give
            // "128G · 黑色". With no part at all the line is called "规格".
            spec.groupLines << qMakePair(parts.isEmpty() ? QStringLiteral("规格") : parts.join(QStringLiteral(" · ")),
                                         shop_records::money(member(row, "retail")));
        }
    }
    co_await showPeerDetailDialog(this, std::move(spec));
}

// The choice between poster types is offered for the user's own shop; for another shop the poster
// is the customer one.
QCoro::Task<void> DesktopShopWorkbench::showPosterMenu()
{
    QPointer<DesktopShopWorkbench> self(this);
    if (isViewingOtherStore()) {
        co_await openPoster(QStringLiteral("customer"));
        co_return;
    }
    const std::optional<QString> chosen = co_await peer_links::choosePosterType(this);
    // No choice means the menu was closed, and no poster follows.
    if (!self || !chosen)
        co_return;
    co_await openPoster(*chosen);
}

// Returns the held token at once and asks the service for the type "peer" alone. Other types may
// come back empty, and the poster then opens without a token.
QCoro::Task<QString> DesktopShopWorkbench::ensureShareToken(QString type)
{
    QPointer<DesktopShopWorkbench> self(this);
    const QString shareType = shop_records::normalizeShareType(type);
    const QString held = tokenFor(shareType);
    if (!held.isEmpty() || shareType != QLatin1String("peer"))
        co_return held;
    const QString userId = co_await resolveActiveUserId();
    if (!self || userId.isEmpty())
        co_return QString();
    // The service lives in this task, so a view closed meanwhile leaves nothing dangling.
    const ShopShareTokenService service;
    const QString token = co_await service.resolve(userId);
    // The token is still handed back when the view is gone, but it can no longer be stored.
    if (!self)
        co_return token;
    // Kept for the next poster and for the product requests, which read it through tokenFor().
    if (!token.isEmpty())
        m_shareTokens.insert(QStringLiteral("peer"), token);
    co_return token;
}

// Collects the shop's data for the poster dialog. Both waits come before the members are read, so
// the arguments show the state at the moment of opening.
QCoro::Task<void> DesktopShopWorkbench::openPoster(QString type)
{
    QPointer<DesktopShopWorkbench> self(this);
    const QString userId = co_await resolveActiveUserId();
    if (!self)
        co_return;
    if (userId.isEmpty()) {
        toast(QStringLiteral("店铺信息不完整"));
        co_return;
    }
    const QString shareType = shop_records::normalizeShareType(type);
    const QString token = co_await ensureShareToken(shareType);
    if (!self)
        co_return;
    const auto text = [](const QString &value) { return json::value(toJsonString(value)); };
    json::object arguments;
    // Each value is given under both spellings, with underscore and in camel case, so a reader of
    // either finds it. Keep the pairs equal.
    arguments["user_id"] = text(userId);
    arguments["userId"] = text(userId);
    arguments["share_type"] = text(shareType);
    arguments["shareType"] = text(shareType);
    if (!token.isEmpty()) {
        arguments["share_token"] = text(token);
        arguments["shareToken"] = text(token);
    }
    arguments["shop_name"] = text(storeName());
    arguments["shopName"] = text(storeName());
    arguments["owner_name"] = text(m_ownerName);
    arguments["ownerName"] = text(m_ownerName);
    // A copy, so a load that finishes later does not alter the open poster's data.
    arguments["store_info"] = m_storeInfo;
    arguments["storeInfo"] = m_storeInfo;
    co_await showShopPosterDialog(this, std::move(arguments));
}

void DesktopShopWorkbench::openMap()
{
    const QString address = displayAddress();
    if (address.isEmpty() || address == QStringLiteral("暂未设置地址")) {
        toast(QStringLiteral("暂未设置地址"));
        return;
    }
    // When the link cannot be opened, the address goes to the clipboard with a toast, so the click
    // still has a result.
    if (!peer_links::open(peer_links::mapSearchUrl(address)))
        peer_links::copyWithToast(this, address, QStringLiteral("地址已复制"));
}

void DesktopShopWorkbench::callPhone()
{
    const QString phone = displayPhone();
    if (phone.isEmpty()) {
        toast(QStringLiteral("暂未设置电话"));
        return;
    }
    // Built from its parts instead of parsed from one string, so QUrl treats the whole number as
    // the path of a tel address. A failed open ends in a copy, as in openMap().
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(phone);
    if (!peer_links::open(url))
        peer_links::copyWithToast(this, phone, QStringLiteral("电话已复制"));
}

QCoro::Task<void> DesktopShopWorkbench::editStore()
{
    QPointer<DesktopShopWorkbench> self(this);
    const std::optional<bool> saved = co_await DesktopModuleRegistry::instance().showStoreSettingsDialog(this);
    // A dialog closed without a result counts as not saved. After a save, a first-page load reads
    // the store record again along with the products.
    if (self && saved.value_or(false))
        co_await load(true);
}

// Shows the workbench in a dialog and completes when that dialog is finished. Any onClose the
// caller put into `args` is replaced.
QCoro::Task<void> showDesktopShopDialog(QWidget *parent, DesktopShopArgs args)
{
    const auto sizeRule = [](const QSize &window, int) {
        // Leaves a margin of 48 x 36 around the card. A 1920 x 1080 window has room for 1872 x
        // 1044 and gives 1380 x 900; a 900 x 600 window gives 852 x 564, because the outer qMin
        // lets the room win over the lower bounds 1000 and 620.
        const QSize room = window - QSize(48, 36);
        return QSize(qMin(room.width(), qBound(1000, room.width(), 1380)), qMin(room.height(), qBound(620, room.height(), 900)));
    };
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(parent, QString(), QString(), sizeRule);
    dialog->setObjectName(QStringLiteral("desktopShopDialog"));
    // The workbench brings its own title row and close button in a dialog, so the frame's header
    // would be a second one.
    if (QWidget *header = dialog->card()->findChild<QWidget *>(QStringLiteral("desktopDialogHeader")))
        header->hide();
    dialog->card()->setStyleSheet(QStringLiteral("#desktopDialogCard { background: #F3F5F9; border-radius: 16px; }"));
    dialog->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    // Both fields must be set before `args` is moved into the workbench, whose constructor reads
    // them while it builds its widgets.
    args.inDialog = true;
    // Captures a guarded pointer by value, so a late call after the dialog is gone does nothing.
    // The reject() ends the wait below.
    args.onClose = [dialog] {
        if (dialog)
            dialog->reject();
    };
    dialog->bodyLayout()->addWidget(new DesktopShopWorkbench(std::move(args), dialog), 1);
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // The dialog may have been destroyed with its parent during the wait. Its deletion takes the
    // workbench with it, as the dialog is the workbench's parent.
    if (dialog)
        dialog->deleteLater();
}
