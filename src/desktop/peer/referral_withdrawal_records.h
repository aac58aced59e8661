// The withdrawal records of the referral workbench ("提现记录"): a dialog that loads the user's withdrawal
// requests each time it opens and lists their amounts, times, remarks and review status. It shares nothing with
// the workbench, keeps no cache and writes nothing.
#pragma once

#include "core/utils/json_value.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;
class QPushButton;
class QStackedLayout;
class Text;

class ReferralWithdrawalRecordsPanel : public QWidget
{
    Q_OBJECT
public:
    // `onClose` runs from the close button. The first load starts at once.
    ReferralWithdrawalRecordsPanel(std::function<void()> onClose, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const json::array &records() const { return m_records; }

    // Does nothing while a load runs.
    QCoro::Task<void> load();

Q_SIGNALS:
    void loadFinished();

private:
    void render();

    bool m_loading = true;
    std::optional<QString> m_error;
    json::array m_records;

    QPushButton *m_refresh = nullptr;
    QWidget *m_notice = nullptr;
    Text *m_noticeText = nullptr;
    QPushButton *m_retry = nullptr;
    QStackedLayout *m_body = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

// Opens the dialog over `parent` (at most 720 x 640, 40 px from the window's sides, 36 from top and bottom);
// completes when it closes.
QCoro::Task<void> showReferralWithdrawalRecordsDialog(QWidget *parent);
