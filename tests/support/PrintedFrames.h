#pragma once
// Counts the frames a crash handler printed through backtrace_symbols_fd,
// lines of the form "<object>(<symbol>+<offset>)[<address>]".
#include <QByteArray>
#include <QRegularExpression>

namespace velmo::test {

inline int printedFrames(const QByteArray& output)
{
    static const QRegularExpression frame(QStringLiteral("^\\S+\\(\\S*\\) ?\\[0x[0-9a-f]+\\]$"),
        QRegularExpression::MultilineOption);
    int count = 0;
    for (auto match = frame.globalMatch(QString::fromUtf8(output)); match.hasNext(); match.next())
        ++count;
    return count;
}

} // namespace velmo::test
