// The two standard dialogs: a yes-or-no question and a notice with one button. Both draw the same compact white
// card over a dimmed window; every text goes through the translating text element. They are shown with open()
// and awaited: no nested event loop.
#pragma once

#include "core/widgets/dialog_backdrop.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>

class QPushButton;

struct AppConfirmDialogOptions {
    QString title;
    QString message;
    QString confirmText;
    QString cancelText = QStringLiteral("取消");
    QColor confirmTextColor = QColor(0x57, 0x6B, 0x95);
    bool barrierDismissible = false;
};

// True only when the confirm button was pressed; cancel, a press on the dimmed area where allowed, or a close
// without a result give false.
QCoro::Task<bool> showAppConfirmDialog(QWidget *parent, AppConfirmDialogOptions options);

// Completes when the dialog has been closed by its one button.
QCoro::Task<void> showAppAlertDialog(QWidget *parent, QString buttonText, QString message, QString title);

// The frame both dialogs share: a frameless window over the parent's window, dimmed by a 40 % black barrier,
// with the card in the middle. Exposed for the screens' tests (object names "appDialogCard", "appDialogCancel",
// "appDialogConfirm", "appDialogButton").
class AppDialogFrame : public QDialog
{
    Q_OBJECT
public:
    AppDialogFrame(QWidget *parent, const QString &title, const QString &message, bool barrierDismissible);
    ~AppDialogFrame() override;

    // Adds one button to the bottom row; `corners` are the card corners its pressed look rounds
    // (Qt::BottomLeftCorner, Qt::BottomRightCorner, or both as -1).
    QPushButton *addAction(const QString &objectName, const QString &text, const QColor &color, int corners);
    void addActionDivider();

    QWidget *card() const { return m_card; }
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void coverParentWindow();

    DialogBackdrop m_backdrop{this};
    QWidget *m_card = nullptr;
    QWidget *m_actionRow = nullptr;
    bool m_barrierDismissible = false;
    bool m_finished = false;
};
