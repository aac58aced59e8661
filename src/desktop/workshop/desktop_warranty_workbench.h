// The warranty query over the current module ("warranty"): one field for an IMEI or a serial number. Fifteen
// digits must pass the IMEI check, or nothing is sent; any other text is a serial number. The query goes to
// /api/warranty/query.php as {identifier, type: "imei" | "serial"}; a reply opens the result poster
// (WarrantyQueryResultPage) in a 720 x 760 dialog that a press outside closes.
#pragma once

#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class DesktopPrimaryButton;

// What a typed identifier is, or nullopt with the sentence telling why it cannot be sent.
struct WarrantyIdentifier {
    QString identifier;
    QString type; // "imei" or "serial"
};
struct WarrantyIdentifierCheck {
    std::optional<WarrantyIdentifier> identifier;
    QString problem; // Chinese; empty when `identifier` is set
};
WarrantyIdentifierCheck checkWarrantyIdentifier(const QString &typed);

class DesktopWarrantyWorkbench : public QWidget
{
    Q_OBJECT
public:
    // "返回" calls `onClose`.
    explicit DesktopWarrantyWorkbench(std::function<void()> onClose, QWidget *parent = nullptr);

    // Checks the field and sends the query; a reply opens the result dialog.
    QCoro::Task<void> query();
    bool isQuerying() const { return m_querying; }

Q_SIGNALS:
    void queryFinished();

private:
    QString tr(const QString &chinese) const;

    QLineEdit *m_field = nullptr;
    DesktopPrimaryButton *m_submit = nullptr;
    bool m_querying = false;
};

// The result poster of one query in a dialog closed by a press outside; completes when it closes.
QCoro::Task<void> showWarrantyResultDialog(QWidget *parent, boost::json::object result, QString identifier);
