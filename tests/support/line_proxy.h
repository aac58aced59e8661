// A line between the client and the test backend, on 127.0.0.1, that a test can break: it passes bytes both
// ways, or closes every connection at once and each new one as soon as it speaks (a line that drops), or takes
// requests and answers none (replies that run into the client's time-out). It runs on the test's event loop: the
// test's waits drive it.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class LineProxy : public QObject
{
    Q_OBJECT
public:
    enum class Mode { pass, drop, hold };

    // Listens on an ephemeral port in front of 127.0.0.1:`backendPort`.
    explicit LineProxy(int backendPort, QObject *parent = nullptr);
    ~LineProxy() override;

    QString baseUrl() const; // "http://127.0.0.1:<port>"
    // drop: every connection open now is closed at once. hold: what is open now keeps its bytes from here on.
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Requests the client has sent through the line (counted by their request lines), and connections the line
    // closed while dropping.
    int requestsSeen() const { return int(m_paths.size()); }
    int dropped() const { return m_dropped; }
    // The paths of the requests seen, in order (no query).
    const QStringList &paths() const { return m_paths; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };
    void accept();
    void fromClient(Link *link);
    void close(Link *link);

    QTcpServer m_server;
    int m_backendPort;
    Mode m_mode = Mode::pass;
    QList<Link *> m_links;
    QStringList m_paths;
    int m_dropped = 0;
};
