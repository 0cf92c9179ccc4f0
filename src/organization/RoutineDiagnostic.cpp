#include "organization/RoutineDiagnostic.h"

#include "organization/MarkdownLines.h"
#include "organization/ParsedTrigger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmo {

using Rule = RoutineDiagnostic::Rule;
using Severity = RoutineDiagnostic::Severity;

namespace {

constexpr Rule kRules[] = {Rule::missingH1, Rule::titleNotRoutinePrefixed, Rule::missingCadence, Rule::unknownCadence,
                           Rule::missingAgent, Rule::unknownAgent, Rule::missingTrigger, Rule::invalidTrigger,
                           Rule::missingWorkflow, Rule::misplacedRoutine, Rule::wrongRoutinesFolder,
                           Rule::malformedMetadata, Rule::unreadableAgents};

const char* const kMetadataKeys[] = {"Agent", "Cadence", "Trigger", "Duration"};

Severity severityOf(Rule rule)
{
    return rule == Rule::titleNotRoutinePrefixed || rule == Rule::missingWorkflow ? Severity::warning : Severity::error;
}

RoutineDiagnostic finding(const QString& file, std::optional<QString> department, std::optional<QString> routine,
                          Rule rule, QString message, QString fix)
{
    return RoutineDiagnostic{file, std::move(department), std::move(routine), rule, severityOf(rule),
                             std::move(message), std::move(fix)};
}

QString triggerFix(RoutineCadence cadence)
{
    if (cadence == RoutineCadence::continuous)
        return QStringLiteral("Use interval form like `- **Trigger:** 10m` or `15m @ 08:00-18:00`.");
    return QStringLiteral("Use time-of-day like `- **Trigger:** 08:00` (24h local time).");
}

bool hasExtensionMd(const QFileInfo& info)
{
    return info.suffix() == QLatin1String("md") && !info.completeBaseName().isEmpty();
}

QFileInfoList listVisible(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Walks the metadata section: a "## Metadata" line opens it, any other "## " line closes it.
template <typename Reader>
QHash<QString, QString> readMetadata(const QStringList& lines, Reader read)
{
    QHash<QString, QString> values;
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        if (line == QLatin1String("## Metadata")) {
            inSection = true;
        } else if (line.startsWith(QLatin1String("## "))) {
            inSection = false;
        } else if (inSection) {
            read(line, values);
        }
    }
    return values;
}

} // namespace

QString rawValue(Rule rule)
{
    switch (rule) {
    case Rule::missingH1: return QStringLiteral("missingH1");
    case Rule::titleNotRoutinePrefixed: return QStringLiteral("titleNotRoutinePrefixed");
    case Rule::missingCadence: return QStringLiteral("missingCadence");
    case Rule::unknownCadence: return QStringLiteral("unknownCadence");
    case Rule::missingAgent: return QStringLiteral("missingAgent");
    case Rule::unknownAgent: return QStringLiteral("unknownAgent");
    case Rule::missingTrigger: return QStringLiteral("missingTrigger");
    case Rule::invalidTrigger: return QStringLiteral("invalidTrigger");
    case Rule::missingWorkflow: return QStringLiteral("missingWorkflow");
    case Rule::misplacedRoutine: return QStringLiteral("misplacedRoutine");
    case Rule::wrongRoutinesFolder: return QStringLiteral("wrongRoutinesFolder");
    case Rule::malformedMetadata: return QStringLiteral("malformedMetadata");
    case Rule::unreadableAgents: return QStringLiteral("unreadableAgents");
    }
    return {};
}

QString rawValue(Severity severity)
{
    return severity == Severity::warning ? QStringLiteral("warning") : QStringLiteral("error");
}

std::optional<Rule> diagnosticRuleFromRaw(const QString& raw)
{
    for (Rule rule : kRules) {
        if (rawValue(rule) == raw)
            return rule;
    }
    return std::nullopt;
}

std::optional<Severity> diagnosticSeverityFromRaw(const QString& raw)
{
    if (raw == QLatin1String("warning"))
        return Severity::warning;
    if (raw == QLatin1String("error"))
        return Severity::error;
    return std::nullopt;
}

