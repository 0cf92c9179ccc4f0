#include "app/environment/OneShotSummarizer.h"

namespace velmo {

namespace {

QCoro::Task<SummaryRun> runSummary(OneShotRunner runner, AIProvider provider, QString prompt)
{
    SummaryRun run;
    if (provider != AIProvider::claude) {
        run.errorMessage = codexSummaryText();
        co_return run;
    }
    OneShotRequest request;
    request.prompt = prompt;
    request.timeoutMs = kSummaryTimeoutMs;
    const Result<QString, OneShotError> output = co_await runner.run(request);
    if (!output) {
        run.errorMessage = describe(output.error());
        co_return run;
    }
    run.started = true;
    run.answer = output.value().trimmed();
    co_return run;
}

} // namespace

QString codexSummaryText()
{
    return QStringLiteral("Codex has no one-shot run");
}

ConversationSummarizer oneShotSummarizer(OneShotRunner runner)
{
    return [runner = std::move(runner)](AIProvider provider, QString prompt) {
        return runSummary(runner, provider, prompt);
    };
}

} // namespace velmo
