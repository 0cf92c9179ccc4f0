#include "files/FileManagerReveal.h"

#include "core/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace velmo {

bool FileManagerReveal::reveal(const QString& path)
{
    const QFileInfo info(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        logDebug(project) << "File manager did not answer ShowItems: " << reply.errorMessage();
    }
    // The folder, never the item: opening the item could run it.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {info.absolutePath()}))
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
    return false;
}

} // namespace velmo
