#pragma once
// Splits an agent tool's output bytes into lines. Splitting works on bytes, so a
// character cut across two reads arrives whole. A line longer than the cap is
// dropped alone (the bytes up to its line feed are skipped), never split, and
// its owner is told, so that the turn it belonged to can end in words.
#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <functional>

namespace velmo {

class OutputLineSplitter {
public:
    // The longest text the app hands a tool as one turn (pasted texts and
    // typed words together); the chat refuses a longer one.
    static constexpr qsizetype kTurnTextCap = 4 * 1024 * 1024;
    // A tool repeats a turn's text in one output line (its echo of the message,
    // an answer quoting it), and JSON writes a byte as at most six (\u0001);
    // the line's own fields take far less than the rest.
    static constexpr qsizetype kLineCap = 32 * 1024 * 1024;
    static_assert(kLineCap >= 6 * kTurnTextCap + 1024 * 1024);

    explicit OutputLineSplitter(qsizetype lineCap = kLineCap) : m_cap(lineCap) {}

    qsizetype lineCap() const { return m_cap; }
    // Called once for each line dropped for exceeding the cap, as it is found.
    void setDropHandler(std::function<void()> handler) { m_onDrop = std::move(handler); }
    // Called, in the line's place among the others, for each line left out
    // for not being UTF-8 (valid only during the call), so that a reader
    // whose protocol line it was can still read it.
    void setUndecodableHandler(std::function<void(const QByteArray&)> handler)
    {
        m_onUndecodable = std::move(handler);
    }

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
    // The same lines handed to `take` one by one. A line that lies whole in
    // `bytes` is not copied: it points into `bytes` and is valid only during
    // the call, so `take` copies what it keeps.
    void appendBytes(const QByteArray& bytes, const std::function<void(const QByteArray&)>& take);
    void clear();
    // Number of lines dropped for exceeding the cap.
    int droppedLines() const { return m_dropped; }

private:
    // Whether a line of `size` bytes exceeds the cap; such a line is counted as dropped.
    bool dropsOverlong(qsizetype size);
    // Hands a line on to `take` when readable, to the undecodable handler when not UTF-8.
    void handOn(const QByteArray& line, const std::function<void(const QByteArray&)>& take);

    qsizetype m_cap;
    QByteArray m_buffer;
    bool m_skipping = false; // inside a line that exceeded the cap
    int m_dropped = 0;
    std::function<void()> m_onDrop;
    std::function<void(const QByteArray&)> m_onUndecodable;
};

} // namespace velmo
