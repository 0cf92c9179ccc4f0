#pragma once
// Drives one agent tool process for one owner (an agent thread, the app's
// provider service, a one-shot run) and turns everything it prints into one
// stream of AIMessage values. Subclasses supply the provider, the command
// builder and the output parser.
//
// The child runs as program + argument list with the captured login
// environment (never a shell script), its own process group, the identity
// variables VELMO_AGENT_ID / VELMO_AGENT_NAME / VELMO_THREAD_ID and the
// project as working folder. Standard output and standard error are read
// together on the main thread's event loop, split into lines and parsed.
//
// Owners: create, set agentId/agentName/threadId, co_await start(), then read
// messageStream() once and consume it; sendMessage() per user turn,
// sendToolResult() per tool result; restart() when the options change (read
// messageStream() again afterwards); stop() when the thread ends. start() and
// restart() always end the stream being consumed.
#include "agents/providers/AICommandBuilder.h"
#include "agents/providers/AIMessageParser.h"
#include "agents/providers/AIServiceProtocol.h"
#include "agents/providers/ErrorFold.h"
#include "agents/providers/OutputLineSplitter.h"
#include "agents/providers/OutputTail.h"

#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace velmo {

class BaseAIService : public AIServiceProtocol {
    Q_OBJECT
public:
    explicit BaseAIService(QObject* parent = nullptr);
    ~BaseAIService() override;

    virtual const AICommandBuilder& commandBuilder() const = 0;
    virtual const AIMessageParser& messageParser() const = 0;

    AIServiceStatus status() const override { return m_status; }
    bool isRunning() const override { return m_running; }
    std::optional<QString> currentSessionId() const override { return m_sessionId; }
    std::optional<QString> binaryPath() const override { return m_binaryPath; }

    std::shared_ptr<AIMessageStream> messageStream() override;
    QCoro::Task<bool> checkInstallation() override;
    QCoro::Task<AIServiceFailure> start(std::optional<QString> resumeSessionId, QString workingDirectory,
                                        bool allowAllPermissions, AISessionOptions options) override;
    QCoro::Task<AIServiceFailure> sendMessage(QString text) override;
    // A session started afresh is given the thread's conversation with its
    // first turn; a resumed one, and one that has taken a turn, hold it.
    QCoro::Task<AIServiceFailure> sendTurn(QString text, QStringList imagePaths,
                                           std::optional<QString> messageId) override;
    QCoro::Task<AIServiceFailure> sendToolResult(QString toolUseId, QString content, bool isError) override;
    QCoro::Task<AIServiceFailure> restart(AISessionOptions options) override;
    void stop() override;

    // Settings of the last launch, reused by automatic starts and restarts.
    AISessionOptions currentOptions() const override { return m_options; }
    QString currentWorkingDirectory() const { return m_workingDirectory; }
    bool currentAllowAllPermissions() const { return m_allowAllPermissions; }
    // Process id of the current child, -1 without one.
    qint64 processId() const;

    // The environment children start from; by default the login environment
    // without the app's secrets, awaited before the first child starts (empty
    // until then).
    void setProcessEnvironment(const QProcessEnvironment& environment)
    {
        m_environment = environment;
        m_environmentReady = true;
        m_loginGeneration.reset();
    }
    QProcessEnvironment processEnvironment() const { return m_environment; }
    // How long the installation check may take (10 s unless set).
    void setInstallationCheckTimeout(int ms) { m_installationCheckTimeoutMs = ms; }
    // Folder of the app's own managed tool executables: ~/.velmo/bin.
    static QString managedBinDirectory();
    // Grace between the terminate request and the kill of a stopped process group.
    static constexpr int kStopGraceMs = 3000;

