// The owner's tool for wiping business data on the backend, in two modes: "partial" clears the chosen data
// areas (targets) and keeps the account, categories, staff and store profile; "factory" takes the store back to
// the state right after registration (the login account stays). Both ask the backend for a dry-run estimate,
// need an SMS code and a last confirmation, then mark the other screens' lists stale and close.
#pragma once

#include "core/lists/load_generation.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <boost/json/fwd.hpp>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

class AccountCheckRow;
class DangerSmsBlock;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Text;

class ClearDataTargetPage : public QWidget
{
    Q_OBJECT
public:
    // `initialMode` "factory" starts in factory mode, anything else in partial mode. `closeHost` closes the host
    // dialog when the page is embedded; without it the page closes its route.
    ClearDataTargetPage(const QString &initialMode, bool embedded, std::function<void()> closeHost = {},
                        QWidget *parent = nullptr, int countdownTickMs = 1000);
    ~ClearDataTargetPage() override;

    // What the user types to confirm, in Chinese as it stands in every language (the factory reset's phrase) or
    // sends as the confirmation of a partial clear.
    static const QStringList &confirmPhrases();
    // The six target keys in their fixed order.
    static const QStringList &targetKeys();
    // An integer unchanged, a real number rounded (halves away from zero), a text parsed; 0 otherwise.
    static int parseInt(const boost::json::value *value);
    // The sentence for a failed estimate, clear or reset: a lapsed session, a rate limit, else the general rule.
    static QString friendlyError(std::exception_ptr error, const QString &fallback);

    QString mode() const { return m_mode; }
    QStringList selectedTargets() const { return m_selected; }
    bool isEstimating() const { return m_estimating; }
    bool isSubmitting() const { return m_submitting; }
    int estimatedTotal() const { return m_estimatedTotal; }
    int estimatedFiles() const { return m_estimatedFiles; }
    QMap<QString, int> targetEstimates() const { return m_targetEstimates; }
    bool canSubmit() const;
    DangerSmsBlock *smsBlock() const { return m_sms; }

    void setMode(const QString &mode);
    void toggleTarget(const QString &key);
    void selectAll();
    void selectNone();

private:
    void buildPartialBody(QVBoxLayout *layout);
    void buildFactoryBody(QVBoxLayout *layout);
    void refresh();
    QString confirmPhrase() const;
    QCoro::Task<bool> ensureOwner();
    QCoro::Task<void> loadEstimate();
    QCoro::Task<void> startSubmit();
    QCoro::Task<void> performPartial();
    QCoro::Task<void> performFactory();
    QCoro::Task<void> markBusinessStale(bool includeStaff);
    QCoro::Task<void> blockAndClose(QString text, QString title);
    void closePage(bool result);

    std::function<void()> m_closeHost;
    bool m_embedded;
    QString m_mode;
    QStringList m_selected;
    bool m_estimating = false;
    bool m_submitting = false;
    int m_estimatedTotal = 0;
    int m_estimatedFiles = 0;
    QMap<QString, int> m_targetEstimates;
    bool m_ackBlankState = false;
    bool m_ackIrreversible = false;
    LoadGeneration m_estimateGeneration;

    QPushButton *m_partialTab = nullptr;
    QPushButton *m_factoryTab = nullptr;
    QWidget *m_partialBody = nullptr;
    QWidget *m_factoryBody = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_selectedFigure = nullptr;
    QLabel *m_recordFigure = nullptr;
    QLabel *m_fileFigure = nullptr;
    QLabel *m_factoryRecords = nullptr;
    QLabel *m_factoryFiles = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_selectNone = nullptr;
    QList<QPushButton *> m_tiles;
    AccountCheckRow *m_ackBlankRow = nullptr;
    AccountCheckRow *m_ackIrreversibleRow = nullptr;
    Text *m_confirmTitle = nullptr;
    Text *m_confirmText = nullptr;
    QWidget *m_phraseRow = nullptr;
    QLineEdit *m_phrase = nullptr;
    DangerSmsBlock *m_sms = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_veil = nullptr;
};
