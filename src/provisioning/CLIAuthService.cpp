#include "provisioning/CLIAuthService.h"

#include "agents/providers/ChildProcessRunner.h"
#include "core/Log.h"
#include "provisioning/ReleaseHosts.h"

#include <QDesktopServices>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace velmo {
namespace {

constexpr int kStatusTimeoutMs = 30000;
constexpr int kStopGraceMs = 3000;

QStringList loginArguments(AIProvider provider)
{
    if (provider == AIProvider::claude)
        return {QStringLiteral("auth"), QStringLiteral("login")};
    return {QStringLiteral("login")};
}

} // namespace

CLIAuthService::CLIAuthService(QObject* parent)
    : QObject(parent), m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &CLIAuthService::timedOut);
}

CLIAuthService::~CLIAuthService() { cleanupLogin(); }

QString CLIAuthService::timeoutMessage() { return QStringLiteral("Login timed out. Please try again."); }

void CLIAuthService::setState(State state, QString failure)
{
    if (state == m_state && failure == m_failureMessage)
        return;
    m_state = state;
    m_failureMessage = std::move(failure);
    emit stateChanged();
}

QCoro::Task<> CLIAuthService::startLogin(AIProvider provider, QString executable)
{
    cleanupLogin();
    const quint64 attempt = ++m_attempt;
    setState(State::authenticating);
    if (!m_loginURL.isEmpty()) {
        m_loginURL.clear();
        emit loginURLChanged();
    }
    QPointer<CLIAuthService> self(this);
    const QProcessEnvironment environment = co_await childEnvironment(m_environment);
    if (!self || attempt != m_attempt)
        co_return;
    auto* child = new QProcess(this);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->setProcessEnvironment(environment);
    connect(child, &QProcess::readyRead, this, &CLIAuthService::readLoginOutput);
    connect(child, &QProcess::finished, child, &QObject::deleteLater);
    child->start(executable, loginArguments(provider));
    const bool started = co_await childStarted(child, 10000);
    if (!self || attempt != m_attempt)
        co_return;
    if (!started) {
        const QString description = child->errorString();
        logError(app) << QStringLiteral("cliAuth: failed to start ") + rawValue(provider)
                + (provider == AIProvider::claude ? QStringLiteral(" auth login: ") : QStringLiteral(" login: "))
                + description;
        child->deleteLater();
        setState(State::failed, description);
        co_return;
    }
    // The tool must not wait for typed input: its standard input ends at once.
    child->closeWriteChannel();
    m_loginProcess = child;
    m_timeout.start(m_timing.timeoutMs);
    poll(attempt, provider, executable);
}

QCoro::Task<> CLIAuthService::poll(quint64 attempt, AIProvider provider, QString executable)
{
    QPointer<CLIAuthService> self(this);
    m_polling = true;
    for (;;) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_timing.pollIntervalMs));
        if (!self || attempt != m_attempt)
            co_return;
        const CLIAuthStatus status = co_await checkStatus(provider, executable);
        if (!self || attempt != m_attempt)
            co_return;
        if (status.loggedIn) {
            setState(State::authenticated);
            cleanupLogin();
            co_return;
        }
    }
}

void CLIAuthService::readLoginOutput()
{
    auto* child = qobject_cast<QProcess*>(sender());
    if (!child || child != m_loginProcess)
        return;
    const QStringList urls = loginUrlsIn(child->readAll());
    for (const QString& url : urls) {
        if (url == m_loginURL)
            continue;
        m_loginURL = url;
        emit loginURLChanged();
    }
}

bool CLIAuthService::openLoginURL()
{
    const QUrl url(m_loginURL, QUrl::StrictMode);
    if (!isOpenableRemoteUrl(url))
        return false;
    m_openUrl(url);
    return true;
}

void CLIAuthService::timedOut()
{
    if (m_state != State::authenticating)
        return;
    setState(State::failed, timeoutMessage());
    cleanupLogin();
}

void CLIAuthService::cleanupLogin()
{
    ++m_attempt; // ends the poll and any start still under way
    m_polling = false;
    m_timeout.stop();
    if (QProcess* child = m_loginProcess) {
        m_loginProcess = nullptr;
        disconnect(child, &QProcess::readyRead, this, &CLIAuthService::readLoginOutput);
        child->terminate();
        QTimer::singleShot(kStopGraceMs, child, [child] { child->kill(); });
    }
}

QCoro::Task<CLIAuthStatus> CLIAuthService::checkStatus(AIProvider provider, QString executable)
{
    if (provider == AIProvider::claude)
        co_return co_await checkClaudeAuthStatus(executable);
    co_return co_await checkCodexAuthStatus(executable);
}

QCoro::Task<std::optional<ChildProcessOutcome>> CLIAuthService::runStatusCommand(QString executable, QStringList arguments)
{
    ChildProcessRequest request;
    request.program = executable;
    request.arguments = arguments;
    request.environment = co_await childEnvironment(m_environment);
    request.timeoutMs = kStatusTimeoutMs;
    const ChildProcessOutcome outcome = co_await runChildProcess(request);
    if (!outcome.started)
        logError(app) << QStringLiteral("cliAuth: Process execution failed: ") + outcome.errorString;
    if (!outcome.succeeded())
        co_return std::nullopt;
    co_return outcome;
}

QCoro::Task<CLIAuthStatus> CLIAuthService::checkClaudeAuthStatus(QString executable)
{
    const QStringList arguments{QStringLiteral("auth"), QStringLiteral("status")};
    const auto outcome = co_await runStatusCommand(executable, arguments);
    if (!outcome)
        co_return CLIAuthStatus{};
    co_return parseClaudeAuthStatus(outcome->exitCode, outcome->standardOutput);
}

QCoro::Task<CLIAuthStatus> CLIAuthService::checkCodexAuthStatus(QString executable)
{
    const QStringList arguments{QStringLiteral("login"), QStringLiteral("status")};
    const auto outcome = co_await runStatusCommand(executable, arguments);
    if (!outcome)
        co_return CLIAuthStatus{};
    QByteArray text = outcome->standardOutput;
    if (text.trimmed().isEmpty())
        text = outcome->standardError;
    co_return parseCodexAuthStatus(outcome->exitCode, text);
}

} // namespace velmo
