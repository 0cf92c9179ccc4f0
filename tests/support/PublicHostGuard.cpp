#include "support/PublicHostGuard.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

namespace velmo::test {

namespace {

// The loopback proxy web pages go through; 0 for none.
quint16 g_webPageProxyPort = 0;

bool isThisMachine(const QString& host)
{
    if (host.isEmpty() || host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Consulted by Qt for every connection it makes (network access, sockets,
// web sockets); a public host stops the test where it asks.
class PublicHostGuard : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        // Qt WebEngine asks once for the application's proxy, with no host.
        if (host.isEmpty() && query.url().isEmpty() && g_webPageProxyPort != 0)
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), g_webPageProxyPort)};
        if (!isThisMachine(host))
            qFatal("test asked the public host %s (%s): tests reach loopback hosts only",
                qPrintable(host), qPrintable(query.url().toString()));
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

} // namespace

void proxyWebPagesThrough(quint16 loopbackPort)
{
    g_webPageProxyPort = loopbackPort;
}

void guardPublicHosts()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new PublicHostGuard);
}

} // namespace velmo::test
