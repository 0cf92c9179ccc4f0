#pragma once
// One caller waiting for one child's report: stored from the moment the task
// is given (before the child has a process slot) until the report is in the
// caller's conversation. Read from the child's side (whom it reports to) and
// from the caller's (whose reports it waits for).
#include "persistence/StoredProperty.h"

namespace velmo {

class PersistedWait : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString childId READ childId NOTIFY changed)
    Q_PROPERTY(QString callerId READ callerId NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    PersistedWait();

    static std::shared_ptr<PersistedWait> create(const QString& childId, const QString& callerId,
                                                 const QString& childName, const QDateTime& givenAt, qint64 givenOrder);

    // The persistedIds of the thread that reports and of the one that waits.
    VELMO_TEXT(childId, setChildId, "childId")
    VELMO_TEXT(callerId, setCallerId, "callerId")
    // The child's agent as the caller's report names it.
    VELMO_TEXT(childName, setChildName, "childName")
    VELMO_DATE(givenAt, setGivenAt, "givenAt")
    // Tasks given within one instant keep the order they were given in.
    VELMO_INTEGER(givenOrder, setGivenOrder, "givenOrder")
};

} // namespace velmo
