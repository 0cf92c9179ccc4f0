#include "platform/TextMetrics.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace velmo {

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace velmo

namespace velmo {

QString graphemePrefix(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}

QString oneLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*(?:[\\r\\n\\v\\f\\x{85}\\x{2028}\\x{2029}][ \\t]*)+"));
    return QString(text).replace(breaks, QStringLiteral(" "));
}

} // namespace velmo
