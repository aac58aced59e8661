// The quick-action panel ("快捷业务"): the everyday counter tasks, laid over the content area. The table of
// tasks depends on the user's rights; the shell runs the chosen task (and checks its right again then).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

struct DesktopQuickAction {
    QString id;
    QString label;
    QString icon;  // an app icon name (appIcon), drawn in the accent colour
    QColor color;
    QString route; // followed only by tasks without handling of their own
};

// The tasks for a user with these rights, in display order.
QList<DesktopQuickAction> desktopQuickActions(bool canAddInventory, bool canSell, bool isStaff);

class DesktopQuickActionTile : public QAbstractButton
{
    Q_OBJECT
public:
    DesktopQuickActionTile(const DesktopQuickAction &action, QWidget *parent);
    const DesktopQuickAction &action() const { return m_action; }
    QSize sizeHint() const override { return {124, 144}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    DesktopQuickAction m_action;
    bool m_hovered = false;
};

class DesktopQuickActionPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopQuickActionPanel(const QList<DesktopQuickAction> &actions, QWidget *parent = nullptr);

    QList<DesktopQuickActionTile *> tiles() const { return m_tiles; }
    QWidget *sheet() const { return m_sheet; }
    QAbstractButton *closeButton() const { return m_closeButton; }

Q_SIGNALS:
    void actionChosen(const QString &id);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_sheet = nullptr;
    QAbstractButton *m_closeButton = nullptr;
    QList<DesktopQuickActionTile *> m_tiles;
};
