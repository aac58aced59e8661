// The full-window pages (scan, preview, crop) are laid over their host window and answer through a
// `finished(QVariant)` signal, which they also emit from their destructor when they go away unanswered (their
// window closed). Waiting for that signal must wake through the application object: a wake-up queued on the page
// itself is dropped with the page, and the caller would wait for ever.
//
//   QPointer<AppScanPage> page = new AppScanPage(..., host);
//   presentOverWindow(page, host);
//   const QVariant result = co_await PageFinished<AppScanPage>(page);
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>

// Covers `host` (a window) with `page`, shows it on top and gives it the keyboard; a page without a host gets a
// phone-sized window of its own.
void presentOverWindow(QWidget *page, QWidget *host);

template<typename Page>
class PageFinished
{
public:
    explicit PageFinished(Page *page)
        : m_page(page)
    {
    }
    ~PageFinished() { QObject::disconnect(m_connection); }

    bool await_ready() const noexcept { return m_page.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(
            m_page, &Page::finished, QCoreApplication::instance(),
            [this, waiting](const QVariant &result) {
                QObject::disconnect(m_connection);
                m_result = result;
                waiting.resume();
            },
            Qt::QueuedConnection);
    }
    QVariant await_resume() const { return m_result; }

private:
    QPointer<Page> m_page;
    QMetaObject::Connection m_connection;
    QVariant m_result;
};
