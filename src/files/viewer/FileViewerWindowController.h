#pragma once
// The single entry of the file viewer: show(path) replaces whatever viewer is
// open with a frameless, stays-on-top overlay over the screen under the
// pointer, holding a fresh view model for that file; hide() takes it away.
// Escape, the close button and a click beside the card call hide(). A hidden
// viewer's window is destroyed, and the memory it held goes back.
#include "files/viewer/FileViewerViewModel.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <QQmlEngine>
#include <QQuickWindow>

namespace velmo {


class FileViewerWindowController : public QObject {
    Q_OBJECT
public:
    static FileViewerWindowController& shared();

    // The engine the viewer's QML runs in; one of its own when never set.
    void setEngine(QQmlEngine* engine);
    // Where the host's project folder is read at each show (Markdown links,
    // HTML read access).
    void setProjectRootProvider(std::function<QString()> provider) { m_projectRoot = std::move(provider); }

    Q_INVOKABLE void show(const QString& path);
    Q_INVOKABLE void hide();

    QQuickWindow* window() const { return m_window; }
    FileViewerViewModel* viewModel() const { return m_viewModel; }

signals:
    void shown();
    void hidden();

private:
    explicit FileViewerWindowController(QObject* parent = nullptr);
    QQmlEngine* engine();
    void giveBackWindowMemory();

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<FileViewerViewModel> m_viewModel;
    std::function<QString()> m_projectRoot;
};

} // namespace velmo
