// The analysis result's strict JSON form, tab titles and provenance text.
#include "content/AnalysisTab.h"
#include "support/CommaLocale.h"

#include <QJsonDocument>
#include <QTest>

using namespace velmo;

namespace {
const char* kScore = R"("score":{"overall":7,"dimensions":{"curiosity":1,"emotion":2,"specificity":3,"relatability":4,"platformFit":5},"strengths":[],"weaknesses":[],"suggestions":[]})";
const char* kFormula = R"("formula":{"hookType":"question","template":""})";

QByteArray result(const char* post, const char* extra = "")
{
    return QByteArray("{") + post + "," + kScore + "," + kFormula + extra + "}";
}
} // namespace

class TestHookAnalysisModel : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("empty post") << result(R"("post":{})") << true;
        QTest::newRow("no post") << (QByteArray("{") + kScore + "," + kFormula + "}") << false;
        QTest::newRow("likes as text") << result(R"("post":{"likesCount":"120"})") << true;
        QTest::newRow("likes as number") << result(R"("post":{"likesCount":120})") << false;
        QTest::newRow("null optional") << result(R"("post":{"caption":null})") << true;
        QTest::newRow("profile without isVerified") << result(R"("post":{})", R"(,"authorProfile":{"username":"a"})") << false;
        QTest::newRow("profile") << result(R"("post":{})", R"(,"authorProfile":{"username":"a","isVerified":true})") << true;
        QTest::newRow("similar formulas ignored") << result(R"("post":{})", R"(,"similarFormulas":[1,2])") << true;
        QTest::newRow("overall as text")
            << QByteArray(R"({"post":{},"score":{"overall":"7","dimensions":{"curiosity":1,"emotion":2,"specificity":3,"relatability":4,"platformFit":5},"strengths":[],"weaknesses":[],"suggestions":[]},)") + kFormula + "}"
            << false;
        QTest::newRow("formula without template")
            << (QByteArray(R"({"post":{},)") + kScore + R"(,"formula":{"hookType":"x"}})") << false;
        QTest::newRow("missing dimension")
            << QByteArray(R"({"post":{},"score":{"overall":7,"dimensions":{"curiosity":1},"strengths":[],"weaknesses":[],"suggestions":[]},)") + kFormula + "}"
            << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
    }
    void decode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto decoded = decodeHookAnalysisResult(json);
        QCOMPARE(decoded.has_value(), decodes);
        if (decoded)
            QVERIFY(decoded->similarFormulas.isEmpty());
    }

    void roundTripLeavesAbsentKeysOut()
    {
        const auto decoded = decodeHookAnalysisResult(result(R"("post":{"caption":"hi"})"));
        QVERIFY(decoded);
        const QJsonObject encoded = encodeHookAnalysisResult(*decoded);
        QVERIFY(!encoded.contains(QLatin1String("authorProfile")));
        QVERIFY(!encoded.contains(QLatin1String("similarFormulas")));
        QVERIFY(!encoded.value(QLatin1String("post")).toObject().contains(QLatin1String("url")));
        QCOMPARE(encoded.value(QLatin1String("formula")).toObject().value(QLatin1String("template")).toString(), QString());
        const auto again = decodeHookAnalysisResult(QJsonDocument(encoded).toJson());
        QVERIFY(again);
        QCOMPARE(*again->post.caption, QStringLiteral("hi"));
        QCOMPARE(again->score.dimensions.platformFit, 5.0);
    }

    void title_data()
    {
        QTest::addColumn<double>("overall");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("title");
        QTest::newRow("7.25") << 7.25 << QStringLiteral("ann") << QStringLiteral("@ann \u00B7 7.2");
        QTest::newRow("7.45") << 7.45 << QStringLiteral("ann") << QStringLiteral("@ann \u00B7 7.5");
        QTest::newRow("no author") << 7.0 << QString() << QStringLiteral("Hook \u00B7 7.0");
        QTest::newRow("empty author") << 7.0 << QStringLiteral("") << QStringLiteral("Hook \u00B7 7.0");
    }
    void title()
    {
        QFETCH(double, overall);
        QFETCH(QString, author);
        QFETCH(QString, title);
        AnalysisTab tab;
        tab.result.score.overall = overall;
        if (!author.isNull())
            tab.result.post.authorUsername = author;
        QCOMPARE(tab.title(), title);
        // A user with a comma-decimal locale still reads "7.5".
        const velmo::test::CommaLocale comma;
        QVERIFY2(comma.active(), "de_DE.UTF-8 is missing: run scripts/setup");
        QCOMPARE(tab.title(), title);
    }

    void displayText()
    {
        QCOMPARE(AnalysisProvenance({}, {}, QStringLiteral("Ada"), {}).displayText(), QStringLiteral("Ada"));
        QCOMPARE(AnalysisProvenance(QStringLiteral(""), {}, QStringLiteral("Ada"), {}).displayText(), QStringLiteral("Ada"));
        QCOMPARE(AnalysisProvenance(QStringLiteral("shop"), QStringLiteral("id"), QStringLiteral("Ada"), {}).displayText(),
            QStringLiteral("shop \u00B7 Ada"));
        QVERIFY(!AnalysisProvenance({}, QStringLiteral("id"), {}, QStringLiteral("t")).displayText());
    }

    void tabsCompareById()
    {
        AnalysisTab a{QUuid::createUuid(), {}, {}, {}};
        AnalysisTab b = a;
        b.result.score.overall = 3;
        QVERIFY(a == b);
    }
};

QTEST_GUILESS_MAIN(TestHookAnalysisModel)
#include "tst_hook_analysis_model.moc"
