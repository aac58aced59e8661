/*
 * Lays out the page frames: an outer widget paints the whole page in the background colour and
 * places one content widget inside it by hand on each resize. That content is a column of a header
 * and a body. The header listens to its own resizes and to its actions' layout requests, and moves
 * the actions beside or below the title as its width crosses a limit. The module frame stacks its
 * toolbar and body in one column and hands that to a workspace frame built without a header.
 */
#include "desktop/widgets/desktop_scaffold.h"

#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Compared with the header's own width, not the page's: with the default insets of 20 on each
// side, a page 600 wide gives a header of 560, which is still wide; at 599 it turns narrow.
constexpr int kNarrowHeader = 560;

// The header's actions, scrolling sideways when they do not fit. Qt's scroll area keeps the size its content
// first asked for; this one asks for what the content asks now.
class ActionStrip : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

// The workspace header: re-lays itself out when its own width crosses the narrow limit.
class WorkspaceHeader : public QWidget
{
public:
    // Only the title row gets its grid cell here; the strip of actions is built and measured
    // first, then placed by arrange().
    WorkspaceHeader(const DesktopWorkspaceOptions &options, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktopWorkspaceHeader"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(12);
        m_grid->setVerticalSpacing(8);

        m_titleRow = new QWidget(this);
        auto *titleRow = new QHBoxLayout(m_titleRow);
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(12);
        if (options.leading)
            titleRow->addWidget(options.leading, 0, Qt::AlignVCenter);
        auto *titleColumn = new QVBoxLayout;
        titleColumn->setSpacing(2);
        m_title = new Text(options.title, m_titleRow);
        m_title->setObjectName(QStringLiteral("desktopWorkspaceTitle"));
        // Ignored drops the text's width from the layout's minimum, so a long title neither widens
        // the page nor keeps the header from getting narrow.
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titleColumn->addWidget(m_title);
        if (!options.subtitle.trimmed().isEmpty()) {
            auto *subtitle = new Text(options.subtitle.trimmed(), m_titleRow);
            subtitle->setObjectName(QStringLiteral("desktopWorkspaceSubtitle"));
            subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            subtitle->setStyleSheet(desktopTextCss(QColor(0x6B7280), 13, 500));
            titleColumn->addWidget(subtitle);
        }
        titleRow->addLayout(titleColumn, 1);
        m_grid->addWidget(m_titleRow, 0, 0);

        if (!options.actions.isEmpty()) {
            // The actions scroll sideways when they do not fit.
            m_actions = new ActionStrip(this);
            m_actions->setObjectName(QStringLiteral("desktopWorkspaceActions"));
            // The strip's height is fixed to that of its content, so a frame or a scroll bar would
            // take room from the buttons.
            m_actions->setFrameShape(QFrame::NoFrame);
            m_actions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_actions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_actions->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                                    " { background: transparent; }"));
            // Made without a parent because setWidget() below makes the scroll area its owner. The
            // row layout goes in before that call, as QScrollArea requires.
            auto *strip = new QWidget;
            auto *row = new QHBoxLayout(strip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            for (QWidget *action : options.actions)
                row->addWidget(action, 0, Qt::AlignVCenter);
            m_actions->setWidget(strip);
            m_actions->setWidgetResizable(true);
            m_actions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            // Set before the filter is installed and before fitActions(), since both read it.
            m_strip = strip;
            // The actions' captions change with the language (and their type with the style): the strip's room
            // follows every new layout of it, never the first one's.
            strip->installEventFilter(this);
            fitActions();
        }
        // Needed although m_narrow is already false: resizeEvent() acts only on a change, so a
        // header that starts wide would otherwise never get its title style or its actions placed.
        arrange(false);
    }

    bool isNarrow() const { return m_narrow; }

protected:
    // Keeps the strip's limits in step with its captions. The event is only watched and goes on to
    // the strip.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The strip's own layout has run when its filters see the request.
        if (watched == m_strip && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            fitActions();
        return QWidget::eventFilter(watched, event);
    }

    // arrange() runs only when the limit is crossed, so dragging the window does not set the
    // title's style sheet again at every pixel.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const bool narrow = width() < kNarrowHeader;
        if (narrow != m_narrow)
            arrange(narrow);
    }

