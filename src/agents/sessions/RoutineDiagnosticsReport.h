#pragma once
// The routine lint report in the project: ".velmo/routine-diagnostics.md",
// rewritten after each organization load while there are findings and
// deleted when there are none.
#include "organization/RoutineDiagnostic.h"

namespace velmo {

class RoutineDiagnosticsReport {
public:
    static QString reportPath(const QString& projectFolder);
    // The report's text; paths are shown relative to the project folder.
    static QString render(const QList<RoutineDiagnostic>& diagnostics, const QString& projectFolder);
    // "<e> error(s), <w> warning(s)"
    static QString counts(const QList<RoutineDiagnostic>& diagnostics);
    // Writes or deletes the report; failures are logged and otherwise ignored.
    static void update(const QList<RoutineDiagnostic>& diagnostics, const QString& projectFolder);
};

} // namespace velmo
