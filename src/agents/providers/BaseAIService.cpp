#include "agents/providers/BaseAIService.h"

#include "core/Log.h"
#include "agents/providers/ChildProcessRunner.h"
#include "agents/providers/ToolProcessGroups.h"
#include "platform/LoginEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>
#include <qcoro/qcoroprocess.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace velmo {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr char kLeaderProperty[] = "velmoGroupLeader";

QString modelText(const AISessionOptions& options)
{
    return options.model ? rawValue(*options.model) : QStringLiteral("default");
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// The first `count` characters of a preview, for debug lines.
QString preview(const QString& text, qsizetype count)
{
    return text.left(count);
}

// Sends `signal` to the whole process group led by `pid`.
void signalGroup(qint64 pid, int signal)
{
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), signal);
}

} // namespace

QString orNil(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("nil");
}

BaseAIService::BaseAIService(QObject* parent)
    : AIServiceProtocol(parent)
{
    m_splitter.setDropHandler([this] { reportDroppedLine(); });
    m_splitter.setUndecodableHandler([this](const QByteArray& line) { handleUndecodableLine(line); });
    m_errorFoldTimer.setSingleShot(true);
    m_errorFoldTimer.setInterval(kErrorFoldQuietMs);
    // Quiet after an error line is no end: the tool has not said its turn ended.
    connect(&m_errorFoldTimer, &QTimer::timeout, this, [this] { pushErrorFold(true); });
}

// A dropped line may have been the turn's answer or its end: the turn ends
// here, in words, rather than wait for a line that will never come.
void BaseAIService::reportDroppedLine()
{
    // The tool repeats a long answer in its turn's end: one error for both.
    if (m_reportedDrop)
        return;
    yieldMessage(AIMessage::makeError(droppedLineText(m_splitter.lineCap()), m_sessionId));
    m_reportedDrop = true;
    // That turn is over: its result, if it had one, went with the line.
    if (m_openTurns > 0)
        --m_openTurns;
}

QString BaseAIService::droppedLineText(qsizetype lineCap)
{
    return QStringLiteral("The tool sent a line longer than %1 MB, which was left out; the turn ended without it.")
        .arg(lineCap >> 20);
}

QString BaseAIService::unfinishedTurnText(AIProvider provider)
{
    return QStringLiteral("%1 ended before it finished the turn.").arg(displayName(provider));
}

QString BaseAIService::endedBySignalText(AIProvider provider, int signal)
{
    const char* name = ::sigabbrev_np(signal);
    const QString signalName = name ? QStringLiteral(" (SIG%1)").arg(QLatin1String(name)) : QString();
    return QStringLiteral("%1 was ended by signal %2%3.").arg(displayName(provider)).arg(signal).arg(signalName);
}

bool BaseAIService::isCutProtocolLine(const QByteArray& line)
{
    return line.trimmed().startsWith('{');
}

// The login environment is taken once, and again after it was captured anew;
// an environment given to the service stays.
QCoro::Task<bool> BaseAIService::ensureEnvironment()
{
    const int generation = LoginEnvironment::generation();
    const bool current = !m_loginGeneration || *m_loginGeneration == generation;
    if (m_environmentReady && current)
        co_return true;
    QPointer<BaseAIService> self(this);
    const QProcessEnvironment environment = co_await velmo::childEnvironment(std::nullopt);
    if (!self)
        co_return false;
    if (!m_environmentReady || m_loginGeneration) {
        setProcessEnvironment(environment);
        m_loginGeneration = generation;
    }
    co_return true;
}

BaseAIService::~BaseAIService()
{
    retireProcess();
}

QString BaseAIService::managedBinDirectory()
{
    return QDir::homePath() + QStringLiteral("/.velmo/bin");
}

qint64 BaseAIService::processId() const
{
    return m_process ? m_process->processId() : -1;
}

QString BaseAIService::logIdentity() const
{
    return QStringLiteral("sessionId=%1 | agentId=%2 | agentName=%3")
        .arg(orNil(m_sessionId), orNil(agentId), orNil(agentName));
}

// The first read after a launch takes the stream the launch opened, with
// whatever the process said while its start was awaited; any other read opens
// a new stream.
std::shared_ptr<AIMessageStream> BaseAIService::messageStream()
{
    if (!m_stream || m_streamClaimed)
        m_stream = std::make_shared<AIMessageStream>();
    m_streamClaimed = true;
    return m_stream;
}

