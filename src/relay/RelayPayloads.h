#pragma once
// The fixed records the phone reads: agents, departments, threads, file trees
// and chat content blocks.
#include "model/MessageContent.h"
#include "organization/Agent.h"
#include "organization/Department.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmo {

class RoutineExecution;

namespace RelayPayloads {

inline constexpr int kMaxTreeEntries = 5000;

QJsonObject agentSummary(const Agent& agent);
QJsonObject departmentSummary(const Department& department);
QJsonObject sessionSummary(const RoutineExecution& thread);
QJsonObject contentBlock(const MessageContent& block);
QJsonArray contentBlocks(const QList<MessageContent>& blocks);

// The tree of `path` down to `depthLimit`, without hidden entries and the
// excluded dependency and cache folders; symbolic links are leaves and never
// followed; at most kMaxTreeEntries nodes in all. Safe on a worker thread.
QJsonObject fileTree(const QString& path, int depthLimit);

} // namespace RelayPayloads
} // namespace velmo
