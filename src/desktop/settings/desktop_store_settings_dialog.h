// The owner's store settings over the main window ("门店设置"): name, address, city, location and the
// customer-service phone of the store profile. It shows the per-user cache record at once, then the backend's
// record, and saves through StoreProfileService with the store page's checks and after-effects. "位置" asks the
// location service for a place (none on the desktop) and then opens the store location picker; the chosen place
// fills the address, the coordinates and the city. "当前位置" takes the device's position. A press outside
// closes the dialog, except while a save runs.
//
//   const std::optional<bool> saved = co_await showDesktopStoreSettingsDialog(this); // true after a save
#pragma once

#include "desktop/shell/desktop_barrier_dialog.h"
#include "features/store/data/store_profile.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class Text;
class DesktopPrimaryButton;

struct DesktopStoreSettingsHooks {
    // Reaches the store location picker when the location service gives no place. Unset: the picker's route
    // on the window's navigator, the dialog hidden meanwhile.
    std::function<QCoro::Task<std::optional<AddressResult>>(QWidget *context, QString query, std::optional<GeoPoint> start)>
        pickPlace;
    // How long "保存成功" shows before the dialog closes itself.
    int closeDelayMs = 900;
};

class DesktopStoreSettingsDialog : public DesktopBarrierDialog
{
    Q_OBJECT
public:
    explicit DesktopStoreSettingsDialog(QWidget *parent, DesktopStoreSettingsHooks hooks = {});
    ~DesktopStoreSettingsDialog() override;

    const StoreProfileForm &form() const { return m_form; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool wasSaved() const { return m_saved; }

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> pickPlace();
    QCoro::Task<void> useCurrentPlace();

Q_SIGNALS:
    void loadFinished();
    void saveFinished();
    void placeApplied();

private:
    QString tr(const QString &chinese) const;
    void readFields();
    void showForm();
    void applyPlace(const AddressResult &place, bool fillAddress);
    void setBusy(bool saving);

    DesktopStoreSettingsHooks m_hooks;
    StoreProfileForm m_form;
    QString m_userId;
    bool m_loading = false;
    bool m_saving = false;
    bool m_saved = false;
    bool m_locating = false;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_phone = nullptr;
    Text *m_notice = nullptr;
    DesktopPrimaryButton *m_save = nullptr;
};

// True after a save, null when closed without one.
QCoro::Task<std::optional<bool>> showDesktopStoreSettingsDialog(QWidget *parent);
QCoro::Task<std::optional<bool>> showDesktopStoreSettingsDialog(QWidget *parent, DesktopStoreSettingsHooks hooks);
