#include "organization/OrganizationScan.h"

#include <QtConcurrent/QtConcurrentRun>

namespace velmo {

OrganizationScan OrganizationScan::run(const QString& organizationFolder)
{
    OrganizationScan scan;
    scan.organization = TemplateParserService::parseOrganization(organizationFolder);
    if (scan.organization.ok())
        scan.diagnostics = RoutineDiagnostic::lint(scan.organization.value(), organizationFolder);
    return scan;
}

QFuture<OrganizationScan> OrganizationScan::start(const QString& organizationFolder)
{
    return QtConcurrent::run([organizationFolder] { return run(organizationFolder); });
}

} // namespace velmo
