#include "organization/ui/FileReveal.h"

#include "platform/LoginEnvironment.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace velmo {

namespace {

void openContainingFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() && !info.isSymLink() ? info.absoluteFilePath() : info.absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

void revealInFileManager(const QString& path)
{
    // The path travels as one argument, never through a shell.
    auto* process = new QProcess;
    process->setProcessEnvironment(LoginEnvironment::forChild(QProcessEnvironment::systemEnvironment()));
    process->setProgram(QStringLiteral("dbus-send"));
    process->setArguments({QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
                           QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                           // dbus-send splits array items at commas, so a comma in the name is escaped.
                           QStringLiteral("array:string:")
                               + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).replace(QLatin1Char(','), QStringLiteral("%2C")),
                           QStringLiteral("string:")});
    QObject::connect(process, &QProcess::finished, process, [process, path](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            openContainingFolder(path);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, path](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            openContainingFolder(path);
            process->deleteLater();
        }
    });
    process->start();
}

} // namespace velmo
