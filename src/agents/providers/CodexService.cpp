#include "agents/providers/CodexService.h"
#include "core/NextEmission.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace velmo {

QCoro::Task<AIServiceFailure> CodexService::start(std::optional<QString> resumeSessionId, QString workingDirectory,
                                                  bool allowAllPermissions, AISessionOptions)
{
    logInfo(ai) << QStringLiteral("codex: Starting OpenAI Codex service (one-shot mode)");
    if (status().kind == AIServiceStatus::Kind::notInstalled && !binaryPath()) {
        logDebug(ai) << QStringLiteral("codex: Installation not checked yet, checking now...");
        const bool found = co_await checkInstallation();
        if (!found) {
            logError(ai) << QStringLiteral("codex: Cannot start: OpenAI Codex not installed");
            co_return AIServiceError::notInstalled(AIProvider::codex);
        }
    }
    if (status().kind == AIServiceStatus::Kind::notInstalled)
        co_return AIServiceError::notInstalled(AIProvider::codex);
    if (resumeSessionId) {
        setCurrentSessionId(*resumeSessionId);
        logDebug(ai) << QStringLiteral("codex: Session ID stored: ") + *resumeSessionId;
    }
    setLaunchSettings(workingDirectory, allowAllPermissions);
    setRunning(true);
    logInfo(ai) << QStringLiteral("codex: OpenAI Codex service ready (one-shot exec mode)");
    co_return std::nullopt;
}

QCoro::Task<AIServiceFailure> CodexService::sendMessage(QString text)
{
    co_return co_await sendTurn(std::move(text), {}, std::nullopt);
}

QCoro::Task<AIServiceFailure> CodexService::sendMessageWithImages(QString text, QStringList imagePaths)
{
    co_return co_await sendTurn(std::move(text), std::move(imagePaths), std::nullopt);
}

QCoro::Task<> CodexService::handlePostedEvents()
{
    QMetaObject::invokeMethod(this, &CodexService::postedEventsHandled, Qt::QueuedConnection);
    NextEmission handled(this, &CodexService::postedEventsHandled);
    co_await handled;
}

QCoro::Task<AIServiceFailure> CodexService::sendTurn(QString text, QStringList imagePaths,
                                                     std::optional<QString> messageId)
{
    logInfo(ai) << QStringLiteral("codex: Sending message via Codex exec (%1, %2 characters)")
                 .arg(imagePaths.isEmpty() ? QStringLiteral("no images") : QStringLiteral("%1 images").arg(imagePaths.size()))
                 .arg(text.size());
    logDebug(ai) << QStringLiteral("codex: Message: %1...").arg(text.left(100));
    if (!isRunning()) {
        logWarning(ai) << QStringLiteral("codex: Service not started, starting now...");
        const AIServiceFailure failure =
            co_await start(std::nullopt, currentWorkingDirectory(), currentAllowAllPermissions(), AISessionOptions{});
        if (failure)
            co_return failure;
    }
    QPointer<CodexService> self(this);
    const bool alive = co_await ensureEnvironment();
    if (!alive)
        co_return AIServiceError::processNotRunning();
    // One child at a time, its output buffer its own. A message sent while the
    // earlier child still runs (its turn answered, the tool still ending, or a
    // turn still going) waits for that child; a stop meanwhile ends both. The
    // answer of the exec waited for reaches the thread before this turn's
    // prompt is made.
    while (process()) {
        NextEmission finished(this, &CodexService::execFinished);
        co_await finished;
        if (!self)
            co_return AIServiceError::processNotRunning();
        if (isRunning() && !process())
            co_await handlePostedEvents();
        if (!self)
            co_return AIServiceError::processNotRunning();
        if (!isRunning()) {
            logInfo(ai) << QStringLiteral("codex: stopped while a message waited for the earlier exec");
            co_return AIServiceError::stopped();
        }
    }
    // The prompt is made as the exec starts, from the conversation as it stands
    // now; turns the thread held for the agent are in it.
    const QString prompt = turnText(text, messageId, false);
    const bool viaStdin = CodexCommandBuilder::promptNeedsStdin(prompt);
    CodexCommandBuilder::ExecOptions execOptions;
    execOptions.allowAllPermissions = currentAllowAllPermissions();
    execOptions.promptViaStdin = viaStdin;
    execOptions.velmoServerRegistered = velmoServerRegistered();
    const QStringList command = m_builder.buildExecCommand(prompt, imagePaths, execOptions);
    logDebug(ai) << QStringLiteral("codex: Codex command: %1").arg(command.mid(0, command.size() - 1).join(QLatin1Char(' ')));
    // Each exec's exit is its own: a turn that waited for this one may start
    // the next exec before this turn reads how this one ended.
    const quint64 exec = ++m_execSerial;
    m_execTag = newUuidText();
    const AIServiceFailure launchFailure = co_await launch(command, currentWorkingDirectory(), viaStdin);
    if (!self)
        co_return AIServiceError::processNotRunning();
    if (launchFailure) {
        logError(ai) << QStringLiteral("codex: Codex exec failed: ") + launchFailure->detail;
        co_return AIServiceError::failedToSend(launchFailure->detail);
    }
    QPointer<QProcess> child = process();
    setTurnOpen(true);
    if (viaStdin && child) {
        child->write(prompt.toUtf8());
        child->closeWriteChannel();
    }
    if (child && child->state() != QProcess::NotRunning) {
        NextEmission finished(this, &CodexService::execFinished);
        co_await finished;
    }
    // A child ended by stop() never reaches handleProcessExit: it has no status.
    const ExecEnd end = m_execEnds.contains(exec) ? m_execEnds.take(exec) : ExecEnd{-1, {}};
    const int status = end.status;
    logInfo(ai) << QStringLiteral("codex: Codex exec finished with code: %1").arg(status);
    if (status == 0)
        co_return std::nullopt;
    if (status == -1) {
        logInfo(ai) << QStringLiteral("codex: exec stopped");
        co_return AIServiceError::stopped();
    }
    logError(ai) << QStringLiteral("codex: exec error: ") + end.failure;
    co_return AIServiceError::failedToSend(end.failure);
}

