#pragma once
// A relative link in chat text ("docs/setup.md", "./src/main.cpp#L3") taken as
// a file of the project: it opens in the file viewer only when it names a
// regular file inside the project folder, links and "../" resolved first.
#include <QString>
#include <optional>

namespace velmo {

class ProjectLink {
public:
    // The canonical path of the project file the link names, or none.
    static std::optional<QString> resolve(const QString& link, const QString& projectFolder);
    // Opens the linked project file in the viewer; false when the link names none.
    static bool open(const QString& link, const QString& projectFolder);
};

} // namespace velmo
