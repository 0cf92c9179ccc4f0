#pragma once
// The options a thread's agent process is started with; owners compare them to
// decide whether a thread must restart.
#include "model/AIProvider.h"
#include <QStringList>
#include <optional>

namespace velmo {

struct AISessionOptions {
    AIPermissionMode permissionMode = AIPermissionMode::default_;
    std::optional<AIModel> model;
    std::optional<int> maxTurns;
    std::optional<double> maxBudgetUsd;
    QStringList allowedTools;
    bool includePartialMessages = false;

    // Default mode, no model, no limits, no allowed tools, partial messages off.
    static const AISessionOptions& defaults();

    friend bool operator==(const AISessionOptions&, const AISessionOptions&) = default;
};

} // namespace velmo
