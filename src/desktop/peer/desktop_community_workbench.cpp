/*
 * Shows a wall of product cards from peer shops, narrowed by city, brand and search text, with
 * ways on to a card's detail, its shop, sharing, publishing and the store settings. The
 * constructor builds the widgets and then, from the event loop, finds the store's city and loads
 * the first page. A filter change writes its member first and then starts load(true), while
 * scrolling near the end starts load(false). load() writes the items, flags and error, and
 * refresh() turns them into what is visible, so a change of state needs a refresh() after it. Each
 * request takes a generation number, and a reply of an older generation is dropped. The coroutines
 * hold a QPointer to the widget, because it can be destroyed while they wait.
 */
#include "desktop/peer/desktop_community_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/community_city_helper.h"
#include "core/routing/app_navigator.h"
#include "core/routing/desktop_module_request.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/peer/desktop_shop_workbench.h"
#include "desktop/peer/peer_card_grid.h"
#include "desktop/peer/peer_cards.h"
#include "desktop/peer/peer_detail_dialog.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"
#include "desktop/widgets/desktop_tool_back_leading.h"
#include "features/shop/data/peer_wall_records.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace desktop_community_workbench {

// Sent as the request's limit and also used to guess whether another page exists, so both uses
// have to keep the same value.
constexpr int kPageSize = 20;

// One brand chip. The code is what the request carries, the label goes through the translation,
// and the mark stands above the label. Huawei shows 华 in Chinese and HW in other languages.
struct Brand {
    const char *code;
    const char *label;
    const char *mark;
    const char *latinMark; // the mark outside Chinese; null: the mark is Latin already
};

// The order counts: the chip at index i of m_brandChips is built from entry i and later restyled
// from it. The first entry's empty code stands for no brand filter, and load() then sends no brand
// at all. Codes are read as Latin-1 and the texts as UTF-8, so a code has to stay plain ASCII.
constexpr Brand kBrands[] = {
    {"", "全部", "全", "A–Z"},      {"apple", "苹果", "苹", "A"},    {"huawei", "华为", "华", "HW"},
    {"honor", "荣耀", "荣", "HN"},  {"oppo", "OPPO", "OP", nullptr}, {"vivo", "vivo", "v", nullptr},
    {"iqoo", "iQOO", "iQ", nullptr}, {"xiaomi", "小米", "米", "Mi"},  {"redmi", "红米", "红", "R"},
    {"oneplus", "一加", "1+", nullptr}, {"samsung", "三星", "S", nullptr}, {"meizu", "魅族", "魅", "MZ"},
};

// Leaves the caption and colours out; refresh() sets both, since they depend on the language and
// on the chosen segment.
QPushButton *segment(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(32);
    return button;
}

// The two styles differ in colours only. Padding, size and weight are equal, so a button keeps its
// width when the selection moves.
void styleSegment(QPushButton *button, bool selected)
{
    button->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #FFE34D; color: #171B21; border: none; "
                                                    "border-radius: 8px; padding: 0 12px; font-size: 13px; font-weight: 700; }")
                                   : QStringLiteral("QPushButton { background: #F3F4F6; color: #6B7280; border: none; "
                                                    "border-radius: 8px; padding: 0 12px; font-size: 13px; font-weight: 700; }"));
}

// A plain function whose address the grid can take. It gives the same key that load() uses for
// m_selectedKey and for finding duplicates, so a selection matches its card.
QString itemKeyOf(const json::object &item)
{
    return peer_wall::itemKey(item);
}

} // namespace desktop_community_workbench
} // namespace

DesktopCommunityWorkbench::DesktopCommunityWorkbench(int refreshToken, bool isActive, std::function<void()> onClose,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_refreshToken(refreshToken)
    , m_isActive(isActive)
    , m_onClose(std::move(onClose))
    , m_searchDebounce(new Debouncer(320ms, this))
{
    setObjectName(QStringLiteral("desktopCommunityWorkbench"));
    buildUi();
    // refresh() leaves the brand chips alone, so a change of the scope, such as another language,
    // has to rebuild them here as well.
    new AppScopeBinding(this, [this] {
        rebuildBrandChips();
        refresh();
    });
    // Has to follow buildUi(), because it writes to the widgets through their member pointers
    // without testing them.
    refresh();
    QPointer<DesktopCommunityWorkbench> self(this);
    // The first requests start from the event loop, after the constructor has returned. With this
    // widget as the timer's context the call is dropped if the widget is destroyed before that.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("community bootstrap"));
    });
}

void DesktopCommunityWorkbench::setSearchDelay(std::chrono::milliseconds delay)
{
    m_searchDebounce->setDelay(delay);
}

