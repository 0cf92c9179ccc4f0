#include "agents/providers/MCPConflictService.h"

#include "agents/providers/JsonFiles.h"
#include "core/Log.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcessEnvironment>

namespace velmo {

namespace {

const QString kVelmo = QStringLiteral("velmo");

std::optional<QStringList> textList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

bool firstArgumentsMatch(const QJsonObject& projectEntry, const QJsonObject& global)
{
    const auto project = textList(projectEntry.value(QLatin1String("args")));
    const auto globalArgs = textList(global.value(QLatin1String("args")));
    if (!project || !globalArgs)
        return false;
    if (project->isEmpty() || globalArgs->isEmpty())
        return project->isEmpty() && globalArgs->isEmpty();
    return project->first() == globalArgs->first();
}

QString codexHome()
{
    const QString configured = QProcessEnvironment::systemEnvironment().value(QStringLiteral("CODEX_HOME"));
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.codex") : configured;
}

QString choiceText(MCPConflictChoice choice)
{
    return choice == MCPConflictChoice::velmoOnly ? QStringLiteral("velmoOnly") : QStringLiteral("merge");
}

// The remembered choice holds for this set of the project's servers only.
QString serverSetKey(const MCPConflict& conflict)
{
    return conflict.existingServers.join(QLatin1Char('\n'));
}

} // namespace

MCPConflictService::MCPConflictService(SettingsStore& settings)
    : m_settings(settings)
{
}

std::optional<QString> MCPConflictService::findGitRoot(const QString& folder)
{
    QString current = QDir::cleanPath(QDir(folder).absolutePath());
    while (current != QLatin1String("/") && !current.isEmpty()) {
        if (QFileInfo(current + QStringLiteral("/.git")).isDir())
            return current;
        current = QFileInfo(current).path();
    }
    return std::nullopt;
}

std::optional<QJsonObject> MCPConflictService::loadClaudeGlobalMCPEntry()
{
    const JsonFileRead read = readJsonFile(QDir::homePath() + QStringLiteral("/.claude.json"));
    if (read.status != JsonFileRead::Status::object)
        return std::nullopt;
    const QJsonValue entry = read.object.value(QLatin1String("mcpServers")).toObject().value(kVelmo);
    return entry.isObject() ? std::optional(entry.toObject()) : std::nullopt;
}

QStringList MCPConflictService::parseQuotedStrings(const QString& line)
{
    QStringList values;
    QString value;
    bool open = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            value.append(line.at(++i));
        } else if (c == QLatin1Char('"')) {
            if (open)
                values.append(std::exchange(value, {}));
            open = !open;
        } else if (open) {
            value.append(c);
        }
    }
    return values;
}

std::optional<QJsonObject> MCPConflictService::loadCodexGlobalMCPEntry()
{
    QFile file(codexHome() + QStringLiteral("/config.toml"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inSection = false;
    std::optional<QString> command;
    std::optional<QStringList> args;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line == QLatin1String("[mcp_servers.velmo]");
            continue;
        }
        if (!inSection)
            continue;
        if (line.startsWith(QLatin1String("command"))) {
            const QStringList quoted = parseQuotedStrings(line);
            command = quoted.isEmpty() ? std::nullopt : std::optional(quoted.first());
        } else if (line.startsWith(QLatin1String("args"))) {
            args = parseQuotedStrings(line);
        }
    }
    if (!command || !args)
        return std::nullopt;
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("stdio")},
                       {QStringLiteral("command"), *command},
                       {QStringLiteral("args"), QJsonArray::fromStringList(*args)}};
}

std::optional<QJsonObject> MCPConflictService::globalEntry()
{
    if (auto entry = loadClaudeGlobalMCPEntry())
        return entry;
    return loadCodexGlobalMCPEntry();
}

std::optional<MCPConflict> MCPConflictService::detectMCPConflict(const QString& projectFolder) const
{
    const std::optional<QString> gitRoot = findGitRoot(projectFolder);
    if (!gitRoot)
        return std::nullopt;
    const QString mcpJson = *gitRoot + QStringLiteral("/.mcp.json");
    const JsonFileRead read = readJsonFile(mcpJson);
    if (read.status != JsonFileRead::Status::object)
        return std::nullopt;
    const QJsonValue serversValue = read.object.value(QLatin1String("mcpServers"));
    if (!serversValue.isObject())
        return std::nullopt;
    const std::optional<QJsonObject> global = globalEntry();
    if (!global)
        return std::nullopt;
    const QJsonObject servers = serversValue.toObject();
    const QJsonValue projectEntry = servers.value(kVelmo);
    if (projectEntry.isObject() && firstArgumentsMatch(projectEntry.toObject(), *global))
        return std::nullopt;
    QStringList others = servers.keys();
    others.removeAll(kVelmo);
    others.sort();
    return MCPConflict{*gitRoot, mcpJson, others};
}

bool MCPConflictService::resolveMCPConflict(const MCPConflict& conflict, MCPConflictChoice choice) const
{
    const std::optional<QJsonObject> global = globalEntry();
    if (!global) {
        logError(mcp) << QStringLiteral("Cannot resolve — velmo config not found in global AI config");
        return false;
    }
    // Only the velmo entry is copied from the global registration: other
    // servers of the user's configuration (and their secrets) stay out.
    QJsonObject servers;
    if (choice == MCPConflictChoice::merge) {
        const JsonFileRead read = readJsonFile(conflict.mcpJsonPath);
        servers = read.object.value(QLatin1String("mcpServers")).toObject();
    }
    servers.insert(kVelmo, *global);

    const QString backup = conflict.mcpJsonPath + QStringLiteral(".bak");
    QFile::remove(backup);
    if (QFileInfo::exists(conflict.mcpJsonPath) && !QFile::copy(conflict.mcpJsonPath, backup)) {
        logError(mcp) << QStringLiteral("Failed to resolve conflict: cannot write %1").arg(backup);
        return false;
    }
    if (auto failure = writeJsonFileAtomically(conflict.mcpJsonPath, {{QStringLiteral("mcpServers"), servers}})) {
        logError(mcp) << QStringLiteral("Failed to resolve conflict: %1").arg(*failure);
        return false;
    }
    logInfo(mcp) << QStringLiteral("Resolved conflict at %1 (choice: %2)").arg(conflict.mcpJsonPath, choiceText(choice));
    return true;
}

QString MCPConflictService::choiceKey(const QString& gitRoot)
{
    return SettingsStore::projectKey(QStringLiteral("mcp.conflict.choice"), QDir::cleanPath(gitRoot));
}

void MCPConflictService::saveMCPConflictChoice(MCPConflictChoice choice, const MCPConflict& conflict) const
{
    m_settings.setValue(choiceKey(conflict.gitRoot), choiceText(choice));
    m_settings.setValue(choiceKey(conflict.gitRoot) + QStringLiteral(".servers"), serverSetKey(conflict));
}

std::optional<MCPConflictChoice> MCPConflictService::savedMCPConflictChoice(const MCPConflict& conflict) const
{
    const QString key = choiceKey(conflict.gitRoot);
    if (m_settings.stringValue(key + QStringLiteral(".servers")) != serverSetKey(conflict)
        || !m_settings.contains(key + QStringLiteral(".servers")))
        return std::nullopt;
    const QString stored = m_settings.stringValue(key);
    if (stored == QLatin1String("merge"))
        return MCPConflictChoice::merge;
    if (stored == QLatin1String("velmoOnly"))
        return MCPConflictChoice::velmoOnly;
    return std::nullopt;
}

} // namespace velmo
