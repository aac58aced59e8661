// Page frames of the desktop workbenches.
#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class QGridLayout;
class QScrollArea;
class Text;

struct DesktopWorkspaceOptions {
    QString title;
    QString subtitle;
    QList<QWidget *> actions;
    QWidget *leading = nullptr;       // a back button, in the tool overlays
    QWidget *body = nullptr;
    int maxWidth = 1440;
    QMargins contentInsets{20, 16, 20, 16};
    QColor background{0xF3, 0xF5, 0xF9};
    bool headerShown = true;
    int headerGap = 16;
};

// The page frame of every workbench: the page painted in the background colour, the content at most
// `maxWidth` wide and centred at the top, a header (title, subtitle, actions) and the body filling the rest.
// A header narrower than 560 puts the actions on their own line below the title.
class DesktopWorkspaceScaffold : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopWorkspaceScaffold(DesktopWorkspaceOptions options, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QWidget *body() const { return m_body; }
    QWidget *header() const { return m_header; }
    bool isHeaderNarrow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent();

    int m_maxWidth;
    QColor m_background;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
};

// The frame of a module workbench of the main window: a workspace with its header hidden (the rail already
// names the module), 1600 wide at most, and the body a column of the toolbar, a 10 gap and the body.
class DesktopModuleScaffold : public QWidget
{
    Q_OBJECT
public:
    DesktopModuleScaffold(const QString &title, const QString &subtitle, QWidget *toolbar, QWidget *body,
                          QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    DesktopWorkspaceScaffold *workspace() const { return m_workspace; }

private:
    QString m_title;
    QString m_subtitle;
    DesktopWorkspaceScaffold *m_workspace = nullptr;
};
