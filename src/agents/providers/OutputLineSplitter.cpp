#include "agents/providers/OutputLineSplitter.h"

#include "core/Log.h"

#include <QStringDecoder>

namespace velmo {

namespace {

bool isBlank(const QString& line)
{
    for (QChar c : line)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

} // namespace

void OutputLineSplitter::takeLine(QByteArray line, QStringList& out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(line);
    if (decoder.hasError() || isBlank(text))
        return;
    out.append(text);
}

QStringList OutputLineSplitter::append(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        if (!m_skipping)
            m_buffer.append(bytes.constData() + start, end - start);
        if (!m_skipping && m_buffer.size() > m_cap) {
            logWarning(ai) << QStringLiteral("Output line exceeds limit, dropping it");
            m_buffer.clear();
            m_skipping = true;
            ++m_dropped;
        }
        if (newline < 0)
            break;
        if (!m_skipping)
            takeLine(std::exchange(m_buffer, {}), lines);
        m_skipping = false;
        start = newline + 1;
    }
    return lines;
}

QStringList OutputLineSplitter::flush()
{
    QStringList lines;
    if (!m_skipping && !m_buffer.isEmpty())
        takeLine(std::exchange(m_buffer, {}), lines);
    clear();
    return lines;
}

void OutputLineSplitter::clear()
{
    m_buffer.clear();
    m_skipping = false;
}

} // namespace velmo
