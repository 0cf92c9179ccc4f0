#pragma once
// The archive summaries' agent tool runs: one `claude -p` one-shot run per
// summary (no tools, no MCP servers, one turn, null stdin, a time-out). The
// codex tool has no such run, so its threads are archived with the
// persistence service's failure text.
#include "agents/providers/OneShotRunner.h"
#include "persistence/ChatPersistenceService.h"

namespace velmo {

inline constexpr int kSummaryTimeoutMs = 60000;

// Why a codex thread gets no summary.
QString codexSummaryText();

// A summariser that owns its runner, so a run outlives whoever started it.
ConversationSummarizer oneShotSummarizer(OneShotRunner runner = OneShotRunner());

} // namespace velmo
