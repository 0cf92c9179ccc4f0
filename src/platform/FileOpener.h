#pragma once
// How the explorer, the chat and the organization overview open a file in the
// viewer without depending on it: the app installs the viewer's entry point
// once; without one nothing opens.
#include <QString>
#include <functional>

namespace velmo {

class FileOpener {
public:
    static void setHandler(std::function<void(const QString& path)> handler);
    // False when no handler is installed.
    static bool open(const QString& path);
};

} // namespace velmo
