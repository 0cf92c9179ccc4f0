#pragma once
// Finds the agent a routing tool names: an agent id, else an agent name
// (ignoring case), else a department id or name (its handler takes the
// task). An agent never routes to itself.
#include "organization/Template.h"
#include <optional>

namespace velmo {

class RouteResolver {
public:
    static std::optional<Agent> resolve(const QString& target, const Template& organization,
                                        const QString& callerAgentId = {});
    // The agent that runs a routine: the department's agent named by the
    // routine, else the department's handler.
    static std::optional<Agent> routineAgent(const Routine& routine, const Template& organization);
    // Department agents in department order, then the system agents.
    static QList<Agent> allAgents(const Template& organization);
};

} // namespace velmo
