#include "content/HookHeuristics.h"

#include "platform/TextMetrics.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cmath>
#include <unicode/uchar.h>

namespace velmo {

namespace {

constexpr std::array kEmotionWords{"love", "hate", "fear", "dream", "struggle", "secret", "shocking", "insane",
    "crazy", "fail"};
constexpr std::array kDirectWords{"you", "your", "we", "our", "everyone", "nobody", "people"};

template <std::size_t N>
int countContained(const QString& lower, const std::array<const char*, N>& words)
{
    return int(std::count_if(words.begin(), words.end(),
        [&lower](const char* word) { return lower.contains(QLatin1String(word)); }));
}

bool containsAny(const QString& lower, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&lower](const char* w) { return lower.contains(QLatin1String(w)); });
}

struct Features {
    QString lower;
    int words = 0;
    bool hasQuestion = false;
    bool hasDigit = false;
    bool hasEmoji = false;
    int lines = 0;
    int emotionWords = 0;
    int directWords = 0;
};

Features featuresOf(const QString& text)
{
    Features f;
    f.lower = text.toLower();
    f.words = int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    f.hasQuestion = f.lower.contains(QLatin1Char('?'));
    bool inLine = false;
    for (char32_t c : QStringView(text).toUcs4()) {
        f.hasEmoji = f.hasEmoji || isPresentationEmoji(c);
        if (isNewlineScalar(c)) {
            inLine = false;
        } else if (!inLine) {
            inLine = true;
            ++f.lines;
        }
    }
    for (char32_t c : QStringView(f.lower).toUcs4())
        f.hasDigit = f.hasDigit || QChar::category(c) == QChar::Number_DecimalDigit;
    f.emotionWords = countContained(f.lower, kEmotionWords);
    f.directWords = countContained(f.lower, kDirectWords);
    return f;
}

QString hookTypeOf(const Features& f)
{
    if (f.hasQuestion)
        return QStringLiteral("question");
    if (f.hasDigit)
        return QStringLiteral("statistic");
    if (f.lower.startsWith(QLatin1String("i ")) || f.lower.contains(QLatin1String("my ")))
        return QStringLiteral("story");
    return QStringLiteral("statement");
}

QStringList strengthsOf(const Features& f)
{
    QStringList list;
    if (f.hasQuestion)
        list << QStringLiteral("Opens with a question — triggers curiosity");
    if (f.hasDigit)
        list << QStringLiteral("Uses specific numbers — adds credibility");
    if (f.directWords > 0)
        list << QStringLiteral("Addresses the reader directly");
    if (f.lines >= 2)
        list << QStringLiteral("Uses line breaks for readability");
    if (list.isEmpty())
        list << QStringLiteral("Has a clear opening statement");
    return list;
}

QStringList weaknessesOf(const Features& f)
{
    QStringList list;
    if (!f.hasQuestion && !f.hasDigit)
        list << QStringLiteral("Could benefit from a question or statistic");
    if (f.words > 60)
        list << QStringLiteral("Caption is long — the hook may get buried");
    if (!f.hasEmoji)
        list << QStringLiteral("No emoji — may reduce scroll-stopping power on Instagram");
    if (f.directWords == 0)
        list << QStringLiteral("Doesn't directly address the reader");
    if (list.isEmpty())
        list << QStringLiteral("Consider A/B testing hook variations");
    return list;
}

std::optional<QString> emotionTypeOf(const Features& f)
{
    if (containsAny(f.lower, {"fear", "risk", "danger"}))
        return QStringLiteral("fear");
    if (containsAny(f.lower, {"dream", "goal", "success"}))
        return QStringLiteral("aspiration");
    if (f.hasQuestion)
        return QStringLiteral("curiosity");
    return std::nullopt;
}

} // namespace

bool isPresentationEmoji(char32_t scalar)
{
    const auto c = UChar32(scalar);
    return u_hasBinaryProperty(c, UCHAR_EMOJI) && u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION);
}

bool isNewlineScalar(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

double roundToTenth(double x)
{
    return std::round(x * 10) / 10;
}

HeuristicScores generateHeuristicScores(const QString& text)
{
    const Features f = featuresOf(text);
    const double w = f.words;
    const double curiosity = std::min(10.0, std::min(2.0, w / 20) + (f.hasQuestion ? 6 : 3) + (f.hasDigit ? 2 : 0));
    const double emotion = std::min(10.0, 1.5 * f.emotionWords + (f.hasEmoji ? 5 : 3));
    const double specificity = std::min(10.0, (f.hasDigit ? 5 : 2) + std::min(3.0, w / 15) + (f.lines >= 3 ? 2 : 0));
    const double relatability = std::min(10.0, 1.5 * f.directWords + 3);
    const double platformFit = (f.words < 50 ? 6 : 4) + (f.hasEmoji ? 1 : 0) + (f.lines >= 2 ? 2 : 0);
    // Summed in this order so both scorers meet the same floating-point value.
    const double overall = (curiosity + emotion + specificity + relatability + platformFit) / 5;

    HeuristicScores s;
    s.curiosity = roundToTenth(curiosity);
    s.emotion = roundToTenth(emotion);
    s.specificity = roundToTenth(specificity);
    s.relatability = roundToTenth(relatability);
    s.platformFit = roundToTenth(platformFit);
    s.overall = roundToTenth(overall);
    s.strengths = strengthsOf(f);
    s.weaknesses = weaknessesOf(f);
    s.hookType = hookTypeOf(f);
    s.emotionType = emotionTypeOf(f);
    return s;
}

QString hookPacing(const QString& caption)
{
    return graphemeCount(caption) < 100 ? QStringLiteral("punchy") : QStringLiteral("slow-burn");
}

} // namespace velmo
