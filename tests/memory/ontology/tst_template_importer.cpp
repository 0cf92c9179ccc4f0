#include "OntologyFixtures.h"
#include "memory/ontology/TemplateOntologyImporter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

Q_DECLARE_METATYPE(velmo::TemplateImportError::Kind)

namespace {

QStringList s_lines;
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    s_lines.append(message);
}

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray entityDocument(const QString& name)
{
    return entityType(name, {textAttribute("title", true)}).encode().value();
}

QByteArray relationDocument(const QString& name)
{
    return relationType(name, {{"paper", "paper"}}).encode().value();
}

} // namespace

class TestTemplateImporter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString folder(const QString& name) const { return m_root.filePath(name); }

private slots:
    void init()
    {
        s_lines.clear();
        qInstallMessageHandler(collect);
    }

    void cleanup() { qInstallMessageHandler(nullptr); }

    void importsKeptFilesOnly()
    {
        const QString dir = folder("kept/_ontology");
        write(dir + "/entity-types/a.json", entityDocument("paper"));
        write(dir + "/entity-types/_notes.json", "not json at all");
        write(dir + "/entity-types/notes.txt", "ignored");
        write(dir + "/entity-types/b.JSON", "ignored too");
        write(dir + "/entity-types/wrong.json", entityDocument("document"));
        write(dir + "/relation-types/cites.json", relationDocument("cites"));

        auto imported = TemplateOntologyImporter::importOntology("research", dir);
        QVERIFY2(imported.ok(), imported.ok() ? "" : qPrintable(describe(imported.error())));
        const Ontology layer = imported.value();
        QCOMPARE(layer.id, QStringLiteral("template:research"));
        QCOMPARE(layer.version, QStringLiteral("1.0.0"));
        QCOMPARE(layer.extends, std::optional<QString>("builtin"));
        QCOMPARE(layer.provenance.addedBy, ProvenanceSource::templateNamed("research"));
        QCOMPARE(layer.entityTypes.keys(), (QStringList{"document", "paper"}));
        QCOMPARE(layer.relationTypes.keys(), QStringList{"cites"});
        QCOMPARE(layer.entityTypes.value("paper"), entityType("paper", {textAttribute("title", true)}));
        QCOMPARE(s_lines, QStringList{"[Memory] template-importer: imported research — 2 entity type(s), 1 relation type(s)"});
    }

    void sameNameCountsOnce()
    {
        const QString dir = folder("dupes/_ontology");
        write(dir + "/entity-types/one.json", entityDocument("paper"));
        write(dir + "/entity-types/two.json", entityDocument("paper"));
        auto imported = TemplateOntologyImporter::importOntology("dupes", dir);
        QCOMPARE(imported.value().entityTypes.size(), 1);
        QVERIFY(s_lines.last().endsWith("— 1 entity type(s), 0 relation type(s)"));
    }

    void emptyFolder()
    {
        const QString dir = folder("empty/_ontology");
        QDir().mkpath(dir);
        auto imported = TemplateOntologyImporter::importOntology("empty", dir);
        QVERIFY(imported.ok());
        QVERIFY(imported.value().entityTypes.isEmpty() && imported.value().relationTypes.isEmpty());
        QCOMPARE(s_lines, QStringList{"[Memory] template-importer: imported empty — 0 entity type(s), 0 relation type(s)"});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TemplateImportError::Kind>("kind");
        QTest::addColumn<QString>("descriptionStart");
        QTest::newRow("missing folder") << "missing" << TemplateImportError::Kind::directoryNotFound
                                        << "Ontology directory not found at ";
        QTest::newRow("relation without provenance") << "noprov" << TemplateImportError::Kind::decodeFailed
                                                     << "Failed to decode cites.json: Missing required key at `provenance`.";
        QTest::newRow("folder named x.json") << "dirfile" << TemplateImportError::Kind::decodeFailed
                                             << "Failed to decode x.json: ";
        QTest::newRow("plain file as subfolder") << "plainfile" << TemplateImportError::Kind::listingFailed
                                                 << "Could not list ";
        QTest::newRow("linked file") << "linkfile" << TemplateImportError::Kind::decodeFailed
                                     << "Failed to decode linked.json: symbolic links are not followed";
        QTest::newRow("linked subfolder") << "linkdir" << TemplateImportError::Kind::listingFailed << "Could not list ";
        QTest::newRow("file over 1 MiB") << "large" << TemplateImportError::Kind::decodeFailed
                                         << "Failed to decode big.json: file is larger than 1 MiB";
        QTest::newRow("malformed json") << "malformed" << TemplateImportError::Kind::decodeFailed
                                        << "Failed to decode bad.json: Malformed JSON";
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(TemplateImportError::Kind, kind);
        QFETCH(QString, descriptionStart);
        const QString dir = folder(name + "/_ontology");
        const QString outside = folder(name + "/outside");
        if (name == "noprov") {
            QJsonObject document = QJsonDocument::fromJson(relationDocument("cites")).object();
            document.remove("provenance");
            write(dir + "/relation-types/cites.json", QJsonDocument(document).toJson());
        } else if (name == "dirfile") {
            QDir().mkpath(dir + "/entity-types/x.json");
        } else if (name == "plainfile") {
            write(dir + "/entity-types", "a file");
        } else if (name == "linkfile") {
            write(outside + "/secret.json", entityDocument("paper"));
            QDir().mkpath(dir + "/entity-types");
            QVERIFY(QFile::link(outside + "/secret.json", dir + "/entity-types/linked.json"));
        } else if (name == "linkdir") {
            write(outside + "/paper.json", entityDocument("paper"));
            QDir().mkpath(dir);
            QVERIFY(QFile::link(outside, dir + "/entity-types"));
        } else if (name == "large") {
            QByteArray big = entityDocument("paper");
            big.insert(1, "\"padding\":\"" + QByteArray(1024 * 1024, 'x') + "\",");
            write(dir + "/entity-types/big.json", big);
        } else if (name == "malformed") {
            write(dir + "/entity-types/bad.json", "{\"name\":");
        }
        auto imported = TemplateOntologyImporter::importOntology(name, dir);
        QVERIFY(!imported.ok());
        QCOMPARE(imported.error().kind, kind);
        QVERIFY2(describe(imported.error()).startsWith(descriptionStart), qPrintable(describe(imported.error())));
        QVERIFY(s_lines.isEmpty());
        if (name == "missing")
            QCOMPARE(describe(imported.error()), "Ontology directory not found at " + dir);
    }

    void linkedOntologyFolderIsRefused()
    {
        const QString real = folder("realtarget");
        write(real + "/entity-types/paper.json", entityDocument("paper"));
        const QString project = folder("linkedproject");
        QDir().mkpath(project);
        QVERIFY(QFile::link(real, project + "/_ontology"));
        auto imported = TemplateOntologyImporter::importProjectOntology(project);
        QVERIFY(!imported.ok());
        QCOMPARE(imported.error().kind, TemplateImportError::Kind::listingFailed);
    }

    void projectLayersAreKeyedByFullPath()
    {
        const QString first = folder("one/shop");
        const QString second = folder("two/shop");
        write(first + "/_ontology/entity-types/order.json", entityDocument("order"));
        write(second + "/_ontology/entity-types/invoice.json", entityDocument("invoice"));
        const Ontology a = TemplateOntologyImporter::importProjectOntology(first).value();
        const Ontology b = TemplateOntologyImporter::importProjectOntology(second + "/").value();
        QCOMPARE(a.id, "template:" + QDir::cleanPath(first));
        QCOMPARE(b.id, "template:" + QDir::cleanPath(second));
        QVERIFY(a.id != b.id);
        QCOMPARE(a.provenance.addedBy, ProvenanceSource::templateNamed("shop"));
        QVERIFY(s_lines.last().startsWith("[Memory] template-importer: imported shop — 1 entity type(s)"));
    }
};

VELMO_TEST_MAIN(TestTemplateImporter)
#include "tst_template_importer.moc"