// Reloads when the token differs from the stored one and the module is active. Getting token 5
// again after 5 only updates the active flag.
void DesktopCommunityWorkbench::setModuleArgs(int refreshToken, bool isActive)
{
    const int previous = m_refreshToken;
    m_refreshToken = refreshToken;
    m_isActive = isActive;
    if (refreshToken != previous && isActive)
        startDetached(load(true, true), QStringLiteral("community reload"));
}

// The one form of the city used for the query, the row match and the caption. Empty means that no
// usable city is known, which makes the same-city filter stop before any request.
QString DesktopCommunityWorkbench::activeCity() const
{
    return getComparableCommunityCity(m_storeCity);
}

void DesktopCommunityWorkbench::toast(const QString &text)
{
    AppToast::show(this, AppScope::literal(this, text));
}

// The city comes first, so that a same-city load can already use it. resolveStoreCity() swallows a
// failed account or store request, so the wall is loaded even then.
QCoro::Task<void> DesktopCommunityWorkbench::bootstrap()
{
    QPointer<DesktopCommunityWorkbench> self(this);
    co_await resolveStoreCity();
    if (self)
        co_await load(true);
}

// Looks in the local storage first and asks the server only if no city is found there. Whatever
// the outcome, m_storeCity is never replaced by an empty city.
QCoro::Task<void> DesktopCommunityWorkbench::resolveStoreCity()
{
    QPointer<DesktopCommunityWorkbench> self(this);
    // Both stored objects are merged, and "storeInfo" wins where they share a key: {a:1, b:2}
    // under "store_info" and {b:3} under "storeInfo" give {a:1, b:3}.
    json::object merged = AppStorage::getJson(QStringLiteral("store_info")).value_or(json::object());
    for (const auto &entry : AppStorage::getJson(QStringLiteral("storeInfo")).value_or(json::object()))
        merged[entry.key()] = entry.value();
    if (const QString city = peer_wall::cityOfStore(merged); !city.isEmpty()) {
        m_storeCity = city;
        co_return;
    }
    try {
        AuthResolveOptions resolve;
        // The store is looked up by user id, so a sign-in without a store id is enough.
        resolve.requireStoreId = false;
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
        if (!self || context.userId.trimmed().isEmpty())
            co_return;
        ApiGetOptions options;
        options.owner = this;
        options.query = json::object{{"user_id", toJsonString(context.userId.trimmed())}};
        options.dedupe = false;
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"),
                                                                      options);
        if (!self)
            co_return;
        json::object store;
        if (std::optional<json::object> single = ResponseParser::extractSingleMap(reply)) {
            store = std::move(*single);
        } else {
            // Tries the wrapper keys in this order and keeps the first object that is not empty;
            // an empty "store" lets "storeInfo" have its turn. The found object is copied, since
            // the pointer leads into the local value.
            const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
            for (std::string_view key : {"store", "storeInfo", "data"})
                if (const json::object *inner = memberObject(unwrapped, key); inner && store.empty())
                    store = *inner;
        }
        if (store.empty())
            co_return;
        // Saved under both names, because the merge above reads both and an old value under one of
        // them could otherwise hide the new one. The widget is checked after the two writes, as
        // nothing between them touches a member.
        co_await AppStorage::setJson(QStringLiteral("storeInfo"), store);
        co_await AppStorage::setJson(QStringLiteral("store_info"), store);
        if (!self)
            co_return;
        if (const QString city = peer_wall::cityOfStore(store); !city.isEmpty())
            m_storeCity = city;
    } catch (...) {
        // The city keeps its value; the same-city segment then asks for it.
    }
}

