#include "app/environment/OneShotSummarizer.h"

#include "agents/providers/AIServiceFactory.h"
#include "agents/providers/OutputTail.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace velmo {

namespace {

using Type = AIMessage::MessageType;

SummaryRun failedRun(const QString& errorMessage)
{
    SummaryRun run;
    run.errorMessage = errorMessage;
    return run;
}

QCoro::Task<SummaryRun> runClaudeSummary(OneShotRunner runner, QString prompt)
{
    OneShotRequest request;
    request.prompt = prompt;
    request.timeoutMs = kSummaryTimeoutMs;
    const Result<QString, OneShotFailure> output = co_await runner.runWithDetails(request);
    if (!output) {
        SummaryRun failed = failedRun(describe(output.error()));
        co_return failed;
    }
    SummaryRun run;
    run.started = true;
    run.answer = output.value().trimmed();
    co_return run;
}

// The turn's answer from a finished stream: its assistant texts joined, or
// else the result's text. Codex reports retries ("Reconnecting... 1/5") as
// errors and may still answer, so only a turn whose last word before its end
// is an error has failed, as has a turn that never ended; either failure
// keeps what the errors since the last answer text said.
QCoro::Task<SummaryRun> readTurn(std::shared_ptr<AIMessageStream> stream)
{
    QString assistantText;
    bool endsInError = false;
    OutputTail errors;
    for (;;) {
        const std::optional<AIMessage> message = co_await stream->next();
        if (!message)
            break;
        if (message->type == Type::error) {
            endsInError = true;
            errors.appendLines(message->content.toUtf8());
        }
        if (message->type == Type::assistant && !message->content.isEmpty()) {
            assistantText += message->content;
            endsInError = false;
            errors.clear();
        }
        if (message->type != Type::result)
            continue;
        if (endsInError) {
            SummaryRun failed = failedRun(withToolOutput(describe(CodexSummaryError::turnFailed), errors.text()));
            co_return failed;
        }
        SummaryRun run;
        run.started = true;
        run.answer = (assistantText.isEmpty() ? message->content : assistantText).trimmed();
        co_return run;
    }
    SummaryRun unfinished = failedRun(withToolOutput(describe(CodexSummaryError::turnUnfinished), errors.text()));
    co_return unfinished;
}

// The prompt as the one message of a fresh service, which is stopped when the
// child has exited or at the time-out.
QCoro::Task<SummaryRun> runCodexTurn(BaseAIService& service, QString prompt, QString folder, int timeoutMs)
{
    const AIServiceFailure startFailure = co_await service.startWithDefaultOptions(std::nullopt, folder, false);
    if (startFailure) {
        SummaryRun failed = failedRun(describe(*startFailure));
        co_return failed;
    }
    std::shared_ptr<AIMessageStream> stream = service.messageStream();
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &service, [&service, &timedOut] {
        if (service.processId() < 0)
            return; // the child has exited; its answer is on its way
        timedOut = true;
        service.stop();
    });
    deadline.start(timeoutMs);
    const AIServiceFailure sendFailure = co_await service.sendMessage(prompt);
    deadline.stop();
    service.stop(); // ends the stream; what the child printed stays buffered
    if (timedOut) {
        SummaryRun failed = failedRun(describe(CodexSummaryError::timedOut));
        co_return failed;
    }
    if (sendFailure) {
        SummaryRun failed = failedRun(describe(*sendFailure));
        co_return failed;
    }
    SummaryRun run = co_await readTurn(stream);
    co_return run;
}

QCoro::Task<SummaryRun> runCodexSummary(CodexSummarySettings settings, QString prompt)
{
    // An empty folder of its own, so the run sees no project (codex would
    // otherwise work in the app's current folder).
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velmo-summary-XXXXXX"));
    if (!folder.isValid()) {
        SummaryRun failed = failedRun(describe(CodexSummaryError::noWorkingFolder));
        co_return failed;
    }
    std::unique_ptr<BaseAIService> service = makeAIService(AIProvider::codex);
    if (settings.environment)
        service->setProcessEnvironment(*settings.environment);
    const QString folderPath = folder.path();
    SummaryRun run = co_await runCodexTurn(*service, prompt, folderPath, settings.timeoutMs);
    service->stop();
    co_return run;
}

QCoro::Task<SummaryRun> runSummary(OneShotRunner runner, CodexSummarySettings codex, AIProvider provider,
                                   QString prompt)
{
    if (provider == AIProvider::codex) {
        SummaryRun run = co_await runCodexSummary(std::move(codex), std::move(prompt));
        co_return run;
    }
    SummaryRun run = co_await runClaudeSummary(std::move(runner), std::move(prompt));
    co_return run;
}

} // namespace

QString describe(CodexSummaryError error)
{
    switch (error) {
    case CodexSummaryError::noWorkingFolder: return QStringLiteral("No temporary folder for the Codex run");
    case CodexSummaryError::timedOut: return QStringLiteral("Codex did not answer in time");
    case CodexSummaryError::turnFailed: return QStringLiteral("Codex reported an error");
    case CodexSummaryError::turnUnfinished: return QStringLiteral("Codex ended without finishing its turn");
    }
    return {};
}

ConversationSummarizer oneShotSummarizer(OneShotRunner runner, CodexSummarySettings codex)
{
    return [runner = std::move(runner), codex = std::move(codex)](AIProvider provider, QString prompt) {
        return runSummary(runner, codex, provider, prompt);
    };
}

} // namespace velmo
