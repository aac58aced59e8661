// Smart stock-in: one screen that takes a phone or accessory into stock from photos. Left, the photo rail (up to
// six photos with their uploads, reordered by dragging); right, the form (basic facts, IMEI, remark, barcode,
// supplier, quantity) and the prices with the two publish switches; at the bottom, "取消" and "确认入库".
//
// The page runs as a full page (route "/pkg-tools/smart-entry/smart-entry") or embedded in the desktop smart-entry
// dialog (`embedded`: no title bar); after a stock-in it leaves through its `leaveAfterEntry` hook, which closes
// the host dialog with true when embedded.
#pragma once

#include "features/smart_entry/presentation/smart_entry_controller.h"

#include <QPointer>
#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppScope;
class LiteralTexts;
class QAbstractButton;
class AppSwitch;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SmartEntryPhotoRail;
class WrappedLabel;
class Text;
class WrappedLabel;

// What the page opens over itself; tests answer with fixed values.
struct SmartEntryPageHooks {
    // The supplier picker; a row with id/supplier_id and name/supplier_name, or nothing when closed.
    std::function<QCoro::Task<std::optional<boost::json::object>>(QWidget *page)> pickSupplier;
    // The code scanner ("扫码或录入IMEI" / "扫码或录入条码"); nothing when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *page, QString label, bool imei)> scanCode;
    // The full-screen preview of addresses or local paths.
    std::function<QCoro::Task<void>(QWidget *page, QStringList sources, int index)> previewImages;
    // Leaving after a stock-in: the inventory module (full page) or closing the host dialog with true.
    std::function<void(QWidget *page, bool embedded)> leaveAfterEntry;
    // The category picker's name dialog and delete question; unset, the picker's own.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *over, QString initial, QString title, QString brand)>
        askCategoryName;
    std::function<QCoro::Task<bool>(QWidget *over, QString question)> confirmCategoryDelete;

    // Through the supplier route with `from` "smart-entry", the app's scan page and image preview, and
    // openInventoryAfterEntry.
    static SmartEntryPageHooks defaults();
};

class SmartEntryPage : public QWidget
{
    Q_OBJECT
public:
    explicit SmartEntryPage(bool embedded = false, QString initialProductType = {}, QWidget *parent = nullptr,
                            SmartEntryServices services = SmartEntryServices::defaults(),
                            SmartEntryPageHooks hooks = SmartEntryPageHooks::defaults());
    ~SmartEntryPage() override;

    bool embedded() const { return m_embedded; }
    SmartEntryController *state() const { return m_state; }
    // The task of the first load of the category tree (tests wait for it).
    bool optionsLoaded() const { return m_optionsLoaded; }

protected:
    void showEvent(QShowEvent *event) override;
    // The rows' captions and typed values keep to the leading edge of the new direction.
    void changeEvent(QEvent *event) override;
    // A press on the page's blank space (no control took it).
    void mousePressEvent(QMouseEvent *event) override;
    // A press in an attribute row's input opens that row's suggestions.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildForm();
    QWidget *buildBasicSection();
    QWidget *buildPriceSection();
    QWidget *buildActionBar();
    QWidget *formRow(const QString &label, QWidget *child, bool topBorder = true);
    QLineEdit *plainInput(SmartEntryField field, const QString &hint, const QString &objectName);
    QWidget *scanRow(SmartEntryField field, bool imei, const QString &label, const QString &objectName);
    QWidget *priceField(const QString &label, SmartEntryField field, const QString &objectName, bool required);
    QWidget *quantityRow();
    QWidget *switchTile(const QString &label, AppSwitch *box);
    QWidget *typeTabs();
    void rebuildSpecRows();
    // The row's value chips, the chosen one marked; "自定义" last when asked.
    QWidget *chipStrip(const boost::json::object &row, const QStringList &values, const QString &selected, bool withCustom);
    QCoro::Task<void> scanIntoSpec(boost::json::object row);
    void refresh();
    void onFieldChanged(SmartEntryField field);
    QCoro::Task<void> showSupplierPicker();
    QCoro::Task<void> scanInto(SmartEntryField field, bool imei);
    QCoro::Task<void> submit();
    QCoro::Task<void> showCategoryPicker();
    QCoro::Task<void> addSpec();
    QCoro::Task<void> deleteSpec(boost::json::object row);

    bool m_embedded;
    SmartEntryController *m_state;
    SmartEntryPageHooks m_hooks;
    LiteralTexts *m_literals;
    bool m_optionsLoaded = false;
    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_scopeConnection;
    QLineEdit *m_inputs[smartEntryFieldCount] = {};
    SmartEntryPhotoRail *m_rail = nullptr;
    WrappedLabel *m_categoryStatus = nullptr;
    QLabel *m_supplierText = nullptr;
    QWidget *m_quantityRow = nullptr;
    QProgressBar *m_optionsProgress = nullptr;
    QProgressBar *m_specsProgress = nullptr;
    QWidget *m_imeiRow = nullptr;
    QWidget *m_barcodeRow = nullptr;
    QVBoxLayout *m_specRows = nullptr;
    QStringList m_specRowKeys;
    QList<std::pair<QString, QLineEdit *>> m_specInputs; // controller or field key -> input
    Text *m_categoryBadge = nullptr;
    class SpecActionRow *m_specActions = nullptr;
    bool m_specRowsEditMode = false;
    AppSwitch *m_shopSwitch = nullptr;
    AppSwitch *m_peerSwitch = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QList<QPushButton *> m_typeButtons;
};
