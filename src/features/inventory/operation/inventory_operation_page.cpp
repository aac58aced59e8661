#include "features/inventory/operation/inventory_operation_page.h"

#include "core/auth/staff_permission.h"
#include "core/images/app_image_url.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_keyboard_lift.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/detail/product_detail_view.h"
#include "features/inventory/operation/entry_select_menu.h"
#include "features/inventory/operation/inventory_detail_loader.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace inventory_operation;

namespace {
namespace inventory_operation_page {

// Shows the inline message too, so a message set in a mode without a body hook is still visible;
// an empty message adds no card.
QWidget *titledStandIn(const QString &title, const QString &message, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("inventoryOperationStandIn"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *heading = new Text(title, body);
    heading->setObjectName(QStringLiteral("inventoryOperationStandInTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #333333;"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    if (!message.isEmpty())
        layout->addWidget(InventoryOperationPage::messageCard(message, body));
    layout->addStretch(1);
    return body;
}

// The body's scrolling list: the body itself or the first one inside it.
QScrollArea *scrollAreaOf(QWidget *body)
{
    if (auto *scroll = qobject_cast<QScrollArea *>(body))
        return scroll;
    // Null when the body does not scroll; rebuildNow checks for that on saving and on restoring
    // the position.
    return body->findChild<QScrollArea *>();
}

} // namespace inventory_operation_page
} // namespace

// A function-local static is created on first use, so hooks can be registered at start-up without
// depending on the order of initialisation between source files. The reference lets callers assign
// single hooks in place.
InventoryStockInHooks &InventoryOperationHooks::stockIn()
{
    static InventoryStockInHooks hooks;
    return hooks;
}

InventorySaleModeHooks &InventoryOperationHooks::saleModes()
{
    static InventorySaleModeHooks hooks;
    return hooks;
}

// Assigns fresh values into the same objects, so references obtained earlier stay valid and see
// the empty hooks.
void InventoryOperationHooks::resetForTesting()
{
    stockIn() = InventoryStockInHooks{};
    saleModes() = InventorySaleModeHooks{};
}

InventoryOperationPage::InventoryOperationPage(QString routePath, RouteQuery query, QWidget *parent)
    : QWidget(parent)
    , m_route(std::move(routePath), std::move(query))
    , m_state(new InventoryOperationState(this))
    , m_scan([](QWidget *parentWidget, QString purpose) { return openAppScanPage(parentWidget, std::move(purpose)); })
    , m_fieldScan([](QWidget *parentWidget, QString purpose, LocalTextRecognitionValueKind kind) {
        return openAppScanPage(parentWidget, std::move(purpose), {}, AppScanProfile::inventorySearch, kind);
    })
    , m_messageClearTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("inventoryOperationPage"));
    // A QWidget subclass paints a style sheet background only with this attribute; updateAppBar
    // sets the colours by object name.
    setAttribute(Qt::WA_StyledBackground, true);
    m_messageClearTimer->setSingleShot(true);
    m_messageClearTimer->setInterval(2000);
    // Clears only the text the timer was started for. If "A" is shown and "B" is put into the
    // state one second later, the timeout compares "B" with "A" and leaves "B" standing.
    connect(m_messageClearTimer, &QTimer::timeout, this, [this] {
        if (m_state->inlineMessage == m_pendingClearText)
            m_state->update([this] { m_state->inlineMessage.clear(); });
    });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("inventoryOperationAppBar"));
    m_appBar->setAttribute(Qt::WA_StyledBackground, true);
    m_appBar->setFixedHeight(48);
    auto *bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    m_backButton = new QToolButton(m_appBar);
    m_backButton->setObjectName(QStringLiteral("inventoryOperationBack"));
    m_backButton->setFixedSize(56, 48);
    m_backButton->setIcon(appIcon(QStringLiteral("arrow_back"), QColor(0x33, 0x33, 0x33)));
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        // An open sale drawer takes the click before any navigation, so the arrow never leaves the
        // page while the drawer is open, even when no close hook is set.
        if (m_route.isNewPhoneDetail() && m_state->saleDrawerOpen) {
            if (const auto &close = InventoryOperationHooks::saleModes().closeNewPhoneDrawers)
                close(*this);
            return;
        }
        if (m_route.isEntryMode())
            handleEntryBack();
        else
            pop();
    });
    AppPageBack::markBackControl(m_backButton);
    bar->addWidget(m_backButton);
    m_title = new QLabel(m_appBar);
    m_title->setObjectName(QStringLiteral("inventoryOperationTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #222222;"));
    bar->addWidget(m_title, 1);
    // As wide as the back button, and shown or hidden together with it, so the stretched title
    // between them stays centred in the bar.
    m_trailingBox = new QWidget(m_appBar);
    m_trailingBox->setFixedSize(56, 48);
    bar->addWidget(m_trailingBox);
    root->addWidget(m_appBar);

    m_bodyHost = new QVBoxLayout;
    m_bodyHost->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_bodyHost, 1);
    m_bottomHost = new QVBoxLayout;
    m_bottomHost->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_bottomHost);

    // Connected before initState, so state changes made there queue a rebuild. The direct
    // rebuildNow below clears the flag, and the queued call then finds nothing to do.
    connect(m_state, &InventoryOperationState::changed, this, &InventoryOperationPage::scheduleRebuild);
    initState();
    rebuildNow();
}

