#include "agents/dispatch/PromptContext.h"

namespace velmo {

namespace {

QString bulletList(const QString& heading, const QStringList& items)
{
    if (items.isEmpty())
        return {};
    QString text = QStringLiteral("## %1\n").arg(heading);
    for (const auto& item : items)
        text += QStringLiteral("- %1\n").arg(item);
    return text;
}

QString agentLine(const Agent& agent)
{
    QString line = QStringLiteral("- %1 (%2)").arg(agent.name, agent.id);
    if (agent.isHandler)
        line += QStringLiteral(", handler");
    if (!agent.description.isEmpty())
        line += QStringLiteral(": ") + agent.description;
    return line + QLatin1Char('\n');
}

std::optional<Department> departmentOf(const Agent& agent, const std::optional<Template>& organization)
{
    if (!organization)
        return std::nullopt;
    for (const auto& department : organization->departments)
        if (department.id == agent.departmentId)
            return department;
    return std::nullopt;
}

QString identitySection(const PromptContextInput& in)
{
    const auto& agent = in.agent;
    QString text = QStringLiteral("# Identity\nYou are %1 (id %2)").arg(agent.name, agent.id);
    const auto department = departmentOf(agent, in.organization);
    const QString orgName = in.organization ? in.organization->name : QString();
    if (department) {
        text += QStringLiteral(", %1%2 department of the organization \"%3\"")
                    .arg(agent.isHandler ? QStringLiteral("the handler of the ") : QStringLiteral("a member of the "),
                         department->name, orgName);
    } else if (agent.isSystem) {
        text += QStringLiteral(", a system agent of the organization \"%1\"").arg(orgName);
    }
    text += QStringLiteral(".\n");
    if (!agent.description.isEmpty())
        text += agent.description + QLatin1Char('\n');
    text += bulletList(QStringLiteral("Capabilities"), agent.capabilities);
    text += bulletList(QStringLiteral("Your routines"), agent.routineNames);
    text += bulletList(QStringLiteral("Your MCP servers"), agent.mcpNames);
    return text;
}

QString organizationSection(const std::optional<Template>& organization)
{
    if (!organization)
        return {};
    QString text = QStringLiteral("# Organization\n");
    if (!organization->description.isEmpty())
        text += organization->description + QLatin1Char('\n');
    if (!organization->departments.isEmpty()) {
        text += QStringLiteral("## Departments\n");
        for (const auto& department : organization->departments) {
            text += QStringLiteral("### %1 (%2)\n").arg(department.name, department.id);
            if (!department.charter.mission.isEmpty())
                text += department.charter.mission + QLatin1Char('\n');
            for (const auto& agent : department.agents)
                text += agentLine(agent);
        }
    }
    if (!organization->systemAgents.isEmpty()) {
        text += QStringLiteral("## System agents\n");
        for (const auto& agent : organization->systemAgents)
            text += agentLine(agent);
    }
    return text;
}

QString folderSection(const PromptContextInput& in)
{
    if (in.projectFolder.isEmpty() && in.organizationFolder.isEmpty())
        return {};
    QStringList parts;
    if (!in.projectFolder.isEmpty())
        parts << QStringLiteral("Project folder: %1.").arg(in.projectFolder);
    if (!in.organizationFolder.isEmpty())
        parts << QStringLiteral("Organization folder: %1.").arg(in.organizationFolder);
    return QStringLiteral("# Working folder\n") + parts.join(QLatin1Char(' ')) + QLatin1Char('\n');
}

QString routingSection()
{
    return QStringLiteral(
        "# Routing\n"
        "To hand work to another agent use the tool RedirectToAgent (target, context, reason, thread \"new\"|\"existing\", fireAndForget);\n"
        "to several agents RedirectToMultipleAgents (targets [{target, context}], reason, thread, fireAndForget);\n"
        "to run a pipeline ChainAgents (steps [{target, context} | {parallel: [{target, context}]}], passOutput, reason).\n"
        "A target may be an agent id, an agent name or a department (its handler takes the task).\n"
        "Unless fireAndForget is true, the result is reported back to you in a later message beginning \"[Report from <agent>]\".\n"
        "To ask the user structured questions use AskUserQuestion. To listen to a meeting, call velmo_meetings_listen (topic) and wait for the user.\n");
}

QString toolSection(const QList<QPair<QString, QStringList>>& groups)
{
    if (groups.isEmpty())
        return {};
    QString text = QStringLiteral("# Tools of the application\nThe MCP server \"velmo\" offers these tools:\n");
    for (const auto& [group, names] : groups)
        if (!names.isEmpty())
            text += QStringLiteral("- %1: %2\n").arg(group, names.join(QStringLiteral(", ")));
    return text;
}

QString calendarSection(const QDate& today, const QList<PromptCalendarEvent>& events)
{
    if (!today.isValid())
        return {};
    QString text = QStringLiteral("# Today's calendar (%1)\n").arg(today.toString(QStringLiteral("yyyy-MM-dd")));
    if (events.isEmpty())
        return text + QStringLiteral("No events today.\n");
    for (const auto& event : events) {
        text += QStringLiteral("- %1–%2 %3 [%4]")
                    .arg(event.start.toLocalTime().toString(QStringLiteral("HH:mm")),
                         event.end.toLocalTime().toString(QStringLiteral("HH:mm")), event.title, event.status);
        if (!event.participants.isEmpty())
            text += QStringLiteral(" (%1)").arg(event.participants.join(QStringLiteral(", ")));
        text += QLatin1Char('\n');
    }
    return text;
}

QString weftSection(const BrowserWeftSummary& weft)
{
    if (weft.isEmpty())
        return {};
    QString text = QStringLiteral("# Browser Weft\n");
    if (weft.playbook && !weft.playbook->trimmed().isEmpty())
        text += weft.playbook->trimmed() + QLatin1Char('\n');
    if (!weft.sites.isEmpty())
        text += QStringLiteral("Sites: %1\n").arg(weft.sites.join(QStringLiteral(", ")));
    if (!weft.flows.isEmpty())
        text += QStringLiteral("Flows: %1\n").arg(weft.flows.join(QStringLiteral(", ")));
    return text;
}

QString handbookSection(const std::optional<Template>& organization)
{
    if (!organization || !organization->handbook || organization->handbook->trimmed().isEmpty())
        return {};
    return QStringLiteral("## Organization Handbook\n") + organization->handbook->trimmed() + QLatin1Char('\n');
}

} // namespace

QString composeContextPrompt(const PromptContextInput& input)
{
    const QStringList sections = {
        identitySection(input),
        organizationSection(input.organization),
        folderSection(input),
        routingSection(),
        toolSection(input.toolGroups),
        calendarSection(input.today, input.todayEvents),
        weftSection(input.weft),
        handbookSection(input.organization),
    };
    QStringList present;
    for (const auto& section : sections)
        if (!section.isEmpty())
            present << section.trimmed();
    return present.join(QStringLiteral("\n\n"));
}

QString composeFirstTurn(const QString& context, const std::optional<QString>& initialMessage)
{
    if (!initialMessage || initialMessage->isEmpty())
        return context;
    return context + QStringLiteral("\n\n# User's First Message\n") + *initialMessage;
}

QString routineStepMarker(int stepNumber)
{
    return QStringLiteral("STEP %1 COMPLETE").arg(stepNumber);
}

QString composeRoutineTurn(const QString& context, const Routine& routine)
{
    return context + QStringLiteral("\n\n") + routineTask(routine);
}

QString routineTask(const Routine& routine)
{
    QString text = QStringLiteral("# Routine: %1\n").arg(routine.name);
    if (!routine.purpose.isEmpty())
        text += routine.purpose + QLatin1Char('\n');
    for (qsizetype i = 0; i < routine.steps.size(); ++i) {
        const auto& step = routine.steps[i];
        text += QStringLiteral("%1. %2").arg(i + 1).arg(step.title);
        if (!step.description.isEmpty())
            text += QStringLiteral(": ") + step.description;
        text += QLatin1Char('\n');
    }
    if (!routine.steps.isEmpty())
        text += QStringLiteral("After finishing step n, write the line \"%1\" (with n the step's number).\n")
                    .arg(QStringLiteral("STEP n COMPLETE"));
    return text;
}

QString composeTaskTurn(const QString& context, const QString& callerName, const QString& task)
{
    return context + QStringLiteral("\n\n# Task from %1\n").arg(callerName) + task;
}

} // namespace velmo
