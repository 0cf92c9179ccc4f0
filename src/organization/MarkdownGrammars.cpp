// The charter and agents-file grammars of the organization folder.
#include "organization/TemplateParserService.h"

#include "core/Log.h"
#include "organization/MarkdownLines.h"

#include <QRegularExpression>

namespace velmo {

namespace {

void applyCharterLine(DepartmentCharter& charter, const QString& section, const QString& line)
{
    static const QRegularExpression pairPattern(QStringLiteral("\\*\\*(.+?)\\*\\*:\\s*(.+)"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    if (section == QLatin1String("mission")) {
        if (charter.mission.isEmpty())
            charter.mission = line;
        return;
    }
    if (!line.startsWith(QLatin1String("- ")))
        return;
    const QString item = line.mid(2);
    const QRegularExpressionMatch pair = pairPattern.match(item);
    if (section == QLatin1String("responsibilities") || section == QLatin1String("adapters")) {
        charter.responsibilities.append(item);
    } else if (section == QLatin1String("owns") || section == QLatin1String("core")) {
        charter.owns.append(item);
    } else if (section == QLatin1String("delivers to") || section == QLatin1String("outputs")) {
        if (pair.hasMatch())
            charter.deliversTo.insert(pair.captured(1), pair.captured(2));
    } else if (section == QLatin1String("receives from")) {
        if (pair.hasMatch())
            charter.receivesFrom.insert(pair.captured(1), pair.captured(2));
    } else if (section == QLatin1String("ports")) {
        if (pair.hasMatch())
            charter.receivesFrom.insert(pair.captured(1), pair.captured(2));
        else
            charter.responsibilities.append(item);
    }
}

QString slugOf(const QString& name)
{
    QString slug;
    QString lowered = name.toLower();
    lowered.replace(QLatin1Char(' '), QLatin1Char('-'));
    for (QChar c : std::as_const(lowered)) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-'))
            slug.append(c);
    }
    return slug;
}

// An empty or repeated slug gets "-2", "-3", ... so that ids stay unique in a department.
QString uniqueSlug(const QString& slug, const QSet<QString>& taken, const QString& name, const QString& departmentId)
{
    if (!slug.isEmpty() && !taken.contains(slug))
        return slug;
    int n = 2;
    while (taken.contains(slug + QLatin1Char('-') + QString::number(n)))
        ++n;
    const QString unique = slug + QLatin1Char('-') + QString::number(n);
    logInfo(template_) << QStringLiteral("Agent '%1' in department '%2' gets the id suffix '%3'").arg(name, departmentId, unique);
    return unique;
}

struct AgentBlock {
    Agent agent;
    bool isHandler = false;
};

void applyAgentLine(Agent& agent, bool& handler, const QString& key, const QString& line, const QString& departmentId)
{
    static const QRegularExpression remark(QStringLiteral("\\s*\\(.*\\)$"), QRegularExpression::UseUnicodePropertiesOption);
    const bool item = line.startsWith(QLatin1String("- "));
    if (key.isEmpty()) {
        if (agent.description.isEmpty() && !line.isEmpty())
            agent.description = line;
    } else if (key == QLatin1String("capabilities")) {
        if (item)
            agent.capabilities.append(line.mid(2));
    } else if (key == QLatin1String("routines")) {
        if (item)
            agent.routineNames.append(line.mid(2).remove(remark));
    } else if (key == QLatin1String("mcps")) {
        if (item)
            agent.mcpNames.append(line.mid(2));
    } else if (key == QLatin1String("greeting")) {
        if (!agent.greeting)
            agent.greeting = line;
        else if (!line.isEmpty())
            agent.greeting = *agent.greeting + QLatin1Char('\n') + line;
    } else if (key == QLatin1String("role") && !line.isEmpty()) {
        if (line.toLower() == QLatin1String("handler"))
            handler = true;
        else
            logDebug(template_) << QStringLiteral("Unknown role '%1' for agent '%2' in department '%3'").arg(line, agent.name, departmentId);
    }
}

} // namespace

DepartmentCharter TemplateParserService::parseCharter(const QString& text)
{
    DepartmentCharter charter;
    charter.rawMarkdown = text;
    QString section;
    for (const QString& raw : splitLines(text)) {
        const QString line = trimBlanks(raw);
        if (line.startsWith(QLatin1String("## "))) {
            section = trimBlanks(line.mid(3)).toLower();
            continue;
        }
        if (line.isEmpty() || section.isEmpty())
            continue;
        applyCharterLine(charter, section, line);
    }
    return charter;
}

QList<Agent> TemplateParserService::parseAgents(const QString& text, const QString& departmentId)
{
    QList<Agent> agents;
    QSet<QString> taken;
    const QStringList blocks = text.split(QStringLiteral("\n## "));
    for (qsizetype b = 1; b < blocks.size(); ++b) {
        const QStringList lines = splitLines(blocks.at(b));
        Agent agent;
        agent.name = trimBlanks(lines.first());
        if (agent.name.isEmpty())
            continue;
        agent.departmentId = departmentId;
        bool handler = false;
        QString key;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = trimBlanks(lines.at(i));
            if (line.startsWith(QLatin1String("### "))) {
                key = trimBlanks(line.mid(4)).toLower();
                continue;
            }
            if (line == QLatin1String("---"))
                break;
            applyAgentLine(agent, handler, key, line, departmentId);
        }
        const QString slug = uniqueSlug(slugOf(agent.name), taken, agent.name, departmentId);
        taken.insert(slug);
        agent.id = departmentId + QLatin1Char('/') + slug;
        agent.isHandler = handler;
        if (handler)
            logDebug(template_) << QStringLiteral("Handler designated: '%1' in department '%2'").arg(agent.name, departmentId);
        agents.append(agent);
    }
    return agents;
}

} // namespace velmo
