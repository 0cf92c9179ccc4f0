#pragma once
// Splits an agent tool's output bytes into lines. Splitting works on bytes, so a
// character cut across two reads arrives whole. A line longer than the cap is
// dropped alone (the bytes up to its line feed are skipped), never split.
#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <functional>

namespace velmo {

class OutputLineSplitter {
public:
    static constexpr qsizetype kLineCap = 1024 * 1024;

    explicit OutputLineSplitter(qsizetype lineCap = kLineCap) : m_cap(lineCap) {}

    // Appends bytes and answers the complete lines they finish: decoded as UTF-8,
    // without their line feed (a carriage return stays), blank and undecodable
    // lines left out.
    QStringList append(const QByteArray& bytes);
    // The last line without a line feed, at the end of the output.
    QStringList flush();
    // The same lines as valid UTF-8 bytes, for readers that parse bytes
    // (JSON) and need no decoded text.
    QByteArrayList appendBytes(const QByteArray& bytes);
    QByteArrayList flushBytes();
    void clear();
    // Number of lines dropped for exceeding the cap.
    int droppedLines() const { return m_dropped; }

private:
    void takeLine(QByteArray line, QByteArrayList& out);

    qsizetype m_cap;
    QByteArray m_buffer;
    bool m_skipping = false; // inside a line that exceeded the cap
    int m_dropped = 0;
};

} // namespace velmo
