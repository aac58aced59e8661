// A reply in the state a time-out can meet on a starved machine: its connection has closed, the network thread
// has queued the failure for it, and the failure has not been delivered yet (the reply still says NoError). The
// fixture holds the request on a local line, then closes the line and blocks the test's thread until Qt's HTTP
// thread has queued the failure (seen through Qt's signal spy hooks, which name the thread's delegate), so the
// next event loop pass would deliver it. Nothing waits on the clock; the block is bounded only as a failsafe.
#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class QNetworkReply;

class QueuedReplyError
{
public:
    QueuedReplyError();
    ~QueuedReplyError();

    // A GET that the line takes and never answers: waits until the request has reached it.
    QNetworkReply *holdRequest();
    // Closes the line under the held request (and refuses the reconnect Qt tries), and returns once the
    // network thread has queued the request's failure for the reply, without running the event loop.
    bool closeLineAndWaitUntilTheFailureIsQueued();

    QNetworkAccessManager &manager() { return m_manager; }

private:
    QNetworkAccessManager m_manager;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_held;
};
