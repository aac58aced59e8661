/*
 * Routes Qt's proxy lookup through a factory that lets local hosts connect directly and, after
 * reporting the address, gives others a dead loopback proxy.
 */
#include "core/network/local_network_only.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QUrl>

namespace {
namespace local_network_only_rule {

class LocalOnlyProxies : public QNetworkProxyFactory
{
public:
    explicit LocalOnlyProxies(std::function<void(const QString &)> asked)
        : m_asked(std::move(asked))
    {
    }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        // A listening socket has no peer to judge, so it passes whatever the host.
        if (query.queryType() == QNetworkProxyQuery::TcpServer || local_network_only::isLocalHost(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        if (m_asked)
            m_asked(query.url().isEmpty() ? host : query.url().toString());
        // Port 1 on the loopback address: nothing listens there, the connection is refused at once.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }

private:
    // May be empty; foreign hosts are then still turned away, just unreported.
    const std::function<void(const QString &)> m_asked;
};

} // namespace local_network_only_rule
} // namespace

bool local_network_only::isLocalHost(const QString &host)
{
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void local_network_only::install(std::function<void(const QString &address)> asked)
{
    // Qt takes ownership of the factory and deletes the one it replaces.
    QNetworkProxyFactory::setApplicationProxyFactory(new local_network_only_rule::LocalOnlyProxies(std::move(asked)));
}
