// The white card dialogs of the referral workbench: a frameless window over the parent's window, dimmed, with a
// white card of rounded corners in the middle that the caller fills. A press outside the card or Escape closes
// it (rejected). The card is at most `maxSize` and keeps `margins` from the window's edges; a card without a
// fixed height is as tall as its content asks.
#pragma once

#include "core/widgets/dialog_backdrop.h"

#include <QDialog>
#include <QMargins>
#include <QSize>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

class ReferralCardDialog : public QDialog
{
    Q_OBJECT
public:
    // `fixedHeight`: the card takes the whole of maxSize's height (as far as the window allows).
    ReferralCardDialog(QWidget *parent, QSize maxSize, QMargins margins, bool fixedHeight);

    QWidget *card() const { return m_card; }
    QVBoxLayout *cardLayout() const { return m_layout; }
    // The card's rectangle in a window of `window` whose content asks for `contentHeight`.
    QRect cardGeometry(const QSize &window, int contentHeight) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void coverParentWindow();
    void placeCard();

    QSize m_maxSize;
    QMargins m_margins;
    bool m_fixedHeight;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_layout = nullptr;
    DialogBackdrop m_backdrop{this};
};

// The workbench's question: title (17 px, heavy), content, and right-aligned the cancel (secondary, when
// `showCancel`) and confirm (primary) buttons, on a card at most 420 wide. True only for the confirm button.
// Object names: "referralModal", "referralModalTitle", "referralModalContent", "referralModalCancel",
// "referralModalConfirm".
QCoro::Task<bool> showReferralConfirmModal(QWidget *parent, QString title, QString content, QString confirmText,
                                           QString cancelText, bool showCancel = true);
