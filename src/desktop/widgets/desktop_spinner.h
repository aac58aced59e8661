// A small turning arc shown while something loads. It only animates while it is visible.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class DesktopSpinner : public QWidget
{
    Q_OBJECT
public:
    DesktopSpinner(int size, qreal strokeWidth, const QColor &color, QWidget *parent = nullptr);
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_stroke;
    QColor m_color;
    int m_angle = 0;
    QTimer m_timer;
};
