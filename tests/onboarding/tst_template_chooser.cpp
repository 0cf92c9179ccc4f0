// The template chooser's rules without a window: card and detail texts, the
// recommended template, the pages and their moves, the waitlist sheet's form
// and its request against a waitlist service on loopback.
#include "WaitlistServer.h"
#include "onboarding/TemplateCardText.h"
#include "onboarding/TemplateChooserModel.h"
#include "onboarding/WaitlistRequest.h"
#include "ui/theme/ThemeTokens.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
using Page = TemplateChooserModel::Page;
using SubmitState = WaitlistSheetModel::SubmitState;

namespace {

TemplateManifest manifest(const QString& id, const QString& name = {})
{
    TemplateManifest m;
    m.id = id;
    m.name = name.isEmpty() ? id : name;
    m.description = QStringLiteral("About ") + id;
    m.icon = QStringLiteral("building.2");
    return m;
}

TemplateManifest withStats(TemplateManifest m, qint64 departments, qint64 agents, qint64 routines)
{
    m.stats = TemplateStats{departments, agents, routines};
    return m;
}

TemplateManifest comingSoon(TemplateManifest m)
{
    m.comingSoon = true;
    return m;
}

QList<TemplateManifest> manifests(const QStringList& ids)
{
    QList<TemplateManifest> list;
    for (const QString& id : ids)
        list.append(manifest(id));
    return list;
}

} // namespace

class TemplateChooserTest : public QObject {
    Q_OBJECT

private slots:
    void badgeText_data()
    {
        QTest::addColumn<TemplateManifest>("manifest");
        QTest::addColumn<QString>("badge");
        QTest::newRow("coming soon with counts") << comingSoon(withStats(manifest("a"), 4, 9, 2)) << "Coming Soon";
        QTest::newRow("one department") << withStats(manifest("a"), 1, 2, 0) << "1 dept";
        QTest::newRow("no department") << withStats(manifest("a"), 0, 0, 0) << "0 depts";
        QTest::newRow("twelve departments") << withStats(manifest("a"), 12, 30, 1) << "12 depts";
        QTest::newRow("no stats") << manifest("a") << "";
    }
    void badgeText()
    {
        QFETCH(TemplateManifest, manifest);
        QFETCH(QString, badge);
        QCOMPARE(templateCardBadge(manifest), badge);
    }

    void cardAndDetailTexts()
    {
        TemplateManifest m = manifest("a");
        QCOMPARE(templateCardTags(m), QStringList());
        m.tags = QStringList{"t1", "t2", "t3", "t4", "t5", "t6"};
        QCOMPARE(templateCardTags(m), (QStringList{"t1", "t2", "t3", "t4"}));
        m.tags = QStringList{"only"};
        QCOMPARE(templateCardTags(m), QStringList{"only"});

        QCOMPARE(recommendedCountsLine(m), QString());
        QCOMPARE(recommendedCountsLine(withStats(m, 3, 12, 7)), QStringLiteral("3 departments \u00b7 12 agents"));

        QCOMPARE(templateAuthorLine(m), QString());
        m.author = QStringLiteral("Ann");
        QCOMPARE(templateAuthorLine(m), QStringLiteral("by Ann"));

        QCOMPARE(departmentAgentCountText(std::nullopt), QString());
        QCOMPARE(departmentAgentCountText(0), QString());
        QCOMPARE(departmentAgentCountText(1), QStringLiteral("1 agent"));
        QCOMPARE(departmentAgentCountText(3), QStringLiteral("3 agents"));
    }

    void countCells()
    {
        QCOMPARE(templateCountCells(manifest("a")).size(), 0);
        const QList<TemplateCountCell> noRoutines = templateCountCells(withStats(manifest("a"), 2, 5, 0));
        QCOMPARE(noRoutines, (QList<TemplateCountCell>{{"Departments", 2}, {"Agents", 5}}));
        const QList<TemplateCountCell> all = templateCountCells(withStats(manifest("a"), 2, 5, 3));
        QCOMPARE(all, (QList<TemplateCountCell>{{"Departments", 2}, {"Agents", 5}, {"Routines", 3}}));
    }