// With `reset` it fetches page 1 and replaces the items; without it, it fetches the next page and
// appends. The code up to the first wait already sets the flags and refreshes, so the waiting
// state shows at once.
QCoro::Task<void> DesktopCommunityWorkbench::load(bool reset, bool forceRefresh)
{
    QPointer<DesktopCommunityWorkbench> self(this);
    // Only an append is held back by a running load or by the end of the list. A reset goes
    // through, because a changed filter must not wait for the reply to the old one.
    if (!reset && (m_loading || m_loadingMore || !m_hasMore))
        co_return;
    // Without a city there is nothing to ask the server. The state is set as finished, with
    // m_hasMore false so that scrolling starts no load, and refresh() shows the page that leads to
    // the settings.
    if (m_sameCity && activeCity().isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        m_hasMore = false;
        m_error.clear();
        if (reset) {
            m_items = json::array();
            m_selectedKey.clear();
        }
        refresh();
        co_return;
    }
    // Suppose a search takes generation 7 and a brand change takes 8 before the reply comes. The
    // reply to 7 then fails isCurrent() and leaves without touching the items or flags, which now
    // belong to 8. The test is repeated after every wait in this method, together with the one for
    // a destroyed widget.
    const quint64 generation = m_loadGeneration.next();
    // m_page moves on only after a successful reply. With m_page at 3 an append asks for 4, and if
    // that fails the next attempt asks for 4 again.
    const int page = reset ? 1 : m_page + 1;
    if (reset) {
        // The old items stay in place during a reset, so the cards remain on the wall until the
        // reply replaces them; the spinner page shows only when there are none.
        m_loading = true;
        m_error.clear();
        m_hasMore = true;
    } else {
        m_loadingMore = true;
    }
    refresh();
    try {
        AuthResolveOptions resolve;
        resolve.requireStoreId = false;
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
        if (!self || !m_loadGeneration.isCurrent(generation))
            co_return;
        const QString userId = context.userId.trimmed();
        // The user id is sent in every case, as "0" when the context has none, so the wall is also
        // requested without a signed-in user.
        json::object query{{"page", page},
                           {"limit", desktop_community_workbench::kPageSize},
                           {"user_id", toJsonString(userId.isEmpty() ? QStringLiteral("0") : userId)}};
        // Kept in a local, so the query and the later match of the rows use the same city even if
        // m_storeCity changes while the request runs.
        const QString city = activeCity();
        if (m_sameCity && !city.isEmpty())
            query["city"] = toJsonString(city);
        if (!m_brandCode.isEmpty())
            query["brand"] = toJsonString(m_brandCode);
        if (!m_keyword.trimmed().isEmpty())
            query["search"] = toJsonString(m_keyword.trimmed());
        ApiGetOptions options;
        options.owner = this;
        options.query = std::move(query);
        options.dedupe = false;
        options.cacheTtl = 0ms;
        (void)forceRefresh; // no reply of the wall is ever cached, forced or not
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-tonghangquan-products.php"), options);
        if (!self || !m_loadGeneration.isCurrent(generation))
            co_return;
        const bool right = peer_wall::payloadCanViewPeerPrice(reply);
        const json::array rows = peer_wall::parseRows(reply);
        json::array fresh;
        for (const json::value &row : rows) {
            json::object item = peer_wall::normalizeProduct(row.as_object(), right);
            // Rows that normalise to nothing are left out. With the same-city filter on, each row
            // is matched here too, in addition to the city sent with the query.
            if (item.empty() || (m_sameCity && !peer_wall::matchSameCity(item, city)))
                continue;
            fresh.push_back(std::move(item));
        }
        const std::optional<bool> flag = ResponseParser::extractHasMore(reply);
        // Both flags are cleared whichever kind of load this was. A reset can overtake a running
        // append, and that append then leaves by the generation test with m_loadingMore still set.
        m_loading = false;
        m_loadingMore = false;
        m_page = page;
        // The server's own flag decides if there is one. Otherwise a full page means more, counted
        // on the raw rows and not on the kept ones: 20 rows of which 3 match the city still
        // promise another page, while 19 rows end the list.
        m_hasMore = flag.value_or(rows.size() >= std::size_t(desktop_community_workbench::kPageSize));
        m_error.clear();
        if (reset) {
            m_items = std::move(fresh);
            m_selectedKey = m_items.empty() ? QString() : peer_wall::itemKey(m_items.front().as_object());
        } else {
            // Rows can move between pages while the user scrolls, so a key that is already on the
            // wall is skipped. Items a and b followed by a page of b and c become a, b, c, and the
            // cards already shown keep their places.
            QSet<QString> keys;
            for (const json::value &item : m_items)
                if (const QString key = peer_wall::itemKey(item.as_object()); !key.isEmpty())
                    keys.insert(key);
            for (json::value &item : fresh) {
                const QString key = peer_wall::itemKey(item.as_object());
                if (keys.contains(key))
                    continue;
                keys.insert(key);
                m_items.push_back(std::move(item));
            }
        }
        refresh();
    } catch (...) {
        // A failed request that was overtaken must not put its error over the state of the newer
        // one.
        if (!self || !m_loadGeneration.isCurrent(generation))
            co_return;
        m_loading = false;
        m_loadingMore = false;
        // refresh() shows this text only when there are no items. After a failed append the cards
        // stay, and a later scroll can try again because m_hasMore is still true.
        m_error = QStringLiteral("同行圈加载失败，请重试");
        if (reset && m_items.empty())
            m_selectedKey.clear();
        refresh();
    }
}

