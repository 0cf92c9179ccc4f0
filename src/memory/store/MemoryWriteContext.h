#pragma once
// What every memory write carries in and what it answers.
#include "memory/ontology/ValidationError.h"

#include <QList>
#include <QString>

namespace velmo {

// Who asks for a write: the agent ("system" when the bridge knows none) and
// the thread it comes from (may be empty).
struct MemoryWriteContext {
    QString agentId;
    QString executionId;
};

// The answer to every write: ok with the written id, or rejected with the
// findings. Both carry the id of the transaction that records the attempt
// (after a failed save, the id the unsaved transaction was given).
struct MemoryWriteResult {
    enum class Kind { ok, rejected };

    Kind kind = Kind::rejected;
    QString id;                    // ok: entity id, relation id or type name
    QList<ValidationError> errors; // rejected: in the order the checks found them
    QString txnId;

    static MemoryWriteResult accepted(const QString& id, const QString& txnId)
    {
        return {Kind::ok, id, {}, txnId};
    }
    static MemoryWriteResult rejected(const QList<ValidationError>& errors, const QString& txnId)
    {
        return {Kind::rejected, {}, errors, txnId};
    }
    bool isOk() const { return kind == Kind::ok; }
};

} // namespace velmo
