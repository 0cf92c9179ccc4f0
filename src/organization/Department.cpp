#include "organization/Department.h"

namespace velmo {

std::optional<Agent> Department::handlerAgent() const
{
    for (const Agent& agent : agents) {
        if (agent.isHandler)
            return agent;
    }
    if (agents.isEmpty())
        return std::nullopt;
    return agents.first();
}

} // namespace velmo
