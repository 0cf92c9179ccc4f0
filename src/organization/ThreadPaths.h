#pragma once
// Where a workspace keeps its threads. One rule serves every writer and every
// list: threads are filed under the workspace's organization folder, else its
// project folder, else "" (no folder). Its lists read the other paths the same
// project's threads were filed under before (its folder's own path, "" and its
// organization folder), so that a conversation is found where it was left.
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct ThreadPaths {
    // The path new and saved threads are stored under.
    QString filed;
    // Every path the workspace lists and resumes threads of, `filed` first.
    QStringList read{QString()};

    bool reads(const QString& projectPath) const { return read.contains(projectPath); }

    // The paths of a workspace with that project folder, running that
    // organization folder (none for the default organization).
    static ThreadPaths of(const std::optional<QString>& projectFolder, const std::optional<QString>& organizationFolder);

    friend bool operator==(const ThreadPaths&, const ThreadPaths&) = default;
};

} // namespace velmo
