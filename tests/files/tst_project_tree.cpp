// The project tree: what is shown in each visibility, order, the depth limit,
// links as leaves, folders never descended into, unreadable folders, stale
// builds, search, and the rows the list shows.
#include "files/ProjectTreeBuilder.h"
#include "files/ProjectViewModel.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QAtomicInt>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <unistd.h>

using namespace velmo;
Q_DECLARE_METATYPE(velmo::FileVisibility)

namespace {

// "name/" for folders, indented by depth.
QStringList outline(const FileTreeNode& node, int depth = 0)
{
    QStringList out{QString(depth * 2, u' ') + node.name + (node.isDirectory ? "/" : "")};
    if (node.children)
        for (const FileTreeNode& child : *node.children)
            out += outline(child, depth + 1);
    return out;
}

void touch(const QString& path) { test::writeFile(path, "x"); }

// What this test program prints with `arguments` as the user "nobody"; none
// when it could not run so (the reason goes to the log).
std::optional<QString> asNobody(const QString& setpriv, const QStringList& arguments)
{
    QProcess child;
    child.start(setpriv, QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                     QCoreApplication::applicationFilePath()} + arguments);
    if (!child.waitForFinished(20000))
        return std::nullopt;
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (child.exitCode() != 0 || out.isEmpty()) {
        qWarning() << "as another user:" << child.readAllStandardError();
        return std::nullopt;
    }
    return out;
}

} // namespace

class TestProjectTree : public QObject {
    Q_OBJECT
private slots:
    void visibility_data()
    {
        QTest::addColumn<FileVisibility>("visibility");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{".github", ".github/ci.yml", ".env", ".velmo", ".velmo/x.json", ".velmo-project.json",
                              "_template.json", "_notes.txt", "charter.md", "dept", "dept/_charter.md", "dept/memory",
                              "dept/memory/m.md", "dept/_archive", "dept/_archive/a.txt", "dept/notes", "other",
                              "other/memory", "other/memory/y"};
        QTest::newRow("developer") << FileVisibility::developer << all;
        QTest::newRow("admin") << FileVisibility::admin << all;
        QTest::newRow("standard") << FileVisibility::standard
                                  << QStringList{".github", ".github/ci.yml", ".env", "_notes.txt", "charter.md",
                                                 "dept", "dept/_archive", "dept/_archive/a.txt", "dept/notes",
                                                 "other", "other/memory", "other/memory/y"};
    }
    void visibility()
    {
        QFETCH(FileVisibility, visibility);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        const QString root = dir.filePath("p");
        for (const char* f : {".git/HEAD", ".gitignore", ".DS_Store", ".github/ci.yml", ".env", ".velmo/x.json",
                              ".velmo-project.json", "_template.json", "_notes.txt", "charter.md", "dept/_charter.md",
                              "dept/memory/m.md", "dept/_archive/a.txt", "dept/notes", "other/memory/y"})
            touch(root + "/" + f);
        // "memory" and "notes" are the department's internal subfolders; "notes" is a file there.
        const ProjectTreeOptions options{visibility, {{root + "/dept", {"memory", "notes"}}}};
        const auto tree = ProjectTreeBuilder::build(root, options);
        QVERIFY(tree);
        QStringList paths;
        std::function<void(const FileTreeNode&)> walk = [&](const FileTreeNode& node) {
            if (node.id != root)
                paths << node.id.mid(root.size() + 1);
            if (node.children)
                for (const FileTreeNode& child : *node.children)
                    walk(child);
        };
        walk(*tree);
        paths.sort();
        shown.sort();
        QCOMPARE(paths, shown);
    }

