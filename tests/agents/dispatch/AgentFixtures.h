#pragma once
// Agents for the dispatch tests' organizations: an agent's department is the
// first part of its id ("sales/rep" works in "sales").
#include "organization/Agent.h"

namespace velmo::test {

inline Agent makeAgent(const QString& id, const QString& name, bool handler = false)
{
    Agent agent;
    agent.id = id;
    agent.name = name;
    agent.departmentId = id.section('/', 0, 0);
    agent.isHandler = handler;
    return agent;
}

inline Agent makeSystemAgent(const QString& id, const QString& name)
{
    Agent agent = makeAgent(id, name);
    agent.isSystem = true;
    return agent;
}

} // namespace velmo::test
