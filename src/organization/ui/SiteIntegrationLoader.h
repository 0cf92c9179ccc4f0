#pragma once
// The site integrations of an organization's browser-weft folder: one site map
// per JSON file in "sites", its flows named "<domain>.json" anywhere below
// "flows"; and the removal of one integration's files to the Trash.
#include "organization/SiteIntegration.h"

#include <QList>
#include <QStringList>

namespace velmo {

// "<organization>/coordination/knowledge/browser-weft"
QString browserWeftFolder(const QString& organizationFolder);
// Moves the earlier "golden-weft" folder to the browser-weft name when only it exists.
void migrateLegacyWeftFolder(const QString& organizationFolder);
// Never fails: unreadable folders and files are left out. Sorted by domain.
QList<SiteIntegration> loadSiteIntegrations(const QString& organizationFolder);

struct IntegrationRemoval {
    QStringList trashed;  // paths moved to the Trash
    QStringList failures; // one line per file that stayed, naming it and why
};

// Moves the integration's site map and flow files to the Trash, then removes
// flow folders left empty. Only regular files that are no links and whose
// canonical path lies below the browser-weft folder are touched. Flows are
// kept while another site map in `listed` has the same domain.
IntegrationRemoval removeIntegrationFiles(const SiteIntegration& integration, const QList<SiteIntegration>& listed,
                                          const QString& organizationFolder);

} // namespace velmo
