#include "organization/RoutineMetadata.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace velmo {

std::optional<MetadataWriteError> rewriteRoutineMetadata(const QString& filePath, const QString& key,
                                                         const QString& value)
{
    return rewriteRoutineMetadata(filePath, {{key, value}});
}

std::optional<MetadataWriteError> rewriteRoutineMetadata(const QString& filePath,
                                                         const QList<std::pair<QString, QString>>& values)
{
    QList<std::pair<QByteArray, QByteArray>> lines; // prefix, replacement
    for (const auto& [key, value] : values) {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || key.contains(QLatin1Char('\n')))
            return MetadataWriteError::lineBreakInValue;
        lines.append({"- **" + key.toUtf8() + ":**", "- **" + key.toUtf8() + ":** " + value.toUtf8()});
    }
    QFile in(filePath);
    if (!in.open(QIODevice::ReadOnly))
        return MetadataWriteError::unreadable;
    const QByteArray bytes = in.readAll();
    in.close();
    // Works on bytes so that lines which do not match are written back untouched.
    QByteArray out;
    out.reserve(bytes.size() + 64);
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = bytes.size();
        const QByteArrayView line(bytes.constData() + start, end - start);
        const auto match = std::find_if(lines.cbegin(), lines.cend(),
                                        [&](const auto& entry) { return line.startsWith(entry.first); });
        if (match != lines.cend()) {
            out += match->second;
            if (line.endsWith('\r'))
                out += '\r';
        } else {
            out += line;
        }
        if (last)
            break;
        out += '\n';
        start = end + 1;
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return MetadataWriteError::unwritable;
    return std::nullopt;
}

} // namespace velmo