    void recommendedTemplate_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QStringList() << -1;
        QTest::newRow("one, any id") << QStringList{"sales"} << 0;
        QTest::newRow("media in the middle") << QStringList{"sales", "velmo-media", "ops"} << 1;
        QTest::newRow("letter case differs") << QStringList{"sales", "Velmo-Media"} << 0;
    }
    void recommendedTemplate()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, expected);
        const auto index = recommendedTemplateIndex(manifests(ids));
        QCOMPARE(index ? int(*index) : -1, expected);
    }

    void galleryRowsAndAccent()
    {
        QCOMPARE(templateGalleryRowCount(0), 0);
        QCOMPARE(templateGalleryRowCount(1), 1);
        QCOMPARE(templateGalleryRowCount(4), 2);
        QCOMPARE(templateGalleryRowCount(5), 3);

        TemplateManifest m = manifest("a");
        QCOMPARE(templateAccentColor(m), tokens::systemBlue());
        m.accentColor = QStringLiteral(" #FF8000 ");
        QCOMPARE(templateAccentColor(m), QColor(255, 128, 0));
        m.accentColor = QStringLiteral("#F80");
        QCOMPARE(templateAccentColor(m), tokens::systemBlue());
    }

    void pagesMoveThroughViewState()
    {
        TemplateChooserModel chooser;
        QAbstractItemModelTester cardTester(chooser.cards());
        chooser.setTemplates(manifests({"sales", "velmo-media", "ops"}));
        QCOMPARE(chooser.page(), Page::recommended);
        QCOMPARE(chooser.recommendedId(), QStringLiteral("velmo-media"));
        QVERIFY(chooser.canBrowseAll());
        QVERIFY(chooser.galleryHasBack());

        QSignalSpy chosen(&chooser, &TemplateChooserModel::templateChosen);
        chooser.chooseRecommended();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("velmo-media"));
        QCOMPARE(chooser.page(), Page::recommended);

        chooser.browseAll();
        QCOMPARE(chooser.page(), Page::gallery);
        chooser.tapCard(QStringLiteral("ops"));
        QCOMPARE(chooser.page(), Page::detail);
        QCOMPARE(chooser.detailName(), QStringLiteral("ops"));
        chooser.chooseDetailTemplate();
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("ops"));
        chooser.closeDetail();
        QCOMPARE(chooser.page(), Page::gallery);
        chooser.closeGallery();
        QCOMPARE(chooser.page(), Page::recommended);

        // An id that names no template is passed over.
        chooser.showDetail(QStringLiteral("missing"));
        QCOMPARE(chooser.page(), Page::recommended);
        QCOMPARE(chooser.detailName(), QString());
    }

    void galleryByDefaultHasNoBackAndNoRecommendedPage()
    {
        TemplateChooserModel chooser;
        chooser.setShowGalleryByDefault(true);
        chooser.setTemplates(manifests({"one"}));
        QCOMPARE(chooser.page(), Page::gallery);
        QVERIFY(!chooser.galleryHasBack());
        QVERIFY(!chooser.canBrowseAll());
        chooser.closeGallery();
        QCOMPARE(chooser.page(), Page::gallery);
    }

    void emptyListShowsHeaderOnly()
    {
        TemplateChooserModel chooser;
        chooser.setTemplates({});
        QCOMPARE(chooser.page(), Page::recommended);
        QVERIFY(!chooser.hasRecommended());
        QVERIFY(!chooser.canBrowseAll());
        QSignalSpy chosen(&chooser, &TemplateChooserModel::templateChosen);
        chooser.chooseRecommended();
        QCOMPARE(chosen.size(), 0);
    }

    void detailShowsDepartmentsAndFallsBackWhenItsTemplateGoes()
    {
        TemplateChooserModel chooser;
        QAbstractItemModelTester departmentTester(chooser.departments());
        TemplateManifest shop = withStats(manifest("shop", "Shop"), 2, 4, 0);
        shop.tags = QStringList{"a", "b", "c", "d", "e", "f"};
        shop.departments = QList<DepartmentPreview>{{"ops", "Operations", {}, 1, {}}, {"mkt", "Marketing", {}, {}, {}}};
        chooser.setTemplates({manifest("first"), shop});
        chooser.showDetail(QStringLiteral("shop"));
        QCOMPARE(chooser.detailTags().size(), 6);
        QCOMPARE(chooser.detailCountCells().size(), 2);
        QCOMPARE(chooser.departments()->rowCount(), 2);
        const QModelIndex first = chooser.departments()->index(0);
        QCOMPARE(first.data(DepartmentPreviewListModel::NameRole).toString(), QStringLiteral("Operations"));
        QCOMPARE(first.data(DepartmentPreviewListModel::AgentCountTextRole).toString(), QStringLiteral("1 agent"));
        QCOMPARE(chooser.departments()->index(1).data(DepartmentPreviewListModel::AgentCountTextRole).toString(),
                 QString());

        QSignalSpy pages(&chooser, &TemplateChooserModel::pageChanged);
        chooser.setTemplates({manifest("first")});
        QCOMPARE(chooser.page(), Page::recommended);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(chooser.departments()->rowCount(), 0);
    }

    void cardsCarryTheirTexts()
    {
        TemplateChooserModel chooser;
        TemplateManifest soon = comingSoon(withStats(manifest("soon", "Soon"), 3, 3, 3));
        soon.tags = QStringList{"1", "2", "3", "4", "5"};
        chooser.setTemplates({soon, withStats(manifest("ok"), 1, 1, 0)});
        const QModelIndex card = chooser.cards()->index(0);
        QCOMPARE(card.data(TemplateCardListModel::BadgeRole).toString(), QStringLiteral("Coming Soon"));
        QCOMPARE(card.data(TemplateCardListModel::TagsRole).toStringList().size(), 4);
        QVERIFY(card.data(TemplateCardListModel::ComingSoonRole).toBool());
        QCOMPARE(chooser.cards()->index(1).data(TemplateCardListModel::BadgeRole).toString(), QStringLiteral("1 dept"));
    }

    void comingSoonCardOpensAFreshWaitlist()
    {
        TemplateChooserModel chooser;
        chooser.setShowGalleryByDefault(true);
        chooser.setTemplates({comingSoon(manifest("soon", "Studio")), manifest("ok")});
        chooser.tapCard(QStringLiteral("soon"));
        QCOMPARE(chooser.page(), Page::gallery);
        QVERIFY(chooser.waitlist());
        QCOMPARE(chooser.waitlist()->templateName(), QStringLiteral("Studio"));
        QVERIFY(chooser.waitlist()->descriptionText().startsWith(QStringLiteral("Studio is coming soon.")));
        chooser.waitlist()->setEmail(QStringLiteral("a@b.c"));
        chooser.waitlist()->close();
        QVERIFY(!chooser.waitlist());
        chooser.tapCard(QStringLiteral("soon"));
        QCOMPARE(chooser.waitlist()->email(), QString());
        QCOMPARE(chooser.waitlist()->state(), SubmitState::idle);
        QCOMPARE(chooser.page(), Page::gallery);
    }

    void waitlistBody()
    {
        QCOMPARE(WaitlistRequest::normalizedEmail(QStringLiteral(" \tAnn@Example.COM \t")),
                 QStringLiteral("ann@example.com"));
        QCOMPARE(WaitlistRequest::normalizedEmail(QStringLiteral("a@b\n ")), QStringLiteral("a@b\n"));
        const QJsonObject body = QJsonDocument::fromJson(WaitlistRequest::body(QStringLiteral(" X@Y.z"))).object();
        QCOMPARE(body.value("email").toString(), QStringLiteral("x@y.z"));
        QCOMPARE(body.value("source").toString(), QStringLiteral("desktop"));
        QCOMPARE(body.size(), 2);
        const QNetworkRequest request = WaitlistRequest::request(WaitlistRequest::defaultEndpoint(), 60000);
        QCOMPARE(request.transferTimeout(), 60000);
        QCOMPARE(request.url().path(), QStringLiteral("/api/waitlist"));
    }

    void joinNeedsAnAtSign()
    {
        WaitlistSheetModel sheet(QStringLiteral("Studio"), nullptr, QUrl(), 1000);
        QVERIFY(!sheet.canJoin());
        sheet.setEmail(QStringLiteral("ann.example.com"));
        QVERIFY(!sheet.canJoin());
        sheet.join();
        QCOMPARE(sheet.state(), SubmitState::idle);
        sheet.setEmail(QStringLiteral("ann@example.com"));
        QVERIFY(sheet.canJoin());
    }

    void submitAgainstService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<SubmitState>("outcome");
        QTest::newRow("201") << 201 << false << SubmitState::success;
        QTest::newRow("409") << 409 << false << SubmitState::error;
        QTest::newRow("500") << 500 << false << SubmitState::error;
        QTest::newRow("no answer") << 200 << true << SubmitState::error;
    }
    void submitAgainstService()
    {
        QFETCH(int, status);
        QFETCH(bool, silent);
        QFETCH(SubmitState, outcome);
        test::WaitlistServer server;
        server.setStatus(status);
        server.setSilent(silent);
        QNetworkAccessManager network;
        WaitlistSheetModel sheet(QStringLiteral("Studio"), &network, server.url(), 300);
        sheet.setEmail(QStringLiteral("  Ann@Example.com"));
        sheet.join();
        QCOMPARE(sheet.state(), SubmitState::loading);
        QVERIFY(!sheet.canJoin());
        QTRY_VERIFY_WITH_TIMEOUT(sheet.state() != SubmitState::loading, 5000);
        QCOMPARE(sheet.state(), outcome);
        QCOMPARE(sheet.email(), QStringLiteral("  Ann@Example.com"));
        QCOMPARE(server.requestLines().value(0), QByteArrayLiteral("POST /api/waitlist HTTP/1.1"));
        QCOMPARE(server.contentTypes().value(0), QByteArrayLiteral("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(server.bodies().value(0)).object();
        QCOMPARE(body.value("email").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(body.value("source").toString(), QStringLiteral("desktop"));
    }

    void errorThenRetrySucceeds()
    {
        test::WaitlistServer server;
        server.setStatus(500);
        QNetworkAccessManager network;
        WaitlistSheetModel sheet(QStringLiteral("Studio"), &network, server.url(), 2000);
        sheet.setEmail(QStringLiteral("ann@example"));
        sheet.join();
        QTRY_COMPARE(sheet.state(), SubmitState::error);
        QVERIFY(sheet.showsError());
        QVERIFY(sheet.canJoin());
        server.setStatus(200);
        sheet.setEmail(QStringLiteral("ann@example.com"));
        sheet.join();
        QVERIFY(!sheet.showsError());
        QTRY_COMPARE(sheet.state(), SubmitState::success);
        QCOMPARE(server.requestCount(), 2);
    }

    void closingWhileLoadingIsHarmless()
    {
        test::WaitlistServer server;
        TemplateChooserModel chooser;
        chooser.setWaitlistEndpoint(server.url());
        chooser.setWaitlistTimeout(2000);
        chooser.setTemplates({comingSoon(manifest("soon"))});
        chooser.tapCard(QStringLiteral("soon"));
        chooser.waitlist()->setEmail(QStringLiteral("a@b"));
        chooser.waitlist()->join();
        chooser.closeWaitlist();
        QTRY_COMPARE(server.requestCount(), 1);
        QTest::qWait(50);
        QVERIFY(!chooser.waitlist());
    }
};

QTEST_MAIN(TemplateChooserTest)
#include "tst_template_chooser.moc"
