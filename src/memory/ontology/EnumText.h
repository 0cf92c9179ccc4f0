#pragma once
// Reading back enums that JSON stores by name: the value among `all` whose
// text is `text`, none for a name no value has.
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

template <typename Enum>
std::optional<Enum> enumFromText(const QList<Enum>& all, QString (*textOf)(Enum), const QString& text)
{
    for (Enum value : all)
        if (textOf(value) == text)
            return value;
    return std::nullopt;
}

} // namespace velmo
