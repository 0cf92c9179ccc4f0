#include "files/viewer/FileViewerWindowController.h"

#include "core/Log.h"
#include "files/viewer/FileViewerImageProvider.h"
#include "files/viewer/FileViewerViewModel.h"
#include "platform/FreedHeap.h"
#include "ui/theme/IconImageProvider.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

namespace velmo {

FileViewerWindowController& FileViewerWindowController::shared()
{
    static auto* controller = new FileViewerWindowController; // lives as long as the program
    return *controller;
}

FileViewerWindowController::FileViewerWindowController(QObject* parent) : QObject(parent) {}

void FileViewerWindowController::setEngine(QQmlEngine* engine)
{
    m_engine = engine;
    if (engine)
        FileViewerImageProvider::install(engine);
}

QQmlEngine* FileViewerWindowController::engine()
{
    if (!m_engine) {
        auto* engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(engine);
        setEngine(engine);
    }
    return m_engine;
}

void FileViewerWindowController::show(const QString& path)
{
    logInfo(fileViewer) << "window: showing file viewer for: " << QFileInfo(path).fileName();
    hide();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        logError(fileViewer) << "window: no main screen found";
        return;
    }
    auto* model = new FileViewerViewModel(path, m_projectRoot ? m_projectRoot() : QString());
    QQmlComponent component(engine(), QUrl(QStringLiteral("qrc:/qt/qml/Velmo/FileViewer/FileViewerWindow.qml")));
    QObject* object = component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(model)}});
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        logError(fileViewer) << "window: could not create the viewer: " << component.errorString();
        delete object;
        delete model;
        return;
    }
    model->setParent(window);
    window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    connect(window, SIGNAL(closeRequested()), this, SLOT(hide()));
    connect(window, &QObject::destroyed, this, &FileViewerWindowController::giveBackWindowMemory);
    // Queued: the viewer that asked is replaced only after its signal returns.
    connect(model, &FileViewerViewModel::openFileRequested, this, &FileViewerWindowController::show, Qt::QueuedConnection);
    m_window = window;
    m_viewModel = model;
    window->show();
    window->requestActivate();
    model->load();
    logDebug(fileViewer) << "window: file viewer window shown";
    emit shown();
}

void FileViewerWindowController::hide()
{
    if (m_window) {
        QQuickWindow* window = m_window;
        m_window = nullptr;
        m_viewModel = nullptr;
        window->hide();
        window->deleteLater();
        emit hidden();
    }
    logDebug(fileViewer) << "window: file viewer window hidden";
}

// The script values the window's bindings made (the file's whole text among
// them) live until the engine's next collection, and the heap keeps what the
// teardown freed: both go back once the window is gone.
void FileViewerWindowController::giveBackWindowMemory()
{
    QTimer::singleShot(0, this, [this] {
        if (m_engine)
            m_engine->collectGarbage();
        returnFreedHeap();
    });
}

} // namespace velmo
