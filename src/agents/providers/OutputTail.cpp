#include "agents/providers/OutputTail.h"

namespace velmo {

void OutputTail::append(const QByteArray& line)
{
    if (m_lines.size() == kLines)
        m_lines.removeFirst();
    m_lines.append(QString::fromUtf8(line.left(kLineChars * 4)).left(kLineChars));
}

void OutputTail::appendLines(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            append(trimmed);
    }
}

std::optional<QString> OutputTail::text() const
{
    if (m_lines.isEmpty())
        return std::nullopt;
    return m_lines.join(QLatin1Char('\n'));
}

QString withToolOutput(const QString& text, const std::optional<QString>& said)
{
    if (!said)
        return text;
    // A sentence's full stop gives way to the colon that leads to the lines.
    return (text.endsWith(QLatin1Char('.')) ? text.chopped(1) : text) + QStringLiteral(":\n") + *said;
}

} // namespace velmo