// The flag is written before load() starts, since load() reads it for the query. A click on the
// segment already chosen starts no request.
void DesktopCommunityWorkbench::setSameCity(bool on)
{
    if (on == m_sameCity)
        return;
    m_sameCity = on;
    refresh();
    startDetached(load(true), QStringLiteral("community same city"));
}

// The selection is cleared at once, because the cards of the former brand stay until the reply
// arrives. The chips are rebuilt here, as refresh() does not restyle them.
void DesktopCommunityWorkbench::setBrandFilter(const QString &code)
{
    if (code == m_brandCode)
        return;
    m_brandCode = code;
    m_selectedKey.clear();
    rebuildBrandChips();
    refresh();
    startDetached(load(true), QStringLiteral("community brand"));
}

// The comparison is made when the delay has run out, not at the keystroke. Typing a letter and
// deleting it in time loads nothing, and neither does a trailing blank, since "vivo " is trimmed
// to the "vivo" already held.
void DesktopCommunityWorkbench::setSearchText(const QString &text)
{
    QPointer<DesktopCommunityWorkbench> self(this);
    m_searchDebounce->call([self, text] {
        if (!self || text.trimmed() == self->m_keyword)
            return;
        self->m_keyword = text.trimmed();
        self->refresh();
        startDetached(self->load(true), QStringLiteral("community search"));
    });
}

// The same test as in load(), made here so that no task is started for a signal that would have no
// effect.
void DesktopCommunityWorkbench::onScrollNearEnd()
{
    if (m_loading || m_loadingMore || !m_hasMore)
        return;
    startDetached(load(false), QStringLiteral("community next page"));
}

// Only the grid's mark changes, so this goes without a full refresh() and without stateChanged.
void DesktopCommunityWorkbench::select(const json::object &item)
{
    m_selectedKey = peer_wall::itemKey(item);
    m_grid->setSelectedKey(m_selectedKey, &desktop_community_workbench::itemKeyOf);
}

// The item is taken by value: the click handler's local ends once this coroutine is suspended,
// while the dialog is still open. The button callbacks hold copies of their own.
QCoro::Task<void> DesktopCommunityWorkbench::showDetail(json::object item)
{
    select(item);
    PeerDetailSpec spec;
    spec.title = peer_wall::first(item, {"name"});
    if (const json::array *images = memberArray(item, "imageUrls"))
        for (const json::value &image : *images)
            if (const QString text = valueText(image).trimmed(); !text.isEmpty())
                spec.images << text;
    spec.shopName = peer_wall::first(item, {"shopName"});
    // Only the parts that have text are joined, so a missing city or time leaves no stray
    // separator.
    QStringList line;
    for (const QString &text : {peer_wall::first(item, {"shopCity"}), peer_wall::first(item, {"publishTime"})})
        if (!text.isEmpty())
            line << text;
    spec.shopLine = line.join(QStringLiteral(" · "));
    QPointer<DesktopCommunityWorkbench> self(this);
    spec.onShop = [self, item] {
        if (self)
            self->openShop(item);
    };
    spec.name = peer_wall::first(item, {"name"});
    if (const json::array *specs = memberArray(item, "formattedSpecs"))
        for (const json::value &text : *specs)
            if (!valueText(text).trimmed().isEmpty())
                spec.specs << valueText(text).trimmed();
    spec.specsAsChips = true;
    spec.prices << PeerDetailPrice{QColor(0xDC, 0x26, 0x26), QStringLiteral("零售价"),
                                   peer_wall::money(peer_wall::first(item, {"retailPrice"}))};
    // The peer price is added only for a real boolean true. A missing member, a number 1 or a text
    // "true" leaves the retail price alone in the list.
    const json::value *right = member(item, "canViewPeerPrice");
    if (right && right->is_bool() && right->as_bool())
        spec.prices << PeerDetailPrice{QColor(0x16, 0xA3, 0x4A), QStringLiteral("同行价"),
                                       peer_wall::money(peer_wall::first(item, {"wholesalePrice"}))};
    spec.buttons << PeerDetailButton{QStringLiteral("查看店铺"), false, spec.onShop};
    spec.buttons << PeerDetailButton{QStringLiteral("分享商品"), true, [self, item] {
                                         if (self)
                                             self->shareProduct(item);
                                     }};
    co_await showPeerDetailDialog(this, std::move(spec));
}

