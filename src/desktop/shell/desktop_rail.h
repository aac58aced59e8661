// The dark rail on the left of the main window: the brand, one entry per module of the table, and the
// settings button at its foot. It keeps no state of its own: the shell hands it what to show on every redraw
// and hears which entry was pressed.
#pragma once

#include "desktop/shell/desktop_shell_rules.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class QScrollArea;
class Text;

// One row of the module table.
struct DesktopNavItem {
    QString id;
    QString label;
    QString shortLabel; // empty: the compact rail shows the label
    QString icon;       // an app icon name (appIcon), drawn in the entry's icon colour
    QString group;      // carried, not shown
};

class DesktopRailEntry : public QAbstractButton
{
    Q_OBJECT
public:
    DesktopRailEntry(const DesktopNavItem &item, DesktopWidthClass widthClass, bool selected, QWidget *parent);
    QString moduleId() const { return m_item.id; }
    bool isSelected() const { return m_selected; }
    QString shownLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DesktopNavItem m_item;
    DesktopWidthClass m_widthClass;
    bool m_selected;
};

class DesktopRail : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopRail(QWidget *parent = nullptr);

    // `selectedId` empty: no entry is selected (the quick panel is open).
    void setState(const QList<DesktopNavItem> &items, const QString &selectedId, bool settingsSelected,
                  DesktopWidthClass widthClass);
    // Draws everything again after a change of language (texts and the Uyghur font sizes).
    void retranslate();

    QList<DesktopRailEntry *> entries() const { return m_entries; }
    QAbstractButton *settingsButton() const { return m_settingsButton; }
    bool settingsSelected() const { return m_settingsSelected; }

Q_SIGNALS:
    void moduleChosen(const QString &id);
    void settingsChosen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildBrand();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_brand = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_entryHost = nullptr;
    QVBoxLayout *m_entryLayout = nullptr;
    QAbstractButton *m_settingsButton = nullptr;
    QList<DesktopRailEntry *> m_entries;
    QList<DesktopNavItem> m_items;
    QString m_selectedId;
    bool m_settingsSelected = false;
    DesktopWidthClass m_widthClass = DesktopWidthClass::wide;
    bool m_built = false;
};
