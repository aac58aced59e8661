#include "support/queued_reply_error.h"

#include "support/async_test.h"

#include <QMetaMethod>
#include <QNetworkReply>
#include <QSemaphore>

#include <atomic>
#include <cstring>

// Qt's signal spy hooks (qobject_p.h, exported by QtCore): called around every signal emission in any thread.
// The end hook of a signal comes after its queued connections have posted their events.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject *caller, int signalOrMethodIndex, void **argv);
    using EndCallback = void (*)(QObject *caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbackSet);

namespace {
namespace queued_reply_error {

QSemaphore failureQueued;
std::atomic<bool> watching{false};

// The HTTP thread's delegate reports a failure with its "error" signal; the hook is given a signal's index
// among the class's signals or its method index, depending on the emission's road, so both are read.
bool isDelegateFailure(QObject *caller, int index)
{
    const QMetaObject *meta = caller->metaObject();
    if (std::strcmp(meta->className(), "QHttpThreadDelegate") != 0)
        return false;
    const QMetaMethod method = meta->method(index);
    if (method.isValid() && method.methodType() == QMetaMethod::Signal && method.name() == "error")
        return true;
    int signalsSeen = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod candidate = meta->method(i);
        if (candidate.methodType() != QMetaMethod::Signal)
            continue;
        if (signalsSeen++ == index)
            return candidate.name() == "error";
    }
    return false;
}

void signalEnded(QObject *caller, int index)
{
    if (watching.load() && caller && isDelegateFailure(caller, index)) {
        watching.store(false);
        failureQueued.release();
    }
}

QSignalSpyCallbackSet hooks{nullptr, nullptr, signalEnded, nullptr};
QSignalSpyCallbackSet noHooks{nullptr, nullptr, nullptr, nullptr};

} // namespace queued_reply_error
} // namespace

QueuedReplyError::QueuedReplyError()
{
    m_server.listen(QHostAddress::LocalHost, 0);
}

QueuedReplyError::~QueuedReplyError()
{
    queued_reply_error::watching.store(false);
    qt_register_signal_spy_callbacks(&queued_reply_error::noHooks);
    if (m_held)
        m_held->abort();
}

QNetworkReply *QueuedReplyError::holdRequest()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            m_held = socket; // taken, never answered
    });
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/held").arg(m_server.serverPort()));
    QNetworkReply *reply = m_manager.get(QNetworkRequest(address));
    const bool held = waitUntil([this] { return m_held && m_held->bytesAvailable() > 0; });
    return held ? reply : nullptr;
}

bool QueuedReplyError::closeLineAndWaitUntilTheFailureIsQueued()
{
    using namespace queued_reply_error;
    failureQueued.tryAcquire(failureQueued.available());
    watching.store(true);
    qt_register_signal_spy_callbacks(&hooks);
    // Refused from here on: Qt's one reconnect for a request that lost its connection fails at once.
    m_server.close();
    if (m_held)
        m_held->abort();
    const bool queued = failureQueued.tryAcquire(1, 20000); // failsafe bound; released as the failure is queued
    watching.store(false);
    qt_register_signal_spy_callbacks(&noHooks);
    return queued;
}
