#pragma once
// One piece of a row of the chat's message list, as the list lays it out: the
// list builds pieces, not whole messages, so a long answer costs only the
// pieces in view and every list row stays about a screen high or less.
#include <QModelIndex>
#include <QString>
#include <QVariantMap>

namespace velmo {

struct MessagePart {
    enum class Kind {
        toolCalls, // the message's own tool calls
        audio,     // the voice card
        text,      // a short text, whole, in a bubble that hugs its words
        markdown,  // one Markdown block of a long text, a slice of its bubble
        code,      // a code block of the message
        image,
        footer,    // analysis button, time, cost, status, Quote and Copy, changed files
        toolGroup, // a folded run of tool-only messages
        fold,      // under the beginning of a long text: what is left out, and Open Whole
    };

    QString id;        // "<message row id>/<piece>"
    QString messageId; // the message row it belongs to
    Kind kind = Kind::text;
    bool isUser = false;
    QVariantMap data;  // what the piece's view shows

    friend bool operator==(const MessagePart&, const MessagePart&) = default;
};

// "toolCalls", "audio", "text", ... as the list's delegate names its views.
QString partKindName(MessagePart::Kind kind);

// Texts up to this length sit whole in one bubble; longer ones are laid out a
// Markdown block at a time.
inline constexpr int kWholeTextLength = 400;

// The pieces of one row of the chat's message list, in the order they show.
QList<MessagePart> messageParts(const QModelIndex& messageRow);

} // namespace velmo
