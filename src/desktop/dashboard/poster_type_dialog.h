// The store code's choice between a poster for customers (retail prices only) and one for peer dealers: a white
// card with rounded corners over the dimmed window, at most 460 px wide, kept 36 px from the window's sides and
// 28 px from its top and bottom. The header shows a QR icon, the title, the subtitle and a close button; below
// come the two options. A press outside the card, Escape or the close button closes it without a choice.
#pragma once

#include "core/widgets/dialog_backdrop.h"

#include <QDialog>

class QScrollArea;

class PosterTypeDialog : public QDialog
{
public:
    // The dialog's result: which option was tapped (QDialog::Rejected, 0, when none was).
    enum Choice { customer = 1, peer = 2 };

    // Texts and type sizes follow the language of `parent`'s scope.
    explicit PosterTypeDialog(QWidget *parent);

    QWidget *card() const { return m_card; }
    // The card in a window of `window` whose content asks for `contentHeight`.
    static QRect cardGeometry(const QSize &window, int contentHeight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCard();

    QWidget *m_card = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    DialogBackdrop m_backdrop{this};
};
