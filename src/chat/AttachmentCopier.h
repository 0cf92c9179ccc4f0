#pragma once
// Copies files attached in the chat into the project's ".velmo/attachments"
// folder, each under "<8 characters of a new UUID>_<file name>", never over an
// existing file.
#include <QStringList>

namespace velmo {

class AttachmentCopier {
public:
    static QString attachmentsFolder(const QString& projectFolder);
    // The path each file is listed under: its copy, or the file itself when copying failed.
    static QStringList copyAll(const QString& projectFolder, const QStringList& files);
};

} // namespace velmo
