#include "support/line_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>

LineProxy::LineProxy(int backendPort, QObject *parent)
    : QObject(parent)
    , m_backendPort(backendPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LineProxy::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

LineProxy::~LineProxy()
{
    for (Link *link : std::as_const(m_links)) {
        if (link->client)
            link->client->abort();
        if (link->upstream)
            link->upstream->abort();
        delete link;
    }
}

QString LineProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LineProxy::setMode(Mode mode)
{
    m_mode = mode;
    if (mode != Mode::drop)
        return;
    const QList<Link *> open = m_links;
    for (Link *link : open)
        close(link);
}

void LineProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new Link{client, new QTcpSocket(this)};
        client->setParent(this);
        m_links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { fromClient(link); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { close(link); });
        connect(link->upstream, &QTcpSocket::readyRead, this, [this, link] {
            if (!link->upstream || !link->client)
                return;
            const QByteArray bytes = link->upstream->readAll();
            if (m_mode == Mode::pass)
                link->client->write(bytes);
        });
        // The backend closes each connection once it has answered: a passing line hands on the rest of the reply
        // and then closes its side gracefully (an abort would throw away what is still buffered for the client).
        connect(link->upstream, &QTcpSocket::disconnected, this, [this, link] {
            if (m_mode != Mode::pass || !link->client || link->client->state() != QAbstractSocket::ConnectedState) {
                close(link);
                return;
            }
            if (link->upstream)
                link->client->write(link->upstream->readAll());
            link->client->disconnectFromHost(); // its `disconnected` closes the link once the bytes are out
        });
        link->upstream->connectToHost(QHostAddress::LocalHost, quint16(m_backendPort));
        if (client->bytesAvailable() > 0)
            fromClient(link);
    }
}

void LineProxy::fromClient(Link *link)
{
    if (!link->client)
        return;
    const QByteArray bytes = link->client->readAll();
    // Request lines: "GET /api/x.php?query HTTP/1.1".
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.endsWith(" HTTP/1.1\r"))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3)
            m_paths << QString::fromLatin1(parts.at(1).split('?').value(0));
    }
    switch (m_mode) {
    case Mode::pass:
        link->upstream->write(bytes); // buffered until the upstream connection is made
        break;
    case Mode::drop:
        close(link);
        break;
    case Mode::hold:
        break; // taken, never answered
    }
}

void LineProxy::close(Link *link)
{
    if (!m_links.removeOne(link))
        return;
    if (m_mode == Mode::drop)
        ++m_dropped;
    // Deleted later: this may run inside one of the sockets' own signals. Nothing of the sockets reaches the link
    // once it is gone.
    if (link->client) {
        link->client->disconnect(this);
        link->client->abort();
        link->client->deleteLater();
    }
    if (link->upstream) {
        link->upstream->disconnect(this);
        link->upstream->abort();
        link->upstream->deleteLater();
    }
    delete link;
}
