// The desktop shop view: the products one shop has put on sale, under a header with the shop's name, owner,
// phone and address. One screen for two cases: the signed-in user's own shop ("我的小店", the tool overlay
// "shop") and another dealer's shop ("同行小店", opened from the peer wall in a dialog). Whose shop it is
// follows from the ids it is given; without ids, or with the signed-in user's, it is the own shop.
//
// Products load 24 a page (search after 320 ms, category chips, paging near the grid's end, pages until the grid
// overflows its viewport); another dealer's shop is read without the session token and reduced to its public
// fields, so it never shows a peer price.
#pragma once

#include "core/lists/load_generation.h"
#include "core/network/api_read_owner.h"
#include "core/utils/json_value.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Debouncer;
class DesktopMetricPill;
class DesktopSearchField;
class PeerCardGrid;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Text;
class ThumbnailImageLoader;
namespace shop_records {
class ShopDisplayList;
class ShopProductList;
}

struct DesktopShopArgs {
    QString userId;
    QString ownerUserId;
    QString storeId;
    std::optional<json::object> initialStoreInfo;
    QString initialOwnerName;
    json::array initialProducts;
    QString shopName;
    bool inDialog = false;
    std::function<void()> onClose;
};

class DesktopShopWorkbench : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopShopWorkbench(DesktopShopArgs args, QWidget *parent = nullptr);
    ~DesktopShopWorkbench() override;

    // Loads the first page (a reset); also the header's refresh and the panel's retry.
    QCoro::Task<void> load(bool reset);
    bool isViewingOtherStore() const;

    // For tests: the state as shown.
    // Copies of the normalised products, in list order.
    json::array products() const;
    // Copies of the rows as shown, group cards with their `groupItems`.
    json::array displayItems() const;
    const json::array &categories() const { return m_categories; }
    // What the view was opened with.
    const DesktopShopArgs &args() const { return m_args; }
    json::array visibleProducts() const;
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    QString error() const { return m_error; }
    QString title() const;
    QString storeName() const;
    const json::object &storeInfo() const { return m_storeInfo; }
    QString ownerName() const { return m_ownerName; }
    PeerCardGrid *grid() const { return m_grid; }
    void setSearchDelay(std::chrono::milliseconds delay);
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    // The category chip `id` pressed.
    void selectCategory(const QString &id);
    QCoro::Task<void> openPoster(QString type);
    QCoro::Task<void> showPosterMenu();
    QCoro::Task<void> showProductDetail(json::object item);
    void openMap();
    void callPhone();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<QString> resolveActiveUserId();
    // Asked again once after `retryDelay`, unless `owner` (the workbench) is gone by then.
    static QCoro::Task<json::object> safeGet(QString endpoint, json::object query, bool otherStore,
                                             std::chrono::milliseconds retryDelay, ApiReadOwner owner);
    QCoro::Task<QString> ensureShareToken(QString type);
    QCoro::Task<void> editStore();
    void maybeLoadMore();
    void scheduleFillViewport();
    QString primaryTargetUserId() const;
    QString tokenFor(const QString &type) const;
    bool peerPriceShown() const;
    void toast(const QString &text);
    void buildUi();
    void refresh();
    void refreshHeaderPictures();
    void rebuildChips();
    QString displayAddress() const;
    QString displayPhone() const;
    // The card of the grid's `row` as the detail shows it.
    json::object detailItem(int row) const;

    DesktopShopArgs m_args;
    QStringList m_candidates;
    Debouncer *m_searchDebounce;
    LoadGeneration m_loadGeneration;
    std::chrono::milliseconds m_retryDelay{220};

    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_page = 1;
    QString m_error;
    QString m_keyword;
    QString m_selectedCategoryId = QStringLiteral("all");
    QString m_shareType = QStringLiteral("customer");
    QHash<QString, QString> m_shareTokens;
    QString m_activeUserId;
    QString m_ownerName;
    QString m_ownerAvatar;
    json::object m_storeInfo;
    // The product list, and the display list over it (shared with the grid's rows, so no record is copied).
    std::shared_ptr<shop_records::ShopProductList> m_products;
    std::shared_ptr<const shop_records::ShopDisplayList> m_display;
    json::array m_categories;

    Text *m_titleText = nullptr;
    Text *m_titleStore = nullptr;
    QLabel *m_storefront = nullptr;
    Text *m_storeNameText = nullptr;
    QLabel *m_ownerAvatarLabel = nullptr;
    Text *m_ownerText = nullptr;
    QPushButton *m_phoneLink = nullptr;
    QPushButton *m_addressLink = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    DesktopSearchField *m_search = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QWidget *m_chipHolder = nullptr;
    QStackedWidget *m_panel = nullptr;
    Text *m_messageText = nullptr;
    QPushButton *m_retryButton = nullptr;
    Text *m_emptyText = nullptr;
    Text *m_bannerText = nullptr;
    Text *m_footerText = nullptr;
    PeerCardGrid *m_grid = nullptr;
    ThumbnailImageLoader *m_headerPictures = nullptr;
};

// Another dealer's shop (or the own one) in a dialog: every named value optional; completes when it closes.
QCoro::Task<void> showDesktopShopDialog(QWidget *parent, DesktopShopArgs args);
