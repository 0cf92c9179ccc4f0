// The viewer window: one at a time, over the whole screen, closed by Escape,
// the close button and a click beside the card.
#include "files/viewer/FileViewerWindowController.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "support/TestFiles.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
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

namespace {
// Items are found through the visual tree: QML does not always make them QObject children.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}
} // namespace

class TestFileViewerWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void showReplacesTheViewerAndCoversTheScreen()
    {
        auto& viewer = FileViewerWindowController::shared();
        test::writeFile(m_dir.filePath("a.txt"), "first");
        test::writeFile(m_dir.filePath("b.txt"), "second");
        viewer.show(m_dir.filePath("a.txt"));
        QPointer<QQuickWindow> first = viewer.window();
        QVERIFY(first);
        viewer.show(m_dir.filePath("b.txt"));
        QVERIFY(viewer.window() && viewer.window() != first);
        QTRY_VERIFY(!first); // the earlier window is gone
        QCOMPARE(viewer.viewModel()->fileName(), "b.txt");
        QCOMPARE(viewer.window()->geometry(), viewer.window()->screen()->geometry());
        QVERIFY(viewer.window()->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(viewer.window()->flags() & Qt::FramelessWindowHint);
        viewer.hide();
        QVERIFY(!viewer.window());
    }

    void closesByEscapeButtonAndBackdrop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("close button") << "button";
        QTest::newRow("backdrop") << "backdrop";
        QTest::newRow("card keeps it open") << "card";
    }
    void closesByEscapeButtonAndBackdrop()
    {
        QFETCH(QString, how);
        auto& viewer = FileViewerWindowController::shared();
        test::writeFile(m_dir.filePath("c.txt"), "text");
        viewer.show(m_dir.filePath("c.txt"));
        QQuickWindow* window = viewer.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSignalSpy hidden(&viewer, &FileViewerWindowController::hidden);
        if (how == "escape") {
            window->requestActivate();
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (how == "button") {
            auto* button = findItem(window->contentItem(), "fileViewerClose");
            QVERIFY(button);
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        } else if (how == "backdrop") {
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            auto* card = findItem(window->contentItem(), "fileViewerCard");
            QVERIFY(card);
            QTest::mouseClick(window, Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        }
        if (how == "card") {
            QTest::qWait(100);
            QCOMPARE(hidden.size(), 0);
            viewer.hide();
        } else {
            QTRY_COMPARE(hidden.size(), 1);
        }
        QVERIFY(!viewer.window());
    }
};

int main(int argc, char** argv)
{
    prepareMermaidWebEngine();
    QGuiApplication app(argc, argv);
    TestFileViewerWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_viewer_window.moc"