size_t qHash(const RoutineDiagnostic& d, size_t seed)
{
    return qHashMulti(seed, d.fileURL, d.departmentId.value_or(QString()), d.routineId.value_or(QString()),
                      rawValue(d.rule), rawValue(d.severity), d.message, d.fix);
}

QString RoutineDiagnostic::id() const
{
    return fileURL + QStringLiteral("::") + rawValue(rule);
}

QHash<QString, QString> RoutineDiagnostic::looseMetadata(const QStringList& lines)
{
    static const QRegularExpression pattern(QStringLiteral("^[-*]?\\s*([A-Za-z][A-Za-z0-9 _-]*?)\\s*:\\s*(.+)$"));
    return readMetadata(lines, [](const QString& line, QHash<QString, QString>& values) {
        const QString plain = trimBlanks(QString(line).remove(QStringLiteral("**")));
        const QRegularExpressionMatch match = pattern.match(plain);
        if (match.hasMatch())
            values.insert(trimBlanks(match.captured(1)), trimBlanks(match.captured(2)));
    });
}

QHash<QString, QString> RoutineDiagnostic::strictMetadata(const QStringList& lines)
{
    return readMetadata(lines, [](const QString& line, QHash<QString, QString>& values) {
        for (const char* key : kMetadataKeys) {
            const QString k = QLatin1String(key);
            for (const QString& prefix : {QStringLiteral("- **") + k + QStringLiteral(":** "),
                                          QStringLiteral("- **") + k + QStringLiteral("**: "),
                                          QStringLiteral("**") + k + QStringLiteral(":** "),
                                          QStringLiteral("**") + k + QStringLiteral("**: ")}) {
                if (line.startsWith(prefix)) {
                    values.insert(k, trimBlanks(line.mid(prefix.size())));
                    return;
                }
            }
        }
    });
}

