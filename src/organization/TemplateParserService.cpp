#include "organization/TemplateParserService.h"

#include "core/Log.h"
#include "organization/MarkdownLines.h"
#include "organization/SubfolderName.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace velmo {

QString describe(OrganizationParseError error)
{
    switch (error) {
    case OrganizationParseError::folderNotFound: return QStringLiteral("The organization folder does not exist");
    case OrganizationParseError::folderUnreadable: return QStringLiteral("The organization folder cannot be listed");
    }
    return {};
}

namespace {

const QStringList kSkippedNames = {QStringLiteral("_templates"), QStringLiteral(".git"), QStringLiteral(".velmo"),
                                   QStringLiteral(".velmo-project.json")};

QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A real folder: symbolic links are not folders, as the platform's listing reports them.
bool isRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

QHash<QString, QSet<QString>> knownSubfolderTable(const std::optional<TemplateManifest>& manifest)
{
    QHash<QString, QSet<QString>> table;
    if (!manifest || !manifest->departments)
        return table;
    for (const DepartmentPreview& preview : *manifest->departments) {
        table.insert(preview.id, singleFolderNames(preview.knownSubfolders.value_or(QStringList{})));
    }
    return table;
}

std::optional<TemplateManifest> readManifest(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("_template.json")));
    if (QFileInfo(file.fileName()).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto manifest = TemplateManifest::fromJson(file.readAll());
    if (!manifest)
        return std::nullopt;
    return manifest.value();
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

bool lessByName(const QString& a, const QString& b)
{
    const QList<uint> left = lastComponent(a).normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = lastComponent(b).normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

void sortByLastPathComponent(QStringList& paths)
{
    std::stable_sort(paths.begin(), paths.end(), lessByName);
}

QString TemplateParserService::displayName(const QString& hyphenated)
{
    QStringList words;
    for (const QString& piece : hyphenated.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        const qsizetype firstEnd = std::max<qsizetype>(finder.toNextBoundary(), 1);
        words.append(piece.left(firstEnd).toUpper() + piece.mid(firstEnd));
    }
    return words.join(QLatin1Char(' '));
}

Result<Template, OrganizationParseError> TemplateParserService::parseOrganization(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return OrganizationParseError::folderNotFound;
    QDir dir(folder);
    if (!info.isDir() || !info.isReadable() || !dir.isReadable())
        return OrganizationParseError::folderUnreadable;

    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    const std::optional<TemplateManifest> manifest = readManifest(folder);
    const QHash<QString, QSet<QString>> known = knownSubfolderTable(manifest);

    QStringList candidates;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || kSkippedNames.contains(name) || !isRealFolder(entry))
            continue;
        const QDir department(entry.absoluteFilePath());
        if (!exists(department.filePath(QStringLiteral("_charter.md")))
            && !exists(department.filePath(QStringLiteral("_agents.md"))))
            continue;
        candidates.append(entry.absoluteFilePath());
    }
    sortByLastPathComponent(candidates);

    QList<Department> departments;
    for (const QString& path : candidates)
        departments.append(parseDepartment(path, known.value(lastComponent(path))));

    QList<Agent> systemAgents;
    if (auto text = readUtf8File(dir.filePath(QStringLiteral("_system.md")))) {
        systemAgents = parseAgents(*text, QStringLiteral("system"));
        for (Agent& agent : systemAgents)
            agent.isSystem = true;
    }

    if (manifest) {
        return Template::fromManifest(*manifest, folder, departments, systemAgents,
                                      singleFolderNames(manifest->runtimeKnownSubfolders.value_or(QStringList{})),
                                      readUtf8File(dir.filePath(QStringLiteral("_handbook.md"))));
    }
    Template organization;
    organization.id = QStringLiteral("velmo-v1");
    organization.name = QStringLiteral("Velmo");
    organization.description = QStringLiteral("Organization with %1 departments").arg(departments.size());
    organization.version = QStringLiteral("0.0.0");
    organization.icon = QStringLiteral("sparkles");
    organization.sourcePath = folder;
    organization.departments = departments;
    organization.systemAgents = systemAgents;
    return organization;
}

Department TemplateParserService::parseDepartment(const QString& folder, const QSet<QString>& knownSubfolders)
{
    const QDir dir(folder);
    Department department;
    department.id = lastComponent(folder);
    department.name = displayName(department.id);
    department.folderURL = folder;
    department.knownSubfolders = knownSubfolders;
    if (auto charter = readUtf8File(dir.filePath(QStringLiteral("_charter.md"))))
        department.charter = parseCharter(*charter);
    if (auto agents = readUtf8File(dir.filePath(QStringLiteral("_agents.md"))))
        department.agents = parseAgents(*agents, department.id);
    department.routineSchedule = readUtf8File(dir.filePath(QStringLiteral("_routines.md"))).value_or(QString());

    const QDir routinesDir(dir.filePath(QStringLiteral("knowledge/routines")));
    if (!routinesDir.exists())
        return department;
    QStringList files;
    for (const QFileInfo& entry : routinesDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (entry.suffix() == QLatin1String("md"))
            files.append(entry.absoluteFilePath());
    }
    sortByLastPathComponent(files);
    for (const QString& file : files) {
        if (auto routine = parseRoutine(file, department.id))
            department.routines.append(*routine);
    }
    return department;
}

} // namespace velmo