InventoryOperationPage::~InventoryOperationPage()
{
    // A lift left by the new-phone drawer must not outlive the page.
    AppKeyboardLift::set(0);
}

// Runs inside the constructor: hooks called directly from here get a page that has no body yet and
// no navigator set through setNavigator.
void InventoryOperationPage::initState()
{
    InventoryOperationState &s = *m_state;
    const QString productId = m_route.productId();
    if (!productId.isEmpty())
        s.productId->setText(productId);
    const QString salePrice = m_route.value("sale_price").value_or(QString()).trimmed();
    if (!salePrice.isEmpty())
        s.salePrice->setText(salePrice);

    // Connected before the prefill hook runs, so field changes made by prefilling reach the
    // handler as well. The hook is read at each change, not captured.
    for (InventoryTextValue *controller : s.entryFormControllers()) {
        connect(controller, &InventoryTextValue::textChanged, this, [this] {
            if (const auto &changed = InventoryOperationHooks::stockIn().handleEntryFieldChanged)
                changed(*this);
        });
    }

    if (m_route.isEntryMode()) {
        if (const auto &prefill = InventoryOperationHooks::stockIn().prefillEntryDefaults)
            prefill(*this);
        if (const auto &bootstrap = InventoryOperationHooks::stockIn().bootstrapEntryOptions)
            bootstrap(*this);
        // An accessory edit starts on the form, and handleEntryBack and showsCustomBackArrow leave
        // it out for the same reason: there is no step 1 to return to. Set after the hooks, so it
        // has the last word on the step.
        if (m_route.isAccessoryEdit())
            s.entryStep = 2;
    }

    // The detached loads may still be running when the page is closed; they get this guarded
    // pointer instead of `this`.
    QPointer<InventoryOperationPage> self(this);
    if (m_route.isSaleSuccess()) {
        s.saleSuccessData = decodeQueryMap(m_route.value("saleData"));
        s.saleSuccessProduct = decodeQueryMap(m_route.value("productInfo"));
        // The store name is looked up for the user named by the route; the acting user is asked
        // for only when the route carries none of these keys.
        const std::optional<QString> user = m_route.firstPresent({"targetUserId", "userId", "user_id"});
        QTimer::singleShot(0, this, [self, user] {
            if (self)
                startDetached(InventoryDetailLoader::loadStoreName(self, user ? *user : InventoryIdentity::resolveUserId(), false),
                              QStringLiteral("sale success store name"));
        });
    }

    s.newPhoneBrand = decodeRouteText(m_route.value("brand"));
    s.newPhoneModel = decodeRouteText(m_route.value("model"));
    s.newPhoneCategoryId = m_route.firstNonEmpty({"category_id", "categoryId"});

    // The preview must be sanitised before anything reads it: the seed, the owner fields and the
    // new-phone hook below all take their values from it.
    json::object preview = m_route.readRoutePreviewDetail();
    if (isViewingOtherProductForShare())
        preview = InventoryDetailLoader::sanitizePublicDetail(m_route, preview);
    const json::object seed =
        InventoryDetailLoader::readInitialDetailSeed(*this, productId, preview, QDateTime::currentMSecsSinceEpoch());

    // Route values win over the preview, and the preview over the seed; the avatar follows the
    // same order.
    s.ownerName = firstNonEmptyText({decodeRouteText(m_route.value("ownerName")),
                                     decodeRouteText(m_route.value("owner_name")),
                                     firstNonEmptyText(preview, {"owner_name", "nickname"}, EmptyTexts::blankOrNull),
                                     firstNonEmptyText(seed, {"owner_name", "nickname"}, EmptyTexts::blankOrNull)},
                                    EmptyTexts::blankOrNull);
    s.ownerAvatar = AppImageUrl::resolveMediaUrl(
        firstNonEmptyText({decodeRouteText(m_route.value("ownerAvatar")),
                           decodeRouteText(m_route.value("owner_avatar")),
                           firstNonEmptyText(preview, {"owner_avatar"}, EmptyTexts::blankOrNull),
                           firstNonEmptyText(seed, {"owner_avatar"}, EmptyTexts::blankOrNull)},
                          EmptyTexts::blankOrNull));
    // Ranks the kind of key above the source: an explicit owner in the seed beats a plain user_id
    // in the preview. With user_id=7 in the preview and boss_user_id=5 in the seed, the result is
    // 5. Store ids are the last resort. The result is later a candidate in
    // InventoryIdentity::resolveProductOwnerUserId.
    s.ownerUserId = normalizeUserId(firstNonEmptyText({
        m_route.firstNonEmpty({"ownerUserId", "owner_user_id", "boss_user_id"}),
        firstNonEmptyText(preview, {"boss_user_id", "owner_user_id", "ownerUserId"}, EmptyTexts::blankOrNull),
        firstNonEmptyText(seed, {"boss_user_id", "owner_user_id", "ownerUserId"}, EmptyTexts::blankOrNull),
        firstNonEmptyText(preview, {"user_id"}, EmptyTexts::blankOrNull),
        firstNonEmptyText(seed, {"user_id"}, EmptyTexts::blankOrNull),
        m_route.firstNonEmpty({"targetUserId", "userId", "user_id", "targetStoreId", "storeId", "store_id"}),
    }, EmptyTexts::blankOrNull));
    s.initialDetailSeed = seed;

    // Called after brand, model and category have been read from the route, so the hook can see
    // them in the state.
    if (m_route.isNewPhoneDetail()) {
        if (const auto &hydrate = InventoryOperationHooks::saleModes().hydrateNewPhoneRouteSeed)
            hydrate(*this, preview);
    }

    // A load needs something to ask for: a product id or, on the sale detail page alone, a sale
    // record id. Without either the page keeps what the route gave it.
    const bool armed = m_route.loadsDetail()
                       && (!productId.isEmpty()
                           || (m_route.isSaleDetailPage() && !InventoryDetailLoader::saleRecordIdForDetail(*this).isEmpty()));
    if (armed) {
        // Applied at once, so the first body built by the constructor already shows the seed.
        if (!seed.empty())
            InventoryDetailLoader::applyPreviewDetail(*this, seed);
        // A direct call would run the start of the load inside the constructor, before the creator
        // can connect to detailLoadFinished or set a navigator.
        QTimer::singleShot(0, this, [self] {
            if (self)
                startDetached(self->loadDetail(), QStringLiteral("inventory detail"));
        });
    }
    // Independent of the detail load above: the list is requested even when the route has no
    // product id.
    if (m_route.isNewPhoneDetail()) {
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            if (const auto &load = InventoryOperationHooks::saleModes().loadNewPhoneItems)
                load(*self);
        });
    }
}

