#include "platform/LoginEnvironment.h"

#include "core/Log.h"

#include <QMutex>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <optional>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace velmo {

namespace {

constexpr int kCaptureTimeoutMs = 5000;
// Printed before the variables: what a profile prints (a greeting, a fortune)
// comes before it and is no variable.
constexpr char kVariablesFollow[] = "velmo-login-environment-follows";

struct SharedCapture {
    QMutex lock;
    std::optional<QFuture<QProcessEnvironment>> future;
    int generation = 0;
    // The last capture that worked: a later one that fails (a slow profile,
    // a shell that exits) never takes the user's PATH away from what starts next.
    std::optional<QProcessEnvironment> lastCaptured;
};

SharedCapture& sharedCapture()
{
    static SharedCapture capture;
    return capture;
}

QProcessEnvironment captureOrLast()
{
    const std::optional<QProcessEnvironment> captured = LoginEnvironment::capture(LoginEnvironment::loginShell(), kCaptureTimeoutMs);
    SharedCapture& shared = sharedCapture();
    const QMutexLocker locker(&shared.lock);
    if (captured) {
        shared.lastCaptured = *captured;
        return *captured;
    }
    if (shared.lastCaptured) {
        logWarning(app) << QStringLiteral("env: login environment not captured again; keeping the last one captured");
        return *shared.lastCaptured;
    }
    logWarning(app) << QStringLiteral("env: login environment not captured; using the app's own");
    return QProcessEnvironment::systemEnvironment();
}

QFuture<QProcessEnvironment> startedCapture()
{
    auto promise = std::make_shared<QPromise<QProcessEnvironment>>();
    promise->start();
    QFuture<QProcessEnvironment> started = promise->future();
    QThreadPool::globalInstance()->start([promise] {
        promise->addResult(captureOrLast());
        promise->finish();
    });
    return started;
}

} // namespace

QFuture<QProcessEnvironment> LoginEnvironment::shared()
{
    SharedCapture& capture = sharedCapture();
    const QMutexLocker locker(&capture.lock);
    if (!capture.future)
        capture.future = startedCapture();
    return *capture.future;
}

QFuture<QProcessEnvironment> LoginEnvironment::recapture()
{
    SharedCapture& capture = sharedCapture();
    const QMutexLocker locker(&capture.lock);
    capture.future = startedCapture();
    ++capture.generation;
    return *capture.future;
}

int LoginEnvironment::generation()
{
    SharedCapture& capture = sharedCapture();
    const QMutexLocker locker(&capture.lock);
    return capture.generation;
}

void LoginEnvironment::startCapture()
{
    shared();
}

QString LoginEnvironment::loginShell()
{
    const passwd* entry = ::getpwuid(::getuid());
    if (entry && entry->pw_shell && *entry->pw_shell)
        return QString::fromLocal8Bit(entry->pw_shell);
    return QStringLiteral("/bin/sh");
}

std::optional<QProcessEnvironment> LoginEnvironment::capture(const QString& shell, int timeoutMs)
{
    QProcess process;
    process.setProgram(shell);
    process.setArguments({QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"),
                          QStringLiteral("echo %1; env -0").arg(QLatin1String(kVariablesFollow))});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProcessEnvironment(forChild(QProcessEnvironment::systemEnvironment()));
    // A session of its own: a profile that hangs ends with everything it
    // started, not only the shell.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(timeoutMs)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray follows = QByteArray(kVariablesFollow) + '\n';
    const qsizetype marker = output.indexOf(follows);
    if (marker < 0)
        return std::nullopt;
    const QProcessEnvironment parsed = parseEnvZero(output.mid(marker + follows.size()));
    if (parsed.isEmpty() || !parsed.contains(QStringLiteral("PATH")))
        return std::nullopt;
    return parsed;
}

QProcessEnvironment LoginEnvironment::parseEnvZero(const QByteArray& output)
{
    QProcessEnvironment environment;
    for (const QByteArray& record : output.split('\0')) {
        const int equals = record.indexOf('=');
        if (equals <= 0)
            continue;
        environment.insert(QString::fromLocal8Bit(record.left(equals)), QString::fromLocal8Bit(record.mid(equals + 1)));
    }
    return environment;
}

QStringList LoginEnvironment::secretVariableNames()
{
    return {QStringLiteral("VELMO_API_TOKEN")};
}

namespace {
QHash<QString, QString>& withheld()
{
    static QHash<QString, QString> values;
    return values;
}
} // namespace

void LoginEnvironment::withholdSecrets()
{
    for (const QString& name : secretVariableNames()) {
        const QByteArray key = name.toLatin1();
        if (!qEnvironmentVariableIsSet(key.constData()))
            continue;
        withheld().insert(name, qEnvironmentVariable(key.constData()));
        qunsetenv(key.constData());
    }
}

QString LoginEnvironment::secret(const QString& name)
{
    const auto found = withheld().constFind(name);
    return found != withheld().constEnd() ? *found : qEnvironmentVariable(name.toLatin1().constData());
}

QProcessEnvironment LoginEnvironment::forChild(const QProcessEnvironment& base)
{
    QProcessEnvironment environment = base;
    for (const QString& name : secretVariableNames())
        environment.remove(name);
    return environment;
}

QStringList LoginEnvironment::programSearchPath(const QProcessEnvironment& login)
{
    QStringList folders = login.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QStringList own = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : own)
        if (!folders.contains(folder))
            folders.append(folder);
    return folders;
}

} // namespace velmo
