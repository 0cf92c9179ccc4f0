#include "support/PublicHostGuard.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

namespace velmo::test {

namespace {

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
        if (!isThisMachine(host))
            qFatal("test asked the public host %s (%s): tests reach loopback hosts only",
                qPrintable(host), qPrintable(query.url().toString()));
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

} // namespace

void guardPublicHosts()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new PublicHostGuard);
}

} // namespace velmo::test