// A shop cannot be opened without its user id, so such an item ends with a message. Otherwise the
// dialog is given what the card already knows: the names, the store data and this one product.
void DesktopCommunityWorkbench::openShop(const json::object &item)
{
    const peer_wall::ShopTarget target = peer_wall::resolveShopTarget(item);
    if (target.userId.isEmpty()) {
        toast(QStringLiteral("店铺信息不完整"));
        return;
    }
    DesktopShopArgs args;
    args.userId = target.userId;
    args.ownerUserId = target.ownerUserId;
    args.storeId = target.storeId;
    args.shopName = valueText(member(item, "shopName"));
    args.initialOwnerName = peer_wall::shopOwnerName(item);
    args.initialProducts.push_back(peer_wall::shopSeedProduct(item, target));
    args.initialStoreInfo = peer_wall::shopStoreInfo(item);
    startDetached(showDesktopShopDialog(this, std::move(args)), QStringLiteral("peer shop dialog"));
}

void DesktopCommunityWorkbench::shareProduct(const json::object &item)
{
    // The JSON has to travel as a single query value, and a raw & or # in a product name would cut
    // it short. "A&B" becomes A%26B and 苹 becomes %E8%8B%B9. The encoded text is pure ASCII, so
    // reading it as Latin-1 loses nothing.
    const QString data = QString::fromLatin1(QUrl::toPercentEncoding(toJsonText(peer_wall::shareProductData(item))));
    const QString route = QStringLiteral("/pkg-tools/product-share/product-share?productData=") + data;
    // The lambda captures nothing and gets the navigator and route as parameters. Parameters are
    // kept in the coroutine's frame, whereas captures would die with the temporary lambda object
    // at the end of this statement.
    if (AppNavigator *navigator = AppNavigator::of(this))
        startDetached([](QPointer<AppNavigator> nav, QString name) -> QCoro::Task<void> {
            if (nav)
                co_await nav->push(name);
        }(navigator, route), QStringLiteral("community product share"));
}

// With a user id it leads to the inventory module, where products are published; without one it
// shows a message and leads to the login page.
QCoro::Task<void> DesktopCommunityWorkbench::openPublish()
{
    QPointer<DesktopCommunityWorkbench> self(this);
    AuthResolveOptions resolve;
    resolve.requireStoreId = false;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
    if (!self)
        co_return;
    if (!context.userId.trimmed().isEmpty()) {
        DesktopModuleRequest::open(QStringLiteral("inventory"));
        co_return;
    }
    toast(QStringLiteral("请先登录"));
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pushNamed(QStringLiteral("/pages/login/login"));
}

QCoro::Task<void> DesktopCommunityWorkbench::openStoreSettings()
{
    QPointer<DesktopCommunityWorkbench> self(this);
    const std::optional<bool> saved = co_await DesktopModuleRegistry::instance().showStoreSettingsDialog(this);
    // A dialog closed without a result counts the same as one that saved nothing.
    if (!self || !saved.value_or(false))
        co_return;
    co_await resolveStoreCity();
    if (!self)
        co_return;
    // Only the same-city list depends on the city. For the full list a refresh() is enough, which
    // puts the new city into the segment's caption.
    if (m_sameCity)
        co_await load(true, true);
    else
        refresh();
}

