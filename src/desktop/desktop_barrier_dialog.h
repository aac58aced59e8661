// The frame of the desktop's read-only dialogs: a frameless window over the parent's window, dimmed by a 40 %
// black barrier that closes the dialog when pressed, with a white card of a given size in the middle. The card
// carries a yellow header bar (title, caption, close button); the caller fills the body.
#pragma once

#include <QDialog>
#include <QSize>

class QVBoxLayout;
class Text;

class DesktopBarrierDialog : public QDialog
{
    Q_OBJECT
public:
    using SizeRule = QSize (*)(const QSize &windowSize, int variant);

    DesktopBarrierDialog(QWidget *parent, const QString &title, const QString &caption, SizeRule sizeRule,
                         int variant = 0);

    QWidget *card() const { return m_card; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void coverParentWindow();
    void placeCard();

    QWidget *m_card = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    SizeRule m_sizeRule;
    int m_variant = 0;
};