void BaseAIService::yieldMessage(const AIMessage& message)
{
    yieldMessage(AIMessage(message));
}

// Whatever comes after folded error lines comes after them on the stream too.
void BaseAIService::yieldMessage(AIMessage&& message)
{
    // Error lines the tool said more after did not end its turn, nor did
    // those its answered end follows; followed by another error, or an end
    // with no answer, they are why it ended.
    using Type = AIMessage::MessageType;
    const bool answered = message.type == Type::result && !message.isError && !message.content.trimmed().isEmpty();
    pushErrorFold(answered || (message.type != Type::result && message.type != Type::error));
    pushToStream(std::move(message));
}

void BaseAIService::pushToStream(AIMessage&& message)
{
    m_reportedDrop = false;
    // Each turn sent has its own result: the oldest one open ends.
    if (message.type == AIMessage::MessageType::result && m_openTurns > 0)
        --m_openTurns;
    if (m_stream)
        m_stream->push(std::move(message));
}

namespace {

// A message that would show as an empty bubble: no text, no call, no result.
bool showsNothing(const AIMessage& message)
{
    using Type = AIMessage::MessageType;
    const bool content = message.type == Type::assistant || message.type == Type::user || message.type == Type::system;
    return content && message.content.isEmpty() && message.toolCalls.isEmpty() && !message.toolResultId;
}

} // namespace

void BaseAIService::yieldToolMessage(AIMessage&& message)
{
    if (message.type == AIMessage::MessageType::error) {
        foldError([&] { m_errorFold.add(message.content, message.sessionId); });
        return;
    }
    // A call without a name is no call the user could read.
    message.toolCalls.removeIf([](const AIToolCall& call) { return call.name.isEmpty(); });
    if (showsNothing(message)) {
        logDebug(ai) << QStringLiteral("Dropped a %1 message with nothing to show").arg(rawValue(message.type));
        return;
    }
    yieldMessage(std::move(message));
}

// A long fold shows when the next line comes, as lines the tool went on
// after; that line starts the next fold, so what the flood is followed by
// (more of the turn, its end, silence, the exit) still decides how it ends.
void BaseAIService::foldError(const std::function<void()>& add)
{
    if (!m_errorFold.isEmpty() && m_errorFold.ageMs() >= kErrorFoldMaxAgeMs)
        pushErrorFold(true);
    add();
    m_errorFoldTimer.start();
}

void BaseAIService::flushErrorFold()
{
    pushErrorFold(false);
}

void BaseAIService::pushErrorFold(bool toolWentOn)
{
    m_errorFoldTimer.stop();
    if (m_errorFold.isEmpty())
        return;
    const int lines = m_errorFold.lines();
    AIMessage folded = m_errorFold.take();
    logWarning(ai) << QStringLiteral("Error output from the tool: %1 lines, shown as one message of %2 characters")
                          .arg(lines)
                          .arg(folded.content.size());
    logDebug(ai) << QStringLiteral("Error output from the tool: %1").arg(preview(folded.content, 500));
    folded.turnGoesOn = toolWentOn;
    pushToStream(std::move(folded));
}

void BaseAIService::finishMessageStream()
{
    flushErrorFold();
    if (!m_stream)
        return;
    m_stream->finish();
    // A stream nobody has read yet stays for its reader, finished.
    if (m_streamClaimed)
        m_stream = nullptr;
}

void BaseAIService::setCurrentSessionId(const QString& id)
{
    if (m_sessionId == id)
        return;
    m_sessionId = id;
    emit currentSessionIdChanged();
}

void BaseAIService::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit isRunningChanged();
}

// ---- installation ----

QCoro::Task<bool> BaseAIService::checkInstallation()
{
    const QString name = displayName(provider());
    logInfo(ai) << QStringLiteral("Checking %1 installation").arg(name);
    const bool alive = co_await ensureEnvironment();
    if (!alive)
        co_return false;

    const QString managed = managedBinDirectory() + QLatin1Char('/') + rawValue(provider());
    const QFileInfo managedInfo(managed);
    if (managedInfo.isFile() && managedInfo.isExecutable()) {
        m_binaryPath = managed;
        emit binaryPathChanged();
        logInfo(ai) << QStringLiteral("%1 found at managed path: %2").arg(name, managed);
        m_status = AIServiceStatus::installed();
        emit statusChanged();
        co_return true;
    }

    const std::optional<QString> found = co_await runInstallationCheck();
    if (m_status.kind == AIServiceStatus::Kind::error && !found)
        co_return false; // the check itself could not run
    if (found) {
        m_binaryPath = *found;
        emit binaryPathChanged();
        logInfo(ai) << QStringLiteral("%1 found at: %2").arg(name, *found);
        m_status = AIServiceStatus::installed();
    } else {
        logWarning(ai) << QStringLiteral("%1 not found or check timed out").arg(name);
        m_status = AIServiceStatus::notInstalled();
    }
    emit statusChanged();
    co_return found.has_value();
}

