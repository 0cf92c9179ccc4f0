#pragma once
// A named group of hook formulas. Deleting it keeps its formulas and clears
// their `collection`.
#include "persistence/StoredProperty.h"

namespace velmo {

class SavedHookFormula;

class SavedCollection : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt WRITE setUpdatedAt NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    SavedCollection();

    // createdAt and updatedAt both take `createdAt`.
    static std::shared_ptr<SavedCollection> create(const QString& id, const QString& name, const QDateTime& createdAt);

    VELMO_TEXT(id, setId, "id")
    VELMO_TEXT(name, setName, "name")
    VELMO_OPTIONAL_TEXT(descriptionText, setDescriptionText, "descriptionText")
    VELMO_DATE(createdAt, setCreatedAt, "createdAt")
    VELMO_DATE(updatedAt, setUpdatedAt, "updatedAt")

    // The formulas whose `collection` is this one (the other end of that relationship).
    QList<std::shared_ptr<SavedHookFormula>> formulas() const;
    void addFormula(const std::shared_ptr<SavedHookFormula>& formula);
};

} // namespace velmo
