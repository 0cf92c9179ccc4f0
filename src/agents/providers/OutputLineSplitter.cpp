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

bool OutputLineSplitter::dropsOverlong(qsizetype size)
{
    if (size <= m_cap)
        return false;
    logWarning(ai) << QStringLiteral("Output line exceeds limit, dropping it");
    ++m_dropped;
    if (m_onDrop)
        m_onDrop();
    return true;
}

void OutputLineSplitter::handOn(const QByteArray& line, const std::function<void(const QByteArray&)>& take)
{
    if (isBlank(line))
        return;
    if (line.isValidUtf8())
        take(line);
    else if (m_onUndecodable)
        m_onUndecodable(line);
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
    // The lines handed over may point into `bytes`: the list keeps copies.
    appendBytes(bytes, [&lines](const QByteArray& line) { lines.append(QByteArray(line.constData(), line.size())); });
    return lines;
}

void OutputLineSplitter::appendBytes(const QByteArray& bytes, const std::function<void(const QByteArray&)>& take)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        if (newline >= 0 && !m_skipping && m_buffer.isEmpty()) {
            // A whole line in this read goes out without passing through the buffer.
            const QByteArray line = QByteArray::fromRawData(bytes.constData() + start, end - start);
            if (!dropsOverlong(line.size()))
                handOn(line, take);
            start = newline + 1;
            continue;
        }
        if (!m_skipping) {
            m_buffer.append(bytes.constData() + start, end - start);
            if (dropsOverlong(m_buffer.size())) {
                m_buffer.clear();
                m_skipping = true;
            }
        }
        if (newline < 0)
            break;
        const QByteArray line = std::exchange(m_buffer, {});
        if (!m_skipping)
            handOn(line, take);
        m_skipping = false;
        start = newline + 1;
    }
}

QByteArrayList OutputLineSplitter::flushBytes()
{
    QByteArrayList lines;
    if (!m_skipping)
        handOn(m_buffer, [&lines](const QByteArray& line) { lines.append(line); });
    clear();
    return lines;
}

void OutputLineSplitter::clear()
{
    m_buffer.clear();
    m_skipping = false;
}

} // namespace velmo
