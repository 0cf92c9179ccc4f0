#pragma once
// Parsing and linting an organization folder reads every department's files
// and walks its knowledge tree; on big trees that runs on a worker thread and
// the result is handed back whole.
#include "organization/RoutineDiagnostic.h"
#include "organization/TemplateParserService.h"

#include <QFuture>

namespace velmo {

struct OrganizationScan {
    Result<Template, OrganizationParseError> organization = OrganizationParseError::folderNotFound;
    QList<RoutineDiagnostic> diagnostics; // empty when parsing failed

    // Parse then lint, on the calling thread.
    static OrganizationScan run(const QString& organizationFolder);
    // The same on the global thread pool; await it with QCoro or watch the future.
    static QFuture<OrganizationScan> start(const QString& organizationFolder);
};

} // namespace velmo
