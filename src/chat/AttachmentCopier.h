#pragma once
// Copies files attached in the chat to where their thread keeps them, each
// under "<8 characters of a new UUID>_<file name>", never over an existing
// file: every file into the project's ".velmo/attachments" folder, or, in a
// thread without a project, the input's temporary pictures (which are removed
// a day later) into a private folder of the app's data.
#include <QStringList>

namespace velmo {

class AttachmentCopier {
public:
    static QString attachmentsFolder(const QString& projectFolder);
    // Where a thread without a project keeps its pictures.
    static QString appAttachmentsFolder();
    // The path each file is listed under: its copy, or the file itself when copying failed.
    static QStringList copyAll(const QString& projectFolder, const QStringList& files);
    // Files in `temporaryFolder` are listed by their copies in the app's
    // folder, others as they are.
    static QStringList keepTemporary(const QStringList& files, const QString& temporaryFolder);

private:
    static QString copyInto(const QString& folder, const QString& file);
};

} // namespace velmo
