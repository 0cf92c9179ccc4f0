#include "chat/MessagePresentation.h"

#include "chat/ToolCallGroup.h"
#include "core/LocaleDateFormat.h"
#include "speech/TranscriptSpeaker.h"
#include "ui/controls/LocalImageProvider.h"

#include <QFileInfo>
#include <QLocale>

namespace velmo {

QString costText(const std::optional<double>& costUsd)
{
    if (!costUsd || *costUsd <= 0)
        return {};
    return QStringLiteral("$") + QString::asprintf("%.4f", *costUsd);
}

QString statusSymbol(MessageStatus status)
{
    switch (status) {
    case MessageStatus::sending: return QStringLiteral("arrow.up.circle");
    case MessageStatus::streaming: return QStringLiteral("circle.dotted");
    case MessageStatus::failed: return QStringLiteral("exclamationmark.circle");
    case MessageStatus::completed: break;
    }
    return {};
}

QString localImageSource(const QUrl& url)
{
    // A missing file keeps the placeholder without the image loader's complaint.
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile()) ? LocalImageProvider::source(url.toLocalFile())
                                                                     : QString();
}

QString changedFilesText(int count)
{
    return count == 1 ? QStringLiteral("1 file changed") : QStringLiteral("%1 files changed").arg(count);
}

QVariantList displayBlocksForView(const RichMessage& message)
{
    QVariantList blocks;
    for (const MessageContent& block : message.content) {
        if (const auto* text = block.as<TextContent>()) {
            blocks.append(QVariantMap{{"id", text->id}, {"kind", "text"}, {"text", text->text},
                {"isStreaming", text->isStreaming}});
        } else if (const auto* code = block.as<CodeBlockContent>()) {
            blocks.append(QVariantMap{{"id", code->id}, {"kind", "code"}, {"code", code->code},
                {"language", code->language.value_or(QString())}, {"isStreaming", code->isStreaming}});
        } else if (const auto* image = block.as<ImageContent>()) {
            blocks.append(QVariantMap{{"id", image->id}, {"kind", "image"}, {"source", localImageSource(image->url)},
                {"filename", image->filename}});
        }
    }
    return blocks;
}

QVariantMap audioCardForView(const QString& text)
{
    const auto line = parseTranscriptLine(text);
    const bool isRoom = line && line->first == TranscriptSpeaker::room;
    return {{"word", isRoom ? QStringLiteral("Room") : QStringLiteral("Voice")},
        {"title", isRoom ? QStringLiteral("Room message") : QStringLiteral("Voice message")},
        {"symbol", isRoom ? QStringLiteral("speaker.wave.2") : QStringLiteral("waveform")},
        {"isRoom", isRoom},
        {"transcript", line ? line->second : text}};
}

QVariantMap bubbleForView(const RichMessage& message)
{
    const QList<RichMessage> one{message};
    const QList<ToolCallContent> calls = toolCallsOf(one);
    const QString text = message.textContent();
    return {{"id", message.id},
        {"role", rawValue(message.role)},
        {"isUser", message.role == MessageRole::user},
        {"isAudio", message.isAudioMessage},
        {"audio", message.isAudioMessage ? audioCardForView(text) : QVariantMap()},
        {"blocks", message.isAudioMessage ? QVariantList() : displayBlocksForView(message)},
        {"hasToolCalls", !calls.isEmpty()},
        {"toolGroup", calls.isEmpty() ? QVariantMap() : toolGroupForView(calls, toolResultsOf(one))},
        {"showsAnalysisButton", showsAnalysisButton(calls)},
        {"timeText", QLocale().toString(message.timestamp.toLocalTime().time(), shortTimeFormat(QLocale()))},
        {"costText", costText(message.costUsd)},
        {"status", rawValue(message.status)},
        {"statusSymbol", statusSymbol(message.status)},
        {"text", text}};
}

QVariantList touchedFilesForView(const QList<TouchedFile>& files)
{
    QVariantList rows;
    for (const TouchedFile& file : files) {
        QVariantMap row = file.toJson().toVariantMap();
        row.insert(QStringLiteral("icon"), file.iconName());
        rows.append(row);
    }
    return rows;
}

} // namespace velmo
