// The store profile page ("门店设置", route "/pkg-tools/store/store"): name, address, city, location, customer
// service phone and three pictures (storefront, service QR code, licence). The form shows the per-user cache
// record at once, then the backend's record; saving checks the phone, decides the city, sends the profile,
// keeps copies under `storeInfo`/`store_info`, clears the poster caches and closes the page.
//
// The location field asks DeviceLocationService.pickLocation, which gives no place on the desktop; the page
// then opens the store location picker with the address text and the saved point, as the store settings
// dialog does. A click on the field asks as its icon does; leaving the picker changes nothing.
#pragma once

#include "features/store/data/store_profile.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppImagePicker;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class StorePage : public QWidget
{
    Q_OBJECT
public:
    explicit StorePage(QWidget *parent = nullptr);
    ~StorePage() override;

    // How the page gets a place when the location service offers none (the picker page; tests answer directly).
    using PickPlace = std::function<QCoro::Task<std::optional<AddressResult>>(QWidget *page, QString query,
                                                                              std::optional<GeoPoint> start)>;
    static void setPickPlaceForTesting(PickPlace pick);
    // Whether a successful save closes the page after 900 ms (tests keep it open).
    static void setCloseAfterSaveForTesting(bool close);

    const StoreProfileForm &form() const { return m_form; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString loadNotice() const { return m_notice; }
    QString resolvedUserId() const;

    QCoro::Task<void> handlePageShow(bool force);
    QCoro::Task<void> saveStoreInfo();
    QCoro::Task<void> openLocationPicker();
    QCoro::Task<void> applyCityAction(QString code);
    QCoro::Task<void> deleteImage(QString kind, bool confirmed);

Q_SIGNALS:
    void loadFinished();
    void saveFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<bool> ensureLogin();
    QCoro::Task<void> loadStoreInfo();
    QCoro::Task<void> saveCache();
    QCoro::Task<void> fillDefaultCityByIp();
    QCoro::Task<void> clearPosterCache(QString reason);
    QCoro::Task<void> markStorefrontChanged(QString url);
    QCoro::Task<AddressResult> completePlace(AddressResult place);
    QCoro::Task<void> pickUploadImage(QString kind);
    void showCityActions();
    void hydrateCacheForUser(const QString &userId);
    void onAddressInput(const QString &text);
    void readFields();
    void refresh();
    void rebuildImages();
    void toast(const QString &text);
    QString tr(const QString &chinese) const;
    QString &imageOf(const QString &kind);

    StoreProfileForm m_form;
    bool m_loading = true;
    bool m_saving = false;
    bool m_uploading = false;
    bool m_redirectingToLogin = false;
    bool m_started = false;
    bool m_picking = false;
    const QObject *m_boundScope = nullptr;
    QString m_notice;
    QString m_imagesSignature;
    DeviceLocationService m_locationService;
    std::shared_ptr<AppImagePicker> m_picker;

    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_city = nullptr;
    int m_cityShownEmpty = -1; // whether the city tile's look is that of no city (1), of a city (0), or not set
    QLineEdit *m_location = nullptr;
    QLineEdit *m_phone = nullptr;
    QWidget *m_images = nullptr;
    QVBoxLayout *m_imagesLayout = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QPushButton *m_save = nullptr;
    QFrame *m_veil = nullptr;
};
