#include "agents/providers/OutputLineSplitter.h"

#include "core/Log.h"


namespace velmo {

namespace {

bool isBlank(const QByteArray& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

QStringList decoded(const QByteArrayList& lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const QByteArray& line : lines)
        texts.append(QString::fromUtf8(line));
    return texts;
}

} // namespace

void OutputLineSplitter::takeLine(QByteArray line, QByteArrayList& out)
{
    if (isBlank(line) || !line.isValidUtf8())
        return;
    out.append(std::move(line));
}

QStringList OutputLineSplitter::append(const QByteArray& bytes)
{
    return decoded(appendBytes(bytes));
}

QStringList OutputLineSplitter::flush()
{
    return decoded(flushBytes());
}

QByteArrayList OutputLineSplitter::appendBytes(const QByteArray& bytes)
{
    QByteArrayList lines;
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

QByteArrayList OutputLineSplitter::flushBytes()
{
    QByteArrayList lines;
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
