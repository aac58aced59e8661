// The modal add/edit form of the desktop workbenches: a titled card over the dimmed window with the caller's
// form in a scrolling body, "取消" and a confirm button. Confirm validates the form, then runs the caller's
// save while the dialog is busy (every button disabled, a spinner on confirm). A save that gives a value
// closes the dialog with it; one that gives none, or fails, leaves the dialog open, usable, with the entered
// values intact. The dialog shows no message for a failed save: a caller that wants the user told does so
// inside its save.
#pragma once

#include "core/widgets/dialog_backdrop.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace boost::json {
class object;
}

class DesktopSpinner;
class QPushButton;
class QScrollArea;
class QToolButton;
class Text;

struct DesktopFormDialogOptions {
    QString confirmLabel = QStringLiteral("保存");
    QList<QWidget *> extraActions;   // in the title row, before the close button
    int maxWidth = 640;
    int maxHeight = 680;
    bool barrierDismissible = false; // a press outside the card closes it, even while busy (Escape always does, unless busy)
};

class DesktopFormDialog : public QDialog
{
    Q_OBJECT
public:
    // `submit` runs the save and gives true when the dialog should close (accepted).
    DesktopFormDialog(QWidget *parent, const QString &title, QWidget *body, std::function<bool()> validate,
                      std::function<QCoro::Task<bool>()> submit, const DesktopFormDialogOptions &options);
    ~DesktopFormDialog() override;

    bool isBusy() const { return m_busy; }
    QWidget *card() const { return m_card; }
    QScrollArea *bodyArea() const { return m_bodyArea; }

    // The confirm step: validate, become busy, save. Does nothing while busy.
    void confirm();
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setBusy(bool busy);
    void placeCard();
    static QCoro::Task<void> runSubmit(QPointer<DesktopFormDialog> self, std::function<QCoro::Task<bool>()> submit);

    std::function<bool()> m_validate;
    std::function<QCoro::Task<bool>()> m_submit;
    DesktopFormDialogOptions m_options;
    DialogBackdrop m_backdrop{this};
    bool m_busy = false;
    bool m_finished = false;
    QWidget *m_card = nullptr;
    QWidget *m_titleRow = nullptr;
    QWidget *m_buttonRow = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_bodyArea = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    Text *m_confirmText = nullptr;
    DesktopSpinner *m_spinner = nullptr;
};

// Opens the dialog (open(), never a nested loop) and completes with the int result of QDialog::finished, also
// when the dialog is destroyed while open (then Rejected).
QCoro::Task<int> openDesktopFormDialog(DesktopFormDialog *dialog);

namespace desktop_form_detail {
template<typename T>
QCoro::Task<bool> attemptSubmit(std::function<QCoro::Task<std::optional<T>>()> submit,
                                std::shared_ptr<std::optional<T>> result)
{
    std::optional<T> value = co_await submit();
    if (!value)
        co_return false;
    *result = std::move(value);
    co_return true;
}
} // namespace desktop_form_detail

// The value the save gave when it closed the dialog; none when the dialog was closed by its close button,
// "取消" or a press outside.
template<typename T>
QCoro::Task<std::optional<T>> showDesktopFormDialog(QWidget *parent, QString title, QWidget *body,
                                                    std::function<bool()> validate,
                                                    std::function<QCoro::Task<std::optional<T>>()> submit,
                                                    DesktopFormDialogOptions options = {})
{
    auto result = std::make_shared<std::optional<T>>();
    auto *dialog = new DesktopFormDialog(
        parent, title, body, std::move(validate),
        [submit = std::move(submit), result]() { return desktop_form_detail::attemptSubmit<T>(submit, result); },
        options);
    const int code = co_await openDesktopFormDialog(dialog);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return std::move(*result);
}

// A form dialog's save for the signed-in user's store: resolves the store, posts `makeBody(storeId)` to `endpoint`
// and yields true. When it fails the dialog stays open with the input and a toast on `anchor` says why; nothing is
// yielded then, nor when `anchor` went away meanwhile.
QCoro::Task<std::optional<bool>> postDesktopStoreForm(QPointer<QWidget> anchor, QString endpoint,
                                                      std::function<boost::json::object(const QString &storeId)> makeBody);
