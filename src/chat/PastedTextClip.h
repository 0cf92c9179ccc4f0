#pragma once
// A long pasted text held as a chip in the input and sent with the next turn.
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace velmo {

struct PastedTextClip {
    QUuid id;
    QString text;
    int lineCount = 1;  // 1 + the line feeds in the text
    qsizetype charCount = 0; // UTF-8 bytes

    static PastedTextClip make(const QString& text);
    // "Pasted text · 3 lines" from two lines on, else "Pasted text · 12 chars".
    QString label() const;
    QJsonObject toJson() const;
    static std::optional<PastedTextClip> fromJson(const QJsonObject& json);
    friend bool operator==(const PastedTextClip&, const PastedTextClip&) = default;
};

} // namespace velmo
