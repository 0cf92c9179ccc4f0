#include "files/FileManagerReveal.h"

#include "core/Log.h"
#include "platform/LoginEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace velmo {
namespace {

using Done = std::function<void(RevealOutcome)>;

// The folder, never the item: opening the item could run it. The opener
// says by its exit whether anything opened the folder; one that runs on past
// the answer limit has shown something.
void openFolder(const QString& folder, const Done& done)
{
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({folder});
    opener->setProcessEnvironment(LoginEnvironment::forChild(QProcessEnvironment::systemEnvironment()));
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto told = std::make_shared<bool>(false);
    const auto tell = [told, done](RevealOutcome outcome) {
        if (std::exchange(*told, true))
            return;
        if (outcome == RevealOutcome::nothingOpened)
            logWarning(project) << "Nothing could open the folder to show the item";
        if (done)
            done(outcome);
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, tell](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        tell(status == QProcess::NormalExit && code == 0 ? RevealOutcome::folderOpened : RevealOutcome::nothingOpened);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, folder, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        // No opener of the desktop's: Qt's own way, which says whether it found one.
        tell(QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) ? RevealOutcome::folderOpened
                                                                    : RevealOutcome::nothingOpened);
    });
    QTimer::singleShot(FileManagerReveal::kAnswerLimitMs, opener, [tell] { tell(RevealOutcome::folderOpened); });
    opener->start();
}

} // namespace

QString FileManagerReveal::failureText(const QString& path)
{
    return QStringLiteral("Nothing could show %1: this desktop has no file manager that opens folders.")
        .arg(QFileInfo(path).absolutePath());
}

void FileManagerReveal::reveal(const QString& path, std::function<void(RevealOutcome)> done)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const auto fallBack = [folder, done] { openFolder(folder, done); };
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
                done(RevealOutcome::shownByFileManager);
            return;
        }
        logDebug(project) << "File manager did not answer ShowItems: " << watcher->error().message();
        fallBack();
    });
}

} // namespace velmo