QCoro::Task<std::optional<QString>> BaseAIService::runInstallationCheck()
{
    QStringList command = commandBuilder().installationCheckCommand();
    logDebug(ai) << QStringLiteral("Executing: %1").arg(command.join(QLatin1Char(' ')));
    QProcess check;
    // The check looks where launches look: the login PATH, then the app's own.
    QProcessEnvironment environment = LoginEnvironment::forChild(m_environment);
    environment.insert(QStringLiteral("PATH"), LoginEnvironment::programSearchPath(m_environment).join(QLatin1Char(':')));
    check.setProcessEnvironment(environment);
    check.setStandardInputFile(QProcess::nullDevice());
    const QString program = resolveProgram(command.takeFirst());
    const bool started = co_await qCoro(check).start(program, command);
    if (!started) {
        logError(ai) << QStringLiteral("Installation check failed to launch: %1").arg(check.errorString());
        m_status = AIServiceStatus::error(check.errorString());
        emit statusChanged();
        co_return std::nullopt;
    }
    const bool finished = co_await qCoro(check).waitForFinished(m_installationCheckTimeoutMs);
    if (!finished) {
        check.kill();
        co_await qCoro(check).waitForFinished(1000);
        logWarning(ai) << QStringLiteral("Installation check timed out after %1s").arg(m_installationCheckTimeoutMs / 1000.0);
        co_return std::nullopt;
    }
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        co_return std::nullopt;
    const QString path = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

// ---- launch ----

QCoro::Task<AIServiceFailure> BaseAIService::start(std::optional<QString> resumeSessionId, QString workingDirectory,
                                                   bool allowAllPermissions, AISessionOptions options)
{
    const QString name = displayName(provider());
    logInfo(ai) << QStringLiteral("Starting %1 process (allowAllPermissions: %2, permissionMode: %3, model: %4)")
              .arg(name, flagText(allowAllPermissions), rawValue(options.permissionMode), modelText(options));
    bool found = true;
    if (m_status.kind == AIServiceStatus::Kind::notInstalled && !m_binaryPath) {
        logDebug(ai) << QStringLiteral("Installation not checked yet, checking now...");
        found = co_await checkInstallation();
    }
    if (m_status.kind == AIServiceStatus::Kind::notInstalled || !found) {
        logError(ai) << QStringLiteral("Cannot start: %1 not installed").arg(name);
        co_return AIServiceError::notInstalled(provider());
    }
    stop();

    m_holdsConversation = resumeSessionId.has_value();
    if (resumeSessionId) {
        setCurrentSessionId(*resumeSessionId);
        logDebug(ai) << QStringLiteral("Resuming session: %1").arg(*resumeSessionId);
    }
    const QStringList command = commandBuilder().buildCommand(m_sessionId, allowAllPermissions, options);
    if (!workingDirectory.isEmpty()) {
        m_workingDirectory = workingDirectory;
        logInfo(ai) << QStringLiteral("Will run %1 in directory: %2").arg(name, workingDirectory);
    }
    m_allowAllPermissions = allowAllPermissions;
    m_options = options;
    logDebug(ai) << QStringLiteral("Command: %1").arg(command.join(QLatin1Char(' ')));
    const AIServiceFailure failure = co_await launch(command, workingDirectory, true);
    co_return failure;
}

QProcessEnvironment BaseAIService::childEnvironment() const
{
    QProcessEnvironment environment = LoginEnvironment::forChild(m_environment);
    if (agentId)
        environment.insert(QStringLiteral("VELMO_AGENT_ID"), *agentId);
    if (agentName)
        environment.insert(QStringLiteral("VELMO_AGENT_NAME"), *agentName);
    if (threadId)
        environment.insert(QStringLiteral("VELMO_THREAD_ID"), *threadId);
    return environment;
}

// A bare program word is looked up on the PATH the child will see, then on
// the app's own.
QString BaseAIService::resolveProgram(const QString& program) const
{
    const QString found = findToolProgram(program, m_environment);
    return found.isEmpty() ? program : found;
}

QCoro::Task<AIServiceFailure> BaseAIService::launch(QStringList command, QString workingDirectory, bool writesInput)
{
    QPointer<BaseAIService> self(this);
    const bool alive = co_await ensureEnvironment();
    if (!alive)
        co_return AIServiceError::processNotRunning();
    QString program = command.takeFirst();
    if (m_binaryPath && program == rawValue(provider()))
        program = *m_binaryPath;

    auto* child = new QProcess(this);
    child->setProgram(resolveProgram(program));
    child->setArguments(command);
    child->setProcessEnvironment(childEnvironment());
    if (!workingDirectory.isEmpty()) {
        child->setWorkingDirectory(workingDirectory);
        logDebug(ai) << QStringLiteral("Working directory: %1").arg(workingDirectory);
    }
    child->setProcessChannelMode(QProcess::MergedChannels);
    if (!writesInput)
        child->setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that stop reaches everything the tool started,
    // and it ends with the app. Services live on the app's main thread, which
    // starts the child and lives as long as the app.
    child->setChildProcessModifier([app = ::getpid()] { ToolProcessGroups::becomeGroupLeader(app); });
    connect(child, &QProcess::started, child, [child] {
        const auto leader = pid_t(child->processId());
        child->setProperty(kLeaderProperty, int(leader));
        ToolProcessGroups::shared().started(leader);
    });
    // The tool's whole group ends with it: what it started (a native binary
    // under a wrapper, its servers) never outlives it.
    connect(child, &QProcess::finished, child, [child] {
        const auto leader = pid_t(child->property(kLeaderProperty).toInt());
        signalGroup(leader, SIGKILL);
        ToolProcessGroups::shared().leaderEnded(leader);
    });
    connect(child, &QProcess::readyReadStandardOutput, this, [this, child] {
        if (child == m_process)
            handleOutputData(child->readAllStandardOutput());
    });
    connect(child, &QProcess::finished, this, [this, child](int exitCode, QProcess::ExitStatus exitStatus) {
        onProcessFinished(child, exitCode, exitStatus);
    });

    m_splitter.clear();
    m_plainTail.clear();
    if (!m_stream || m_stream->isFinished()) {
        m_stream = std::make_shared<AIMessageStream>();
        m_streamClaimed = false;
    }
    // The child is current while it starts, so that stop() or the service's end retires it.
    m_process = child;
    QPointer<QProcess> guard(child);
    child->start();
    const bool started = co_await childStarted(child, kStartTimeoutMs);
    if (!self || m_process != child) {
        // Retired meanwhile: a started child is ended by the retirement, one that never started is dropped.
        if (!started && guard)
            guard->deleteLater();
        co_return AIServiceError::processNotRunning();
    }
    if (!started) {
        const QString description = child->errorString();
        logError(ai) << QStringLiteral("Failed to start process: %1").arg(description);
        m_process = nullptr;
        child->disconnect(this);
        child->kill();
        child->deleteLater();
        co_return AIServiceError::failedToStart(description);
    }
    setRunning(true);
    logInfo(ai) << QStringLiteral("Process started successfully");
    co_return std::nullopt;
}

// ---- output ----

void BaseAIService::handleOutputData(const QByteArray& bytes)
{
    m_splitter.appendBytes(bytes, [this](const QByteArray& line) { handleOutputLine(line); });
}

void BaseAIService::handleOutputLine(const QByteArray& bytes)
{
    // Each line is parsed once: the session id and the messages come from the same object.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        handlePlainOutputLine(bytes);
        return;
    }
    // A JSON line is protocol: it becomes messages through the parser or is
    // dropped. Newer tools add events (system, hooks, status) whose fields may
    // well name an error without being one.
    QList<AIMessage> messages;
    if (document.isObject()) {
        const QJsonObject event = document.object();
        if (auto id = messageParser().extractSessionId(event))
            setCurrentSessionId(*id);
        messages = messageParser().parseEvent(event);
    }
    if (messages.isEmpty()) {
        logDebug(ai) << QStringLiteral("Dropped protocol line without a message: %1").arg(preview(QString::fromUtf8(bytes.left(800)), 200));
        return;
    }
    for (AIMessage& message : messages) {
        if (message.type == AIMessage::MessageType::result) {
            logDebug(ai) << QStringLiteral("📤 YIELD .result | cost=%1 | duration=%2 | continuation=%3 | agentId=%4 | agentName=%5")
                      .arg(message.costUsd ? QString::asprintf("$%.4f", *message.costUsd) : QStringLiteral("nil"),
                           message.durationMs ? QString::number(*message.durationMs) + QStringLiteral("ms")
                                              : QStringLiteral("nil"),
                           m_stream ? QStringLiteral("ALIVE") : QStringLiteral("NIL"), orNil(agentId), orNil(agentName));
        }
        yieldToolMessage(std::move(message));
    }
}

