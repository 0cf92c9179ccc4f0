#pragma once
// Files that an agent's completed Write, Edit or Read tool calls touched, per
// message and per finished turn.
#include "model/RichMessage.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace velmo {

struct TouchedFile {
    QString id;        // "<tool call id>-<path>"
    QString name;      // last path component
    QString directory; // the parent's last two pieces, or "/"
    QString path;      // as the tool received it
    QString action;    // "Created", "Edited" or "Read"

    // A symbol name by extension: "doc.text", "doc.badge.gearshape", "doc.plaintext" or "doc".
    QString iconName() const;
    QJsonObject toJson() const;
    friend bool operator==(const TouchedFile&, const TouchedFile&) = default;
};

// Message id of the message that closes a turn -> the turn's created and edited files by path.
using TurnFilesCache = QHash<QString, QList<TouchedFile>>;

// The path in a tool call's input: JSON "file_path", a quoted "file_path" key, or a bare absolute path.
std::optional<QString> extractFilePath(const QString& input);
// One file per path among the completed file-tool calls; a stronger action wins.
// A call answered by an error result (in `content` or named in `failedCalls`)
// touched nothing: a write that failed created no file.
QList<TouchedFile> touchedFiles(const QList<MessageContent>& content, const QSet<QString>& failedCalls = {});
// "/a/b/c/file.txt" -> "b/c"; a file at the root or without folders -> "/".
QString shortDirectory(const QString& path);
// Each finished turn's created and edited files, sorted by path.
TurnFilesCache buildTurnFilesCache(const QList<RichMessage>& messages, bool isProcessing);

// The cache with the position of each message it holds files for, so that a
// change of the messages from one index on recomputes only the turns that
// close from there (a streamed turn costs its own turn, not the thread).
struct TurnFilesIndex {
    TurnFilesCache files;
    QList<std::pair<qsizetype, QString>> closings; // index and id of each cached message, in order

    // Brings the cache to `messages`, of which those before `from` are the
    // ones it was built over; 0 builds it anew.
    void refresh(const QList<RichMessage>& messages, bool isProcessing, qsizetype from);
};

} // namespace velmo
