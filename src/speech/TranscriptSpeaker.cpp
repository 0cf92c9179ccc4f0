#include "speech/TranscriptSpeaker.h"

namespace velmo {

QString speakerLabel(TranscriptSpeaker speaker)
{
    return speaker == TranscriptSpeaker::user ? QStringLiteral("USER") : QStringLiteral("ROOM");
}

QString transcriptLine(const QString& label, const QString& text)
{
    return QLatin1Char('[') + label + QStringLiteral("]: ") + text;
}

namespace {
// Blanks and tabs only: line breaks inside the text stay.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
} // namespace

std::optional<std::pair<TranscriptSpeaker, QString>> parseTranscriptLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    for (TranscriptSpeaker speaker : {TranscriptSpeaker::user, TranscriptSpeaker::room}) {
        const QString prefix = QLatin1Char('[') + speakerLabel(speaker) + QStringLiteral("]:");
        if (trimmed.startsWith(prefix))
            return std::make_pair(speaker, trimBlanks(trimmed.mid(prefix.size())));
    }
    return std::nullopt;
}

} // namespace velmo
