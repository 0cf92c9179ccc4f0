#pragma once
// The archive summaries' agent tool runs, one per summary, never bypassing
// permissions: one turn, nothing granted, standard input from the null device,
// a time-out.
//   - claude: a `claude -p` one-shot run (no tools, no MCP servers).
//   - codex: a fresh Codex service started with the default options (no
//     bypass flag), in a new empty temporary folder; the prompt is its one
//     message (`codex exec`, the prompt on the command line), the answer the
//     turn's assistant text. The service is stopped at the end, and at the
//     time-out, which fails the run.
#include "agents/providers/OneShotRunner.h"
#include "persistence/ChatPersistenceService.h"

#include <QProcessEnvironment>
#include <optional>

namespace velmo {

inline constexpr int kSummaryTimeoutMs = 60000;

// Why a codex summary run gave no summary (besides the service's own errors).
enum class CodexSummaryError { noWorkingFolder, timedOut, turnFailed, turnUnfinished };
QString describe(CodexSummaryError error);

// How codex summaries run.
struct CodexSummarySettings {
    std::optional<QProcessEnvironment> environment; // none: the service's login environment
    int timeoutMs = kSummaryTimeoutMs;
};

// A summariser that owns its runner, so a run outlives whoever started it.
ConversationSummarizer oneShotSummarizer(OneShotRunner runner = OneShotRunner(), CodexSummarySettings codex = {});

} // namespace velmo