// A line with a byte that is not UTF-8: a protocol line (an answer, a turn's
// end) is read with each such byte as U+FFFD, since losing it would leave the
// turn without its end; any other such line is left out.
void BaseAIService::handleUndecodableLine(const QByteArray& line)
{
    const QByteArray repaired = QString::fromUtf8(line).toUtf8();
    if (QJsonDocument::fromJson(repaired).isObject()) {
        logWarning(ai) << QStringLiteral("Protocol line with bytes that are not UTF-8, read with replacement characters");
        handleOutputLine(repaired);
        return;
    }
    logDebug(ai) << QStringLiteral("Dropped an output line that is not UTF-8 (%1 bytes)").arg(line.size());
}

// A line that is not JSON is the tool talking to a person; it is shown only
// when it names an error.
void BaseAIService::handlePlainOutputLine(const QByteArray& bytes)
{
    if (isCutProtocolLine(bytes)) {
        logDebug(ai) << QStringLiteral("Dropped a protocol line cut short (%1 bytes)").arg(bytes.size());
        return;
    }
    if (!bytes.contains("error") && !bytes.contains("Error")) {
        rememberPlainLine(bytes);
        return;
    }
    foldError([&] { m_errorFold.add(bytes, m_sessionId); });
}

void BaseAIService::onProcessFinished(QProcess* child, int exitCode, QProcess::ExitStatus exitStatus)
{
    const QString reason = exitStatus == QProcess::NormalExit ? QStringLiteral("normal")
                                                              : QStringLiteral("signal(%1)").arg(exitCode);
    logInfo(ai) << QStringLiteral("🔴 Process exited with code: %1 | reason=%2 | %3").arg(exitCode).arg(reason, logIdentity());
    if (child != m_process) {
        logDebug(ai) << QStringLiteral("Ignoring stale process exit (old process after restart)");
        return;
    }
    m_exitSignal = exitStatus == QProcess::CrashExit ? std::optional(exitCode) : std::nullopt;
    // Everything the tool printed is read, its last line even without a line feed.
    handleOutputData(child->readAllStandardOutput());
    for (const QByteArray& line : m_splitter.flushBytes())
        handleOutputLine(line);
    flushErrorFold();
    m_process = nullptr;
    child->deleteLater();
    handleProcessExit(exitCode);
}

