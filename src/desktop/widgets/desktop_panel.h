// Cards of the desktop workbenches: a titled panel and the plain white toolbar card.
#pragma once

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class Text;

// A white card with a soft shadow. The header (title, optional subtitle and the actions) shows only when the
// title is not blank. With `expand` the card takes all the height it is given and the child fills what the
// header leaves; without, the card is as tall as its contents.
class DesktopPanel : public QWidget
{
    Q_OBJECT
public:
    DesktopPanel(const QString &title, QWidget *child, QWidget *parent = nullptr);
    DesktopPanel(const QString &title, const QString &subtitle, const QList<QWidget *> &actions, QWidget *child,
                 const QMargins &childInsets, bool expand, QWidget *parent = nullptr);

    bool hasHeader() const { return m_header != nullptr; }
    QWidget *child() const { return m_child; }
    // The card's rectangle inside the widget (the rest is room for the shadow).
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_header = nullptr;
    QWidget *m_child = nullptr;
};

// The child on a white card with a 1 px border, corner radius 12 and insets 12 / 10.
class DesktopToolbarCard : public QFrame
{
    Q_OBJECT
public:
    explicit DesktopToolbarCard(QWidget *child, QWidget *parent = nullptr);
};