// The page may be destroyed during the wait, so after co_await only `self` is used, and the signal
// is sent only if the page is still there.
QCoro::Task<void> InventoryOperationPage::loadDetail()
{
    const QPointer<InventoryOperationPage> self(this);
    co_await InventoryDetailLoader::load(self);
    if (self)
        Q_EMIT self->detailLoadFinished();
}

// The new-phone list reloads on every return. The detail and add-sale pages reload only when the
// stored refresh flag is set, so looking at a page above and coming back costs no request.
void InventoryOperationPage::didPopNext()
{
    if (m_route.isNewPhoneDetail()) {
        if (const auto &load = InventoryOperationHooks::saleModes().loadNewPhoneItems)
            load(*this);
        return;
    }
    if (m_route.isProductDetailPage() || m_route.isSaleDetailPage() || m_route.isAddSale()) {
        if (AppStorage::getBool(QString(StorageKeys::needRefreshInventory)).value_or(false))
            startDetached(loadDetail(), QStringLiteral("inventory detail reload"));
    }
}

QString InventoryOperationPage::literal(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

QString InventoryOperationPage::translate(const QString &key, const QString &chineseFallback) const
{
    return AppScope::t(this, key, chineseFallback);
}

// False while the page is not yet inside a scope.
bool InventoryOperationPage::isUyghur() const
{
    const AppScope *scope = AppScope::maybeOf(this);
    return scope && scope->i18n().language() == QLatin1String("ug");
}

// Stopping the timer first keeps the timeout of an earlier message from touching this one; each
// call gives its own text the full two seconds.
void InventoryOperationPage::showTransientInlineMessage(const QString &text)
{
    cancelMessageAutoClearTimer();
    m_state->update([&] { m_state->inlineMessage = text; });
    m_pendingClearText = text;
    m_messageClearTimer->start();
}

// The message on screen then stays until something else replaces or clears it.
void InventoryOperationPage::cancelMessageAutoClearTimer()
{
    m_messageClearTimer->stop();
}

QWidget *InventoryOperationPage::messageCard(const QString &text, QWidget *parent)
{
    auto *card = new Text(text, parent);
    card->setObjectName(QStringLiteral("inventoryOperationMessageCard"));
    card->setWordWrap(true);
    card->setStyleSheet(QStringLiteral("background: #FFF4E5; color: #8A5300; font-size: 12px; border-radius: 12px; "
                                       "padding: 12px;"));
    return card;
}

// Reads the stored record on every call, so a changed right takes effect at the next check.
bool InventoryOperationPage::hasPermission(std::string_view key)
{
    return resolveStaffPermission(AppStorage::userInfo(), key);
}

bool InventoryOperationPage::isViewingOtherProductForShare() const
{
    return InventoryIdentity::isViewingOtherProduct(m_route, *m_state);
}

// Goes back when there is a page below. A page opened as the first one has nothing to return to,
// so the inventory page is opened by name instead.
void InventoryOperationPage::handleEditPermissionDenied()
{
    AppToast::show(this, translate(QStringLiteral("common.noPermission"), QStringLiteral("无权限")));
    if (canPop()) {
        pop();
        return;
    }
    if (AppNavigator *nav = navigator())
        nav->pushNamedAndRemoveUntil(QStringLiteral("/pages/inventory/inventory"), nullptr);
}

// On step 2 this never closes the page: it returns whether or not the step could be changed.
void InventoryOperationPage::handleEntryBack()
{
    if (m_route.isEntryMode() && m_state->entryStep == 2 && !m_route.isAccessoryEdit()) {
        // The hook replaces the whole built-in reaction, including its check of `busy`, so it has
        // to decide for itself what happens during a submission.
        if (const auto &back = InventoryOperationHooks::stockIn().returnToEntryStepOne) {
            back(*this);
        } else if (!m_state->busy) {
            m_state->update([this] { m_state->entryStep = 1; });
        }
        return;
    }
    pop();
}

void InventoryOperationPage::markProductImageInvalid(const QString &url)
{
    // The set holds resolved addresses, so a lookup must resolve its address in the same way to
    // find a match.
    const QString resolved = AppImageUrl::resolveMediaUrl(url);
    if (resolved.isEmpty() || m_state->failedImageUrls.contains(resolved))
        return;
    QPointer<InventoryOperationPage> self(this);
    // Put off because a failure can be reported while a body is being built. Two reports of one
    // picture may both be queued; the second finds the address in the set and causes no further
    // rebuild.
    QTimer::singleShot(0, this, [self, resolved] {
        if (!self || self->m_state->failedImageUrls.contains(resolved))
            return;
        self->m_state->update([&] { self->m_state->failedImageUrls.insert(resolved); });
    });
}

// A navigator that was set explicitly wins. The QPointer turns null when that navigator is
// destroyed, and the lookup through the widget takes over again.
AppNavigator *InventoryOperationPage::navigator() const
{
    return m_navigator ? m_navigator.data() : AppNavigator::of(this);
}

void InventoryOperationPage::setNavigator(AppNavigator *navigator)
{
    m_navigator = navigator;
}

// False tells the caller that nothing was opened.
bool InventoryOperationPage::pushNamed(const QString &route)
{
    AppNavigator *nav = navigator();
    if (!nav)
        return false;
    nav->pushNamed(route);
    return true;
}

bool InventoryOperationPage::canPop() const
{
    const AppNavigator *nav = navigator();
    return nav && nav->canPop();
}

void InventoryOperationPage::pop()
{
    if (AppNavigator *nav = navigator())
        nav->pop();
}

// Empty on the product detail page, where updateAppBar hides the bar.
QString InventoryOperationPage::appBarTitle() const
{
    if (m_route.isProductDetailPage())
        return {};
    if (m_route.isEntryMode())
        return m_route.entryAppBarTitle(m_route.entryProductType(m_state->editProductType, m_state->productDetail));
    if (m_route.isNewPhoneDetail()) {
        // The outer trim removes the separator when one part is missing: brand "A" with no model
        // gives "A", and two empty parts give "", which falls through to the route's own title.
        const QString joined =
            QStringList{m_state->newPhoneBrand.trimmed(), m_state->newPhoneModel.trimmed()}.join(QLatin1Char(' ')).trimmed();
        if (!joined.isEmpty())
            return joined;
    }
    const InventoryPageTitle title = m_route.titleOf();
    return title.key.isEmpty() ? title.text : translate(title.key, title.text);
}

// Names the two cases in which the arrow has work inside the page. updateAppBar then shows it even
// if there is no page below; the conditions must match those of the click handler and
// handleEntryBack.
bool InventoryOperationPage::showsCustomBackArrow() const
{
    if (m_route.isEntryMode() && m_state->entryStep == 2 && !m_route.isAccessoryEdit())
        return true;
    return m_route.isNewPhoneDetail() && m_state->saleDrawerOpen;
}

// The constructor may run before the page has a scope, so the binding waits for a show event. It
// happens once; as long as no scope is found, the next show tries again. The rebuild renews texts
// that were made without the scope.
void InventoryOperationPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_scopeBound)
        return;
    if (AppScope *scope = AppScope::maybeOf(this)) {
        m_scopeBound = true;
        connect(scope, &AppScope::changed, this, &InventoryOperationPage::scheduleRebuild);
        scheduleRebuild();
    }
}

