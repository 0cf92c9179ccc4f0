#pragma once
// Decides how one file is previewed and reads what that needs. Runs on a
// worker thread: it only touches the file system and plain values. Only
// regular files are opened (a FIFO or a device never blocks or floods it),
// text is read up to the size limit and no further, and images are decoded
// with a cap on their claimed size before any pixels are allocated.
#include "files/viewer/FileViewerContent.h"

#include <QSet>

namespace velmo {

struct FileLoadResult {
    FileViewerContent content;
    std::optional<FileInfo> info; // absent when the attributes could not be read
};

class FileContentLoader {
public:
    static constexpr qint64 maxTextFileSize = 5'242'880;
    // Image files larger than this are not read; decoded images wider or taller
    // than maxImageSide, or with more than maxImagePixels, are refused.
    static constexpr qint64 maxImageFileSize = 64 * 1024 * 1024;
    static constexpr int maxImageSide = 16384;
    static constexpr qint64 maxImagePixels = 100'000'000;

    static const QSet<QString>& textExtensions();
    static const QSet<QString>& imageExtensions();
    static const QSet<QString>& knownTextFileNames();

    // The file's extension as the platform's path-extension rule sees it:
    // ".gitignore" gives "gitignore", "archive.tar.gz" gives "gz".
    static QString pathExtension(const QString& name);

    static FileLoadResult load(const QString& path);
};

} // namespace velmo
