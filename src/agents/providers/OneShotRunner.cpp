#include "agents/providers/OneShotRunner.h"

#include "agents/providers/BaseAIService.h"
#include "agents/providers/ChildProcessRunner.h"
#include "platform/LoginEnvironment.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace velmo {

QString describe(OneShotError error)
{
    switch (error) {
    case OneShotError::binaryNotFound: return QStringLiteral("Claude Code binary not found");
    case OneShotError::failedToLaunch: return QStringLiteral("Failed to launch Claude Code");
    case OneShotError::exitedWithError: return QStringLiteral("Claude Code exited with an error");
    case OneShotError::timedOut: return QStringLiteral("Claude Code did not answer in time");
    case OneShotError::invalidOutput: return QStringLiteral("Claude Code output is not valid UTF-8");
    }
    return {};
}

QProcessEnvironment OneShotRunner::defaultEnvironment()
{
    return LoginEnvironment::forChild();
}

OneShotRunner::OneShotRunner(QProcessEnvironment environment)
    : m_environment(std::move(environment))
{
}

QString OneShotRunner::claudeExecutable()
{
    return BaseAIService::managedBinDirectory() + QStringLiteral("/claude");
}

QStringList OneShotRunner::arguments(const OneShotRequest& request)
{
    return {QStringLiteral("-p"),
            QStringLiteral("--model"),
            request.model,
            QStringLiteral("--tools"),
            QString(), // no built-in tools
            QStringLiteral("--strict-mcp-config"), // and no MCP servers
            QStringLiteral("--max-turns"),
            QStringLiteral("1"),
            QStringLiteral("--no-session-persistence"),
            QStringLiteral("--"),
            request.prompt};
}

QCoro::Task<Result<QString, OneShotError>> OneShotRunner::run(OneShotRequest request) const
{
    const QString executable = claudeExecutable();
    const QFileInfo info(executable);
    if (!info.isFile() || !info.isExecutable())
        co_return OneShotError::binaryNotFound;
    ChildProcessRequest child;
    child.program = executable;
    child.arguments = arguments(request);
    child.environment = m_environment;
    child.workingDirectory = request.workingDirectory;
    child.timeoutMs = request.timeoutMs;
    const ChildProcessOutcome outcome = co_await runChildProcess(child);
    if (!outcome.started)
        co_return OneShotError::failedToLaunch;
    if (outcome.timedOut)
        co_return OneShotError::timedOut;
    if (!outcome.succeeded())
        co_return OneShotError::exitedWithError;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(outcome.standardOutput);
    if (decoder.hasError())
        co_return OneShotError::invalidOutput;
    co_return text;
}

} // namespace velmo