// Several changes within one event give a single rebuild: the first sets the flag and the others
// return early.
void InventoryOperationPage::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuildNow in the meantime has cleared the flag, and the queued call would only
        // repeat its work.
        if (m_rebuildScheduled)
            rebuildNow();
    });
}

void InventoryOperationPage::updateAppBar()
{
    m_appBar->setVisible(!m_route.isProductDetailPage());
    m_title->setText(literal(appBarTitle())); // the page rebuilds when the language changes
    const bool custom = showsCustomBackArrow();
    // The arrow is hidden when a click could neither do something inside the page nor close it.
    m_backButton->setVisible(custom || canPop());
    m_trailingBox->setVisible(custom || canPop());
    QString background = QStringLiteral("#F5F6F8");
    if (m_route.isSaleDetailPage())
        background = QStringLiteral("#FFF8E1");
    else if (m_route.isEntryMode() || m_route.isAddSale())
        background = QStringLiteral("#FFFFFF");
    else if (m_route.isInventoryDetailMode())
        background = QStringLiteral("#EEF2F6");
    // The sale detail bar takes the page's colour, the other bars are white. The selectors name
    // the two widgets, so the colours do not spread to their children.
    setStyleSheet(QStringLiteral("#inventoryOperationPage { background: %1; } #inventoryOperationAppBar { background: %2; }")
                      .arg(background, m_route.isSaleDetailPage() ? background : QStringLiteral("#FFFFFF")));
}

