#include "agents/providers/OneShotRunner.h"

#include "agents/providers/BaseAIService.h"
#include "agents/providers/ChildProcessRunner.h"
#include "agents/providers/OutputTail.h"
#include "agents/providers/PromptArgument.h"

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

QString describe(const OneShotFailure& failure)
{
    if (failure.error == OneShotError::binaryNotFound && !failure.executable.isEmpty())
        return describe(failure.error) + QStringLiteral(" at ") + failure.executable;
    if (failure.error == OneShotError::failedToLaunch && !failure.launchError.isEmpty())
        return describe(failure.error) + QStringLiteral(": ") + failure.launchError;
    return withToolOutput(describe(failure.error), failure.toolOutput);
}

namespace {

// What a run that ran and failed printed, its error output last.
std::optional<QString> lastLines(const ChildProcessOutcome& outcome)
{
    OutputTail tail;
    tail.appendLines(outcome.standardOutput);
    tail.appendLines(outcome.standardError);
    return tail.text();
}

} // namespace

OneShotRunner::OneShotRunner(std::optional<QProcessEnvironment> environment, ExecutableLocator locator)
    : m_environment(std::move(environment)), m_locator(std::move(locator))
{
}

QString OneShotRunner::claudeExecutable()
{
    return BaseAIService::managedBinDirectory() + QStringLiteral("/claude");
}

QStringList OneShotRunner::arguments(const OneShotRequest& request)
{
    QStringList words{QStringLiteral("-p"),
                      QStringLiteral("--model"),
                      request.model,
                      QStringLiteral("--tools"),
                      QString(), // no built-in tools
                      QStringLiteral("--strict-mcp-config"), // and no MCP servers
                      QStringLiteral("--max-turns"),
                      QStringLiteral("1"),
                      QStringLiteral("--no-session-persistence")};
    // `claude -p` with no prompt argument reads its prompt from standard input.
    if (!promptNeedsStdin(request.prompt))
        words << QStringLiteral("--") << request.prompt;
    return words;
}

QCoro::Task<Result<QString, OneShotError>> OneShotRunner::run(OneShotRequest request) const
{
    const Result<QString, OneShotFailure> detailed = co_await runWithDetails(std::move(request));
    if (!detailed)
        co_return detailed.error().error;
    co_return detailed.value();
}

QCoro::Task<Result<QString, OneShotFailure>> OneShotRunner::runWithDetails(OneShotRequest request) const
{
    OneShotFailure failure;
    QString executable = claudeExecutable();
    if (m_locator) {
        QCoro::Task<QString> locating = m_locator();
        executable = co_await std::move(locating);
    }
    failure.executable = executable;
    const QFileInfo info(executable);
    if (!info.isFile() || !info.isExecutable()) {
        failure.error = OneShotError::binaryNotFound;
        co_return failure;
    }
    ChildProcessRequest child;
    child.program = executable;
    child.arguments = arguments(request);
    if (promptNeedsStdin(request.prompt))
        child.standardInput = request.prompt.toUtf8();
    child.environment = co_await childEnvironment(m_environment);
    child.workingDirectory = request.workingDirectory;
    child.timeoutMs = request.timeoutMs;
    const ChildProcessOutcome outcome = co_await runChildProcess(child);
    if (!outcome.started) {
        failure.error = OneShotError::failedToLaunch;
        failure.launchError = outcome.errorString;
        co_return failure;
    }
    if (outcome.timedOut) {
        failure.error = OneShotError::timedOut;
        failure.toolOutput = lastLines(outcome);
        co_return failure;
    }
    if (!outcome.succeeded()) {
        failure.error = OneShotError::exitedWithError;
        failure.exitStatus = outcome.exitCode;
        failure.toolOutput = lastLines(outcome);
        co_return failure;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(outcome.standardOutput);
    if (decoder.hasError()) {
        failure.error = OneShotError::invalidOutput;
        co_return failure;
    }
    co_return text;
}

} // namespace velmo