private:
    // Fixes the height but only caps the width. With a content hint of 300 x 36 the strip is 36
    // high and at most 300 wide; in less room it shrinks and its content scrolls. updateGeometry()
    // makes the grid ask for the new hint.
    void fitActions()
    {
        const QSize stripSize = m_strip->sizeHint();
        m_actions->setFixedHeight(stripSize.height());
        m_actions->setMaximumWidth(stripSize.width());
        m_actions->updateGeometry();
    }

    // Sets the title's size for the mode and moves the strip to its cell: row 1 under the title
    // when narrow, column 1 beside it when wide.
    void arrange(bool narrow)
    {
        m_narrow = narrow;
        m_title->setStyleSheet(desktopTextCss(QColor(0x111827), narrow ? 18 : 22, 800));
        if (!m_actions)
            return;
        // Frees the old cell and leaves the strip a child of the header. On the constructor's call
        // it has no cell yet and nothing happens.
        m_grid->removeWidget(m_actions);
        if (narrow) {
            m_grid->addWidget(m_actions, 1, 0, Qt::AlignLeft);
            m_grid->setColumnStretch(1, 0);
        } else {
            m_grid->addWidget(m_actions, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The title's column takes the spare width, which pushes the actions to the right edge in
        // the wide layout.
        m_grid->setColumnStretch(0, 1);
    }

    QGridLayout *m_grid = nullptr;
    QWidget *m_titleRow = nullptr;
    Text *m_title = nullptr;
    // Null, like m_strip, in a header without actions.
    QScrollArea *m_actions = nullptr;
    QWidget *m_strip = nullptr;
    bool m_narrow = false;
};

} // namespace

DesktopWorkspaceScaffold::DesktopWorkspaceScaffold(DesktopWorkspaceOptions options, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(options.maxWidth)
    , m_background(options.background)
    , m_body(options.body)
{
    setObjectName(QStringLiteral("desktopWorkspaceScaffold"));
    // Not held by a layout of the scaffold: placeContent() sets its geometry, and the size hints
    // are forwarded by hand.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("desktopWorkspaceContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(options.contentInsets);
    column->setSpacing(0);
    if (options.headerShown) {
        m_header = new WorkspaceHeader(options, m_content);
        column->addWidget(m_header, 0, Qt::AlignTop);
        column->addSpacing(options.headerGap);
    } else {
        // Hidden header: what it would have held is not shown.
        for (QWidget *action : options.actions)
            action->hide();
        // An explicit hide also holds when the parent is shown later.
        if (options.leading)
            options.leading->hide();
    }
    // Without a body the stretch takes the free height, so the header stays at the top.
    if (m_body)
        column->addWidget(m_body, 1);
    else
        column->addStretch(1);
}

// The cast holds because m_header is only ever set to a WorkspaceHeader; false when the header is
// hidden.
bool DesktopWorkspaceScaffold::isHeaderNarrow() const
{
    return m_header && static_cast<WorkspaceHeader *>(m_header)->isNarrow();
}

// The scaffold has no layout to work out a hint, so it passes on its content's; m_maxWidth does
// not limit it.
QSize DesktopWorkspaceScaffold::sizeHint() const { return m_content->sizeHint(); }

QSize DesktopWorkspaceScaffold::minimumSizeHint() const { return m_content->minimumSizeHint(); }

void DesktopWorkspaceScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void DesktopWorkspaceScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

// With a limit of 1440, a page 1800 wide puts the content at x = 180 and leaves 180 on the right;
// a page 1000 wide gives it all 1000 from x = 0.
void DesktopWorkspaceScaffold::placeContent()
{
    const int contentWidth = std::min(width(), m_maxWidth);
    m_content->setGeometry((width() - contentWidth) / 2, 0, contentWidth, height());
}

DesktopModuleScaffold::DesktopModuleScaffold(const QString &title, const QString &subtitle, QWidget *toolbar,
                                             QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_subtitle(subtitle)
{
    setObjectName(QStringLiteral("desktopModuleScaffold"));
    // Has no parent yet; it gets one when the workspace adds it to its layout as the body.
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // The gap belongs to the toolbar: without one the body starts at the top.
    if (toolbar) {
        columnLayout->addWidget(toolbar);
        columnLayout->addSpacing(10);
    }
    if (body)
        columnLayout->addWidget(body, 1);

    // The title and subtitle are passed on but not drawn, as the header is hidden; title() and
    // subtitle() answer from this class's own copies. At full width the insets leave 1600 - 24 =
    // 1576 for the toolbar and body.
    m_workspace = new DesktopWorkspaceScaffold({.title = title,
                                                .subtitle = subtitle,
                                                .body = column,
                                                .maxWidth = 1600,
                                                .contentInsets = QMargins(12, 8, 12, 10),
                                                .background = QColor(0xF3F5F9),
                                                .headerShown = false,
                                                .headerGap = 16},
                                               this);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_workspace);
}
