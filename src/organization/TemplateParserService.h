#pragma once
// Reads a project's organization folder into one Template: manifest, departments
// with charters, agents and routines, system agents and handbook; and lists the
// organization templates. Lenient: missing optional files leave parts empty.
#include "core/Result.h"
#include "organization/Template.h"
#include "organization/TemplateManifest.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

enum class OrganizationParseError { folderNotFound, folderUnreadable };
QString describe(OrganizationParseError error);

class TemplateParserService {
public:
    static Result<Template, OrganizationParseError> parseOrganization(const QString& folder);
    static Department parseDepartment(const QString& folder, const QSet<QString>& knownSubfolders);
    static DepartmentCharter parseCharter(const QString& text);
    static QList<Agent> parseAgents(const QString& text, const QString& departmentId);

    // One routine file; fails only when it cannot be read as UTF-8 text.
    static std::optional<Routine> parseRoutine(const QString& file, const QString& departmentId);
    static std::optional<QString> metadataValue(const QString& trimmedLine, const QString& key);
    static RoutineCadence parseCadence(const QString& value);

    // "product-design" -> "Product Design".
    static QString displayName(const QString& hyphenated);

    // The template registry.
    static std::optional<QString> templatesDirectory(const QString& projectPath);
    static QList<TemplateManifest> loadTemplateManifests(const QString& templatesFolder);
    static std::optional<TemplateManifest> legacyTemplateManifest(const QString& projectPath);
};

// The organization's one file-name order: code points of the NFC-normalised last
// path components, case-sensitive ("Zeta" before "alpha").
bool lessByName(const QString& a, const QString& b);
void sortByLastPathComponent(QStringList& paths);

} // namespace velmo