QList<RoutineDiagnostic> RoutineDiagnostic::lintRoutine(const Routine& routine, const Department& department)
{
    QList<RoutineDiagnostic> found;
    const auto add = [&](Rule rule, const QString& message, const QString& fix) {
        found.append(finding(routine.fileURL, department.id, routine.id, rule, message, fix));
    };
    const QStringList lines = splitLines(routine.rawMarkdown);

    const auto h1 = std::find_if(lines.begin(), lines.end(),
                                 [](const QString& line) { return line.startsWith(QLatin1String("# ")); });
    if (h1 == lines.end()) {
        add(Rule::missingH1, QStringLiteral("Routine has no H1 title — the sidebar will use the filename."),
            QStringLiteral("Add `# ROUTINE: <Name>` as the first line."));
    } else {
        const QString title = trimBlanks(h1->mid(2));
        if (!title.startsWith(QLatin1String("ROUTINE: ")))
            add(Rule::titleNotRoutinePrefixed,
                QStringLiteral("H1 doesn't start with `ROUTINE: ` — convention across the org."),
                QStringLiteral("Rewrite as `# ROUTINE: %1`.").arg(title));
    }

    const QHash<QString, QString> loose = looseMetadata(lines);
    const QHash<QString, QString> strict = strictMetadata(lines);
    for (const char* key : kMetadataKeys) {
        const QString k = QLatin1String(key);
        if (loose.contains(k) && !strict.contains(k))
            add(Rule::malformedMetadata,
                QStringLiteral("`%1:` is present but not in the bold form the parser requires — the value was silently dropped.").arg(k),
                QStringLiteral("Rewrite as `- **%1:** <value>` (note the double asterisks).").arg(k));
    }

    if (!loose.contains(QStringLiteral("Cadence"))) {
        add(Rule::missingCadence,
            QStringLiteral("No `Cadence:` field — defaults to `onDemand`, so the scheduler will never auto-fire it."),
            QStringLiteral("Add `- **Cadence:** <Daily|Weekly|Monthly|Continuous|OnDemand>` under `## Metadata`."));
    } else {
        static const QStringList known = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
                                          QStringLiteral("continuous"), QStringLiteral("ondemand"),
                                          QStringLiteral("on-demand"), QStringLiteral("on demand")};
        const QString value = loose.value(QStringLiteral("Cadence"));
        if (!known.contains(trimBlanks(value.toLower())))
            add(Rule::unknownCadence,
                QStringLiteral("Cadence `%1` isn't recognized — silently parsed as `onDemand`, so the scheduler will never auto-fire it.").arg(value),
                QStringLiteral("Set `- **Cadence:** Daily|Weekly|Monthly|Continuous|OnDemand`."));
    }

    if (!loose.contains(QStringLiteral("Agent"))) {
        add(Rule::missingAgent,
            QStringLiteral("No `Agent:` field — routine won't appear as a slash command and can't be auto-fired."),
            QStringLiteral("Add `- **Agent:** <Name matching _agents.md>` under `## Metadata`."));
    } else {
        const QString name = trimBlanks(loose.value(QStringLiteral("Agent")));
        QStringList names;
        for (const Agent& agent : department.agents)
            names.append(agent.name);
        if (!names.contains(name)) {
            const QString known = names.join(QStringLiteral(", "));
            add(Rule::unknownAgent,
                QStringLiteral("Agent `%1` doesn't exist in `%2/_agents.md`. Known: %3.")
                    .arg(name, department.id, known.isEmpty() ? QStringLiteral("(none)") : known),
                QStringLiteral("Either add `%1` to `%2/_agents.md` or change `Agent:` to a known name.")
                    .arg(name, department.id));
        }
    }

    if (routine.cadence != RoutineCadence::onDemand) {
        const std::optional<QString> trigger = loose.contains(QStringLiteral("Trigger"))
            ? std::optional<QString>(loose.value(QStringLiteral("Trigger")))
            : routine.trigger;
        const QString cadence = rawValue(routine.cadence);
        if (!trigger) {
            add(Rule::missingTrigger,
                QStringLiteral("Cadence is `%1` but no `Trigger:` is set — routine will never auto-fire.").arg(cadence),
                triggerFix(routine.cadence));
        } else if (trigger::Refusal why{}; !trigger::parse(trigger, routine.cadence, &why)) {
            const QString message = why == trigger::Refusal::twelveHourHourOutOfRange
                ? QStringLiteral("Trigger `%1` has an hour outside 1 to 12 with AM or PM — routine will never auto-fire.")
                      .arg(*trigger)
                : QStringLiteral("Trigger `%1` can't be parsed for cadence `%2` — routine will never auto-fire.")
                      .arg(*trigger, cadence);
            add(Rule::invalidTrigger, message, triggerFix(routine.cadence));
        }
    }

    if (routine.steps.isEmpty())
        add(Rule::missingWorkflow,
            QStringLiteral("No numbered steps under `## Workflow` — the routine has no actionable procedure."),
            QStringLiteral("Add a `## Workflow` section with `1. **Title**: description` lines."));
    return found;
}

bool RoutineDiagnostic::looksLikeRoutineFile(const QString& file)
{
    const std::optional<QString> text = readUtf8File(file);
    if (!text)
        return false;
    const QStringList lines = splitLines(*text);
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 20); ++i) {
        if (lines.at(i).startsWith(QLatin1String("# "))) {
            if (trimBlanks(lines.at(i).mid(2)).startsWith(QLatin1String("ROUTINE:")))
                return true;
            break;
        }
    }
    return text->contains(QLatin1String("## Metadata")) && text->contains(QLatin1String("## Workflow"));
}

QList<RoutineDiagnostic> RoutineDiagnostic::misplacedFileDiagnostics(const QString& folder,
                                                                     const std::optional<QString>& departmentId)
{
    QList<RoutineDiagnostic> found;
    for (const QFileInfo& entry : listVisible(folder)) {
        if (!hasExtensionMd(entry))
            continue;
        const QString fix = departmentId ? QStringLiteral("Move it into `%1/knowledge/routines/`.").arg(*departmentId)
                                         : QStringLiteral("Move it into `<department>/knowledge/routines/`.");
        found.append(finding(entry.absoluteFilePath(), departmentId, std::nullopt, Rule::misplacedRoutine,
                             QStringLiteral("`%1` is in the wrong folder — it won't be loaded.").arg(entry.fileName()), fix));
    }
    return found;
}

