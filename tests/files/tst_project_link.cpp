// Relative links of chat text resolved against the project: only a regular
// file inside the project folder opens, in the file viewer.
#include "files/ProjectLink.h"
#include "platform/FileOpener.h"
#include "rendering/MarkdownLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestProjectLink : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_project;

    void write(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

private slots:
    void initTestCase()
    {
        // <root>/proj holds the files; <root>/proj-old and <root>/outside lie beside it.
        m_project = m_root.filePath("proj");
        write(m_project + "/docs/readme.md");
        write(m_project + "/notes two.md");
        write(m_root.filePath("proj-old/x.md"));
        write(m_root.filePath("outside/secret.txt"));
        QVERIFY(QFile::link(m_root.filePath("outside"), m_project + "/link-out"));
        QVERIFY(QFile::link(m_project + "/docs/readme.md", m_project + "/readme-link.md"));
    }

    void resolvesInsideTheProjectOnly_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("file"); // relative to the project; empty: none

        QTest::newRow("a project file") << "docs/readme.md" << "docs/readme.md";
        QTest::newRow("with a dot folder") << "./docs/readme.md" << "docs/readme.md";
        QTest::newRow("up and back in") << "docs/../docs/readme.md" << "docs/readme.md";
        QTest::newRow("with a fragment") << "docs/readme.md#setup" << "docs/readme.md";
        QTest::newRow("percent-encoded space") << "notes%20two.md" << "notes two.md";
        QTest::newRow("a link to a project file") << "readme-link.md" << "docs/readme.md";
        QTest::newRow("up out of the project") << "../outside/secret.txt" << "";
        QTest::newRow("a sibling sharing the prefix") << "../proj-old/x.md" << "";
        QTest::newRow("through a link that leads out") << "link-out/secret.txt" << "";
        QTest::newRow("a folder") << "docs" << "";
        QTest::newRow("a missing file") << "docs/missing.md" << "";
        QTest::newRow("an absolute path") << "/etc/passwd" << "";
        QTest::newRow("a file address") << "file:///etc/passwd" << "";
        QTest::newRow("a web address") << "https://example.org/docs/readme.md" << "";
        QTest::newRow("a host-relative address") << "//example.org/docs/readme.md" << "";
        QTest::newRow("empty") << "" << "";
    }

    void resolvesInsideTheProjectOnly()
    {
        QFETCH(QString, link);
        QFETCH(QString, file);
        const std::optional<QString> resolved = ProjectLink::resolve(link, m_project);
        if (file.isEmpty())
            QCOMPARE(resolved, std::nullopt);
        else
            QCOMPARE(resolved, std::optional<QString>(QFileInfo(m_project + '/' + file).canonicalFilePath()));
    }

    // The chat's link handler hands relative links to the project's viewer and
    // never a file address or a script.
    void chatLinksOpenProjectFilesInTheViewer()
    {
        QStringList opened;
        FileOpener::setHandler([&](const QString& path) { opened.append(path); });
        MarkdownLinks::setLocalLinkOpener([this](const QString& link) { return ProjectLink::open(link, m_project); });
        MarkdownLinks links;
        QVERIFY(links.open("docs/readme.md"));
        QVERIFY(!links.open("../outside/secret.txt"));
        QVERIFY(!links.open("file:///etc/passwd"));
        QVERIFY(!links.open("javascript:alert(1)"));
        QCOMPARE(opened, QStringList{QFileInfo(m_project + "/docs/readme.md").canonicalFilePath()});
        MarkdownLinks::setLocalLinkOpener({});
        FileOpener::setHandler({});
        QVERIFY(!links.open("docs/readme.md"));
    }
};

QTEST_GUILESS_MAIN(TestProjectLink)
#include "tst_project_link.moc"
