#pragma once
// Signs the user in to an agent tool through the tool's own sign-in command
// and tells whether a tool is signed in. The sign-in child's output is watched
// for the https address it prints; its status command is polled every 2 s
// until it reports a signed-in user, for at most 180 s. A new sign-in ends the
// previous one (its child, its poll and its time-out) first.
#include "model/AIProvider.h"
#include "agents/providers/ChildProcessRunner.h"
#include "provisioning/CLIAuthStatus.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class CLIAuthService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its owner")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
    // The last sign-in address the tool printed; empty before one appears.
    Q_PROPERTY(QString loginURL READ loginURL NOTIFY loginURLChanged)

public:
    enum class State { unknown, authenticated, notAuthenticated, authenticating, failed };
    Q_ENUM(State)

    struct Timing {
        int pollIntervalMs = 2000;
        int timeoutMs = 180000;
    };

    explicit CLIAuthService(QObject* parent = nullptr);
    ~CLIAuthService() override;

    // Children run with this environment instead of the login environment.
    void setEnvironment(QProcessEnvironment environment) { m_environment = std::move(environment); }
    void setTiming(Timing timing) { m_timing = timing; }
    // How an address is opened (the desktop's handler unless replaced).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    State state() const { return m_state; }
    const QString& failureMessage() const { return m_failureMessage; }
    const QString& loginURL() const { return m_loginURL; }
    bool hasLoginProcess() const { return m_loginProcess != nullptr; }
    // The running sign-in child's process id, 0 when there is none.
    qint64 loginProcessId() const { return m_loginProcess ? m_loginProcess->processId() : 0; }
    bool isPolling() const { return m_polling; }

    // Starts the tool's sign-in; returns once the child runs or failed to start.
    QCoro::Task<> startLogin(AIProvider provider, QString executable);
    QCoro::Task<CLIAuthStatus> checkStatus(AIProvider provider, QString executable);
    QCoro::Task<CLIAuthStatus> checkClaudeAuthStatus(QString executable);
    QCoro::Task<CLIAuthStatus> checkCodexAuthStatus(QString executable);
    // Opens the sign-in address, only when it is https. False when nothing opened.
    Q_INVOKABLE bool openLoginURL();
    // Ends the sign-in child, its poll and its time-out.
    void cleanupLogin();

    static QString timeoutMessage();

signals:
    void stateChanged();
    void loginURLChanged();

private:
    // The tool's status command run directly with the login environment (the
    // path never enters shell text); nothing when it did not run to a clean exit.
    QCoro::Task<std::optional<ChildProcessOutcome>> runStatusCommand(QString executable, QStringList arguments);
    QCoro::Task<> poll(quint64 attempt, AIProvider provider, QString executable);
    void readLoginOutput();
    void timedOut();
    void setState(State state, QString failure = {});

    std::optional<QProcessEnvironment> m_environment;
    Timing m_timing;
    std::function<void(const QUrl&)> m_openUrl;
    State m_state = State::unknown;
    QString m_failureMessage;
    QString m_loginURL;
    QPointer<QProcess> m_loginProcess;
    QTimer m_timeout;
    quint64 m_attempt = 0;
    bool m_polling = false;
};

} // namespace velmo
