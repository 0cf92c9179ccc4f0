#include "onboarding/CLIAuthSignIn.h"

#include "provisioning/ReleaseHosts.h"

namespace velmo {

CLIAuthSignIn::CLIAuthSignIn(const std::optional<QProcessEnvironment>& environment)
{
    if (environment)
        m_service.setEnvironment(*environment);
}

QCoro::Task<bool> CLIAuthSignIn::isSignedIn(AIProvider provider, QString executable)
{
    const CLIAuthStatus status = co_await m_service.checkStatus(provider, executable);
    co_return status.loggedIn;
}

QCoro::Task<> CLIAuthSignIn::startLogin(AIProvider provider, QString executable)
{
    co_await m_service.startLogin(provider, executable);
}

QString CLIAuthSignIn::loginUrl() const
{
    const QString text = m_service.loginURL();
    return isOpenableRemoteUrl(QUrl(text, QUrl::StrictMode)) ? text : QString();
}

} // namespace velmo
