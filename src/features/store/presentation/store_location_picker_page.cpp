/*
 * Lets the user pick a store's place from a list with three sections: the current place, places
 * nearby and search results. Three coroutines each fill their own part of the page's state and
 * then call rebuild(), which discards the whole list and lays it out again from that state. The
 * current place comes first in the chain: the nearby load starts from it, and its point becomes
 * the centre of later searches. A request can outlast the page, so every coroutine holds a
 * QPointer and checks it after an await before touching a member. A choice leaves the page only as
 * the placeChosen signal.
 */
#include "features/store/presentation/store_location_picker_page.h"

#include "core/channels/method_channel.h"
#include "core/routing/app_page_back.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "features/store/data/store_profile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace store_location_picker_page {

// Headings and messages are the page's own sentences (a failure's text included) and translate themselves; the
// places' names and addresses are the location service's and stay in plain labels.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new Text(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #6B7280; padding-top: 6px;"));
    return label;
}

QWidget *messageCard(const QString &icon, const QString &text, QWidget *parent)
{
    auto *card = new QFrame(parent);
    // The name ties the style rule to this frame alone, so the icon and the text inside do not
    // take on its background and radius.
    card->setObjectName(QStringLiteral("pickerMessage"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#pickerMessage { background: #F3F4F6; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(card);
    auto *glyph = new QLabel(card);
    glyph->setPixmap(appIcon(icon, QColor(0x9C, 0xA3, 0xAF)).pixmap(20, 20));
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *label = new Text(text, card);
    label->setObjectName(QStringLiteral("pickerMessageText"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 13px;"));
    row->addWidget(label, 1);
    return card;
}

QPushButton *placeTile(const QString &title, const QString &subtitle, bool highlighted, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(highlighted ? QStringLiteral("pickerCurrent") : QStringLiteral("pickerPlace"));
    // A button's size hint comes from its own text, which is empty here. The minimum keeps room
    // for the two labels: 64 less the margins of 8 above and below leaves 48.
    tile->setMinimumHeight(64);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(highlighted ? QStringLiteral("QPushButton { background: #FFF8D6; border: 1px solid #FDE68A; border-radius: 12px; text-align: left; }")
                                    : QStringLiteral("QPushButton { background: white; border: 1px solid #EEF0F3; border-radius: 12px; text-align: left; }"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 14, 8);
    auto *texts = new QVBoxLayout;
    auto *titleLabel = new QLabel(title, tile);
    titleLabel->setObjectName(QStringLiteral("pickerTitle"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; background: transparent; border: none;"));
    auto *subLabel = new QLabel(subtitle, tile);
    subLabel->setObjectName(QStringLiteral("pickerSubtitle"));
    subLabel->setWordWrap(true);
    subLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280; background: transparent; border: none;"));
    texts->addWidget(titleLabel);
    texts->addWidget(subLabel);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(tile);
    chevron->setPixmap(appIcon(QStringLiteral("arrow_forward"), QColor(0x9C, 0xA3, 0xAF)).pixmap(16, 16));
    chevron->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(chevron);
    // The labels lie over the button. Letting mouse events pass through them makes a press on the
    // text or the arrow a press on the tile.
    for (QLabel *label : tile->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

} // namespace store_location_picker_page

StoreLocationPickerPage::StoreLocationPickerPage(DeviceLocationService locationService, QString initialQuery,
                                                 std::optional<GeoPoint> initialPoint, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(locationService))
    , m_initialPoint(initialPoint)
{
    setObjectName(QStringLiteral("storeLocationPickerPage"));
    setStyleSheet(QStringLiteral("#storeLocationPickerPage { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new Text(QStringLiteral("选择门店定位"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(48);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; background: white;"));
    title->setObjectName(QStringLiteral("pickerPageTitle"));
    // In the navigator's bar, beside its back control (leaving hands back no place).
    AppPageBack::markTitle(title);
    column->addWidget(title);
    auto *strip = new QWidget(this);
    strip->setStyleSheet(QStringLiteral("background: white;"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(14, 6, 14, 10);
    m_search = new QLineEdit(strip);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F3F4F6; border: none; border-radius: 10px; padding: 0 12px; min-height: 38px; }"));
    stripLayout->addWidget(m_search);
    column->addWidget(strip);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(14, 10, 14, 14);
    m_listLayout->setSpacing(8);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    // Each edit starts the wait afresh, so quick typing costs one search: edits at 0, 100 and 200
    // ms lead to a single search at about 480 ms.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(280);
    // The text is read when the timer fires, not when it was started, so the search uses what the
    // field holds by then.
    connect(m_debounce, &QTimer::timeout, this, [this] {
        startDetached(performSearch(m_search->text().trimmed()), QStringLiteral("picker search"));
    });
    connect(m_search, &QLineEdit::textChanged, this, &StoreLocationPickerPage::onSearchChanged);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter searches at once. Without this stop the pending timer would run the same search a
        // second time.
        m_debounce->stop();
        startDetached(performSearch(m_search->text().trimmed()), QStringLiteral("picker search"));
    });

    // With signals on, setText would reach onSearchChanged and start the timer; the opening text
    // is searched directly below instead, without the wait.
    m_search->blockSignals(true);
    m_search->setText(initialQuery.trimmed());
    m_search->blockSignals(false);
    m_search->setFocus();
    // A QCoro task runs at once up to its first suspension, so the search field, the timer and the
    // list layout must all exist before this line.
    startDetached(loadCurrentLocation(), QStringLiteral("picker current"));
    // This search does not wait for the current place, so it may go out with no centre point.
    if (!m_search->text().trimmed().isEmpty())
        startDetached(performSearch(m_search->text().trimmed()), QStringLiteral("picker first search"));
    // The hint and the tile of the current place read in the scope's language, found once the page is placed.
    const auto translate = [this] {
        m_search->setPlaceholderText(AppScope::literal(this, QStringLiteral("搜索地点，如银行、商场、写字楼")));
        rebuild();
    };
    new AppScopeBinding(this, translate);
    // Called once by hand, so the hint and the first list are there before the binding has
    // anything to report. This also shows the loading state that loadCurrentLocation sets without
    // a rebuild.
    translate();
}

StoreLocationPickerPage::~StoreLocationPickerPage() = default;

void StoreLocationPickerPage::setDebounceMs(int ms)
{
    // On a timer that is already running, Qt begins the wait again with the new interval.
    m_debounce->setInterval(ms);
}

// Changes state only; the caller rebuilds. A request under way is not cancelled: performSearch
// drops its answer because the field's text no longer matches.
void StoreLocationPickerPage::clearSearch()
{
    m_searching = false;
    m_searchError.clear();
    m_results.clear();
}

void StoreLocationPickerPage::onSearchChanged(const QString &text)
{
    // Stopped before the blank check too, so a search still waiting from earlier text cannot fire
    // on an emptied field.
    m_debounce->stop();
    if (text.trimmed().isEmpty()) {
        clearSearch();
        rebuild();
        return;
    }
    m_debounce->start();
    // Rebuilt before the search runs because the sections depend on whether the field has text:
    // the first character typed hides the nearby places. Results of the previous search stay until
    // the new one starts.
    rebuild();
}

QCoro::Task<void> StoreLocationPickerPage::loadCurrentLocation()
{
    // Becomes null when the page is deleted. After each await it is checked before `this` is used,
    // as members of a deleted page must not be read or written.
    QPointer<StoreLocationPickerPage> self(this);
    m_loadingCurrent = true;
    m_currentError.clear();
    GeoPoint point;
    try {
        // A point given by the opener replaces the device's position, so the device is not asked
        // at all.
        if (m_initialPoint) {
            point = *m_initialPoint;
        } else {
            // A copy in the coroutine's frame, so the call under way does not lean on a member
            // that dies with the page.
            const DeviceLocationService service = m_service;
            point = co_await service.getCurrentLocation();
        }
    } catch (const LocationServiceException &error) {
        // Only this kind of failure has its own message passed on for wording; anything else gets
        // the fixed sentence below. Either way the method ends here, so no nearby load starts.
        if (self) {
            m_loadingCurrent = false;
            m_currentError = userFacingErrorMessage(error, QStringLiteral("当前位置获取失败，请直接搜索地点"));
            rebuild();
        }
        co_return;
    } catch (...) {
        if (self) {
            m_loadingCurrent = false;
            m_currentError = QStringLiteral("当前位置获取失败，请直接搜索地点");
            rebuild();
        }
        co_return;
    }
    if (!self)
        co_return;
    const DeviceLocationService service = m_service;
    const ApiReadOwner owner(this);
    const AddressResult result = co_await service.reverseGeocode(point, owner);
    if (!self)
        co_return;
    // Point and result are set together once the address lookup has answered. A search started
    // before this moment finds m_currentPoint still empty.
    m_loadingCurrent = false;
    m_currentPoint = point;
    m_currentResult = result;
    rebuild();
    // The result goes along so that loadNearby can leave the current place out of its list. It
    // runs detached, and this coroutine ends without waiting.
    startDetached(loadNearby(point, result), QStringLiteral("picker nearby"));
}

QCoro::Task<void> StoreLocationPickerPage::loadNearby(GeoPoint point, AddressResult current)
{
    QPointer<StoreLocationPickerPage> self(this);
    m_loadingNearby = true;
    m_nearbyError.clear();
    rebuild();
    try {
        const DeviceLocationService service = m_service;
        std::vector<AddressResult> places = co_await service.nearbyLocations(point);
        if (!self)
            co_return;
        const QString currentKey = StoreProfile::dedupeKey(current);
        // The current place has a tile of its own, so entries with the same key are removed. For
        // example, five places of which one shares the key leave four nearby tiles.
        std::erase_if(places, [&](const AddressResult &place) { return StoreProfile::dedupeKey(place) == currentKey; });
        m_loadingNearby = false;
        m_nearby = std::move(places);
    } catch (const PlatformException &error) {
        if (!self)
            co_return;
        m_loadingNearby = false;
        // Places from an earlier load go together with the failure, so the state never pairs an
        // error with an old list.
        m_nearby.clear();
        m_nearbyError = userFacingErrorMessage(error, QStringLiteral("附近地点加载失败"));
    } catch (...) {
        if (!self)
            co_return;
        m_loadingNearby = false;
        m_nearby.clear();
        m_nearbyError = QStringLiteral("附近地点加载失败");
    }
    rebuild();
}

QCoro::Task<void> StoreLocationPickerPage::performSearch(QString query)
{
    QPointer<StoreLocationPickerPage> self(this);
    const QString trimmed = query.trimmed();
    // Enter on a blank field arrives here directly, past the check in onSearchChanged, so the
    // blank case is handled again.
    if (trimmed.isEmpty()) {
        clearSearch();
        rebuild();
        co_return;
    }
    // Older results are left in place; rebuild() looks at this flag first and shows the waiting
    // card instead of them.
    m_searching = true;
    m_searchError.clear();
    rebuild();
    try {
        const DeviceLocationService service = m_service;
        const std::optional<GeoPoint> center = m_currentPoint;
        std::vector<AddressResult> found = co_await service.searchLocations(trimmed, center);
        // Answers may come back out of order. If "ban" was sent and the field now reads "bank",
        // the answer for "ban" is dropped and the state is left to the newer search. Trimming both
        // sides means an added space does not count as a change.
        if (!self || trimmed != m_search->text().trimmed())
            co_return;
        m_searching = false;
        m_results = std::move(found);
    } catch (const PlatformException &error) {
        // The same test for failures, so a late error from an old query cannot cover the results
        // of the current one.
        if (!self || trimmed != m_search->text().trimmed())
            co_return;
        m_searching = false;
        m_results.clear();
        m_searchError = userFacingErrorMessage(error, QStringLiteral("地点搜索失败，请稍后重试"));
    } catch (...) {
        if (!self || trimmed != m_search->text().trimmed())
            co_return;
        m_searching = false;
        m_results.clear();
        m_searchError = QStringLiteral("地点搜索失败，请换个关键词试试");
    }
    rebuild();
}

void StoreLocationPickerPage::rebuild()
{
    using namespace store_location_picker_page;
    // takeAt hands the item over to the caller, so it is deleted below, apart from its widget. The
    // closing stretch comes through here as well and has no widget.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // Hidden at once: it goes only when the loop next runs, and a rebuild may come first.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Deleted by the event loop and not on the spot, so a tile that is still handling its
            // own click is not destroyed under it.
            widget->deleteLater();
        }
        delete item;
    }
    // Taken from the field, not from the last search sent, so the sections follow the typing at
    // once.
    const bool query = !m_search->text().trimmed().isEmpty();
    QPointer<StoreLocationPickerPage> self(this);
    // Captures by reference, which holds because it is called only within this rebuild. The click
    // handler inside outlives it and therefore takes its own copies.
    const auto tileFor = [&](const AddressResult &place, bool current) {
        const QString title = current ? AppScope::literal(this, QStringLiteral("使用当前位置"))
                              : place.name.trimmed().isEmpty() ? StoreProfile::locationDisplay(place)
                                                               : place.name.trimmed();
        // The distance in the page's language; the place's own texts as the map service sent them.
        const QString subtitle = current ? StoreProfile::locationDisplay(place)
                                         : StoreProfile::displaySubtitle(place, [this](const QString &text) {
                                               return AppScope::literal(this, text);
                                           });
        QPushButton *tile = placeTile(title, subtitle, current, m_list);
        // A place's name and address are the map service's, shown as they came.
        markShopText(tile->findChild<QLabel *>(QStringLiteral("pickerTitle")), !current);
        markShopText(tile->findChild<QLabel *>(QStringLiteral("pickerSubtitle")));
        // `place` is copied because m_nearby and m_results may be replaced while the tile is still
        // on show.
        connect(tile, &QPushButton::clicked, this, [self, place] {
            if (self)
                Q_EMIT self->placeChosen(place);
        });
        m_listLayout->addWidget(tile);
    };
    // While the field has text, this section appears only if there is a current place to offer.
    // Its loading and error cards are thus limited to an empty field and do not push search
    // results down.
    if (!query || m_currentResult) {
        m_listLayout->addWidget(heading(QStringLiteral("当前位置"), m_list));
        if (m_loadingCurrent)
            m_listLayout->addWidget(messageCard(QStringLiteral("sync"), QStringLiteral("正在获取当前位置..."), m_list));
        else if (!m_currentError.isEmpty())
            m_listLayout->addWidget(messageCard(QStringLiteral("warning"), m_currentError, m_list));
        else if (!m_currentResult)
            m_listLayout->addWidget(messageCard(QStringLiteral("warning"), QStringLiteral("当前位置不可用，请搜索地点后选择"), m_list));
        else
            tileFor(*m_currentResult, true);
    }
    if (!query) {
        m_listLayout->addWidget(heading(QStringLiteral("附近地点"), m_list));
        // The order decides what wins: loading hides an earlier error, and an error hides the
        // list. The search section below follows the same order.
        if (m_loadingNearby)
            m_listLayout->addWidget(messageCard(QStringLiteral("sync"), QStringLiteral("…"), m_list));
        else if (!m_nearbyError.isEmpty())
            m_listLayout->addWidget(messageCard(QStringLiteral("info"), m_nearbyError, m_list));
        else if (!m_nearby.empty())
            for (const AddressResult &place : m_nearby)
                tileFor(place, false);
        else
            m_listLayout->addWidget(messageCard(QStringLiteral("store"),
                                                QStringLiteral("附近地点还没加载出来，可先点“使用当前位置”，也可以直接搜索地点"), m_list));
    }
    m_listLayout->addWidget(heading(query ? QStringLiteral("搜索结果") : QStringLiteral("搜索地点"), m_list));
    if (m_searching)
        m_listLayout->addWidget(messageCard(QStringLiteral("sync"), QStringLiteral("…"), m_list));
    else if (!m_searchError.isEmpty())
        m_listLayout->addWidget(messageCard(QStringLiteral("info"), m_searchError, m_list));
    else if (query && !m_results.empty())
        for (const AddressResult &place : m_results)
            tileFor(place, false);
    else if (query)
        m_listLayout->addWidget(messageCard(QStringLiteral("info"),
                                            QStringLiteral("没搜到结果，换个关键词试试，或长按上一页定位图标使用手动方式"), m_list));
    else
        m_listLayout->addWidget(messageCard(QStringLiteral("info"),
                                            QStringLiteral("输入关键词后，可像小程序一样从候选结果里选择门店定位"), m_list));
    // Takes up the height left over, so a short list stays at the top.
    m_listLayout->addStretch();
    // Sent last, when the list is complete. Rebuilds made inside the constructor send it too,
    // before a caller can have connected.
    Q_EMIT changed();
}
