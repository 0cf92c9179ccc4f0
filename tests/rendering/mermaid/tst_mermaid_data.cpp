// The theme documents, the page's result messages, the cache and the pages
// that show a diagram: everything about diagrams that needs no browser.
#include "rendering/mermaid/MermaidDocuments.h"
#include "rendering/mermaid/MermaidResult.h"
#include "rendering/mermaid/MermaidSvgCache.h"
#include "rendering/mermaid/MermaidTheme.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::LayoutStyle)

class TestMermaidData : public QObject {
    Q_OBJECT
private slots:
    void themeDocumentLayout()
    {
        const QString json = mermaidThemeJson(LayoutStyle::deepOcean);
        const QStringList lines = json.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("{"));
        QCOMPARE(lines.at(1), QStringLiteral("  \"darkMode\": true,"));
        QCOMPARE(lines.at(2), QStringLiteral("  \"background\": \"#1e2230\","));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("  \"pie7\": \"#ec4899\", \"pie8\": \"#06b6d4\""));
        QCOMPARE(lines.last(), QStringLiteral("}"));
        // darkMode, 43 colour lines and four pie lines between the braces.
        QCOMPARE(lines.size(), 1 + 1 + 43 + 4 + 1);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.size(), 1 + 43 + 8);
        const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() != QLatin1String("darkMode"))
                QVERIFY2(colour.match(it.value().toString()).hasMatch(), qPrintable(it.key()));
        }
    }

    void themeValuesByStyle_data()
    {
        QTest::addColumn<LayoutStyle>("style");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("ocean primary") << LayoutStyle::deepOcean << QStringLiteral("primaryColor") << QStringLiteral("#253050");
        QTest::newRow("glass equals ocean") << LayoutStyle::liquidGlass << QStringLiteral("taskBkgColor") << QStringLiteral("#2563eb");
        QTest::newRow("matrix today line") << LayoutStyle::matrix << QStringLiteral("todayLineColor") << QStringLiteral("#00ff66");
        QTest::newRow("snake note") << LayoutStyle::solidSnake << QStringLiteral("noteBkgColor") << QStringLiteral("#1f3a42");
        QTest::newRow("rose loop text") << LayoutStyle::roseGold << QStringLiteral("loopTextColor") << QStringLiteral("#c0a8a4");
        QTest::newRow("neutral section 2") << LayoutStyle::neutralGlass << QStringLiteral("sectionBkgColor2") << QStringLiteral("#0e0e0e");
        QTest::newRow("neutral crit border") << LayoutStyle::neutralGlass << QStringLiteral("critBorderColor") << QStringLiteral("#8a3030");
        QTest::newRow("matrix done task") << LayoutStyle::matrix << QStringLiteral("doneTaskBkgColor") << QStringLiteral("#084018");
        QTest::newRow("rose pie 3") << LayoutStyle::roseGold << QStringLiteral("pie3") << QStringLiteral("#c97878");
        QTest::newRow("snake pie 8") << LayoutStyle::solidSnake << QStringLiteral("pie8") << QStringLiteral("#207050");
        QTest::newRow("ocean edge label") << LayoutStyle::deepOcean << QStringLiteral("edgeLabelBackground") << QStringLiteral("#1e2230");
        QTest::newRow("neutral grid") << LayoutStyle::neutralGlass << QStringLiteral("gridColor") << QStringLiteral("#444444");
    }
    void themeValuesByStyle()
    {
        QFETCH(LayoutStyle, style);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        const QJsonObject object = QJsonDocument::fromJson(mermaidThemeJson(style).toUtf8()).object();
        QCOMPARE(object.value(variable).toString(), value);
    }

    void resultDecoding_data()
    {
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<MermaidResult>("expected");
        auto map = [](std::initializer_list<std::pair<const char*, QVariant>> items) {
            QVariantMap m;
            for (const auto& [key, value] : items)
                m.insert(QString::fromLatin1(key), value);
            return QVariant(m);
        };
        QTest::newRow("svg and height") << map({{"svg", "<svg/>"}, {"height", 236.0}}) << true << MermaidResult{true, "<svg/>", 236, {}};
        QTest::newRow("no height") << map({{"svg", "<svg/>"}}) << true << MermaidResult{true, "<svg/>", 80, {}};
        QTest::newRow("small height raised") << map({{"svg", "<svg/>"}, {"height", 12}}) << true << MermaidResult{true, "<svg/>", 50, {}};
        QTest::newRow("text height ignored") << map({{"svg", "<svg/>"}, {"height", "300"}}) << true << MermaidResult{true, "<svg/>", 80, {}};
        QTest::newRow("svg wins over error") << map({{"svg", "<svg/>"}, {"error", "boom"}}) << true << MermaidResult{true, "<svg/>", 80, {}};
        QTest::newRow("error text") << map({{"error", "Parse error on line 2"}}) << true << MermaidResult{false, {}, 80, "Parse error on line 2"};
        QTest::newRow("error not text") << map({{"error", 3}}) << true << MermaidResult{false, {}, 80, "Unknown error"};
        QTest::newRow("svg not text") << map({{"svg", 3}}) << true << MermaidResult{false, {}, 80, "Unknown error"};
        QTest::newRow("empty object") << map({}) << true << MermaidResult{false, {}, 80, "Unknown error"};
        QTest::newRow("not an object") << QVariant(QStringLiteral("<svg/>")) << false << MermaidResult{};
        QTest::newRow("a list") << QVariant(QVariantList{1, 2}) << false << MermaidResult{};
    }
    void resultDecoding()
    {
        QFETCH(QVariant, body);
        QFETCH(bool, decoded);
        QFETCH(MermaidResult, expected);
        const auto result = decodeMermaidResult(body);
        QCOMPARE(result.has_value(), decoded);
        if (decoded)
            QCOMPARE(*result, expected);
    }

    void cacheIsPerSourceAndStyle()
    {
        MermaidSvgCache cache;
        cache.store(QStringLiteral("graph TD; A-->B"), LayoutStyle::deepOcean, {QStringLiteral("<svg>ocean</svg>"), 120});
        QCOMPARE(cache.lookup(QStringLiteral("graph TD; A-->B"), LayoutStyle::deepOcean)->svg, QStringLiteral("<svg>ocean</svg>"));
        QVERIFY(!cache.lookup(QStringLiteral("graph TD; A-->B"), LayoutStyle::matrix));
        QVERIFY(!cache.lookup(QStringLiteral("graph TD; A-->C"), LayoutStyle::deepOcean));
        cache.store(QStringLiteral("graph TD; A-->B"), LayoutStyle::matrix, {QStringLiteral("<svg>matrix</svg>"), 90});
        cache.store(QStringLiteral("graph TD; A-->B"), LayoutStyle::deepOcean, {QStringLiteral("<svg>again</svg>"), 60});
        QCOMPARE(cache.size(), 2);
        QCOMPARE(*cache.lookup(QStringLiteral("graph TD; A-->B"), LayoutStyle::deepOcean), (CachedDiagram{QStringLiteral("<svg>again</svg>"), 60}));
    }

    void displayPagesCarryThePolicyAndTheSvg()
    {
        const QString svg = QStringLiteral("<svg viewBox=\"0 0 10 10\"></svg>");
        for (const QString& page : {mermaidDisplayDocument(svg), mermaidZoomDocument(svg)}) {
            QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html><head>\n<meta http-equiv=\"Content-Security-Policy\" "
                                                   "content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:\">")));
            QVERIFY(page.endsWith(svg + QStringLiteral("</div></body></html>")));
        }
        QVERIFY(mermaidDisplayDocument(svg).contains(QStringLiteral("<body><div id=\"svg\">") + svg));
        QVERIFY(mermaidZoomDocument(svg).contains(QStringLiteral("    background: rgb(20, 22, 30);\n")));
    }
};

QTEST_GUILESS_MAIN(TestMermaidData)
#include "tst_mermaid_data.moc"