// A department whose agents file gave no agent shows none, and its threads
// end: the file and the reason are named.
std::optional<RoutineDiagnostic> RoutineDiagnostic::lintAgentsFile(const Department& department)
{
    const QString path = QDir(department.folderURL).filePath(QStringLiteral("_agents.md"));
    if (!department.agents.isEmpty() || !exists(path))
        return std::nullopt;
    const QString name = department.id + QStringLiteral("/_agents.md");
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::ReadOnly))
        reason = QStringLiteral("`%1` cannot be read: %2.").arg(name, file.errorString());
    else if (!file.readAll().isValidUtf8())
        reason = QStringLiteral("`%1` cannot be read: it is not UTF-8 text.").arg(name);
    else
        reason = QStringLiteral("`%1` names no agent: no line begins an agent with `## <Name>`.").arg(name);
    return finding(path, department.id, std::nullopt, Rule::unreadableAgents, reason,
                   QStringLiteral("Begin each agent of `%1` with a line `## <Name>`, followed by its `### ` sections.").arg(name));
}

QList<RoutineDiagnostic> RoutineDiagnostic::lintDepartmentFolders(const Department& department)
{
    QList<RoutineDiagnostic> found;
    if (auto agents = lintAgentsFile(department))
        found.append(*agents);
    const QDir folder(department.folderURL);
    const QString dept = department.id;
    const QString moveFix = QStringLiteral("Move it into `%1/knowledge/routines/`.").arg(dept);

    const QString wrongFolder = folder.filePath(QStringLiteral("routines"));
    if (exists(wrongFolder)) {
        found.append(finding(wrongFolder, dept, std::nullopt, Rule::wrongRoutinesFolder,
                             QStringLiteral("`%1/routines/` exists — routines must live under `%1/knowledge/routines/`.").arg(dept),
                             QStringLiteral("Move files into `%1/knowledge/routines/` and delete the empty folder.").arg(dept)));
        found.append(misplacedFileDiagnostics(wrongFolder, dept));
    }

    for (const QFileInfo& entry : listVisible(department.folderURL)) {
        if (hasExtensionMd(entry) && !entry.fileName().startsWith(QLatin1Char('_'))
            && looksLikeRoutineFile(entry.absoluteFilePath()))
            found.append(finding(entry.absoluteFilePath(), dept, std::nullopt, Rule::misplacedRoutine,
                                 QStringLiteral("`%1` sits at the department root but looks like a routine.").arg(entry.fileName()),
                                 moveFix));
    }

    const QString knowledge = folder.filePath(QStringLiteral("knowledge"));
    const QString routinesFolder = QDir::cleanPath(folder.filePath(QStringLiteral("knowledge/routines")));
    QDirIterator walk(knowledge, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        if (!hasExtensionMd(entry) || QDir::cleanPath(entry.absolutePath()) == routinesFolder)
            continue;
        if (looksLikeRoutineFile(entry.absoluteFilePath()))
            found.append(finding(QDir::cleanPath(entry.absoluteFilePath()), dept, std::nullopt, Rule::misplacedRoutine,
                                 QStringLiteral("`%1` is under `knowledge/` but not in `routines/` — it won't load.").arg(entry.fileName()),
                                 moveFix));
    }
    return found;
}

QList<RoutineDiagnostic> RoutineDiagnostic::lintOrganizationRoot(const QString& organizationFolder)
{
    QList<RoutineDiagnostic> found;
    const QDir root(organizationFolder);
    for (const QString& label : {QStringLiteral("routines/"), QStringLiteral("knowledge/routines/")}) {
        const QString path = root.filePath(label.chopped(1));
        if (!exists(path))
            continue;
        found.append(finding(path, std::nullopt, std::nullopt, Rule::wrongRoutinesFolder,
                             QStringLiteral("Top-level `%1` exists — routines belong inside a department (`<dept>/knowledge/routines/`).").arg(label),
                             QStringLiteral("Move each file into the appropriate `<department>/knowledge/routines/` folder.")));
        found.append(misplacedFileDiagnostics(path, std::nullopt));
    }
    return found;
}

QList<RoutineDiagnostic> RoutineDiagnostic::lint(const Template& organization, const QString& organizationFolder)
{
    QList<RoutineDiagnostic> found;
    for (const Department& department : organization.departments) {
        for (const Routine& routine : department.routines)
            found.append(lintRoutine(routine, department));
        found.append(lintDepartmentFolders(department));
    }
    found.append(lintOrganizationRoot(organizationFolder));
    return found;
}

} // namespace velmo