void InventoryOperationPage::rebuildNow()
{
    // Cleared before building, so a state change made while the body is being built queues another
    // rebuild and is not lost.
    m_rebuildScheduled = false;
    updateAppBar();
    // A rebuild keeps the reader's place: the owner's name or a picture arriving must not scroll the body back.
    int scrolled = 0;
    // Must be read before the old body is let go below.
    if (m_body) {
        if (const QScrollArea *scroll = inventory_operation_page::scrollAreaOf(m_body))
            scrolled = scroll->verticalScrollBar()->value();
    }
    if (m_body) {
        m_bodyHost->removeWidget(m_body);
        // The rebuild can start from a signal of a widget inside this body; deleting it at once
        // would destroy the sender while its handler is still running.
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_bottomBar) {
        m_bottomHost->removeWidget(m_bottomBar);
        m_bottomBar->deleteLater();
        m_bottomBar = nullptr;
    }
    m_body = buildBody();
    if (m_body) {
        m_bodyHost->addWidget(m_body);
        // A new scroll area has no range until it is laid out, and setting 480 now would be cut
        // down to 0, so the value is set one turn later. A body that was at the top needs no
        // restoring.
        if (QScrollArea *scroll = scrolled > 0 ? inventory_operation_page::scrollAreaOf(m_body) : nullptr) {
            const QPointer<QScrollArea> target(scroll);
            QTimer::singleShot(0, scroll, [target, scrolled] {
                if (target)
                    target->verticalScrollBar()->setValue(scrolled);
            });
        }
    }
    const InventoryStockInHooks &stockIn = InventoryOperationHooks::stockIn();
    if (m_route.isProductEdit() && stockIn.editBottomBar)
        m_bottomBar = stockIn.editBottomBar(*this);
    else if (m_route.isEntryMode() && stockIn.entryBottomBar)
        m_bottomBar = stockIn.entryBottomBar(*this);
    if (m_bottomBar)
        m_bottomHost->addWidget(m_bottomBar);
}

