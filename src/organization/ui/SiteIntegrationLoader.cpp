#include "organization/ui/SiteIntegrationLoader.h"

#include "organization/ui/OrgPaths.h"
#include "platform/Trash.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace velmo {

namespace {

const QString kWeft = QStringLiteral("coordination/knowledge/browser-weft");
const QString kLegacyWeft = QStringLiteral("coordination/knowledge/golden-weft");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every non-hidden file below the flows folder by name, in enumeration order.
// Links to folders are not followed, so a link cannot pull outside files in.
QHash<QString, QStringList> flowFilesByName(const QString& flowsFolder)
{
    QHash<QString, QStringList> byName;
    QDirIterator it(flowsFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        byName[it.fileName()].append(it.filePath());
    }
    return byName;
}

std::optional<QString> refusal(const QString& path, const QString& weftRoot)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("it is a link");
    if (!info.isFile())
        return QStringLiteral("it is no longer there");
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(weftRoot + QLatin1Char('/')))
        return QStringLiteral("it is not inside the browser-weft folder");
    return std::nullopt;
}

// A flow folder left empty goes too; the feature folder and its sites folder stay.
void removeEmptyFlowFolder(const QString& folder, const QString& weftRoot)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return;
    const QString canonical = info.canonicalFilePath();
    const QString flowsRoot = weftRoot + QStringLiteral("/flows");
    if (canonical != flowsRoot && !canonical.startsWith(flowsRoot + QLatin1Char('/')))
        return;
    if (QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(folder);
}

} // namespace

QString browserWeftFolder(const QString& organizationFolder)
{
    return QDir(organizationFolder).filePath(kWeft);
}

void migrateLegacyWeftFolder(const QString& organizationFolder)
{
    const QDir org(organizationFolder);
    const QString legacy = org.filePath(kLegacyWeft);
    const QString current = org.filePath(kWeft);
    const QFileInfo legacyInfo(legacy);
    if (legacyInfo.exists() && !legacyInfo.isSymLink() && !QFileInfo::exists(current))
        QDir().rename(legacy, current); // a failure is tried again on the next load
}

QList<SiteIntegration> loadSiteIntegrations(const QString& organizationFolder)
{
    if (organizationFolder.isEmpty())
        return {};
    migrateLegacyWeftFolder(organizationFolder);
    const QDir weft(browserWeftFolder(organizationFolder));
    const QString sites = weft.filePath(QStringLiteral("sites"));
    if (!QFileInfo(sites).isDir())
        return {};
    const QString flows = weft.filePath(QStringLiteral("flows"));
    const QHash<QString, QStringList> flowFiles = QFileInfo(flows).isDir() ? flowFilesByName(flows)
                                                                           : QHash<QString, QStringList>();
    QList<SiteIntegration> result;
    const QFileInfoList entries = QDir(sites).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QLatin1String("json"))
            continue;
        const auto siteMap = SiteMapData::fromJson(readAll(entry.filePath()));
        if (!siteMap)
            continue;
        SiteIntegration integration;
        integration.id = siteMap->domain;
        integration.siteMap = *siteMap;
        integration.siteMapFileURL = entry.filePath();
        for (const QString& path : flowFiles.value(siteMap->domain + QStringLiteral(".json"))) {
            if (const auto flow = FlowData::fromJson(readAll(path))) {
                integration.flows.append(*flow);
                integration.flowFileURLs.append(path);
            }
        }
        result.append(integration);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const SiteIntegration& a, const SiteIntegration& b) { return a.id < b.id; });
    return result;
}

IntegrationRemoval removeIntegrationFiles(const SiteIntegration& integration, const QList<SiteIntegration>& listed,
                                          const QString& organizationFolder)
{
    IntegrationRemoval removal;
    const QString weftRoot = QFileInfo(browserWeftFolder(organizationFolder)).canonicalFilePath();
    const auto trash = [&](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        if (weftRoot.isEmpty()) {
            removal.failures << QStringLiteral("%1: the browser-weft folder is missing").arg(name);
            return false;
        }
        if (const auto why = refusal(path, weftRoot)) {
            removal.failures << QStringLiteral("%1: %2").arg(name, *why);
            return false;
        }
        const auto moved = Trash::moveToTrash(path);
        if (!moved.ok()) {
            removal.failures << QStringLiteral("%1: %2").arg(name, describe(moved.error()));
            return false;
        }
        removal.trashed << path;
        return true;
    };
    trash(integration.siteMapFileURL);
    const bool shared = std::any_of(listed.cbegin(), listed.cend(), [&](const SiteIntegration& other) {
        return other.id == integration.id && other.siteMapFileURL != integration.siteMapFileURL;
    });
    if (shared)
        return removal; // the other site map of this domain keeps its flows
    for (const QString& path : integration.flowFileURLs) {
        if (trash(path))
            removeEmptyFlowFolder(QFileInfo(path).absolutePath(), weftRoot);
    }
    return removal;
}

} // namespace velmo
