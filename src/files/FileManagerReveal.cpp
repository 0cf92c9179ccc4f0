#include "files/FileManagerReveal.h"

#include "core/Log.h"
#include "platform/LoginEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace velmo {
namespace {

// The folder, never the item: opening the item could run it.
void openFolder(const QString& folder)
{
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({folder});
    opener.setProcessEnvironment(LoginEnvironment::forChild(QProcessEnvironment::systemEnvironment()));
    opener.setStandardInputFile(QProcess::nullDevice());
    if (!opener.startDetached())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

void FileManagerReveal::reveal(const QString& path, std::function<void(bool)> done)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const auto fallBack = [folder, done] {
        openFolder(folder);
        if (done)
            done(false);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerLimitMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, fallBack, done] {
        watcher->deleteLater();
        if (!watcher->isError()) {
            if (done)
                done(true);
            return;
        }
        logDebug(project) << "File manager did not answer ShowItems: " << watcher->error().message();
        fallBack();
    });
}

} // namespace velmo
