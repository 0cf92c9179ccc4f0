#pragma once
// A draft record the schema keeps; nothing else in the app uses it yet.
#include "persistence/StoredProperty.h"

namespace velmo {

class PersistedDraft : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    PersistedDraft();

    VELMO_TEXT(id, setId, "id")
    VELMO_TEXT(title, setTitle, "title")
    VELMO_TEXT(contentText, setContentText, "contentText")
    VELMO_TEXT(status, setStatus, "status")
    VELMO_OPTIONAL_DATE(lastSyncedAt, setLastSyncedAt, "lastSyncedAt")
    VELMO_BOOL(locallyModified, setLocallyModified, "locallyModified")
};

} // namespace velmo
