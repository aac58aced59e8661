// The peer product wall "同行圈": the products dealers have published for other dealers, 20 a page, narrowed on
// demand to the own store's city, one brand and a search keyword (320 ms after the last key). Peer prices show
// only where the reply grants them and the row does not withdraw them; every other peer price is removed from
// the row at every depth before anything reads it. A card opens the detail; its shop row opens the dealer's
// shop in a dialog (with a seed product that never carries a peer price).
//
// The shell builds it as the tool overlay "community" (refresh token 0, active, a close action); as a module
// page it would get the module's refresh token and no close action.
#pragma once

#include "core/lists/load_generation.h"
#include "core/utils/json_value.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class Debouncer;
class DesktopMetricPill;
class DesktopSearchField;
class PeerCardGrid;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Text;

class DesktopCommunityWorkbench : public QWidget
{
    Q_OBJECT
public:
    DesktopCommunityWorkbench(int refreshToken, bool isActive, std::function<void()> onClose, QWidget *parent = nullptr);

    // A new refresh token while active reloads the first page past the caches.
    void setModuleArgs(int refreshToken, bool isActive);

    QCoro::Task<void> load(bool reset, bool forceRefresh = false);
    void setSameCity(bool on);
    void setBrandFilter(const QString &code);
    void setSearchText(const QString &text);
    QCoro::Task<void> showDetail(json::object item);
    void openShop(const json::object &item);
    void shareProduct(const json::object &item);
    QCoro::Task<void> openPublish();
    QCoro::Task<void> openStoreSettings();

    // For tests: the state as shown.
    const json::array &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool sameCity() const { return m_sameCity; }
    QString error() const { return m_error; }
    QString activeCity() const;
    QString selectedKey() const { return m_selectedKey; }
    PeerCardGrid *grid() const { return m_grid; }
    void setSearchDelay(std::chrono::milliseconds delay);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> resolveStoreCity();
    void onScrollNearEnd();
    void toast(const QString &text);
    void buildUi();
    void refresh();
    void rebuildBrandChips();
    void select(const json::object &item);

    int m_refreshToken = 0;
    bool m_isActive = true;
    std::function<void()> m_onClose;
    Debouncer *m_searchDebounce;
    LoadGeneration m_loadGeneration;

    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    bool m_sameCity = false;
    int m_page = 1;
    QString m_error;
    QString m_keyword;
    QString m_brandCode;
    QString m_storeCity;
    json::array m_items;
    QString m_selectedKey;

    QPushButton *m_allSegment = nullptr;
    QPushButton *m_citySegment = nullptr;
    DesktopSearchField *m_search = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QWidget *m_brandPanel = nullptr;
    QList<QPushButton *> m_brandChips;
    QWidget *m_cityNotice = nullptr;
    QStackedWidget *m_body = nullptr;
    Text *m_errorText = nullptr;
    Text *m_emptyTitle = nullptr;
    Text *m_emptyHint = nullptr;
    QPushButton *m_emptyPublish = nullptr;
    Text *m_footerText = nullptr;
    PeerCardGrid *m_grid = nullptr;
};
