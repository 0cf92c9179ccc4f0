// The routine file format: "# ROUTINE: " title, "## Metadata", "## Purpose" and
// "## Workflow" with numbered steps.
#include "organization/TemplateParserService.h"

#include "organization/MarkdownLines.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velmo {

namespace {

enum class Section { none, metadata, purpose, workflow };

QString routineName(const QStringList& lines, const QString& baseName)
{
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("# ")))
            continue;
        const QString title = trimBlanks(line.mid(2));
        if (title.startsWith(QLatin1String("ROUTINE: ")))
            return title.mid(9);
        return title;
    }
    return TemplateParserService::displayName(baseName);
}

void applyMetadata(Routine& routine, const QString& line)
{
    for (const char* key : {"Agent", "Cadence", "Trigger", "Duration"}) {
        const auto value = TemplateParserService::metadataValue(line, QLatin1String(key));
        if (!value)
            continue;
        const QLatin1String k(key);
        if (k == QLatin1String("Agent"))
            routine.agentName = *value;
        else if (k == QLatin1String("Cadence"))
            routine.cadence = TemplateParserService::parseCadence(*value);
        else if (k == QLatin1String("Trigger"))
            routine.trigger = *value;
        else
            routine.estimatedDuration = *value;
        return;
    }
}

std::optional<RoutineStep> workflowStep(const QString& line)
{
    static const QRegularExpression stepPattern(QStringLiteral("^\\d+\\.\\s+"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = stepPattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringList pieces = line.mid(match.capturedEnd()).split(QLatin1Char(':'));
    RoutineStep step;
    step.title = trimBlanks(QString(pieces.first()).remove(QStringLiteral("**")));
    if (pieces.size() > 1)
        step.description = trimBlanks(pieces.last());
    return step;
}

} // namespace

std::optional<QString> TemplateParserService::metadataValue(const QString& trimmedLine, const QString& key)
{
    const QString prefixes[] = {QStringLiteral("- **") + key + QStringLiteral(":** "),
                                QStringLiteral("- **") + key + QStringLiteral("**: "),
                                QStringLiteral("**") + key + QStringLiteral(":** "),
                                QStringLiteral("**") + key + QStringLiteral("**: ")};
    for (const QString& prefix : prefixes) {
        if (trimmedLine.startsWith(prefix))
            return trimBlanks(trimmedLine.mid(prefix.size()));
    }
    return std::nullopt;
}

RoutineCadence TemplateParserService::parseCadence(const QString& value)
{
    const QString lower = value.toLower();
    for (RoutineCadence cadence : {RoutineCadence::daily, RoutineCadence::weekly, RoutineCadence::monthly,
                                   RoutineCadence::continuous}) {
        if (lower == rawValue(cadence))
            return cadence;
    }
    return RoutineCadence::onDemand;
}

std::optional<Routine> TemplateParserService::parseRoutine(const QString& file, const QString& departmentId)
{
    const std::optional<QString> text = readUtf8File(file);
    if (!text)
        return std::nullopt;
    const QFileInfo info(file);
    const QString baseName = info.completeBaseName();
    const QStringList lines = splitLines(*text);

    Routine routine;
    routine.id = departmentId + QLatin1Char('/') + baseName;
    routine.name = routineName(lines, baseName);
    routine.departmentId = departmentId;
    routine.rawMarkdown = *text;
    routine.fileURL = info.absoluteFilePath();

    Section section = Section::none;
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        if (line == QLatin1String("## Metadata")) {
            section = Section::metadata;
        } else if (line == QLatin1String("## Purpose")) {
            section = Section::purpose;
        } else if (line == QLatin1String("## Workflow")) {
            section = Section::workflow;
        } else if (line.startsWith(QLatin1String("## "))) {
            section = Section::none;
        } else if (section == Section::metadata) {
            applyMetadata(routine, line);
        } else if (section == Section::purpose) {
            if (routine.purpose.isEmpty() && !line.isEmpty())
                routine.purpose = line;
        } else if (section == Section::workflow) {
            if (auto step = workflowStep(line)) {
                step->id = info.fileName() + QStringLiteral("-step-") + QString::number(routine.steps.size() + 1);
                routine.steps.append(*step);
            }
        }
    }
    return routine;
}

} // namespace velmo
