#pragma once
// Why a thread ends. Every reason but userDeleted archives the stored thread;
// userDeleted deletes it.
#include <QString>
#include <optional>

namespace velmo {

enum class FinalizationReason { completed, streamEnded, failed, userArchived, userDeleted };

QString rawValue(FinalizationReason reason);
// Why the thread ended, in words, for a caller that waited for its answer
// (a completed thread gave its answer).
QString endingText(FinalizationReason reason);
std::optional<FinalizationReason> finalizationReasonFromRaw(const QString& raw);

} // namespace velmo
