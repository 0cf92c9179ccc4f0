#pragma once
// The last lines a tool printed, oldest first and bounded (a few lines, each
// cut short): why a run failed, in the tool's own words. A failed thread start,
// title or summary reports them after its own text.
#include <QByteArray>
#include <QStringList>
#include <optional>

namespace velmo {

class OutputTail {
public:
    static constexpr qsizetype kLines = 6;
    static constexpr qsizetype kLineChars = 300;

    // One line, without its line feed.
    void append(const QByteArray& line);
    // Every line of `output` that is not blank, in order.
    void appendLines(const QByteArray& output);
    void clear() { m_lines.clear(); }
    // The lines, joined by line feeds; none when nothing was printed.
    std::optional<QString> text() const;

private:
    QStringList m_lines;
};

// `text`, then what the tool said on the lines below it, when it said anything.
QString withToolOutput(const QString& text, const std::optional<QString>& said);

} // namespace velmo