QCoro::Task<AIServiceFailure> CodexService::sendToolResult(QString, QString, bool)
{
    logWarning(ai) << QStringLiteral("codex: Codex does not support interactive tool results");
    co_return AIServiceError::unsupportedOperation(QStringLiteral("Interactive tool results not supported by Codex CLI"));
}

void CodexService::stop()
{
    logInfo(ai) << QStringLiteral("codex: Stopping OpenAI Codex service");
    const bool childRunning = process() != nullptr;
    retireProcess();
    setTurnOpen(false);
    // Not running before the waiting messages hear of the exit, so none of them starts another child.
    setRunning(false);
    if (childRunning)
        emit execFinished();
    finishMessageStream();
}

bool CodexService::velmoServerRegistered() const
{
    QString home = processEnvironment().value(QStringLiteral("CODEX_HOME"));
    if (home.isEmpty())
        home = processEnvironment().value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.codex");
    QFile config(home + QStringLiteral("/config.toml"));
    if (!config.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : config.readAll().split('\n'))
        if (line.trimmed() == "[mcp_servers.velmo]")
            return true;
    return false;
}

void CodexService::handleOutputLine(const QByteArray& line)
{
    // Each line is parsed once: the session id and the messages come from the same object.
    logDebug(ai) << QStringLiteral("codex.parser: raw: ") + QString::fromUtf8(line).left(500);
    // Only a line that is not JSON can tell why a failed exec failed; a JSON
    // line is protocol, which becomes messages through the parser or is dropped.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        rememberPlainLine(line);
        return;
    }
    if (!document.isObject())
        return;
    const QJsonObject event = document.object();
    const std::optional<QString> sessionId = m_parser.extractSessionId(event);
    if (sessionId)
        setCurrentSessionId(*sessionId);
    bool yielded = false;
    m_parser.parseEvent(event, sessionId, [this, &yielded](AIMessage&& message) {
        yielded = true;
        qualifyIds(message);
        yieldToolMessage(std::move(message));
    });
    if (!yielded)
        logDebug(ai) << QStringLiteral("codex: dropped protocol line without a message");
}

// Codex numbers its items afresh in every exec ("item_1" each time): a call's
// id, and its result's, are made unique in the thread by the exec's own tag.
void CodexService::qualifyIds(AIMessage& message) const
{
    if (m_execTag.isEmpty())
        return; // output replayed outside an exec
    for (AIToolCall& call : message.toolCalls)
        call.id = m_execTag + QLatin1Char('/') + call.id;
    if (message.toolResultId)
        message.toolResultId = m_execTag + QLatin1Char('/') + *message.toolResultId;
}

// The stream stays open for the next message; a failed exit, and an exec
// that ended before its turn did, are reported on it.
void CodexService::handleProcessExit(int status)
{
    // A failing exit says why in the tool's own words where it said any; an
    // exec ended by a signal did not choose to end, and is told as such.
    const QString failure = exitSignal() ? endedBySignalText(provider(), *exitSignal())
                                         : plainOutputTail().value_or(QStringLiteral("Codex exited with code %1").arg(status));
    m_execEnds.insert(m_execSerial, ExecEnd{status, status != 0 ? failure : QString()});
    if (status != 0)
        yieldMessage(AIMessage::makeError(failure, currentSessionId()));
    else if (turnOpen())
        yieldMessage(AIMessage::makeError(withToolOutput(unfinishedTurnText(provider()), plainOutputTail()),
                                          currentSessionId()));
    setTurnOpen(false);
    emit execFinished();
}

} // namespace velmo
