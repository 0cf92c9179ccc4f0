#include "agents/dispatch/PromptContextLoader.h"

#include "calendar/CalendarStorageService.h"
#include "core/Iso8601.h"
#include "core/Resources.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

namespace {

constexpr qint64 kMaxReadBytes = 1024 * 1024;

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReadBytes)
        return std::nullopt;
    return file.readAll();
}

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

QString PromptContextLoader::defaultToolNamesFile()
{
    return resourcePath(QStringLiteral("mcp-server/tool-names.json"));
}

QList<QPair<QString, QStringList>> PromptContextLoader::loadToolGroups(const QString& toolNamesFile)
{
    QList<QPair<QString, QStringList>> groups;
    const auto bytes = readSmallFile(toolNamesFile);
    if (!bytes)
        return groups;
    // QJsonObject sorts its keys; the script's own order is kept by reading
    // the keys in the order they appear in the text.
    const auto document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return groups;
    const auto object = document.object();
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
        return bytes->indexOf('"' + a.toUtf8() + '"') < bytes->indexOf('"' + b.toUtf8() + '"');
    });
    for (const auto& key : keys) {
        QStringList names;
        for (const auto& name : object[key].toArray())
            if (name.isString())
                names << name.toString();
        groups.append({key, names});
    }
    return groups;
}

QList<PromptCalendarEvent> PromptContextLoader::loadDayEvents(const QString& organizationFolder, const QDate& day)
{
    const QString key = CalendarCodec::dayKey(day);
    if (organizationFolder.isEmpty() || key.isEmpty())
        return {};
    const auto bytes = readSmallFile(CalendarStorageService::dayFilePath(key, organizationFolder));
    if (!bytes)
        return {};
    // One bad event makes the whole day unreadable.
    const auto file = CalendarCodec::decodeDayFile(*bytes);
    if (!file)
        return {};
    QList<PromptCalendarEvent> events;
    for (const auto& event : file.value().events)
        events << PromptCalendarEvent{event.title, event.start, event.end, rawValue(event.status), event.participants};
    return events;
}

BrowserWeftSummary PromptContextLoader::loadWeft(const QString& organizationFolder)
{
    BrowserWeftSummary weft;
    if (organizationFolder.isEmpty())
        return weft;
    const QDir folder(QDir(organizationFolder).filePath(QStringLiteral("coordination/knowledge/browser-weft")));
    if (const auto playbook = readSmallFile(folder.filePath(QStringLiteral("playbook.md"))))
        weft.playbook = QString::fromUtf8(*playbook);
    weft.sites = fileNames(folder.filePath(QStringLiteral("sites")));
    weft.flows = fileNames(folder.filePath(QStringLiteral("flows")));
    return weft;
}

PromptContextInput PromptContextLoader::gather(const Agent& agent, const std::optional<Template>& organization,
                                               const QString& projectFolder, const QString& organizationFolder,
                                               const QDateTime& now)
{
    PromptContextInput input;
    input.agent = agent;
    input.organization = organization;
    input.projectFolder = projectFolder;
    input.organizationFolder = organizationFolder;
    input.today = now.toLocalTime().date();
    input.todayEvents = loadDayEvents(organizationFolder, input.today);
    input.weft = loadWeft(organizationFolder);
    input.toolGroups = loadToolGroups(defaultToolNamesFile());
    return input;
}

} // namespace velmo
