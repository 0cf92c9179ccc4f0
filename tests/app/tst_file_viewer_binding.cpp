// The file viewer as the app binds it: it opens in the app's QML engine and
// takes the active workspace's project folder as the root of relative links.
#include "app/FileViewerBinding.h"
#include "EnvironmentFakes.h"
#include "files/viewer/FileViewerWindowController.h"
#include "rendering/FakeCodeHighlighter.h"
#include "rendering/highlight/SharedCodeHighlighter.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "support/TestFiles.h"
#include "ui/theme/IconImageProvider.h"
#include "support/QuickItemSearch.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MermaidPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileMarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileViewerPlugin)

using namespace velmo;
using namespace velmo::test;

class TestFileViewerBinding : public QObject {
    Q_OBJECT
private slots:
    void theViewerOpensInTheAppsEngineOnTheProjectFolder()
    {
        EnvironmentFixture fixture;
        auto env = fixture.make();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        auto& viewer = FileViewerWindowController::shared();
        bindFileViewer(viewer, engine, *env);

        QTemporaryDir project;
        writeFile(project.filePath(QStringLiteral("docs/guide.md")), "See [the plan](../plan.md).");
        writeFile(project.filePath(QStringLiteral("plan.md")), "# Plan");
        env->setProjectDirectory(project.path());
        QTRY_COMPARE(env->projectFolder(), project.path());

        viewer.show(project.filePath(QStringLiteral("docs/guide.md")));
        QVERIFY(viewer.window() && viewer.viewModel());
        QCOMPARE(qmlEngine(viewer.window()), &engine);
        QCOMPARE(viewer.viewModel()->projectRoot(), project.path());
        viewer.hide();
    }

    // The app sets one highlighter for every code view; the Markdown preview's
    // code blocks take their colours from it, as the source view does.
    void markdownCodeBlocksAreHighlighted()
    {
        EnvironmentFixture fixture;
        auto env = fixture.make();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        FakeCodeHighlighter highlighter;
        setSharedCodeHighlighter(&highlighter);
        auto& viewer = FileViewerWindowController::shared();
        bindFileViewer(viewer, engine, *env);

        QTemporaryDir project;
        const QString code = QStringLiteral("let answer = 42\n");
        writeFile(project.filePath(QStringLiteral("notes.md")), "# Notes\n\n```js\n" + code.toUtf8() + "```\n");
        viewer.show(project.filePath(QStringLiteral("notes.md")));
        QVERIFY(viewer.window());
        QQuickItem* codeText = nullptr;
        QTRY_VERIFY((codeText = velmo::test::findQuickItem(viewer.window()->contentItem(), QStringLiteral("codeText"))));
        QTextDocument* document = codeText->property("textDocument").value<QQuickTextDocument*>()->textDocument();
        QTRY_COMPARE(document->firstBlock().begin().fragment().charFormat().foreground().color(),
                     FakeCodeHighlighter::colourFor(code));
        QCOMPARE(highlighter.requests, QStringList{code});
        viewer.hide();
        setSharedCodeHighlighter(nullptr);
    }
};

int main(int argc, char** argv)
{
    prepareMermaidWebEngine();
    QGuiApplication app(argc, argv);
    TestFileViewerBinding test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_viewer_binding.moc"
