#include "agents/sessions/RoutineDiagnosticsReport.h"

#include "core/Log.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velmo {

QString RoutineDiagnosticsReport::reportPath(const QString& projectFolder)
{
    return QDir(projectFolder).filePath(QStringLiteral(".velmo/routine-diagnostics.md"));
}

QString RoutineDiagnosticsReport::counts(const QList<RoutineDiagnostic>& diagnostics)
{
    qsizetype errors = 0;
    for (const auto& d : diagnostics)
        errors += d.severity == RoutineDiagnostic::Severity::error ? 1 : 0;
    return QStringLiteral("%1 error(s), %2 warning(s)").arg(errors).arg(diagnostics.size() - errors);
}

QString RoutineDiagnosticsReport::render(const QList<RoutineDiagnostic>& diagnostics, const QString& projectFolder)
{
    const QDir project(projectFolder);
    QString text = QStringLiteral("# Routine diagnostics\n\n") + counts(diagnostics) + QStringLiteral("\n\n");
    for (const auto& d : diagnostics) {
        text += QStringLiteral("- **%1** `%2` %3: %4 Fix: %5\n")
                    .arg(rawValue(d.severity), rawValue(d.rule), project.relativeFilePath(d.fileURL), d.message, d.fix);
    }
    return text;
}

void RoutineDiagnosticsReport::update(const QList<RoutineDiagnostic>& diagnostics, const QString& projectFolder)
{
    if (projectFolder.isEmpty())
        return;
    const QString path = reportPath(projectFolder);
    if (diagnostics.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            logError(agent) << QStringLiteral("Routine lint: could not delete %1").arg(path);
        return;
    }
    logInfo(agent) << QStringLiteral("Routine lint: ") + counts(diagnostics);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        logError(agent) << QStringLiteral("Routine lint: could not write %1: %2").arg(path, file.errorString());
        return;
    }
    file.write(render(diagnostics, projectFolder).toUtf8());
    if (!file.commit())
        logError(agent) << QStringLiteral("Routine lint: could not write %1: %2").arg(path, file.errorString());
}

} // namespace velmo
