#include "agents/providers/ThreadTitleGenerator.h"

#include "agents/providers/OutputTail.h"
#include "core/Log.h"
#include "platform/TextMetrics.h"

#include <QTextBoundaryFinder>

namespace velmo {

namespace {

constexpr int kTitleTimeoutMs = 20000;

QString firstGraphemes(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    return finder.position() < 0 ? text : text.left(finder.position());
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString trimAny(QString text, const QString& characters, bool leading)
{
    while (!text.isEmpty() && characters.contains(text.at(text.size() - 1)))
        text.chop(1);
    while (leading && !text.isEmpty() && characters.contains(text.at(0)))
        text.remove(0, 1);
    return text;
}

void logTitle(const QString& message)
{
    logWarning(ai) << QStringLiteral("title: ") + message;
}

void logFailure(const OneShotFailure& failure)
{
    switch (failure.error) {
    case OneShotError::binaryNotFound:
        logTitle(QStringLiteral("Claude Code binary not found at ") + failure.executable);
        return;
    case OneShotError::failedToLaunch:
        logTitle(QStringLiteral("failed to launch CLI: ") + failure.launchError);
        return;
    case OneShotError::exitedWithError:
        logTitle(withToolOutput(QStringLiteral("CLI exited with status %1").arg(failure.exitStatus),
                                failure.toolOutput));
        return;
    case OneShotError::timedOut:
        logTitle(withToolOutput(QStringLiteral("generation timed out after %1s").arg(kTitleTimeoutMs / 1000),
                                failure.toolOutput));
        return;
    case OneShotError::invalidOutput:
        return; // not logged: the output just gives no title
    }
}

} // namespace

ThreadTitleGenerator::ThreadTitleGenerator(OneShotRunner runner)
    : m_runner(std::move(runner))
{
}

QString ThreadTitleGenerator::titlePrompt(const QString& firstMessage)
{
    return QStringLiteral("Write a short 3–5 word title (max 50 chars) summarizing this chat thread's topic.\n"
                          "Output the title only — no quotes, no punctuation at the end, no preamble.\n\n"
                          "First user message:\n")
        + firstGraphemes(firstMessage.trimmed(), 800);
}

std::optional<QString> ThreadTitleGenerator::cleanGeneratedTitle(const QString& output)
{
    QString title;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        title = trimBlanks(line);
        if (!title.isEmpty())
            break;
    }
    title = trimAny(title, QStringLiteral("\"'`"), true).trimmed();
    title = trimAny(title, QStringLiteral(".!?,;:"), false).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    if (graphemeCount(title) <= 50)
        return title;
    return firstGraphemes(title, 50).trimmed();
}

QCoro::Task<std::optional<QString>> ThreadTitleGenerator::generateThreadTitle(AIProvider provider,
                                                                               QString firstMessage,
                                                                               QString workingDirectory) const
{
    if (provider != AIProvider::claude || firstMessage.trimmed().isEmpty())
        co_return std::nullopt;
    OneShotRequest request;
    request.prompt = titlePrompt(firstMessage);
    request.workingDirectory = workingDirectory;
    request.timeoutMs = kTitleTimeoutMs;
    const Result<QString, OneShotFailure> output = co_await m_runner.runWithDetails(request);
    if (!output) {
        logFailure(output.error());
        co_return std::nullopt;
    }
    co_return cleanGeneratedTitle(output.value());
}

} // namespace velmo
