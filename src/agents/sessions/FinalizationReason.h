#pragma once
// Why a thread ends. Every reason but userDeleted archives the stored thread;
// userDeleted deletes it.
#include <QString>
#include <optional>

namespace velmo {

enum class FinalizationReason { completed, streamEnded, failed, userArchived, userDeleted };

QString rawValue(FinalizationReason reason);
std::optional<FinalizationReason> finalizationReasonFromRaw(const QString& raw);

} // namespace velmo
