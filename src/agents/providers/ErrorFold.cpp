#include "agents/providers/ErrorFold.h"

namespace velmo {

namespace {

// The longest prefix of `bytes` within `limit` that ends on a character's boundary.
qsizetype characterBoundary(const QByteArray& bytes, qsizetype limit)
{
    qsizetype end = std::min(bytes.size(), limit);
    while (end > 0 && end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// How many of `text`'s first `limit` UTF-16 units can be kept without
// splitting a character made of two of them.
qsizetype wholeCharacters(QStringView text, qsizetype limit)
{
    qsizetype fits = std::min(text.size(), limit);
    if (fits > 0 && fits < text.size() && text[fits - 1].isHighSurrogate())
        --fits;
    return fits;
}

} // namespace

void ErrorFold::begin(const std::optional<QString>& sessionId)
{
    if (m_lines == 0)
        m_age.start();
    if (!m_text.isEmpty() && room() > 0)
        m_text += QLatin1Char('\n');
    else if (m_lines > 0)
        ++m_leftOutBytes; // the line feed
    ++m_lines;
    m_sessionId = sessionId;
}

qsizetype ErrorFold::room() const
{
    return std::max<qsizetype>(0, kTextCap - m_text.size());
}

void ErrorFold::add(const QByteArray& line, const std::optional<QString>& sessionId)
{
    begin(sessionId);
    // A character takes at most four bytes: the bytes past that need no decoding to be left out.
    const qsizetype kept = characterBoundary(line, room() * 4);
    const QString text = QString::fromUtf8(line.constData(), kept);
    const qsizetype fits = wholeCharacters(text, room());
    m_text += QStringView(text).left(fits);
    m_leftOutBytes += QStringView(text).mid(fits).toUtf8().size() + (line.size() - kept);
}

void ErrorFold::add(const QString& text, const std::optional<QString>& sessionId)
{
    begin(sessionId);
    const qsizetype fits = wholeCharacters(text, room());
    m_text += QStringView(text).left(fits);
    m_leftOutBytes += QStringView(text).mid(fits).toUtf8().size();
}

AIMessage ErrorFold::take()
{
    QString text = std::exchange(m_text, {});
    if (m_leftOutBytes > 0)
        text += QStringLiteral("\n… (%1 more bytes of the tool's error output left out)").arg(m_leftOutBytes);
    AIMessage message = AIMessage::makeError(text, m_sessionId);
    m_leftOutBytes = 0;
    m_lines = 0;
    m_sessionId.reset();
    return message;
}

} // namespace velmo
