// The browser-weft integrations of the overview: the loader, the folder watch
// driven by a real child process, and the confirmed delete to the Trash as
// trash-cli sees it.
#include "organization/ui/FakeOverviewEnvironment.h"
#include "organization/ui/OrganizationOverviewViewModel.h"
#include "organization/ui/InternetDate.h"
#include "organization/ui/SiteIntegrationLoader.h"
#include "organization/ui/WeftFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

class TestSiteIntegrations : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString org() const { return m_dir->filePath("org"); }
    QString weft() const { return browserWeftFolder(org()); }

    std::unique_ptr<OrganizationOverviewViewModel> openModel(FakeOverviewEnvironment& env)
    {
        Template t;
        t.name = "Org";
        t.sourcePath = org();
        env.setOrganization(t);
        auto model = std::make_unique<OrganizationOverviewViewModel>();
        model->setFileOpener([](const QString&) {});
        model->setEnvironment(&env);
        QSignalSpy loaded(model.get(), &OrganizationOverviewViewModel::integrationsLoaded);
        model->toggleNode("org/integrations");
        if (!loaded.wait(5000))
            return nullptr;
        return model;
    }

    // Runs a Node script that writes files below the organization folder.
    static void runNode(const QString& script, const QString& cwd)
    {
        QProcess node;
        node.setWorkingDirectory(cwd);
        node.start("node", {"-e", script});
        QVERIFY2(node.waitForFinished(10000), "node did not finish");
        QCOMPARE(node.exitCode(), 0);
    }

    static QString jsString(const QString& text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    // A script that writes one file, making its folders first.
    static QString nodeWrite(const QString& relativePath, const QByteArray& bytes)
    {
        return QStringLiteral("const fs = require('fs'), path = require('path'); const p = %1;"
                              "fs.mkdirSync(path.dirname(p), {recursive: true}); fs.writeFileSync(p, %2);")
            .arg(jsString(relativePath), jsString(QString::fromUtf8(bytes)));
    }

    static QStringList domains(const OrganizationOverviewViewModel& model)
    {
        QStringList out;
        for (const SiteIntegration& s : model.integrations().value_or(QList<SiteIntegration>()))
            out << s.id;
        return out;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(org());
    }

    void loaderReadsSitesAndFlows()
    {
        QVERIFY(writeWeftFile(weft() + "/sites/b.json", siteMapJson("b.com")));
        QVERIFY(writeWeftFile(weft() + "/sites/a.json", siteMapJson("z.com")));
        QVERIFY(writeWeftFile(weft() + "/sites/caps.JSON", siteMapJson("caps.com")));
        QVERIFY(writeWeftFile(weft() + "/sites/.hidden.json", siteMapJson("hidden.com")));
        QVERIFY(writeWeftFile(weft() + "/sites/broken.json", "{"));
        QVERIFY(writeWeftFile(weft() + "/flows/x/deep/b.com.json", flowJson("b.com", "f1")));
        QVERIFY(writeWeftFile(weft() + "/flows/B.com.json", flowJson("b.com", "f2")));
        QVERIFY(writeWeftFile(weft() + "/flows/.hid/b.com.json", flowJson("b.com", "f3")));
        const auto list = loadSiteIntegrations(org());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, "b.com");
        QCOMPARE(list[1].id, "z.com");
        QCOMPARE(list[0].flows.size(), 1);
        QCOMPARE(list[0].flows[0].id, "f1");
        QCOMPARE(list[0].flowFileURLs, QStringList{weft() + "/flows/x/deep/b.com.json"});
        QVERIFY(list[1].flows.isEmpty());
    }

    void internetDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("utc") << "2025-03-14T09:00:00Z" << true;
        QTest::newRow("fraction and offset") << "2025-03-14T09:00:00.250+02:00" << true;
        QTest::newRow("zone-less") << "2025-03-14T09:00:00" << false;
        QTest::newRow("date only") << "2025-03-14" << false;
        QTest::newRow("trailing line") << "2025-03-14T09:00:00Z\n" << false;
        QTest::newRow("month 13") << "2025-13-14T09:00:00Z" << false;
    }

    void internetDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(parseInternetDateTime(text).has_value(), valid);
    }

    // The rows of an opened site: counts, the Updated line (raw when not a
    // strict date-time), the last ten heals with selectors cut at 20 characters.
    void siteRows()
    {
        QByteArray site = siteMapJson("a.com", "2025-03-14");
        QByteArray history = "[";
        for (int i = 1; i <= 12; ++i)
            history += QStringLiteral(R"(%1{"old_selector":"%2","new_selector":"#n%3","healed_at":"t%3"%4})")
                           .arg(i > 1 ? "," : "", i == 12 ? QString(21, 'x') : QString(20, 'y'))
                           .arg(i)
                           .arg(i == 11 ? R"(,"reason":"Moved")" : "")
                           .toUtf8();
        site.replace(R"("selector_history":[])", R"("selector_history":)" + history + "]");
        QVERIFY(writeWeftFile(weft() + "/sites/a.json", site));
        FakeOverviewEnvironment env;
        auto model = openModel(env);
        QVERIFY(model);
        model->toggleNode("org/integration/a.com");
        model->toggleNode("org/integration/a.com/history");
        QStringList titles;
        QTRY_VERIFY((titles = [&] {
            QStringList out;
            for (int i = 0; i < model->rowModel()->rowCount(); ++i)
                out << model->rowModel()->data(model->rowModel()->index(i), OrgTreeListModel::RowRole).toMap()["title"].toString();
            return out;
        }()).contains("Heal History"));
        QVERIFY(titles.contains("1 pages, 2 selectors"));
        QVERIFY(titles.contains("Updated 2025-03-14"));
        const int first = int(titles.indexOf("Heal History")) + 1;
        QCOMPARE(titles.size() - first, 10);
        QCOMPARE(titles[first], "Selector healed: " + QString(20, 'y') + " → #n3");
        QCOMPARE(titles[titles.size() - 2], "Moved: " + QString(20, 'y') + " → #n11");
        QCOMPARE(titles.last(), "Selector healed: " + QString(20, 'x') + "... → #n12");
    }

    void legacyFolderIsMoved()
    {
        const QString legacy = org() + "/coordination/knowledge/golden-weft";
        QVERIFY(writeWeftFile(legacy + "/sites/a.json", siteMapJson("a.com")));
        QCOMPARE(loadSiteIntegrations(org()).size(), 1);
        QVERIFY(!QFileInfo::exists(legacy));
        QVERIFY(QFileInfo::exists(weft() + "/sites/a.json"));
    }

    // A Node child writes ten times in half a second: one reload; a .txt file
    // none; a new flow folder and a browser-weft folder made after the watch
    // started are both seen.
    void watchFollowsChildWrites()
    {
        FakeOverviewEnvironment env;
        auto model = openModel(env);
        QVERIFY(model);
        QVERIFY(domains(*model).isEmpty());
        QVERIFY(model->isWatchingBrowserWeft());
        QSignalSpy loads(model.get(), &OrganizationOverviewViewModel::integrationsLoaded);

        // The feature folder appears after the start.
        runNode(nodeWrite("coordination/knowledge/browser-weft/sites/a.json", siteMapJson("a.com")), org());
        QTRY_COMPARE_WITH_TIMEOUT(domains(*model), QStringList{"a.com"}, 6000);
        loads.clear();

        const QString burst = QStringLiteral(R"(
            const fs = require('fs'); let i = 0;
            const site = fs.readFileSync('coordination/knowledge/browser-weft/sites/a.json', 'utf8');
            const t = setInterval(() => {
                fs.writeFileSync('coordination/knowledge/browser-weft/sites/a.json', site);
                if (++i === 10) clearInterval(t);
            }, 50);
        )");
        runNode(burst, org());
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, 6000);
        QTest::qWait(2500);
        QCOMPARE(loads.size(), 1);

        loads.clear();
        runNode("require('fs').writeFileSync('coordination/knowledge/browser-weft/sites/notes.txt', 'x')", org());
        QTest::qWait(2500);
        QCOMPARE(loads.size(), 0);

        runNode(nodeWrite("coordination/knowledge/browser-weft/flows/new-site/a.com.json", flowJson("a.com", "new-flow")),
                org());
        QTRY_VERIFY_WITH_TIMEOUT(model->integrations() && model->integrations()->size() == 1
                                     && model->integrations()->at(0).flows.size() == 1,
                                 6000);
    }

    // Both files land in the Trash with their true origins, as trash-cli lists them.
    void deleteMovesFilesToTheTrash()
    {
        if (QStandardPaths::findExecutable("trash-list").isEmpty())
            QSKIP("trash-cli is not installed");
        const QString data = m_dir->filePath("data");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        QVERIFY(writeWeftFile(weft() + "/sites/a.json", siteMapJson("a.com")));
        QVERIFY(writeWeftFile(weft() + "/flows/a/a.com.json", flowJson("a.com", "f1")));
        FakeOverviewEnvironment env;
        auto model = openModel(env);
        QVERIFY(model);
        QCOMPARE(domains(*model), QStringList{"a.com"});

        model->requestDeleteIntegration(weft() + "/sites/a.json");
        QVERIFY(model->deleteConfirmationOpen());
        QVERIFY(model->deleteConfirmationTitle().contains("a.com"));
        QVERIFY(model->deleteConfirmationText().contains("sites/a.json"));
        QVERIFY(model->deleteConfirmationText().contains("flows/a/a.com.json"));
        QVERIFY(QFileInfo::exists(weft() + "/sites/a.json")); // nothing goes before the answer
        model->confirmDeleteIntegration();
        QVERIFY(!model->deleteConfirmationOpen());
        QVERIFY(model->integrationError().isEmpty());
        QVERIFY(domains(*model).isEmpty());
        QVERIFY(!QFileInfo::exists(weft() + "/sites/a.json"));
        QVERIFY(!QFileInfo::exists(weft() + "/flows/a")); // the emptied flow folder went too

        QProcess list;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", data);
        list.setProcessEnvironment(environment);
        list.start("trash-list", {});
        QVERIFY(list.waitForFinished(10000));
        const QString out = QString::fromUtf8(list.readAllStandardOutput());
        QVERIFY2(out.contains(weft() + "/sites/a.json"), qPrintable(out));
        QVERIFY2(out.contains(weft() + "/flows/a/a.com.json"), qPrintable(out));
        qunsetenv("XDG_DATA_HOME");
    }

    // Two site maps of one domain: deleting one keeps the flows the other uses;
    // a link pointing out of browser-weft is left alone and the failure is shown.
    void deleteKeepsSharedFlowsAndLinks()
    {
        qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
        const QString outside = m_dir->filePath("outside.json");
        QVERIFY(writeWeftFile(outside, flowJson("b.com", "out")));
        QVERIFY(writeWeftFile(weft() + "/sites/a1.json", siteMapJson("a.com")));
        QVERIFY(writeWeftFile(weft() + "/sites/a2.json", siteMapJson("a.com")));
        QVERIFY(writeWeftFile(weft() + "/flows/a.com.json", flowJson("a.com", "shared")));
        QVERIFY(writeWeftFile(weft() + "/sites/b.json", siteMapJson("b.com")));
        QDir().mkpath(weft() + "/flows/b");
        QVERIFY(QFile::link(outside, weft() + "/flows/b/b.com.json"));
        FakeOverviewEnvironment env;
        auto model = openModel(env);
        QVERIFY(model);
        QCOMPARE(domains(*model), (QStringList{"a.com", "a.com", "b.com"}));

        model->requestDeleteIntegration(weft() + "/sites/a1.json");
        QVERIFY(!model->deleteConfirmationText().contains("flows/a.com.json"));
        model->confirmDeleteIntegration();
        QCOMPARE(domains(*model), QStringList{"b.com"});
        QVERIFY(!QFileInfo::exists(weft() + "/sites/a1.json"));
        QVERIFY(QFileInfo::exists(weft() + "/sites/a2.json"));
        QVERIFY(QFileInfo::exists(weft() + "/flows/a.com.json"));

        model->requestDeleteIntegration(weft() + "/sites/b.json");
        model->confirmDeleteIntegration();
        QVERIFY(QFileInfo(weft() + "/flows/b/b.com.json").isSymLink());
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(model->integrationError().contains("b.com.json"));
        model->dismissIntegrationError();
        QVERIFY(model->integrationError().isEmpty());
        qunsetenv("XDG_DATA_HOME");
    }

    void cancelledDeleteKeepsFiles()
    {
        QVERIFY(writeWeftFile(weft() + "/sites/a.json", siteMapJson("a.com")));
        FakeOverviewEnvironment env;
        auto model = openModel(env);
        QVERIFY(model);
        model->performIntegrationAction(weft() + "/sites/a.json", "deleteIntegration", {});
        QVERIFY(model->deleteConfirmationOpen());
        model->cancelDeleteIntegration();
        QVERIFY(!model->deleteConfirmationOpen());
        QVERIFY(QFileInfo::exists(weft() + "/sites/a.json"));
        QCOMPARE(domains(*model), QStringList{"a.com"});
    }
};

QTEST_GUILESS_MAIN(TestSiteIntegrations)
#include "tst_site_integrations.moc"
