#include "app/environment/SingleInstance.h"

#include "core/Log.h"
#include "core/PrivatePath.h"
#include "persistence/StoreLock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <utility>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

constexpr char kShowMessage[] = "show\n";
// The holder listens right after it locks: a later launch that finds the lock
// taken asks for this long before it ends in words.
constexpr int kHolderAnswerMs = 10000;
constexpr int kAskAgainMs = 50;

// The session's runtime folder when it is this user's alone; else a folder of
// the app's own, made private. Never a shared place such as /tmp, where
// another user could make the socket first.
QString privateRuntimeFolder(const QString& configFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime.isEmpty() && ::lstat(QFile::encodeName(runtime).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & 077) == 0)
        return runtime;
    PrivatePath::makeFolder(configFolder);
    return configFolder;
}

// A socket is trusted only when the process listening on it is this user's.
bool listenerIsOurs(const QLocalSocket& socket)
{
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const QString& storePath)
{
    m_lock = std::make_unique<StoreLock>(storePath);
    switch (m_lock->outcome()) {
    case StoreLock::Outcome::held:
        listen();
        return Claim::first;
    case StoreLock::Outcome::notCreated:
        return Claim::lockFailed;
    case StoreLock::Outcome::heldByAnother:
        break;
    }
    m_lock.reset();
    for (int waited = 0; waited < kHolderAnswerMs; waited += kAskAgainMs) {
        if (notifyRunningInstance())
            return Claim::handedOver;
        QThread::msleep(kAskAgainMs);
    }
    return Claim::notAnswered;
}

StoreFailure SingleInstance::lockFailure() const
{
    return {StoreError::openFailed, QStringLiteral("cannot lock it: ") + (m_lock ? m_lock->failure() : QString())};
}

QString SingleInstance::claimText(Claim claim) const
{
    switch (claim) {
    case Claim::first: return {};
    case Claim::handedOver: return QStringLiteral("Velmo is already running; asked it to show itself");
    case Claim::notAnswered:
        return QStringLiteral("Velmo is already running on this store but did not answer; this launch ends without opening it");
    case Claim::lockFailed:
        return QStringLiteral("Velmo cannot lock its store, so it does not open it: ") + (m_lock ? m_lock->failure() : QString());
    }
    return {};
}

QString SingleInstance::defaultName()
{
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QStringLiteral("%1/%2-%3").arg(privateRuntimeFolder(configFolder), QLatin1String(kBundleIdentifier),
        QString::fromLatin1(QCryptographicHash::hash(configFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)));
}

bool SingleInstance::notifyRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(500))
        return false;
    if (!listenerIsOurs(socket)) {
        if (!std::exchange(m_foreignSocketTold, true))
            logWarning(app) << QStringLiteral("app: the socket %1 is another user's; nothing is sent to it").arg(m_name);
        return false;
    }
    socket.write(kShowMessage);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // The store's lock is ours: a socket left here is a crashed run's, and answers nobody.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) {
            logWarning(app) << QStringLiteral("app: cannot listen for later launches: ") + m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("show"))
                    emit showRequested();
            });
        }
    });
    return true;
}

} // namespace velmo