    // Reads the child's output bytes (also how recorded output is replayed).
    void handleOutputData(const QByteArray& bytes);
    // The last lines the current child printed that were neither protocol nor
    // shown (its error output among them), oldest first and bounded: why a
    // failed start failed, in the tool's own words. Nothing when it said nothing.
    std::optional<QString> plainOutputTail() const;
    // The error a turn ends with when the tool sent a line over `lineCap` bytes.
    static QString droppedLineText(qsizetype lineCap = OutputLineSplitter::kLineCap);
    // The error a turn ends with when its tool ended before the turn's end.
    static QString unfinishedTurnText(AIProvider provider);
    // The error a tool ended by a signal (a kill, a crash) is told with.
    static QString endedBySignalText(AIProvider provider, int signal);
    // A line that opens as protocol but is not whole (the tool ended mid-line).
    static bool isCutProtocolLine(const QByteArray& line);
    // Error lines that come within this long of each other fold into one
    // message, which shows this long after the last of them at the latest, as
    // lines the turn goes on after (only the tool's end, or its result, ends it)...
    static constexpr int kErrorFoldQuietMs = 200;
    // ...and a fold this old shows when the next line comes, which begins a new fold.
    static constexpr int kErrorFoldMaxAgeMs = 1000;

protected:
    // Awaits the login environment once; false when the service was destroyed meanwhile.
    QCoro::Task<bool> ensureEnvironment();
    // Starts one child for `command` (program word first; the word becomes
    // binaryPath when known) and awaits its start. Standard input is a pipe
    // when `writesInput`, else the null device.
    QCoro::Task<AIServiceFailure> launch(QStringList command, QString workingDirectory, bool writesInput);
    // One complete output line (valid UTF-8, not blank). The bytes may point
    // into the read they came in: copy what outlives the call.
    virtual void handleOutputLine(const QByteArray& line);
    // What happens once the current child has exited and its output was read.
    virtual void handleProcessExit(int status);
    // Keeps a plain output line for plainOutputTail().
    void rememberPlainLine(const QByteArray& line);
    void yieldMessage(const AIMessage& message);
    void yieldMessage(AIMessage&& message);
    // A message parsed from the tool's output: an error joins the error fold,
    // a message with nothing to show (an event or block of a kind the parser
    // does not know) is dropped, the rest are yielded.
    void yieldToolMessage(AIMessage&& message);
    // Yields the folded error lines, if any, as the last words of a tool that ended.
    void flushErrorFold();
    // Yields them, marked as lines the tool went on after when it did.
    void pushErrorFold(bool toolWentOn);
    // A turn is open from its send until its result, and a message sent while
    // one runs opens one more: a tool that ends while any is open ends it in
    // words. Closing drops every open turn; opening makes one the only one.
    void setTurnOpen(bool open) { m_openTurns = open ? 1 : 0; }
    bool turnOpen() const { return m_openTurns > 0; }
    void finishMessageStream();
    void setCurrentSessionId(const QString& id);
    void setRunning(bool running);
    // Launch settings kept for automatic starts and restarts.
    void setLaunchSettings(const QString& workingDirectory, bool allowAllPermissions)
    {
        m_workingDirectory = workingDirectory;
        m_allowAllPermissions = allowAllPermissions;
    }
    // Writes one input line (bytes + line feed) to the child.
    AIServiceFailure writeLine(const QByteArray& bytes, const QString& failureLog);
    // Ends the current child's process group without waiting; its exit is stale.
    void retireProcess();
    QProcess* process() const { return m_process; }
    // The signal that ended the last child, none when it exited.
    std::optional<int> exitSignal() const { return m_exitSignal; }
    QString logIdentity() const;

private:
    void handlePlainOutputLine(const QByteArray& line);
    void handleUndecodableLine(const QByteArray& line);
    void reportDroppedLine();
    void foldError(const std::function<void()>& add);
    void pushToStream(AIMessage&& message);
    QProcessEnvironment childEnvironment() const;
    QString resolveProgram(const QString& program) const;
    void onProcessFinished(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus);
    QCoro::Task<std::optional<QString>> runInstallationCheck();

    AIServiceStatus m_status = AIServiceStatus::notInstalled();
    int m_installationCheckTimeoutMs = 10000;
    bool m_running = false;
    std::optional<QString> m_sessionId;
    bool m_holdsConversation = false;
    std::optional<QString> m_binaryPath;
    std::shared_ptr<AIMessageStream> m_stream;
    bool m_streamClaimed = false; // m_stream was handed to a reader
    QPointer<QProcess> m_process;
    OutputLineSplitter m_splitter;
    bool m_reportedDrop = false; // the last message yielded told of a dropped line
    ErrorFold m_errorFold;
    QTimer m_errorFoldTimer;
    int m_openTurns = 0; // turns sent whose result has not come
    std::optional<int> m_exitSignal;
    OutputTail m_plainTail;
    QString m_workingDirectory;
    bool m_allowAllPermissions = false;
    AISessionOptions m_options;
    QProcessEnvironment m_environment;
    bool m_environmentReady = false;
    // The login environment's capture it took; none when it was given one.
    std::optional<int> m_loginGeneration;
};

// "nil" for an absent value, as the log lines print it.
QString orNil(const std::optional<QString>& value);

} // namespace velmo
