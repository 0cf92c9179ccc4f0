#pragma once
// Reads an object of a plain frame (PlainJson) with StrictJsonReader's
// rules and calls, so that the frame readers run on either. It keeps no
// failure text: a frame that fails here is read again by StrictJsonReader
// from Qt's reader, which words the failure.
#include "bridge/PlainJson.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

class PlainFrameReader {
public:
    // An object of the frame: where it is in the tree.
    struct Object {
        const PlainJson* json = nullptr;
        qsizetype index = 0;
    };

    explicit PlainFrameReader(Object object) : m_object(object) {}
    PlainFrameReader(Object object, const PlainFrameReader&, QAnyStringView) : m_object(object) {}

    std::optional<QString> requiredString(QAnyStringView key) { return string(key, true); }
    std::optional<QString> optionalString(QAnyStringView key) { return string(key, false); }
    std::optional<bool> requiredBool(QAnyStringView key) { return boolean(key, true); }
    std::optional<bool> optionalBool(QAnyStringView key) { return boolean(key, false); }
    std::optional<qint64> optionalInteger(QAnyStringView key);
    std::optional<double> optionalNumber(QAnyStringView key);
    std::optional<QStringList> optionalStringArray(QAnyStringView key);
    std::optional<Object> requiredObject(QAnyStringView key) { return object(key, true); }
    std::optional<Object> optionalObject(QAnyStringView key) { return object(key, false); }

    bool failed() const { return m_failed; }
    void fail(const QString&) { m_failed = true; }
    // The frame is read again to word a failure: no texts here.
    QString error() const { return {}; }
    QString pathOf(QAnyStringView) const { return {}; }

private:
    // Where the value of `key` is when present, not null and of `type`, or
    // -1; a failure when it is of another type, or absent and `required`.
    qsizetype typed(QAnyStringView key, bool required, PlainJson::Type type);
    const PlainJson::Value& at(qsizetype index) const { return m_object.json->value(index); }
    std::optional<QString> string(QAnyStringView key, bool required);
    std::optional<bool> boolean(QAnyStringView key, bool required);
    std::optional<Object> object(QAnyStringView key, bool required);

    Object m_object;
    bool m_failed = false;
};

} // namespace velmo
