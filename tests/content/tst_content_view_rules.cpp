// The rules the analysis and library views follow: score colours and clamps,
// the flow layout, the delayed search, the saved-time text and the tabs.
#include "ui/controls/FlowArrangement.h"
#include "content/ScoreStyle.h"
#include "content/SearchDebouncer.h"

#include <QTest>
#include <cmath>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::ScoreTone)

namespace {
// Time moves only when the test says so.
class ManualTimer : public DebounceTimer {
public:
    void start(int ms, std::function<void()> fire) override { pending = std::move(fire), delay = ms; }
    void cancel() override { pending = nullptr; }
    void elapse()
    {
        if (auto fire = std::exchange(pending, nullptr))
            fire();
    }
    std::function<void()> pending;
    int delay = 0;
};
} // namespace

class TestContentViewRules : public QObject {
    Q_OBJECT
private slots:
    void tones_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<ScoreTone>("gauge");
        QTest::addColumn<ScoreTone>("card");
        QTest::newRow("3.99") << 3.99 << ScoreTone::error << ScoreTone::error;
        QTest::newRow("4") << 4.0 << ScoreTone::warning << ScoreTone::warning;
        QTest::newRow("6.99") << 6.99 << ScoreTone::warning << ScoreTone::warning;
        QTest::newRow("7") << 7.0 << ScoreTone::success << ScoreTone::success;
        QTest::newRow("0") << 0.0 << ScoreTone::error << ScoreTone::error;
        QTest::newRow("10") << 10.0 << ScoreTone::success << ScoreTone::success;
        QTest::newRow("12") << 12.0 << ScoreTone::success << ScoreTone::success;
        // A card's red is for scores from 0 up to 4; a negative score is green.
        QTest::newRow("-3") << -3.0 << ScoreTone::error << ScoreTone::success;
        QTest::newRow("-0.01") << -0.01 << ScoreTone::error << ScoreTone::success;
        QTest::newRow("nan") << std::nan("") << ScoreTone::success << ScoreTone::success;
    }
    void tones()
    {
        QFETCH(double, score);
        QFETCH(ScoreTone, gauge);
        QFETCH(ScoreTone, card);
        QCOMPARE(hookScoreTone(score), gauge);
        QCOMPARE(libraryFormulaTone(score), card);
        QCOMPARE(similarFormulaTone(score), card);
    }

    void clampAndProgress()
    {
        QCOMPARE(clampedScore(12), 10.0);
        QCOMPARE(clampedScore(-3), 0.0);
        QCOMPARE(scoreProgress(8.4), 0.84);
        QCOMPARE(scoreProgress(12), 1.0);
        QCOMPARE(scoreProgress(-1), 0.0);
    }

    void accents()
    {
        QCOMPARE(styleAccentColor(LayoutStyle::matrix), QColor::fromRgbF(0, 1, 0.4f));
        QCOMPARE(sectionAccentColor(LayoutStyle::deepOcean), QColor::fromRgbF(1, 1, 1, 0.7f));
        QCOMPARE(panelBackgroundOpacity(LayoutStyle::neutralGlass), 0.05);
    }

    void flow()
    {
        const QList<QSizeF> chips{{50, 20}, {40, 20}, {60, 24}};
        // Narrower than the first chip: each chip on its own line, 6 apart.
        auto narrow = arrangeFlow(chips, 30, 6);
        QCOMPARE(narrow.positions, (QList<QPointF>{{0, 0}, {0, 26}, {0, 52}}));
        QCOMPARE(narrow.size, QSizeF(60, 76));
        // Exactly fitting stays on the line.
        auto exact = arrangeFlow(chips, 96, 6);
        QCOMPARE(exact.positions, (QList<QPointF>{{0, 0}, {56, 0}, {0, 26}}));
        auto unlimited = arrangeFlow(chips, std::nullopt, 6);
        QCOMPARE(unlimited.size, QSizeF(162, 24));
        QCOMPARE(arrangeFlow({}, 100, 6).size, QSizeF(0, 0));
    }

    void debounce()
    {
        auto* timer = new ManualTimer;
        int searches = 0;
        SearchDebouncer debouncer(std::unique_ptr<DebounceTimer>(timer), [&searches] { ++searches; });
        for (int i = 0; i < 5; ++i)
            debouncer.textChanged();
        QCOMPARE(searches, 0);
        QCOMPARE(timer->delay, 300);
        timer->elapse();
        QCOMPARE(searches, 1);
        debouncer.textChanged();
        debouncer.returnPressed();
        QCOMPARE(searches, 2);
        timer->elapse();
        QCOMPARE(searches, 3);
    }

    void savedText_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(10) << QStringLiteral("Saved just now");
        QTest::newRow("minutes") << qint64(300) << QStringLiteral("Saved 5m ago");
        QTest::newRow("hours") << qint64(3 * 3600) << QStringLiteral("Saved 3h ago");
        QTest::newRow("days") << qint64(2 * 86400) << QStringLiteral("Saved 2d ago");
    }
    void savedText()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), Qt::UTC);
        QCOMPARE(savedRelativeText(now.addSecs(-secondsAgo), now), text);
    }

    void libraryTabs()
    {
        QCOMPARE(libraryTabFromRawValue(QStringLiteral("Saved Posts")), LibraryTab::posts);
        QVERIFY(!libraryTabFromRawValue(QStringLiteral("saved posts")));
        QCOMPARE(libraryTabRawValue(LibraryTab::collections), QStringLiteral("Collections"));
    }
};

QTEST_GUILESS_MAIN(TestContentViewRules)
#include "tst_content_view_rules.moc"
