#pragma once
// The local hook scorer used when no analysis backend answers: a pure function
// of the caption. The MCP script's hook-heuristics.mjs scores the same way;
// both are checked against one shared fixture.
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct HeuristicScores {
    double curiosity = 0;
    double emotion = 0;
    double specificity = 0;
    double relatability = 0;
    double platformFit = 0;
    double overall = 0;
    QStringList strengths;
    QStringList weaknesses;
    QString hookType;
    std::optional<QString> emotionType;
};

HeuristicScores generateHeuristicScores(const QString& text);

// "punchy" below 100 user-perceived characters, else "slow-burn".
QString hookPacing(const QString& caption);

// A scalar with both the Emoji and the Emoji_Presentation property.
bool isPresentationEmoji(char32_t scalar);
// Line feed, vertical tab, form feed, carriage return, NEL, U+2028, U+2029.
bool isNewlineScalar(char32_t scalar);

// x rounded to one decimal, halves away from zero.
double roundToTenth(double x);

} // namespace velmo
