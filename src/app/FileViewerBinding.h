#pragma once
// The file viewer in the app: it runs in the app's one QML engine and resolves
// relative Markdown links from the active workspace's project folder.
class QQmlEngine;

namespace velmo {

class AppEnvironment;
class FileViewerWindowController;

void bindFileViewer(FileViewerWindowController& viewer, QQmlEngine& engine, AppEnvironment& environment);

} // namespace velmo
