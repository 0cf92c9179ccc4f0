#include "bridge/PlainJson.h"

#include "core/JsonText.h"

#include <QVarLengthArray>
#include <cstring>

namespace velmo {
namespace {

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace

class PlainJson::Parser {
public:
    Parser(QByteArrayView text, PlainJson& json) : m_at(text.begin()), m_end(text.end()), m_json(json) {}

    bool readsOneObject()
    {
        qsizetype index = 0;
        return m_at != m_end && *m_at == '{' && value(0, index) && m_at == m_end;
    }

private:
    // Frames nest a few levels; deeper texts are left to Qt's reader.
    static constexpr int kMaxDepth = 16;
    // Integers up to 15 digits are exact as doubles, as Qt's reader gives them.
    static constexpr int kMaxDigits = 15;

    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    // Appends the value at the cursor; `index` is where it went.
    bool value(int depth, qsizetype& index)
    {
        if (m_at == m_end)
            return false;
        index = m_json.m_values.size();
        m_json.m_values.append(Value{});
        switch (*m_at) {
        case '{': return object(depth + 1, index);
        case '[': return array(depth + 1, index);
        case '"': return string(m_json.m_values[index]);
        case 't': return word("true", index, Type::boolean, true);
        case 'f': return word("false", index, Type::boolean, false);
        case 'n': return word("null", index, Type::null, false);
        default: return number(m_json.m_values[index]);
        }
    }

    bool object(int depth, qsizetype index)
    {
        if (depth > kMaxDepth || !take('{'))
            return false;
        QVarLengthArray<Member, 8> members;
        if (!take('}')) {
            do {
                Member member;
                if (!text(member.key) || !take(':'))
                    return false;
                // Qt's reader keeps the last of a key given twice: left to it.
                for (const Member& other : members)
                    if (sameBytes(other.key, member.key))
                        return false;
                if (!value(depth, member.value))
                    return false;
                members.append(member);
            } while (take(','));
            if (!take('}'))
                return false;
        }
        Value& object = m_json.m_values[index];
        object.type = Type::object;
        object.first = m_json.m_members.size();
        object.count = members.size();
        for (const Member& member : members)
            m_json.m_members.append(member);
        return true;
    }

    bool array(int depth, qsizetype index)
    {
        if (depth > kMaxDepth || !take('['))
            return false;
        QVarLengthArray<qsizetype, 8> elements;
        if (!take(']')) {
            do {
                qsizetype element = 0;
                if (!value(depth, element))
                    return false;
                elements.append(element);
            } while (take(','));
            if (!take(']'))
                return false;
        }
        Value& array = m_json.m_values[index];
        array.type = Type::array;
        array.first = m_json.m_elements.size();
        array.count = elements.size();
        for (const qsizetype element : elements)
            m_json.m_elements.append(element);
        return true;
    }

    bool text(QByteArrayView& read)
    {
        if (!take('"'))
            return false;
        const char* start = m_at;
        while (m_at != m_end && isPlainJsonTextByte(*m_at))
            ++m_at;
        read = QByteArrayView(start, m_at - start);
        return take('"');
    }

    bool string(Value& value)
    {
        value.type = Type::string;
        return text(value.text);
    }

    // An integer; a fraction or an exponent after it ends the plain form
    // (the enclosing object or array finds no comma or bracket there).
    bool number(Value& value)
    {
        const bool negative = take('-');
        const char* digits = m_at;
        qint64 whole = 0;
        // Digits past the plain form's limit end it; they are not added up,
        // so a long number cannot overflow the sum.
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9') {
            if (m_at - digits < kMaxDigits)
                whole = whole * 10 + (*m_at - '0');
            ++m_at;
        }
        const auto count = m_at - digits;
        if (count == 0 || count > kMaxDigits || (*digits == '0' && (count > 1 || negative)))
            return false;
        value.type = Type::number;
        value.number = double(negative ? -whole : whole);
        return true;
    }

    bool word(QByteArrayView expected, qsizetype index, Type type, bool flag)
    {
        if (m_end - m_at < expected.size() || !sameBytes(QByteArrayView(m_at, expected.size()), expected))
            return false;
        m_at += expected.size();
        Value& value = m_json.m_values[index];
        value.type = type;
        value.flag = flag;
        return true;
    }

    const char* m_at;
    const char* m_end;
    PlainJson& m_json;
};

std::optional<PlainJson> PlainJson::read(QByteArrayView text)
{
    PlainJson json;
    json.m_values.reserve(32);
    json.m_members.reserve(24);
    if (!Parser(text, json).readsOneObject())
        return std::nullopt;
    return json;
}

qsizetype PlainJson::find(qsizetype object, QByteArrayView key) const
{
    const Value& holder = m_values[object];
    for (qsizetype i = holder.first; i < holder.first + holder.count; ++i)
        if (sameBytes(m_members[i].key, key))
            return m_members[i].value;
    return -1;
}

} // namespace velmo
