#pragma once
// The two speakers of a meeting transcript and the line form "[USER]: text".
#include <QString>
#include <optional>
#include <utility>

namespace velmo {

enum class TranscriptSpeaker { user, room };

QString speakerLabel(TranscriptSpeaker speaker); // "USER", "ROOM"
QString transcriptLine(const QString& label, const QString& text);
// The speaker and text of a transcript line, or none for any other text.
std::optional<std::pair<TranscriptSpeaker, QString>> parseTranscriptLine(const QString& line);

} // namespace velmo
