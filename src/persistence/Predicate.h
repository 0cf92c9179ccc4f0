#pragma once
// A fetch condition over a class's fields. It becomes SQL with every value as
// a bound parameter (names are checked against the class's schema, values
// never enter the SQL text), and it can test an object in memory, so fetches
// also see a context's unsaved changes.
#include "persistence/ModelSchema.h"
#include "persistence/StoreError.h"

#include <QVariant>
#include <memory>
#include <optional>

namespace velmo {

class StoredObject;

class Predicate {
public:
    enum class Op {
        all, equals, notEquals, less, lessOrEqual, greater, greaterOrEqual,
        isNull, isNotNull, contains, in, allOf, anyOf, negation
    };

    // Matches every record.
    Predicate();

    static Predicate equals(const QString& field, const QVariant& value);
    static Predicate notEquals(const QString& field, const QVariant& value);
    static Predicate less(const QString& field, const QVariant& value);
    static Predicate lessOrEqual(const QString& field, const QVariant& value);
    static Predicate greater(const QString& field, const QVariant& value);
    static Predicate greaterOrEqual(const QString& field, const QVariant& value);
    static Predicate isNull(const QString& field);
    static Predicate isNotNull(const QString& field);
    // Case-insensitive (ASCII) substring test on a text field.
    static Predicate contains(const QString& field, const QString& text);
    static Predicate in(const QString& field, const QVariantList& values);

    friend Predicate operator&&(const Predicate& a, const Predicate& b);
    friend Predicate operator||(const Predicate& a, const Predicate& b);
    friend Predicate operator!(const Predicate& a);

    bool matchesAll() const;

    struct Sql {
        QString text;        // "1" for a predicate that matches everything
        QVariantList values; // bound in order of the "?" placeholders
    };
    // Fails with unknownField or invalidValue.
    std::optional<StoreFailure> toSql(const ModelSchema& schema, Sql* out) const;
    // The same test on an object's current values (call after toSql succeeded).
    bool matches(const StoredObject& object) const;

    struct Node;

private:
    explicit Predicate(std::shared_ptr<const Node> node);
    static Predicate comparison(Op op, const QString& field, const QVariant& value);
    std::shared_ptr<const Node> m_node;
};

struct SortDescriptor {
    QString field;
    bool ascending = true;
};

struct FetchDescriptor {
    Predicate predicate;
    QList<SortDescriptor> sortBy;
    std::optional<int> limit; // none: every match
};

// Ordering of two column-encoded values as SQLite orders them (NULL first).
int compareStoredValues(const QVariant& a, const QVariant& b);

} // namespace velmo
