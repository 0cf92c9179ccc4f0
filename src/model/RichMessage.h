#pragma once
// One chat message as the views show it, the threads keep it, the store saves
// it and the phone receives it.
#include "model/ChatEnums.h"
#include "model/MessageContent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmo {

struct AIMessage;

struct RichMessage {
    QString id;
    MessageRole role = MessageRole::user;
    QDateTime timestamp;
    QList<MessageContent> content;
    MessageStatus status = MessageStatus::completed;
    std::optional<QString> sessionId;
    std::optional<double> costUsd;
    std::optional<qint64> durationMs;
    bool isAudioMessage = false;

    // Each makes a completed message stamped now, with new ids for it and its blocks.
    static RichMessage make(const QString& text, MessageRole role, const std::optional<QString>& sessionId);
    static RichMessage userMessage(const QString& text, const std::optional<QString>& sessionId);
    // A dictated turn: an audio message whatever the text.
    static RichMessage makeUserMessage(const QString& text, const std::optional<QString>& sessionId);
    // One image block per URL, then a text block unless the text is empty.
    static RichMessage makeUserMessageWithImages(const QString& text, const QList<QUrl>& imageUrls,
                                                 const std::optional<QString>& sessionId);
    // The chat message of one parsed agent-tool message; never fails.
    static RichMessage fromAIMessage(const AIMessage& message);
    // What stands in place of the messages a compaction removed: stamped just
    // before the first message kept, so that it reads where they were. The
    // store drops a thread's messages older than it.
    static RichMessage compactionNotice(qsizetype removed, const QDateTime& firstKept);
    bool isCompactionNotice() const;
    // The messages a compaction notice says were removed; 0 for any other message.
    qsizetype compactedCount() const;

    // The texts of the text blocks joined with nothing between them.
    QString textContent() const;
    // The message carries only tool traffic (folded in lists).
    bool isToolOnly() const;

    friend bool operator==(const RichMessage&, const RichMessage&) = default;
};

// Gives each call still pending or running the outcome of its result, or
// stops it when no result came: for a thread whose turn is over. Only the
// calls from message `from` on are looked at (those before were settled and
// have not changed since). Returns the first message changed, or -1.
qsizetype settleToolCalls(QList<RichMessage>& messages, qsizetype from = 0);

// Whether a text starts, after trimming, with a meeting transcript prefix
// ("[USER]:" or "[ROOM]:").
bool startsWithTranscriptPrefix(const QString& text);

// A new random UUID as 36 upper-case characters with hyphens.
QString newMessageId();

} // namespace velmo