QWidget *InventoryOperationPage::standInBody(const QString &title)
{
    return inventory_operation_page::titledStandIn(title, m_state->inlineMessage, this);
}

// The checks go from single routes to wider groups, and the first match wins; a new mode has to be
// placed before any group that would also accept it.
QWidget *InventoryOperationPage::buildBody()
{
    const InventoryStockInHooks &stockIn = InventoryOperationHooks::stockIn();
    const InventorySaleModeHooks &sale = InventoryOperationHooks::saleModes();
    const auto hooked = [this](const InventoryStockInHooks::Body &body) -> QWidget * {
        return body ? body(*this) : standInBody(appBarTitle());
    };
    if (m_route.isEntrySelect())
        return EntrySelectMenu::build(*this);
    if (m_route.isSaleSuccess())
        return hooked(sale.saleSuccessBody);
    if (m_route.isNewPhoneDetail())
        return hooked(sale.newPhoneDetailBody);
    if (m_route.isProductEdit())
        return hooked(stockIn.productEditBody);
    // Of the detail modes only the product detail is built here; the other one goes to the sale
    // hook.
    if (m_route.isDetailMode()) {
        if (m_route.isProductDetailPage())
            return ProductDetailView::build(*this);
        return hooked(sale.saleDetailBody);
    }
    if (m_route.isAddSale())
        return hooked(sale.saleFormBody);
    // What remains are the stock-in forms; choosing between step 1 and step 2 is left to the hook.
    return hooked(stockIn.entryFormBody);
}
