// The local hook scorer against the fixture the MCP script's scorer also
// meets, and its emoji test against the Unicode emoji data.
#include "content/HookAnalysisService.h"
#include "content/HookHeuristics.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace velmo;

class TestHookScoring : public QObject {
    Q_OBJECT
private slots:
    void fixture_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QFile file(velmo::test::sourceDir() + QStringLiteral("/tests/content/fixtures/hook-scoring.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("rows")).toArray();
        QVERIFY(rows.size() > 10);
        for (const QJsonValue& row : rows)
            QTest::newRow(qPrintable(row[QLatin1String("name")].toString())) << row.toObject();
    }
    void fixture()
    {
        QFETCH(QJsonObject, row);
        const QString caption = row.value(QLatin1String("caption")).toString();
        const HeuristicScores s = generateHeuristicScores(caption);
        const QJsonObject d = row.value(QLatin1String("dimensions")).toObject();
        QCOMPARE(s.overall, row.value(QLatin1String("overall")).toDouble());
        QCOMPARE(s.curiosity, d.value(QLatin1String("curiosity")).toDouble());
        QCOMPARE(s.emotion, d.value(QLatin1String("emotion")).toDouble());
        QCOMPARE(s.specificity, d.value(QLatin1String("specificity")).toDouble());
        QCOMPARE(s.relatability, d.value(QLatin1String("relatability")).toDouble());
        QCOMPARE(s.platformFit, d.value(QLatin1String("platformFit")).toDouble());
        QCOMPARE(s.hookType, row.value(QLatin1String("hookType")).toString());
        QCOMPARE(s.strengths, row.value(QLatin1String("strengths")).toVariant().toStringList());
        QCOMPARE(s.weaknesses, row.value(QLatin1String("weaknesses")).toVariant().toStringList());
        const QJsonValue emotion = row.value(QLatin1String("emotionType"));
        QCOMPARE(s.emotionType.has_value(), !emotion.isNull());
        if (s.emotionType)
            QCOMPARE(*s.emotionType, emotion.toString());
        QCOMPARE(hookPacing(caption), row.value(QLatin1String("pacing")).toString());
    }

    // Every code point: Emoji and Emoji_Presentation as the Unicode data lists them.
    void emojiPredicateMatchesUnicodeData()
    {
        QFile file(QStringLiteral("/usr/share/unicode/emoji/emoji-data.txt"));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("needs /usr/share/unicode/emoji/emoji-data.txt from the Debian package unicode-data (scripts/setup installs it)");
        QSet<uint> emoji, presentation;
        static const QRegularExpression line(QStringLiteral("^([0-9A-F]+)(?:\\.\\.([0-9A-F]+))?\\s*;\\s*(\\w+)"));
        while (!file.atEnd()) {
            const auto m = line.match(QString::fromUtf8(file.readLine()));
            if (!m.hasMatch())
                continue;
            const uint from = m.captured(1).toUInt(nullptr, 16);
            const uint to = m.captured(2).isEmpty() ? from : m.captured(2).toUInt(nullptr, 16);
            QSet<uint>* set = m.captured(3) == QLatin1String("Emoji") ? &emoji
                : m.captured(3) == QLatin1String("Emoji_Presentation") ? &presentation : nullptr;
            for (uint c = from; set && c <= to; ++c)
                set->insert(c);
        }
        int mismatches = 0;
        for (uint c = 0; c <= 0x10FFFF; ++c)
            if (isPresentationEmoji(c) != (emoji.contains(c) && presentation.contains(c)) && ++mismatches < 5)
                qWarning("U+%04X differs", c);
        QCOMPARE(mismatches, 0);
    }

    void heuristicResultCarriesTemplateAndSuggestion()
    {
        const auto s = HookAnalysisService::heuristicScores(QString());
        QCOMPARE(s.score.suggestions,
            QStringList{QStringLiteral("Scores are estimated locally — connect the backend for AI-powered analysis.")});
        QCOMPARE(s.formula.templateText, QString());
        QCOMPARE(*s.formula.pacing, QStringLiteral("punchy"));
        QVERIFY(!s.formula.pattern);
    }
};

QTEST_GUILESS_MAIN(TestHookScoring)
#include "tst_hook_scoring.moc"
