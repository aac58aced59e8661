// The button family of the desktop workbenches and the row-action chip. Each reports a press through
// clicked() and holds no state of its own. A primary or ghost button that nobody listens to is drawn the same
// and does nothing; a secondary button that must not be pressed is disabled by its owner (setEnabled(false)),
// which gives the toolkit's disabled look.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPushButton>
#include <QString>

class Text;

class DesktopPrimaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit DesktopPrimaryButton(const QString &label, const QIcon &icon = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    Text *labelText() const { return m_text; }

private:
    Text *m_text = nullptr;
};

class DesktopSecondaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit DesktopSecondaryButton(const QString &label, const QIcon &icon = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    Text *labelText() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();
    Text *m_text = nullptr;
};

class DesktopGhostButton : public QPushButton
{
    Q_OBJECT
public:
    DesktopGhostButton(const QString &label, const QIcon &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    Text *labelText() const { return m_text; }

private:
    Text *m_text = nullptr;
};

// What a row action looks like: the table's delegate paints these, the chip widget shows one.
struct DesktopChipSpec {
    QString id;          // what actionTriggered() reports
    QString label;       // Chinese source text, translated when drawn
    QColor background;
    QColor textColor;

    // The pairs the workbenches use.
    static DesktopChipSpec details(const QString &id, const QString &label);
    static DesktopChipSpec edit(const QString &id, const QString &label);
    static DesktopChipSpec remove(const QString &id, const QString &label);
};

// A capsule-shaped row action, 26 high.
class DesktopActionChip : public QAbstractButton
{
    Q_OBJECT
public:
    DesktopActionChip(const QString &label, const QColor &background, const QColor &textColor,
                      QWidget *parent = nullptr);

    QString shownText() const; // the label as drawn (translated)
    QSize sizeHint() const override;

    // Shared with the table's delegate, so painted chips and chip widgets look alike.
    static QFont chipFont(const QFont &base);
    static int chipWidth(const QFontMetrics &metrics, const QString &shownLabel);
    static constexpr int chipHeight = 26;
    static void paintChip(QPainter &painter, const QRectF &rect, const QString &shownLabel, const QColor &background,
                          const QColor &textColor, const QFont &font, bool pressed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QColor m_background;
    QColor m_textColor;
};

// Row actions side by side, 5 apart, as wide as they are and aligned centre right in the space they get.
// No children: an empty element that takes no space.
class DesktopActionGroup : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopActionGroup(const QList<QWidget *> &children, int gap = 5, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool isEmpty() const { return m_empty; }

private:
    bool m_empty = true;
};
