#pragma once
// The chat view model's error value, with a fixed text for display.
#include <QString>

namespace velmo {

struct ChatError {
    enum class Kind { connectionFailed, sendFailed, unknown, notConnected, sessionNotFound, nothingToCompact,
                      dictationFailed };

    Kind kind = Kind::unknown;
    QString text; // connectionFailed, sendFailed and unknown only

    static ChatError connectionFailed(const QString& text) { return {Kind::connectionFailed, text}; }
    static ChatError sendFailed(const QString& text) { return {Kind::sendFailed, text}; }
    static ChatError unknown(const QString& text) { return {Kind::unknown, text}; }
    static ChatError notConnected() { return {Kind::notConnected, {}}; }
    static ChatError sessionNotFound() { return {Kind::sessionNotFound, {}}; }
    // /compact on a conversation no longer than the `kept` messages it keeps.
    static ChatError nothingToCompact(int kept) { return {Kind::nothingToCompact, QString::number(kept)}; }
    // Dictation could not start, or stopped, for the reason given.
    static ChatError dictationFailed(const QString& text) { return {Kind::dictationFailed, text}; }

    friend bool operator==(const ChatError& a, const ChatError& b)
    {
        const bool hasText = a.kind == Kind::connectionFailed || a.kind == Kind::sendFailed || a.kind == Kind::unknown
            || a.kind == Kind::nothingToCompact || a.kind == Kind::dictationFailed;
        return a.kind == b.kind && (!hasText || a.text == b.text);
    }
};

QString describe(const ChatError& error);

} // namespace velmo
