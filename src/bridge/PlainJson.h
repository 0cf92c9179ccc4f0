#pragma once
// A JSON text read into a small tree when it is in the plain form the MCP
// server script sends most frames in: compact (no white space), one object
// at the top, texts of printable ASCII without escapes, integers of at most
// 15 digits (exact as doubles) without a leading zero or a minus zero, no
// key twice in an object. Such a text reads here as Qt's reader reads it;
// any other text is left to Qt's reader. Texts are views into the text read,
// which must outlive the tree.
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace velmo {

class PlainJson {
public:
    enum class Type { null, boolean, number, string, array, object };

    struct Value {
        Type type = Type::null;
        bool flag = false;       // boolean
        double number = 0;       // number
        QByteArrayView text;     // string
        qsizetype first = 0;     // array, object: the first of its entries
        qsizetype count = 0;     // array, object: how many entries
    };

    // One object member: its key and the index of its value.
    struct Member {
        QByteArrayView key;
        qsizetype value = 0;
    };

    static std::optional<PlainJson> read(QByteArrayView text);

    const Value& value(qsizetype index) const { return m_values[index]; }
    // The top-level object.
    qsizetype root() const { return 0; }
    // The value of `key` in the object at `object`; -1 when it has none.
    qsizetype find(qsizetype object, QByteArrayView key) const;
    // The index of the value of an array's `position`th element.
    qsizetype element(qsizetype array, qsizetype position) const { return m_elements[m_values[array].first + position]; }

private:
    class Parser;

    QList<Value> m_values;
    QList<Member> m_members;       // each object's members side by side
    QList<qsizetype> m_elements;   // each array's elements side by side
};

} // namespace velmo
