// Runs the file viewer's and explorer's Qt Quick tests with the real view
// models, their modules linked in statically as the app links them.
#include "files/viewer/FileViewerImageProvider.h"
#include "files/viewer/FileViewerViewModel.h"
#include "files/ProjectViewModel.h"
#include "core/NotificationHub.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "support/TestFiles.h"
#include "ui/theme/IconImageProvider.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MermaidPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileMarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileViewerPlugin)

namespace {
// Qt WebEngine must be readied before the test's application object exists.
const bool webEngineReady = [] {
    velmo::prepareMermaidWebEngine();
    return true;
}();
} // namespace

// Files on disk and view models over them, for the QML tests.
class Fixtures : public QObject {
    Q_OBJECT
public:
    QTemporaryDir dir;

    Fixtures()
    {
        connect(&velmo::NotificationHub::shared(), &velmo::NotificationHub::openSettingsRequested, this,
                [this] { ++m_settingsRequests; });
    }
    // How often the app was asked for its settings window.
    Q_INVOKABLE int settingsRequests() const { return m_settingsRequests; }
    Q_INVOKABLE QString write(const QString& relative, const QString& text)
    {
        const QString path = dir.filePath(relative);
        velmo::test::writeFile(path, text.toUtf8());
        return path;
    }
    // A PDF of `pages` pages of width × height points.
    Q_INVOKABLE QString writePdf(const QString& relative, int pages, qreal width, qreal height)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(20, 40), QStringLiteral("Page %1").arg(page + 1));
        }
        return path;
    }
    // A PNG of width × height pixels in one colour.
    Q_INVOKABLE QString writePng(const QString& relative, int width, int height)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        return path;
    }
    // The first half of another file, as a download cut short leaves it.
    Q_INVOKABLE QString writeTruncated(const QString& relative, const QString& source)
    {
        const QByteArray bytes = velmo::test::readFile(source);
        const QString path = dir.filePath(relative);
        velmo::test::writeFile(path, bytes.left(bytes.size() / 2));
        return path;
    }
    Q_INVOKABLE QObject* viewer(const QString& path)
    {
        auto* model = new velmo::FileViewerViewModel(path, dir.path(), this);
        model->load();
        return model;
    }
    Q_INVOKABLE QObject* explorer(const QString& relativeFolder, bool admin)
    {
        auto* model = new velmo::ProjectViewModel(this);
        if (!relativeFolder.isEmpty())
            model->setProjectFolder(dir.filePath(relativeFolder));
        model->setVisibility(admin ? velmo::FileVisibility::admin : velmo::FileVisibility::standard);
        model->setAdmin(admin);
        model->setOrganizationFolder(dir.filePath(relativeFolder));
        model->refresh();
        return model;
    }
    // The routine of the file at `path`, as the project panel feeds it.
    Q_INVOKABLE void setRoutineState(QObject* model, const QString& path, const QString& cadence, bool running,
                                     const QString& cadenceColor = {})
    {
        static_cast<velmo::ProjectViewModel*>(model)->setRoutineRowStates(
            {{QDir::cleanPath(path), {cadence, running, cadenceColor}}});
    }
    Q_INVOKABLE void setRoutineBusy(QObject* model, const QString& path, bool busy)
    {
        static_cast<velmo::ProjectViewModel*>(model)->setRoutineBusy(path, busy);
    }

private:
    int m_settingsRequests = 0;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        Q_UNUSED(webEngineReady);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        velmo::FileViewerImageProvider::install(engine);
        qmlRegisterSingletonInstance("Velmo.FilesTest", 1, 0, "Fixtures", &m_fixtures);
    }

private:
    Fixtures m_fixtures;
};

QUICK_TEST_MAIN_WITH_SETUP(files_quick, Setup)

#include "tst_files_quick.moc"
