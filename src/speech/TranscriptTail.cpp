#include "speech/TranscriptTail.h"

#include <QTextLayout>
#include <QTextOption>

namespace velmo {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// Where a cut may start: after each run of spaces, else at every character.
QList<qsizetype> cutPoints(const QString& text)
{
    QList<qsizetype> points;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i - 1).isSpace() && !text.at(i).isSpace())
            points.append(i);
    }
    return points;
}

// The first point whose cut fits, by bisection: later cuts are shorter.
std::optional<qsizetype> firstFitting(const QList<qsizetype>& points, const std::function<bool(qsizetype)>& fits)
{
    qsizetype low = 0;
    qsizetype high = points.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (fits(points.at(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    if (low == points.size())
        return std::nullopt;
    return points.at(low);
}

} // namespace

TranscriptTail::TranscriptTail(QObject* parent) : QObject(parent) {}

void TranscriptTail::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit inputChanged();
}

void TranscriptTail::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    emit inputChanged();
}

void TranscriptTail::setWidth(qreal width)
{
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    emit inputChanged();
}

void TranscriptTail::setMaximumLineCount(int lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    emit inputChanged();
}

int TranscriptTail::lineCount(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString TranscriptTail::tail(const QString& text, const QFont& font, qreal width, int lines)
{
    if (width <= 0 || lines <= 0 || lineCount(text, font, width) <= lines)
        return text;
    const auto fits = [&](qsizetype start) { return lineCount(kEllipsis + text.mid(start), font, width) <= lines; };
    if (const auto start = firstFitting(cutPoints(text), fits))
        return kEllipsis + text.mid(*start);
    // One word longer than the lines: cut inside it.
    QList<qsizetype> every;
    for (qsizetype i = 1; i < text.size(); ++i)
        every.append(i);
    const auto start = firstFitting(every, fits);
    return start ? kEllipsis + text.mid(*start) : kEllipsis;
}

} // namespace velmo