void BaseAIService::rememberPlainLine(const QByteArray& line)
{
    // A protocol line cut short is no words of the tool's.
    if (!isCutProtocolLine(line))
        m_plainTail.append(line);
}

std::optional<QString> BaseAIService::plainOutputTail() const
{
    return m_plainTail.text();
}

// A failed exit says why in the tool's own words where it said any: a tool
// that refuses to start prints the reason and nothing else.
void BaseAIService::handleProcessExit(int status)
{
    if (status != 0) {
        // A tool ended by a signal did not choose to end: its last lines are not why.
        const QString text = m_exitSignal
            ? endedBySignalText(provider(), *m_exitSignal)
            : withToolOutput(QStringLiteral("AI process exited with error code %1").arg(status), plainOutputTail());
        logError(ai) << text;
        yieldMessage(AIMessage::makeError(text, m_sessionId));
    } else if (turnOpen()) {
        const QString text = withToolOutput(unfinishedTurnText(provider()), plainOutputTail());
        logError(ai) << text;
        yieldMessage(AIMessage::makeError(text, m_sessionId));
    }
    setTurnOpen(false);
    setRunning(false);
    finishMessageStream();
}

// ---- input ----

AIServiceFailure BaseAIService::writeLine(const QByteArray& bytes, const QString& failureLog)
{
    const QByteArray line = bytes + '\n';
    if (!m_process || m_process->write(line) != line.size()) {
        const QString description = m_process ? m_process->errorString() : QStringLiteral("no process");
        logError(ai) << failureLog + description;
        return AIServiceError::failedToSend(description);
    }
    return std::nullopt;
}

