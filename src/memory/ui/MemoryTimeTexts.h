#pragma once
// The transaction list's time texts (abbreviatedDateTimeText) for one read,
// made once per minute, or per second when the short time shows seconds:
// writes come in bursts, and the rows of one such span show one text. A
// span's text is kept only when the short time shows no fraction and no zone,
// and the whole span has one local offset of whole spans, so that every time
// in it reads as the same local minute or second.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace velmo {

class MemoryTimeTexts {
public:
    MemoryTimeTexts();
    QString text(const QDateTime& time);
    // What the texts depend on besides the time (locale, time format, local
    // zone): a text made under other conventions is made again.
    const QByteArray& conventions() const { return m_conventions; }

private:
    QByteArray m_conventions;
    qint64 m_spanMs = 0; // none: every text is made afresh
    std::optional<qint64> m_span; // of m_text, in spans since the epoch
    QString m_text;
};

} // namespace velmo
