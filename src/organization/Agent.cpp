#include "organization/Agent.h"

#include <QHash>

namespace velmo {

bool Agent::operator==(const Agent& other) const
{
    return id == other.id && name == other.name && description == other.description
        && departmentId == other.departmentId && capabilities == other.capabilities
        && routineNames == other.routineNames && mcpNames == other.mcpNames && greeting == other.greeting
        && isHandler == other.isHandler && isSystem == other.isSystem;
}

size_t qHash(const Agent& agent, size_t seed)
{
    return qHash(agent.id, seed);
}

} // namespace velmo
