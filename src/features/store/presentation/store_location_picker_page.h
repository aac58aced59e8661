// Choosing where the store is: the current position (the store's saved point, else the device's), the places
// near it and a keyword search (280 ms after typing stops; the search key runs it at once). A tap on a card
// closes the page with that place; going back closes it with none. The page is always in Chinese.
#pragma once

#include "features/store/data/device_location_service.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;

class StoreLocationPickerPage : public QWidget
{
    Q_OBJECT
public:
    StoreLocationPickerPage(DeviceLocationService locationService, QString initialQuery,
                            std::optional<GeoPoint> initialPoint, QWidget *parent = nullptr);
    ~StoreLocationPickerPage() override;

    // Shortened by tests.
    void setDebounceMs(int ms);

    bool loadingCurrent() const { return m_loadingCurrent; }
    bool loadingNearby() const { return m_loadingNearby; }
    bool searching() const { return m_searching; }
    const std::optional<AddressResult> &currentResult() const { return m_currentResult; }
    const std::vector<AddressResult> &nearbyResults() const { return m_nearby; }
    const std::vector<AddressResult> &searchResults() const { return m_results; }
    QString currentError() const { return m_currentError; }
    QString nearbyError() const { return m_nearbyError; }
    QString searchError() const { return m_searchError; }
    QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
    // The chosen place; the host closes the page with it.
    void placeChosen(const AddressResult &place);
    void changed();

private:
    QCoro::Task<void> loadCurrentLocation();
    QCoro::Task<void> loadNearby(GeoPoint point, AddressResult current);
    QCoro::Task<void> performSearch(QString query);
    void onSearchChanged(const QString &text);
    void clearSearch();
    void rebuild();

    DeviceLocationService m_service;
    std::optional<GeoPoint> m_initialPoint;
    QLineEdit *m_search = nullptr;
    QTimer *m_debounce = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    bool m_loadingCurrent = true;
    bool m_loadingNearby = false;
    bool m_searching = false;
    QString m_searchError;
    QString m_currentError;
    QString m_nearbyError;
    std::optional<GeoPoint> m_currentPoint;
    std::optional<AddressResult> m_currentResult;
    std::vector<AddressResult> m_nearby;
    std::vector<AddressResult> m_results;
};
