#include "agents/dispatch/RouteResolver.h"

namespace velmo {

QList<Agent> RouteResolver::allAgents(const Template& organization)
{
    QList<Agent> agents;
    for (const auto& department : organization.departments)
        agents += department.agents;
    agents += organization.systemAgents;
    return agents;
}

namespace {

std::optional<Agent> findAgent(const QString& target, const Template& organization)
{
    const QString wanted = target.trimmed();
    const auto agents = RouteResolver::allAgents(organization);
    for (const auto& agent : agents)
        if (agent.id == wanted)
            return agent;
    for (const auto& agent : agents)
        if (agent.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return agent;
    for (const auto& department : organization.departments)
        if (department.id.compare(wanted, Qt::CaseInsensitive) == 0
            || department.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return department.handlerAgent();
    return std::nullopt;
}

} // namespace

std::optional<Agent> RouteResolver::resolve(const QString& target, const Template& organization,
                                            const QString& callerAgentId)
{
    auto agent = findAgent(target, organization);
    if (agent && !callerAgentId.isEmpty() && agent->id == callerAgentId)
        return std::nullopt;
    return agent;
}

std::optional<Agent> RouteResolver::routineAgent(const Routine& routine, const Template& organization)
{
    for (const auto& department : organization.departments) {
        if (department.id != routine.departmentId)
            continue;
        for (const auto& agent : department.agents)
            if (agent.name == routine.agentName)
                return agent;
        return department.handlerAgent();
    }
    return std::nullopt;
}

} // namespace velmo