// Runs once, from the constructor. Captions and visibility that depend on state or language are
// left to refresh() and rebuildBrandChips().
void DesktopCommunityWorkbench::buildUi()
{
    using namespace desktop_community_workbench;
    auto *toolbar = new QWidget;
    auto *toolbarColumn = new QVBoxLayout(toolbar);
    toolbarColumn->setContentsMargins(0, 0, 0, 0);
    toolbarColumn->setSpacing(10);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    // The back button exists only if the host gave a close callback.
    if (m_onClose) {
        QPushButton *back = desktopToolBackLeading([this] {
            if (m_onClose)
                m_onClose();
        }, toolbar);
        back->setObjectName(QStringLiteral("communityBack"));
        controls->addWidget(back);
    }
    m_allSegment = segment(toolbar);
    m_allSegment->setObjectName(QStringLiteral("communityAll"));
    connect(m_allSegment, &QPushButton::clicked, this, [this] { setSameCity(false); });
    controls->addWidget(m_allSegment);
    m_citySegment = segment(toolbar);
    m_citySegment->setObjectName(QStringLiteral("communitySameCity"));
    connect(m_citySegment, &QPushButton::clicked, this, [this] { setSameCity(true); });
    controls->addWidget(m_citySegment);
    m_search = new DesktopSearchField(QStringLiteral("搜索型号 / 品牌 / 颜色 / 容量 / 店铺"), 280, toolbar);
    m_search->setObjectName(QStringLiteral("communitySearch"));
    m_search->setFixedHeight(36);
    // Lifts the field's width limit, so that the expanding policy and the stretch of 1 let it fill
    // the row between the segments and the count.
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_search, &QLineEdit::textChanged, this, &DesktopCommunityWorkbench::setSearchText);
    controls->addWidget(m_search, 1);
    m_countPill = new DesktopMetricPill(QStringLiteral("商品"), QStringLiteral("0"), QColor(0x11, 0x18, 0x27), toolbar);
    m_countPill->setObjectName(QStringLiteral("communityCount"));
    controls->addWidget(m_countPill);
    auto *publish = new DesktopPrimaryButton(QStringLiteral("去发布"), appIcon(QStringLiteral("sale"), QColor(0x33, 0x33, 0x33)), toolbar);
    publish->setObjectName(QStringLiteral("communityPublish"));
    connect(publish, &QPushButton::clicked, this, [this] { startDetached(openPublish(), QStringLiteral("community publish")); });
    controls->addWidget(publish);
    m_refreshButton = new QToolButton(toolbar);
    m_refreshButton->setObjectName(QStringLiteral("communityRefresh"));
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setFixedSize(32, 32);
    m_refreshButton->setIcon(appIcon(QStringLiteral("sync"), QColor(0x37, 0x41, 0x51)));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { startDetached(load(true, true), QStringLiteral("community refresh")); });
    controls->addWidget(m_refreshButton);
    toolbarColumn->addLayout(controls);

    m_brandPanel = new QFrame(toolbar);
    m_brandPanel->setObjectName(QStringLiteral("communityBrands"));
    // The selector by object name keeps the border off the chips inside the frame, so it has to
    // match the name set above. The same holds for the notice below.
    m_brandPanel->setStyleSheet(QStringLiteral("#communityBrands { background: white; border: 1px solid #EEF0F3; border-radius: 10px; }"));
    auto *brandRow = new QHBoxLayout(m_brandPanel);
    brandRow->setContentsMargins(8, 8, 8, 8);
    brandRow->setSpacing(8);
    // Chips are appended in table order, which rebuildBrandChips() relies on. Each click handler
    // holds its own copy of the code.
    for (const Brand &brand : kBrands) {
        auto *chip = new QPushButton(m_brandPanel);
        chip->setObjectName(QStringLiteral("communityBrand_") + QString::fromLatin1(brand.code));
        chip->setFixedSize(64, 54);
        chip->setCursor(Qt::PointingHandCursor);
        const QString code = QString::fromLatin1(brand.code);
        connect(chip, &QPushButton::clicked, this, [this, code] { setBrandFilter(code); });
        m_brandChips << chip;
        brandRow->addWidget(chip);
    }
    brandRow->addStretch(1);
    toolbarColumn->addWidget(m_brandPanel);

    m_cityNotice = new QFrame(toolbar);
    m_cityNotice->setObjectName(QStringLiteral("communityCityNotice"));
    m_cityNotice->setStyleSheet(QStringLiteral("#communityCityNotice { background: #FFFBEB; border: 1px solid #FDE68A; border-radius: 10px; }"));
    auto *noticeRow = new QHBoxLayout(m_cityNotice);
    noticeRow->setContentsMargins(12, 8, 8, 8);
    auto *noticeText = new Text(QStringLiteral("同城筛选需要门店城市。请先在门店设置中完善城市信息。"), m_cityNotice);
    styleDesktopLabel(noticeText, QColor(0x92, 0x40, 0x0E), 13, 500);
    noticeRow->addWidget(noticeText, 1);
    auto *noticeAction = new DesktopGhostButton(QStringLiteral("去设置"), QIcon(), m_cityNotice);
    connect(noticeAction, &QPushButton::clicked, this, [this] { startDetached(openStoreSettings(), QStringLiteral("community settings")); });
    noticeRow->addWidget(noticeAction);
    toolbarColumn->addWidget(m_cityNotice);

    // refresh() picks the pages by number, so the order in which they are added is fixed: 0
    // spinner, 1 no city, 2 error, 3 grid, 4 empty.
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("communityBody"));
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new DesktopSpinner(28, 3, QColor(0xF5, 0x9E, 0x0B), spinnerPage), 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);

    // Equal stretches above and below keep the widgets in the middle of the page's height.
    const auto centred = [](QWidget *page, const QList<QWidget *> &widgets) {
        auto *layout = new QVBoxLayout(page);
        layout->setSpacing(10);
        layout->addStretch(1);
        for (QWidget *widget : widgets)
            layout->addWidget(widget, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    };
    auto *noCity = new QWidget;
    auto *noCityTitle = new Text(QStringLiteral("请先设置门店城市"), noCity);
    noCityTitle->setObjectName(QStringLiteral("communityNoCity"));
    styleDesktopLabel(noCityTitle, QColor(0x11, 0x18, 0x27), 16, 700);
    auto *noCityHint = new Text(QStringLiteral("同城内容按门店城市筛选"), noCity);
    styleDesktopLabel(noCityHint, QColor(0x6B, 0x72, 0x80), 13, 400);
    auto *noCityAction = new DesktopPrimaryButton(QStringLiteral("去设置门店"), appIcon(QStringLiteral("settings"), QColor(0x33, 0x33, 0x33)), noCity);
    connect(noCityAction, &QPushButton::clicked, this, [this] { startDetached(openStoreSettings(), QStringLiteral("community settings")); });
    centred(noCity, {noCityTitle, noCityHint, noCityAction});
    m_body->addWidget(noCity);

    auto *errorPage = new QWidget;
    m_errorText = new Text(errorPage);
    m_errorText->setObjectName(QStringLiteral("communityError"));
    styleDesktopLabel(m_errorText, QColor(0xDC, 0x26, 0x26), 14, 700);
    auto *retry = new DesktopPrimaryButton(QStringLiteral("重试"), appIcon(QStringLiteral("sync"), QColor(0x33, 0x33, 0x33)), errorPage);
    connect(retry, &QPushButton::clicked, this, [this] { startDetached(load(true, true), QStringLiteral("community retry")); });
    centred(errorPage, {m_errorText, retry});
    m_body->addWidget(errorPage);

    auto *gridPage = new QWidget;
    auto *gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    PeerCardGridLayout layout;
    layout.columns = &peer_wall::gridColumns;
    layout.sideMargin = 2;
    layout.textHeight = 112;
    layout.maxTile = 480;
    layout.nearEndPixels = 320;
    m_grid = new PeerCardGrid(layout, &peer_cards::paintWallCard, &peer_cards::wallPicture, gridPage);
    m_grid->setObjectName(QStringLiteral("communityGrid"));
    m_grid->setAvatarOf([](const json::object &item) { return peer_wall::first(item, {"shopAvatar"}); });
    gridColumn->addWidget(m_grid, 1);
    m_footerText = new Text(gridPage);
    m_footerText->setObjectName(QStringLiteral("communityFooter"));
    m_footerText->setAlignment(Qt::AlignCenter);
    m_footerText->setContentsMargins(0, 16, 0, 16);
    styleDesktopLabel(m_footerText, QColor(0x9C, 0xA3, 0xAF), 12, 400);
    gridColumn->addWidget(m_footerText);
    m_body->addWidget(gridPage);
    connect(m_grid, &PeerCardGrid::nearEnd, this, [this] { onScrollNearEnd(); });
    // The click's position is relative to the card, and the shop row is worked out from the tile
    // size at that moment, so the hit area follows a resized grid. A click on that row opens the
    // shop without selecting the card; anywhere else selects it and opens the detail.
    connect(m_grid, &PeerCardGrid::cardClicked, this, [this](int row, const QPoint &inCard) {
        const json::object item = m_grid->cards()->itemAt(row);
        if (peer_cards::wallShopRow(m_grid->tileSize()).contains(inCard))
            openShop(item);
        else
            startDetached(showDetail(item), QStringLiteral("community detail"));
    });

    auto *empty = new QWidget;
    m_emptyTitle = new Text(empty);
    m_emptyTitle->setObjectName(QStringLiteral("communityEmpty"));
    styleDesktopLabel(m_emptyTitle, QColor(0x11, 0x18, 0x27), 16, 700);
    m_emptyHint = new Text(empty);
    styleDesktopLabel(m_emptyHint, QColor(0x6B, 0x72, 0x80), 13, 400);
    m_emptyPublish = new DesktopPrimaryButton(QStringLiteral("去库存发布"), appIcon(QStringLiteral("inventory"), QColor(0x33, 0x33, 0x33)), empty);
    connect(m_emptyPublish, &QPushButton::clicked, this, [this] { startDetached(openPublish(), QStringLiteral("community publish")); });
    centred(empty, {m_emptyTitle, m_emptyHint, m_emptyPublish});
    m_body->addWidget(empty);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopModuleScaffold(QStringLiteral("同行圈"), QStringLiteral("大屏商品墙 · 业务与 App 一致"),
                                               new DesktopToolbarCard(toolbar), m_body, this));
    rebuildBrandChips();
}