QCoro::Task<AIServiceFailure> BaseAIService::sendMessage(QString text)
{
    logInfo(ai) << QStringLiteral("Sending message (%1 characters)").arg(text.size());
    logDebug(ai) << QStringLiteral("Sending message: %1...").arg(preview(text, 100));
    if (!m_running) {
        logDebug(ai) << QStringLiteral("Process not running, starting...");
        const AIServiceFailure failure =
            co_await start(m_sessionId, m_workingDirectory, m_allowAllPermissions, m_options);
        if (failure)
            co_return failure;
    }
    if (!m_process)
        co_return AIServiceError::processNotRunning();
    const std::optional<QByteArray> input = commandBuilder().buildMessageInput(text);
    if (!input)
        co_return AIServiceError::unsupportedOperation(
            QStringLiteral("Stream input not supported for %1").arg(displayName(provider())));
    logDebug(ai) << QStringLiteral("Sending JSON message");
    if (auto failure = writeLine(*input, QStringLiteral("Failed to send message: ")))
        co_return failure;
    ++m_openTurns;
    logDebug(ai) << QStringLiteral("Message sent successfully");
    co_return std::nullopt;
}

QCoro::Task<AIServiceFailure> BaseAIService::sendTurn(QString text, QStringList imagePaths,
                                                      std::optional<QString> messageId)
{
    const QString turn = turnText(text, messageId, m_holdsConversation);
    const AIServiceFailure failure = co_await sendMessageWithImages(turn, std::move(imagePaths));
    if (!failure)
        m_holdsConversation = true;
    co_return failure;
}

QCoro::Task<AIServiceFailure> BaseAIService::sendToolResult(QString toolUseId, QString content, bool isError)
{
    logInfo(ai) << QStringLiteral("Sending tool result for: %1").arg(toolUseId);
    if (!m_running || !m_process)
        co_return AIServiceError::processNotRunning();
    const std::optional<QByteArray> input = commandBuilder().buildToolResultInput(toolUseId, content, isError);
    if (!input)
        co_return AIServiceError::unsupportedOperation(
            QStringLiteral("Tool result not supported for %1").arg(displayName(provider())));
    logDebug(ai) << QStringLiteral("Sending tool result JSON");
    co_return writeLine(*input, QStringLiteral("Failed to send tool result: "));
}

QCoro::Task<AIServiceFailure> BaseAIService::restart(AISessionOptions options)
{
    if (m_sessionId) {
        logInfo(ai) << QStringLiteral("Restarting with new options (permissionMode: %1, model: %2)")
                  .arg(rawValue(options.permissionMode), modelText(options));
        stop();
        co_return co_await start(m_sessionId, m_workingDirectory, m_allowAllPermissions, options);
    }
    logWarning(ai) << QStringLiteral("Cannot restart without a session ID, starting fresh");
    co_return co_await start(std::nullopt, QString(), false, options);
}

// ---- stop ----

void BaseAIService::retireProcess()
{
    QProcess* child = std::exchange(m_process, nullptr);
    if (!child)
        return;
    const qint64 pid = child->processId();
    child->disconnect(this);
    child->closeWriteChannel();
    // The stopped child lives on until it has exited, then takes any straggler
    // of its group with it; a group that ignores the terminate request is killed.
    child->setParent(nullptr);
    connect(child, &QProcess::finished, child, [child, pid] {
        logDebug(ai) << QStringLiteral("Ignoring stale process exit (old process after restart)");
        signalGroup(pid, SIGKILL);
        child->deleteLater();
    });
    QTimer::singleShot(kStopGraceMs, child, [pid] { signalGroup(pid, SIGKILL); });
    signalGroup(pid, SIGTERM);
}

void BaseAIService::stop()
{
    logInfo(ai) << QStringLiteral("🛑 STOP | pid=%1 | isRunning=%2 | continuation=%3 | %4")
              .arg(processId())
              .arg(flagText(m_running), m_stream ? QStringLiteral("ALIVE") : QStringLiteral("NIL"), logIdentity());
    retireProcess();
    m_splitter.clear();
    setTurnOpen(false);
    setRunning(false);
    finishMessageStream();
}

} // namespace velmo
