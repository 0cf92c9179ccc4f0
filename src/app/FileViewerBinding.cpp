#include "app/FileViewerBinding.h"

#include "app/environment/AppEnvironment.h"
#include "files/viewer/FileViewerWindowController.h"

#include <QPointer>

namespace velmo {

// The folder is read at each show, so the viewer follows workspace switches.
void bindFileViewer(FileViewerWindowController& viewer, QQmlEngine& engine, AppEnvironment& environment)
{
    viewer.setEngine(&engine);
    viewer.setProjectRootProvider([env = QPointer<AppEnvironment>(&environment)] {
        return env ? env->projectFolder() : QString();
    });
}

} // namespace velmo
