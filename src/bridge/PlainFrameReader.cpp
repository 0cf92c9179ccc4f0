#include "bridge/PlainFrameReader.h"

#include <type_traits>

namespace velmo {
namespace {

// A plain frame's keys are ASCII, so a key given in UTF-16 is looked up as
// its UTF-8 and one given in bytes as it stands.
qsizetype findKey(const PlainJson& json, qsizetype object, QAnyStringView key)
{
    return key.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QStringView>)
            return json.find(object, view.toUtf8());
        else
            return json.find(object, QByteArrayView(reinterpret_cast<const char*>(view.data()), view.size()));
    });
}

} // namespace

qsizetype PlainFrameReader::typed(QAnyStringView key, bool required, PlainJson::Type type)
{
    if (m_failed)
        return -1;
    const qsizetype index = findKey(*m_object.json, m_object.index, key);
    if (index < 0 || at(index).type == PlainJson::Type::null) {
        m_failed = required;
        return -1;
    }
    if (at(index).type != type) {
        m_failed = true;
        return -1;
    }
    return index;
}

std::optional<QString> PlainFrameReader::string(QAnyStringView key, bool required)
{
    const qsizetype index = typed(key, required, PlainJson::Type::string);
    if (index < 0)
        return std::nullopt;
    return QString::fromLatin1(at(index).text);
}

std::optional<bool> PlainFrameReader::boolean(QAnyStringView key, bool required)
{
    const qsizetype index = typed(key, required, PlainJson::Type::boolean);
    if (index < 0)
        return std::nullopt;
    return at(index).flag;
}

std::optional<qint64> PlainFrameReader::optionalInteger(QAnyStringView key)
{
    // Plain numbers are integers of at most 15 digits: always within 64 bits.
    const qsizetype index = typed(key, false, PlainJson::Type::number);
    if (index < 0)
        return std::nullopt;
    return qint64(at(index).number);
}

std::optional<double> PlainFrameReader::optionalNumber(QAnyStringView key)
{
    const qsizetype index = typed(key, false, PlainJson::Type::number);
    if (index < 0)
        return std::nullopt;
    return at(index).number;
}

std::optional<QStringList> PlainFrameReader::optionalStringArray(QAnyStringView key)
{
    const qsizetype index = typed(key, false, PlainJson::Type::array);
    if (index < 0)
        return std::nullopt;
    QStringList texts;
    texts.reserve(at(index).count);
    for (qsizetype position = 0; position < at(index).count; ++position) {
        const PlainJson::Value& item = at(m_object.json->element(index, position));
        if (item.type != PlainJson::Type::string) {
            m_failed = true;
            return std::nullopt;
        }
        texts.append(QString::fromLatin1(item.text));
    }
    return texts;
}

std::optional<PlainFrameReader::Object> PlainFrameReader::object(QAnyStringView key, bool required)
{
    const qsizetype index = typed(key, required, PlainJson::Type::object);
    if (index < 0)
        return std::nullopt;
    return Object{m_object.json, index};
}

} // namespace velmo