// Has to be called when the brand or the language changes, as nothing else writes the chips' text
// and style.
void DesktopCommunityWorkbench::rebuildBrandChips()
{
    using desktop_community_workbench::kBrands;
    const AppScope *scope = AppScope::maybeOf(this);
    // Without a scope the language counts as Chinese.
    const bool chinese = !scope || scope->i18n().language() == QLatin1String("zh");
    for (int i = 0; i < m_brandChips.size(); ++i) {
        const bool selected = m_brandCode == QString::fromLatin1(kBrands[i].code);
        // Outside Chinese, honor shows HN, while oppo has no separate Latin mark and keeps OP.
        const char *mark = !chinese && kBrands[i].latinMark ? kBrands[i].latinMark : kBrands[i].mark;
        m_brandChips[i]->setText(QString::fromUtf8(mark) + QLatin1Char('\n') +
                                 AppScope::literal(this, QString::fromUtf8(kBrands[i].label)));
        m_brandChips[i]->setStyleSheet(
            selected ? QStringLiteral("QPushButton { background: #FFFBEB; border: 1px solid #FFD60A; border-radius: 10px; "
                                      "font-size: 11px; font-weight: 700; color: #171B21; }")
                     : QStringLiteral("QPushButton { background: #F9FAFB; border: 1px solid #EEF0F3; border-radius: 10px; "
                                      "font-size: 11px; color: #6B7280; }"));
    }
}

