#pragma once
// Enumerations stored as fixed texts: a constexpr table of (value, text)
// pairs read both ways, so one table is the only place a text is spelled.
#include <QString>
#include <optional>

namespace velmo {

template <typename Table, typename E>
QString rawOf(const Table& table, E value)
{
    for (const auto& [v, raw] : table) {
        if (v == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// None for a text that is not in the table.
template <typename E, typename Table>
std::optional<E> fromRaw(const Table& table, const QString& raw)
{
    for (const auto& [v, text] : table) {
        if (raw == QLatin1String(text))
            return v;
    }
    return std::nullopt;
}

} // namespace velmo
