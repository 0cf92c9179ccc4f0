#include "chat/FileViewerWindowController.h"

#include "core/Log.h"

namespace velmo {

FileViewerWindowController& FileViewerWindowController::shared()
{
    static FileViewerWindowController controller;
    return controller;
}

void FileViewerWindowController::show(const QUrl& url)
{
    if (!url.isLocalFile()) {
        logDebug(chat) << QStringLiteral("panel: not a local file, not opened: ") + url.toString();
        return;
    }
    emit showRequested(url);
    if (m_opener)
        m_opener(url);
    else
        logInfo(chat) << QStringLiteral("panel: file viewer not available, would open ") + url.toLocalFile();
}

} // namespace velmo
