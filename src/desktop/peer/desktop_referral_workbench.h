// The referral workbench "推荐奖励", a tool overlay of the main window: the user's invite code, the rewards
// earned by referring other dealers, the referred users, the withdrawal of the rewards and the referral poster
// and WeChat share. The figures come from one record per device in the preferences store at once, then from
// four backend loads (invite code, earnings, referred users, pending withdrawal).
#pragma once

#include "desktop/peer/referral_rules.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class DesktopDataTable;
class DesktopMetricPill;
class DesktopPrimaryButton;
class DesktopRecordTableModel;
class DesktopSecondaryButton;
class DesktopSpinner;
class QBoxLayout;
class QHBoxLayout;
class StubShareMediaService;
class Text;

class DesktopReferralWorkbench : public QWidget
{
    Q_OBJECT
public:
    // `onClose`: the back chip's action (closing the overlay); may be empty. The first load starts after the
    // first frame, when a login is stored.
    explicit DesktopReferralWorkbench(std::function<void()> onClose = {}, QWidget *parent = nullptr);
    ~DesktopReferralWorkbench() override;

    const referral::ReferralState &state() const { return m_state; }
    bool isWideLayout() const { return m_wide; }

    // The refresh button: the whole load again (does nothing while one runs).
    QCoro::Task<void> refresh();
    // The withdrawal button's flow: an explanation, the insufficient notice or the request after a confirmation.
    QCoro::Task<void> withdrawEarnings();
    // The QR button: the cached poster when it may be reused, else a new one.
    QCoro::Task<void> generateQrCode();
    QCoro::Task<void> shareToWechat();
    void copyInviteCode();
    QCoro::Task<void> openWithdrawalRecordsDialog();

    // Downloads an image into the temporary folder as "referral_poster_<ms>.jpg"; its path, "" on any failure.
    static QCoro::Task<QString> downloadTemp(QString url);

Q_SIGNALS:
    // After every load, withdrawal request and poster step, once the state is on show.
    void stateChanged();
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> handlePageShow();
    QCoro::Task<bool> ensureLogin();
    QCoro::Task<void> loadReferralData();
    QCoro::Task<void> saveCache();
    QCoro::Task<void> submitWithdrawRequest(double amount);
    QCoro::Task<QString> preparePoster();
    QCoro::Task<void> showQrPreviewDialog(QString source);
    QCoro::Task<void> showInfoModal(QString title, QString content);

    struct ModalTexts {
        QString title;
        QString content;
    };
    ModalTexts withdrawTexts(referral::WithdrawStep step) const;
    QString shareDescription() const;

    void render();
    void renderStats();
    void placeMainBody();
    void toast(const QString &text);
    QString t(const QString &key, const QString &chineseFallback, const QList<std::pair<QString, QString>> &params = {}) const;
    QString adminBase() const;

    std::function<void()> m_onClose;
    std::unique_ptr<StubShareMediaService> m_mediaService;
    referral::ReferralState m_state;
    bool m_wide = true;
    json::array m_shownList;

    DesktopMetricPill *m_invitePill = nullptr;
    DesktopSecondaryButton *m_refresh = nullptr;
    QHBoxLayout *m_statsRow = nullptr;
    QWidget *m_statsHost = nullptr;
    DesktopPrimaryButton *m_withdraw = nullptr;
    DesktopSecondaryButton *m_recordsButton = nullptr;
    DesktopSecondaryButton *m_qr = nullptr;
    DesktopSecondaryButton *m_share = nullptr;
    DesktopSpinner *m_posterSpinner = nullptr;
    QWidget *m_mainBody = nullptr;
    QBoxLayout *m_mainLayout = nullptr;
    QWidget *m_rulesPanel = nullptr;
    QWidget *m_rulesGap = nullptr;
    Text *m_rule1 = nullptr;
    Text *m_rule2 = nullptr;
    Text *m_rule3 = nullptr;
    Text *m_emptyTitle = nullptr;
    Text *m_emptyDesc = nullptr;
    Text *m_inviteBox = nullptr;
    QWidget *m_recordsPanel = nullptr;
    Text *m_recordsCount = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
};
