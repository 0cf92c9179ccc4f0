#pragma once
// How an agent's status is drawn wherever it appears: the dot's colour and the
// word of the chat's agent header.
#include "organization/OrganizationEnums.h"

#include <QString>

namespace velmo {

// "#AARRGGBB": gray, yellow, green or blue.
QString agentStatusColor(AgentStatus status);
// "Idle", "Ready", "Active" or "Processing".
QString agentStatusWord(AgentStatus status);

} // namespace velmo
