#pragma once
// Runs one decoded memory command against the memory service for the agent
// thread that sent it and answers with a status ("ok", "rejected",
// "not_found", "error") and a JSON payload. Stateless; main thread only.
#include "bridge/MemoryCommand.h"

#include <optional>

namespace velmo {

class MemoryService;

// Writes are made with the agent id ("system" when the frame has none) and
// the thread id (empty when none). Without a service the answer is "error".
MemoryResultData executeMemoryCommand(const MemoryCommand& command, const std::optional<QString>& agentId,
                                      const std::optional<QString>& threadId, MemoryService* service);

} // namespace velmo
