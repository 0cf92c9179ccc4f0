#include "chat/SlashCommandRegistry.h"

#include "chat/TextTrim.h"

#include "agents/sessions/RoutineSchedulerService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>

namespace velmo {

namespace {

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

SlashCommand routineCommand(const Routine& routine)
{
    QString name = routine.name.toLower();
    name.replace(' ', '-');
    return {QStringLiteral("routine-") + routine.id, name, routine.purpose, SlashCommandCategory::routine};
}

} // namespace

const QList<SlashCommand>& SlashCommandRegistry::builtinCommands()
{
    using C = SlashCommandCategory;
    static const QList<SlashCommand> table{
        {"builtin-clear", "clear", "Clear conversation history", C::builtin},
        {"builtin-compact", "compact", "Compact conversation to reduce context", C::builtin},
        {"builtin-plan", "plan", "Toggle plan mode (Shift+Tab)", C::builtin},
        {"builtin-model", "model", QString::fromUtf8("Cycle model: Opus → Sonnet → Haiku"), C::builtin},
        {"builtin-fast", "fast", "Switch to Sonnet (fast mode)", C::builtin},
        {"builtin-resume", "resume", "Resume a past thread", C::builtin},
    };
    return table;
}

QString SlashCommandRegistry::modelWord(const std::optional<AIModel>& model)
{
    if (!model)
        return QStringLiteral("Default");
    switch (*model) {
    case AIModel::opus: return QStringLiteral("Opus");
    case AIModel::sonnet: return QStringLiteral("Sonnet");
    case AIModel::haiku: return QStringLiteral("Haiku");
    }
    return QStringLiteral("Default");
}

QList<SlashCommand> SlashCommandRegistry::allCommands(AIProvider provider, const std::optional<Agent>& agent,
                                                      const std::optional<Template>& organization,
                                                      const std::optional<AIModel>& selectedModel)
{
    QList<SlashCommand> commands = builtinCommands();
    for (SlashCommand& command : commands) {
        if (command.name == QLatin1String("model"))
            command.description = QStringLiteral("Cycle model (Current: %1)").arg(modelWord(selectedModel));
    }
    if (provider == AIProvider::claude)
        commands += providerCommands();
    if (agent && organization) {
        const auto routines = routinesForAgent(RoutineSchedulerService::allRoutines(organization->departments), *agent);
        for (const Routine& routine : routines)
            commands.append(routineCommand(routine));
    }
    return commands;
}

QList<SlashCommand> SlashCommandRegistry::providerCommands()
{
    // Filled once per process: command files changed later show after a restart.
    static const QList<SlashCommand> cache =
        readCommandFolder(QDir::homePath() + QStringLiteral("/.claude/commands"));
    return cache;
}

QList<SlashCommand> SlashCommandRegistry::readCommandFolder(const QString& folder)
{
    if (!QFileInfo::exists(folder))
        return {};
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && info.suffix() == QLatin1String("md"))
            paths.append(path);
    }
    paths.sort();
    QList<SlashCommand> commands;
    for (const QString& path : paths) {
        if (auto command = parseCommandFile(path))
            commands.append(*command);
    }
    return commands;
}

std::optional<SlashCommand> SlashCommandRegistry::parseCommandFile(const QString& path)
{
    const auto text = readUtf8(path);
    if (!text || !text->startsWith(QLatin1String("---")))
        return std::nullopt;
    std::optional<QString> name;
    std::optional<QString> description;
    bool inFrontMatter = false;
    for (const QString& line : text->split('\n')) {
        if (trimSpacesAndTabs(line) == QLatin1String("---")) {
            if (inFrontMatter)
                break;
            inFrontMatter = true;
            continue;
        }
        if (!inFrontMatter)
            continue;
        if (line.startsWith(QLatin1String("name:")))
            name = frontMatterValue(line);
        else if (line.startsWith(QLatin1String("description:")))
            description = frontMatterValue(line);
    }
    if (!name || name->isEmpty())
        return std::nullopt;
    return SlashCommand{QStringLiteral("skill-") + *name, *name, description.value_or(QString()),
                        SlashCommandCategory::provider};
}

std::optional<QString> SlashCommandRegistry::frontMatterValue(const QString& line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    QString value = trimSpacesAndTabs(line.mid(colon + 1));
    if (value.size() > 1 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QList<Routine> SlashCommandRegistry::routinesForAgent(const QList<Routine>& routines, const Agent& agent)
{
    QList<Routine> kept;
    for (const Routine& routine : routines) {
        if (routine.agentName == agent.name || routine.departmentId == agent.departmentId)
            kept.append(routine);
    }
    return kept;
}

} // namespace velmo