    void orderAndEmptyFolders()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/gamma");
        touch(root + "/alpha");
        touch(root + "/Beta");
        QDir().mkpath(root + "/zfolder");
        QDir().mkpath(root + "/hidden-only/.git");
        const auto tree = ProjectTreeBuilder::build(root, {FileVisibility::developer, {}});
        QVERIFY(tree);
        QStringList names;
        for (const FileTreeNode& child : *tree->children)
            names << child.name;
        QCOMPARE(names, (QStringList{"hidden-only", "zfolder", "alpha", "Beta", "gamma"}));
        QVERIFY(!tree->children->at(0).children); // only hidden entries: absent, not empty
        QVERIFY(!tree->children->at(1).children);
    }

    void depthLimit()
    {
        QTemporaryDir dir;
        QString path = dir.path();
        for (int i = 1; i <= 21; ++i)
            path += QStringLiteral("/d%1").arg(i);
        QVERIFY(QDir().mkpath(path));
        touch(path + "/leaf");
        const auto tree = ProjectTreeBuilder::build(dir.path(), {});
        const FileTreeNode* node = &*tree;
        int depth = 0;
        while (node->children) {
            node = &node->children->front();
            ++depth;
        }
        // d19 at depth 19 is listed, d20 is shown without contents.
        QCOMPARE(depth, 20);
        QCOMPARE(node->name, "d20");
        QVERIFY(node->isDirectory);
    }

    void linksAreLeaves()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QFile::link("/", root + "/to-root"));
        QDir().mkpath(root + "/loop");
        QVERIFY(QFile::link(root + "/loop", root + "/loop/again"));
        const auto tree = ProjectTreeBuilder::build(root, {});
        QCOMPARE(outline(*tree).mid(1), (QStringList{"  loop/", "    again", "  to-root"}));
    }

    void hiddenFoldersAreNeverListed()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/.git/objects/a");
        touch(root + "/src/main.cpp");
        QStringList listed;
        auto lister = [&listed](const QString& folder) {
            listed << QFileInfo(folder).fileName();
            return ProjectTreeBuilder::listDirectory(folder);
        };
        ProjectTreeBuilder::build(root, {FileVisibility::developer, {}}, lister);
        QCOMPARE(listed.size(), 2);
        QVERIFY(!listed.contains(".git"));
        QVERIFY(!listed.contains("objects"));
    }

    void unreadableFolderIsSkipped()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/locked/secret");
        touch(root + "/open/file");
        auto lister = [](const QString& folder) -> std::optional<QVector<DirectoryEntry>> {
            if (folder.endsWith("/locked"))
                return std::nullopt;
            return ProjectTreeBuilder::listDirectory(folder);
        };
        const auto tree = ProjectTreeBuilder::build(root, {}, lister);
        QCOMPARE(outline(*tree).mid(1), (QStringList{"  locked/", "  open/", "    file"}));
    }

    // The real listing: root ignores folder modes, so the build runs as
    // "nobody" in a child process (this test binary with --outline).
    void unreadableFolderUnderAnotherUser()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/locked/secret");
        touch(root + "/open/file");
        QVERIFY(QFile::setPermissions(root + "/locked", QFileDevice::Permissions()));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
        const QStringList expected{"  locked/", "  open/", "    file"};
        if (::geteuid() != 0) {
            const auto tree = ProjectTreeBuilder::build(root, {});
            QVERIFY(tree);
            QCOMPARE(outline(*tree).mid(1), expected);
            return;
        }
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        // Everyone may walk to the tree; only "locked" stays shut.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
        for (const QString& folder : {root, root + "/open"})
            QVERIFY(QFile::setPermissions(folder, open));
        QFile::setPermissions(root + "/open/file", QFileDevice::ReadOwner | QFileDevice::ReadOther);
        const std::optional<QString> out = asNobody(setpriv, {"--outline", root});
        if (!out)
            QSKIP("could not run the build as another user");
        QCOMPARE(out->split('\n').mid(1), expected);
    }

    // A project folder that cannot be listed says why, in place of an empty
    // tree: the real reason as another user (root reads every folder), a
    // lister's failure for the root in process. A folder below it that
    // cannot be listed is skipped, as before, and says nothing.
    void anUnreadableProjectFolderSaysWhy()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/project";
        touch(root + "/locked/secret");
        ProjectViewModel model;
        model.setLister([&root](const QString& folder) -> std::optional<QVector<DirectoryEntry>> {
            if (folder == root)
                return std::nullopt;
            return ProjectTreeBuilder::listDirectory(folder);
        });
        QSignalSpy finished(&model, &ProjectViewModel::loadFinished);
        model.loadDirectory(root);
        QVERIFY(finished.wait());
        QCOMPARE(model.readFailure(), "The project folder cannot be read: it could not be listed");
        model.setLister(ProjectTreeBuilder::listDirectory);
        model.loadDirectory(root);
        QVERIFY(finished.wait());
        QCOMPARE(model.readFailure(), QString());

        if (::geteuid() != 0)
            QSKIP("the rest runs as another user from root");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(root, QFileDevice::Permissions()));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
        const std::optional<QString> out = asNobody(setpriv, {"--read-failure", root});
        if (!out)
            QSKIP("could not run the build as another user");
        QCOMPARE(*out, "The project folder cannot be read: Permission denied");
    }

    void staleBuildIsDiscarded()
    {
        QTemporaryDir dir;
        touch(dir.path() + "/first/a");
        touch(dir.path() + "/second/b");
        ProjectViewModel model;
        QAtomicInt slow(1);
        model.setLister([&slow](const QString& folder) {
            if (folder.endsWith("/first") || folder.endsWith("first"))
                if (slow.loadAcquire())
                    QThread::msleep(400);
            return ProjectTreeBuilder::listDirectory(folder);
        });
        QSignalSpy finished(&model, &ProjectViewModel::loadFinished);
        const test::LogCapture log(test::LogCapture::Output::passedOn);
        model.loadDirectory(dir.path() + "/first");
        model.loadDirectory(dir.path() + "/second");
        QVERIFY(finished.wait());
        QCOMPARE(model.rootNode()->name, "second");
        // The old build ends later: it is dropped, or it publishes.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("Discarded an older tree build") || finished.size() > 1, 10000);
        QVERIFY2(finished.size() == 1, "the tree of the folder left first replaced the one opened after it");
        QCOMPARE(model.rootNode()->name, "second");
        QVERIFY(!model.isLoading());
    }

    void searchAndRows()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/proj";
        touch(root + "/docs/deep/readme.md");
        touch(root + "/docs/other.txt");
        touch(root + "/main.py");
        ProjectViewModel model;
        QAbstractItemModelTester tester(model.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setProjectFolder(root);
        QSignalSpy finished(&model, &ProjectViewModel::loadFinished);
        model.refresh();
        QVERIFY(finished.wait());
        QCOMPARE(model.rows()->rowCount(), 3); // root expanded: proj, docs, main.py
        QCOMPARE(model.rows()->rows().at(0).depth, 0);
        QVERIFY(model.rows()->rows().at(0).isRoot);
        QCOMPARE(model.rows()->rows().at(2).iconName, "chevron.left.forwardslash.chevron.right");

        model.toggleExpanded(root + "/docs");
        QCOMPARE(model.rows()->rowCount(), 5);
        model.setSearchQuery("READ");
        const auto filtered = model.filteredRoot();
        QCOMPARE(outline(*filtered), (QStringList{"proj/", "  docs/", "    deep/", "      readme.md"}));
        // Expansion is unchanged: deep is folded, so the match is not a row yet.
        QCOMPARE(model.rows()->rowCount(), 3);
        model.setSearchQuery("nothing");
        QVERIFY(!model.hasFilteredRoot());
        QVERIFY(model.hasRoot());
        model.setSearchQuery("");
        QCOMPARE(model.rows()->rowCount(), 5);

        // A reload keeps open folders open.
        model.refresh();
        QVERIFY(finished.wait());
        QCOMPARE(model.rows()->rowCount(), 5);
    }

    void iconTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        QTest::newRow("xcodeproj folder") << "App.xcodeproj" << true << "folder.fill" << "yellow";
        QTest::newRow("JPG") << "Photo.JPG" << false << "photo" << "pink";
        QTest::newRow("webp") << "a.webp" << false << "photo" << "pink";
        QTest::newRow("Makefile") << "Makefile" << false << "doc" << "gray";
        QTest::newRow("rs") << "lib.rs" << false << "gearshape" << "orange";
    }
    void iconTable()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        FileTreeNode node;
        node.name = name;
        node.isDirectory = folder;
        QCOMPARE(node.iconName(), icon);
        QCOMPARE(node.iconColorName(), color);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Asked by unreadableFolderUnderAnotherUser: print the tree of one folder.
    if (argc == 3 && qstrcmp(argv[1], "--outline") == 0) {
        const auto tree = ProjectTreeBuilder::build(QString::fromLocal8Bit(argv[2]), {});
        QTextStream(stdout) << (tree ? outline(*tree).join(u'\n') : QStringLiteral("none")) << Qt::endl;
        return 0;
    }
    // Asked by anUnreadableProjectFolderSaysWhy: what the explorer says of one folder.
    if (argc == 3 && qstrcmp(argv[1], "--read-failure") == 0) {
        ProjectViewModel model;
        QSignalSpy finished(&model, &ProjectViewModel::loadFinished);
        model.loadDirectory(QString::fromLocal8Bit(argv[2]));
        finished.wait(10000);
        QTextStream(stdout) << (model.readFailure().isEmpty() ? QStringLiteral("readable") : model.readFailure()) << Qt::endl;
        return 0;
    }
    TestProjectTree test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_project_tree.moc"
