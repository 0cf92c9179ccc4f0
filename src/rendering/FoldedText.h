#pragma once
// How much of a message's text the chat lays out. A text up to
// kFoldedTextLength characters shows whole; a longer one (a pasted log, a
// tool's echo of it) shows its beginning, cut at a line break, and says what
// it leaves out, so a message of any length costs a bounded layout.
#include <QString>

namespace velmo {

// Texts longer than this are folded.
inline constexpr qsizetype kFoldedTextLength = 32 * 1024;
// A folded text shows at most this much of its beginning.
inline constexpr qsizetype kFoldedPreviewLength = 6 * 1024;

struct FoldedText {
    QString shown;            // the whole text, or the beginning a folded one shows
    bool folded = false;
    qsizetype totalLines = 1; // 1 + the text's line feeds
    qsizetype shownLines = 1;
    qsizetype totalCharacters = 0;

    // "Showing 96 of 32,778 lines", or of characters for a text of few lines.
    QString foldLabel() const;
};

FoldedText foldText(const QString& text);

} // namespace velmo
