// Figure tiles of dashboards and workbench headers.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class Text;

// A white tile: an icon box in the accent colour, the value, an optional eye toggle, the label and an
// optional hint. Given less height than `height` it switches to compact measures; otherwise it is at least
// `height` tall. The value is drawn as given: masking a hidden figure is the caller's job. A value wider than
// its room is drawn smaller (down to 12 px) rather than cut.
class DesktopMetricCard : public QWidget
{
    Q_OBJECT
public:
    DesktopMetricCard(const QString &label, const QString &value, const QString &hint, const QIcon &icon,
                      const QColor &accent, int height = 84, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const { return m_value; }
    // Shows the eye button after the value; its press emits toggleVisibilityRequested().
    void setVisibilityToggleShown(bool shown);
    void setValueVisible(bool visible);
    // A clickable tile reacts to hover and press and emits clicked(); otherwise it is inert.
    void setClickable(bool clickable);
    bool isCompact() const { return m_compact; }
    // The width at which the whole value shows at `valuePixelSize`, and each word of the label and the hint (they
    // wrap onto further lines), with the card's full measures (a layout that would give less lets the card grow,
    // by fewer cards a row).
    int widthForWholeTexts(qreal valuePixelSize) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();
    void toggleVisibilityRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyMeasures();
    void updateEye();
    // The value's type size: the card's own, or smaller until the whole value fits its label.
    void fitValue();

    QString m_value;
    QIcon m_icon;
    QColor m_accent;
    int m_height;
    bool m_compact = false;
    bool m_clickable = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_valueVisible = true;
    QLabel *m_iconBox = nullptr;
    Text *m_valueLabel = nullptr;
    QToolButton *m_eye = nullptr;
    QWidget *m_valueGap = nullptr;
    int m_valueSize = 0;
};

// A capsule 32 high: a small label and its value.
class DesktopMetricPill : public QWidget
{
    Q_OBJECT
public:
    DesktopMetricPill(const QString &label, const QString &value, const QColor &valueColor = QColor(0x111827),
                      QWidget *parent = nullptr);
    void setValue(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Text *m_value = nullptr;
};
