// The inventory operation page: one screen for ten routes of the stock area (the quick-operation menu, the three
// stock-in forms, product edit, product detail, sale detail, add-sale, sale success and the new-phone stock
// list). The route path chooses the mode; one InventoryOperationState holds the fields of every mode. The frame
// built here gives every mode its app bar, body and bottom bar, the route readers, the start-up (preview shown
// at once, the record loaded after the first frame), the return from a page above, and the inline message card.
// The product detail and the quick-operation menu are built here too; the other modes plug in through
// InventoryOperationHooks (stock-in set and sale set) and show a stand-in until they do.
#pragma once

#include "core/lists/load_generation.h"
#include "core/routing/app_routes.h"
#include "features/inventory/operation/inventory_operation_route.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string_view>

class AppNavigator;
class InventoryOperationState;
class QLabel;
class QTimer;
enum class LocalTextRecognitionValueKind;
class QToolButton;
class QVBoxLayout;

class InventoryOperationPage : public QWidget
{
    Q_OBJECT
public:
    // The scan of the quick-operation menu: (parent, purpose label) -> the scanned text or none.
    using ScanFunction = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent, QString purpose)>;
    // The scan into a form field: (parent, purpose label, what the camera's text capture may give: an IMEI's
    // digits only, or any text) -> the scanned text or none.
    using FieldScanFunction = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent, QString purpose,
                                                                              LocalTextRecognitionValueKind kind)>;

    InventoryOperationPage(QString routePath, RouteQuery query, QWidget *parent = nullptr);
    ~InventoryOperationPage() override;

    const InventoryOperationRoute &route() const { return m_route; }
    InventoryOperationState &state() { return *m_state; }
    const InventoryOperationState &state() const { return *m_state; }

    // ---- shared operations of every mode ------------------------------------------------------------------
    QString literal(const QString &chinese) const;
    QString translate(const QString &key, const QString &chineseFallback) const;
    bool isUyghur() const;
    // Sets the inline message and clears it 2 s later unless another text replaced it meanwhile.
    void showTransientInlineMessage(const QString &text);
    void cancelMessageAutoClearTimer();
    // The inline message card (pale orange, dark amber text).
    static QWidget *messageCard(const QString &text, QWidget *parent = nullptr);
    // The staff right `key` of the stored user record.
    static bool hasPermission(std::string_view key);
    // The product is another user's (or the route names a target product).
    bool isViewingOtherProductForShare() const;
    // Loads the record of the route again (see InventoryDetailLoader); the returned task is for tests.
    QCoro::Task<void> loadDetail();
    // A page pushed above this one was closed.
    void didPopNext();
    // The no-permission toast, then away from a product edit the user may not make.
    void handleEditPermissionDenied();
    // The stock-in form's back arrow: step 1 again on step 2 (not in an accessory edit); otherwise closes.
    void handleEntryBack();
    // A picture failed: hidden from the next build on, for the rest of the page's life.
    void markProductImageInvalid(const QString &url);
    // Opens `route` by name on the page's navigator; false without one.
    bool pushNamed(const QString &route);
    bool canPop() const;
    void pop();
    AppNavigator *navigator() const;
    void setNavigator(AppNavigator *navigator);

    // Stale-reply guard of detail loads: an older load never overwrites a newer one.
    LoadGeneration &detailGeneration() { return m_detailGeneration; }

    void setScanFunction(ScanFunction scan) { m_scan = std::move(scan); }
    const ScanFunction &scanFunction() const { return m_scan; }
    void setFieldScanFunction(FieldScanFunction scan) { m_fieldScan = std::move(scan); }
    const FieldScanFunction &fieldScanFunction() const { return m_fieldScan; }

    // What the app bar shows (tests).
    QString appBarTitle() const;
    bool showsCustomBackArrow() const;

    // Rebuilds the body, app bar and bottom bar now (otherwise after the current event).
    void rebuildNow();

Q_SIGNALS:
    // A detail load ended (with a record, a failure, or turned back); tests wait for it.
    void detailLoadFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initState();
    void scheduleRebuild();
    QWidget *buildBody();
    QWidget *standInBody(const QString &title);
    void updateAppBar();

    InventoryOperationRoute m_route;
    InventoryOperationState *m_state = nullptr;
    LoadGeneration m_detailGeneration;
    ScanFunction m_scan;
    FieldScanFunction m_fieldScan;
    QPointer<AppNavigator> m_navigator;
    QTimer *m_messageClearTimer = nullptr;
    QString m_pendingClearText;
    bool m_rebuildScheduled = false;
    bool m_scopeBound = false;

    QWidget *m_appBar = nullptr;
    QToolButton *m_backButton = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_trailingBox = nullptr;
    QVBoxLayout *m_bodyHost = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bottomHost = nullptr;
    QWidget *m_bottomBar = nullptr;
};
