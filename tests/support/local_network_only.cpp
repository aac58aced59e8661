#include "support/local_network_only.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {
namespace local_network_only {

// The addresses asked for since the last test ended (work an earlier test left running counts for the one that
// sees it); the network stack may ask from a thread of its own.
std::mutex reachedMutex;
QStringList reached;

bool isLocalHost(const QString &host)
{
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

class LocalOnlyProxies : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (query.queryType() == QNetworkProxyQuery::TcpServer || isLocalHost(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        {
            std::lock_guard lock(reachedMutex);
            reached << (query.url().isEmpty() ? host : query.url().toString());
        }
        // Port 1 on the loopback address: nothing listens there, the connection is refused at once.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }
};

class Reporter : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const QStringList addresses = takeReached();
        if (addresses.isEmpty())
            return;
        ADD_FAILURE() << "a connection to a host outside this machine was asked for while " << info.test_suite_name()
                      << '.' << info.name() << " ran (turned to a refused local port): "
                      << addresses.join(QLatin1String(", ")).toStdString();
    }

private:
    static QStringList takeReached()
    {
        std::lock_guard lock(reachedMutex);
        QStringList taken;
        taken.swap(reached);
        return taken;
    }
};

} // namespace local_network_only
} // namespace

void installLocalNetworkOnly()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new local_network_only::LocalOnlyProxies);
    // Ahead of the result printer, so that the failure belongs to the test and is printed with it.
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new local_network_only::Reporter);
    if (printer)
        listeners.Append(printer);
}