// Works out everything visible from the members and starts no request, so it may be called after
// any change of state, also when nothing differs.
void DesktopCommunityWorkbench::refresh()
{
    const QString city = activeCity();
    m_allSegment->setText(AppScope::literal(this, QStringLiteral("全部")));
    markShopText(m_citySegment, !city.isEmpty()); // the store's city after the client's caption
    m_citySegment->setText(city.isEmpty() ? AppScope::literal(this, QStringLiteral("同城"))
                                          : AppScope::t(this, QStringLiteral("sentence.sameCity"), QStringLiteral("同城·{city}"),
                                                        {{QStringLiteral("city"), city}}));
    desktop_community_workbench::styleSegment(m_allSegment, !m_sameCity);
    desktop_community_workbench::styleSegment(m_citySegment, m_sameCity);
    m_search->setPlaceholderText(AppScope::literal(this, QStringLiteral("搜索型号 / 品牌 / 颜色 / 容量 / 店铺")));
    // The plus says that further pages exist: 40 items with more to come read "40+", and a
    // finished list of 53 reads "53".
    m_countPill->setValue(QString::number(m_items.size()) + (m_hasMore ? QStringLiteral("+") : QString()));
    m_refreshButton->setEnabled(!m_loading);
    m_refreshButton->setToolTip(AppScope::literal(this, QStringLiteral("刷新")));
    const bool noCity = m_sameCity && city.isEmpty();
    m_cityNotice->setVisible(noCity);
    // The order of the tests decides. Loading and error take the page only when there are no
    // items, so a reload over 20 cards keeps the grid. A missing city comes before the error and
    // the grid, because the items then do not answer the chosen filter.
    if (m_loading && m_items.empty()) {
        m_body->setCurrentIndex(0);
    } else if (noCity) {
        m_body->setCurrentIndex(1);
    } else if (!m_error.isEmpty() && m_items.empty()) {
        m_errorText->setText(m_error);
        m_body->setCurrentIndex(2);
    } else if (!m_items.empty()) {
        m_body->setCurrentIndex(3);
    } else {
        const bool searched = !m_keyword.trimmed().isEmpty();
        m_emptyTitle->setText(searched ? QStringLiteral("未找到相关商品") : QStringLiteral("暂无同行圈商品"));
        m_emptyHint->setText(searched ? QStringLiteral("试试换个关键词") : QStringLiteral("可在库存页把商品发布到同行圈"));
        // The way to publishing is offered for an empty wall, not for a search that found nothing.
        m_emptyPublish->setVisible(!searched);
        m_body->setCurrentIndex(4);
    }
    // Many refreshes change only a flag or a caption; the comparison keeps them from handing the
    // grid the same items again.
    if (m_grid->cards()->items() != m_items)
        m_grid->setItems(m_items);
    m_grid->setSelectedKey(m_selectedKey, &desktop_community_workbench::itemKeyOf);
    // The end of the list is reported only when there are cards above the footer.
    m_grid->setFooter(m_footerText, m_loadingMore, !m_hasMore && !m_items.empty());
    // The captions and styles set above can change the buttons' size hints, so the layouts are
    // told to ask again on a later turn of the event loop. The timer is bound to this widget,
    // which makes the captured pointer valid whenever the call runs.
    QTimer::singleShot(0, this, [this] {
        for (QWidget *widget : findChildren<QPushButton *>())
            widget->updateGeometry();
        m_countPill->updateGeometry();
    });
    Q_EMIT stateChanged();
}
