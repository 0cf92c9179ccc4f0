#include "settings/AutostartEntry.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmo {

QString autostartErrorText(AutostartError error)
{
    switch (error) {
    case AutostartError::none: return {};
    case AutostartError::foreignFile: return QStringLiteral("An autostart entry not made by Velmo is in the way.");
    case AutostartError::writeFailed: return QStringLiteral("Could not write the autostart entry.");
    case AutostartError::removeFailed: return QStringLiteral("Could not remove the autostart entry.");
    }
    return {};
}

QString AutostartEntry::filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/") + QLatin1String(kFileName);
}

// Quoted always; inside quotes `"`, `` ` ``, `$` and `\` take a backslash, and
// `%` is doubled as a field-code escape. The value as a whole is a string, so
// every backslash is then escaped once more.
QString AutostartEntry::execArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QString AutostartEntry::contents(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Velmo\n"
                          "Comment=Start Velmo when you log in\n"
                          "Exec=%1\n"
                          "Icon=org.velmo.Velmo\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n"
                          "%2\n")
        .arg(execArgument(executable), QLatin1String(kMarker));
}

bool AutostartEntry::isOurs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.trimmed() == kMarker)
            return true;
    }
    return false;
}

AutostartError AutostartEntry::sync(bool enabled, const QString& executable)
{
    const QString path = filePath();
    const bool exists = QFileInfo::exists(path);
    if (exists && !isOurs(path)) {
        logInfo(settings) << QStringLiteral("autostart: leaving an entry Velmo did not write: ") + path;
        return AutostartError::foreignFile;
    }
    if (!enabled) {
        if (exists && !QFile::remove(path)) {
            logError(settings) << QStringLiteral("autostart: could not remove ") + path;
            return AutostartError::removeFailed;
        }
        return AutostartError::none;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents(executable).toUtf8()) < 0 || !file.commit()) {
        logError(settings) << QStringLiteral("autostart: could not write ") + path;
        return AutostartError::writeFailed;
    }
    return AutostartError::none;
}

} // namespace velmo
