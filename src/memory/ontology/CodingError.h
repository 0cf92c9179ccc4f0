#pragma once
// Why a JSON document could not be read or written, and where: the path of
// the offending member ("entityTypes.note.attributes.title.shape.kind").
#include <QString>

namespace velmo {

struct CodingError {
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted, invalidValue, malformedJson };

    Kind kind = Kind::dataCorrupted;
    QString path;
    QString detail;

    bool operator==(const CodingError&) const = default;
};

// One English sentence naming the kind, the path and the detail.
QString describe(const CodingError& error);

// Paths of nested members: "a" + "b" is "a.b", "" + "b" is "b", "a" + index 2 is "a[2]".
QString codingPath(const QString& parent, const QString& key);
QString codingPath(const QString& parent, qsizetype index);

} // namespace velmo
