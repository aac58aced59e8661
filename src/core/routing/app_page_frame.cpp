#include "core/routing/app_page_frame.h"

#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/widgets/auth_page_background.h"
#include "core/widgets/focus_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>

AppPageFrame::AppPageFrame(AppRoute *route, QWidget *page, QWidget *parent)
    : QWidget(parent)
    , m_route(route)
    , m_page(page)
{
    setObjectName(QStringLiteral("appPageFrame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!AppPageBack::hasBackControl(page)) {
        QWidget *title = AppPageBack::titleWidget(page);
        if (!title) {
            auto *label = new QLabel;
            // The title may carry record data (a product's name): plain text, never markup.
            label->setTextFormat(Qt::PlainText);
            label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #111827; background: transparent;"));
            label->setText(page->windowTitle());
            connect(page, &QWidget::windowTitleChanged, label, &QLabel::setText);
            title = label;
        }
        if (title->objectName().isEmpty())
            title->setObjectName(QStringLiteral("appPageNavTitle"));
        m_bar = new AuthPageNavBar(title, this);
        m_bar->setObjectName(QStringLiteral("appPageNavBar"));
        m_bar->setAttribute(Qt::WA_StyledBackground, true);
        m_bar->setStyleSheet(QStringLiteral("#appPageNavBar { background: white; border-bottom: 1px solid #EEF0F3; }"));
        connect(m_bar, &AuthPageNavBar::backRequested, this, &AppPageFrame::requestBack);
        column->addWidget(m_bar);
    }
    column->addWidget(page, 1);
    qApp->installEventFilter(this);
    // Keys reach the frame through the focused widget: when the focus is outside the page as it comes on screen,
    // or falls to nothing while it is shown (a rebuilt body deletes the focused widget), it comes to the frame.
    new FocusHome(this);
    // Alt+Left and the Back key as shortcuts too: a focused push button would take Alt+Left as a move of focus.
    for (const QKeySequence &keys : {QKeySequence(Qt::AltModifier | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &AppPageFrame::requestBack);
    }
}

AppPageFrame::~AppPageFrame()
{
    // The page goes before the bar: a title it marked lives in the bar and outlives the page's own teardown.
    delete m_page.data();
}

bool AppPageFrame::isBackKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return true;
    if (event->key() == Qt::Key_Back)
        return true;
    return event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier;
}

void AppPageFrame::requestBack()
{
    if (!m_route || !m_page || !m_route->isCurrent() || AppPageBack::isBusy(m_page))
        return;
    if (QAbstractButton *own = AppPageBack::backControl(m_page)) {
        // A disabled control is the page saying "not now".
        if (own->isEnabled())
            own->click();
        return;
    }
    if (AppNavigator *navigator = m_route->navigator())
        navigator->closeRoute(m_route, QVariant());
}

void AppPageFrame::keyPressEvent(QKeyEvent *event)
{
    // Only what no widget of the page took: a field that clears on Escape keeps it.
    if (isBackKey(event)) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppPageFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The mouse's back button means "back" wherever it is pressed on the page: a list or a drag area that takes
    // every press would otherwise swallow it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && isVisible() && (widget == this || isAncestorOf(widget))) {
            requestBack();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
