// Diagrams through the real renderer page in Qt WebEngine: every diagram kind
// under every style, failures, hostile sources and the once-per-source rule;
// and a running engine adds no variable to the process's environment.
#include "rendering/mermaid/MermaidDiagram.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "rendering/mermaid/MermaidRenderer.h"
#include "rendering/mermaid/MermaidSvgCache.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include <unistd.h>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::LayoutStyle)

namespace {

struct Answer {
    QString code;
    LayoutStyle style;
    MermaidResult result;
};

// Asks the shared renderer and waits for the answer about this source and style.
std::optional<Answer> renderAndWait(const QString& code, LayoutStyle style)
{
    auto& renderer = MermaidRenderer::shared();
    std::optional<Answer> answer;
    QMetaObject::Connection connection = QObject::connect(&renderer, &MermaidRenderer::finished,
        [&](const QString& c, LayoutStyle s, const MermaidResult& r) {
            if (c == code && s == style && !answer)
                answer = Answer{c, s, r};
        });
    renderer.request(code, style);
    const bool answered = QTest::qWaitFor([&] { return answer.has_value(); }, 60000);
    Q_UNUSED(answered);
    QObject::disconnect(connection);
    return answer;
}

double svgHeight(const QString& svg)
{
    const auto match = QRegularExpression(QStringLiteral("viewBox=\"[-\\d.]+ [-\\d.]+ [\\d.]+ ([\\d.]+)\"")).match(svg);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// The names of the process's environment variables.
QStringList environmentNames()
{
    QStringList names;
    for (char** entry = environ; *entry; ++entry)
        names.append(QString::fromLocal8Bit(*entry).section(u'=', 0, 0));
    names.sort();
    return names;
}

QStringList g_namesBeforeThreads;

const QList<LayoutStyle> kStyles{LayoutStyle::deepOcean, LayoutStyle::liquidGlass, LayoutStyle::matrix,
    LayoutStyle::solidSnake, LayoutStyle::roseGold, LayoutStyle::neutralGlass};

} // namespace

class TestMermaidRender : public QObject {
    Q_OBJECT
private slots:
    void init() { MermaidSvgCache::shared().clear(); }

    void everyKindUnderEveryStyle_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<LayoutStyle>("style");
        const QList<std::pair<const char*, QString>> kinds{
            {"flowchart", QStringLiteral("flowchart TD\n  A[Start] --> B{Ready?}\n  B -->|yes| C[Ship]\n  B -->|no| D[Wait]")},
            {"sequence", QStringLiteral("sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi\n  Note over Alice,Bob: done")},
            {"gantt", QStringLiteral("gantt\n  title Plan\n  dateFormat YYYY-MM-DD\n  section Build\n  Parser :a1, 2024-01-01, 3d\n  Views :after a1, 2d")},
            {"pie", QStringLiteral("pie title Pets\n  \"Dogs\" : 386\n  \"Cats\" : 85\n  \"Rats\" : 15")},
            {"class", QStringLiteral("classDiagram\n  Animal <|-- Duck\n  Animal : +int age\n  Duck : +swim()")},
        };
        for (const auto& [kind, code] : kinds) {
            for (LayoutStyle style : kStyles)
                QTest::addRow("%s %s", kind, qPrintable(rawValue(style))) << code << style;
        }
    }
    void everyKindUnderEveryStyle()
    {
        QFETCH(QString, code);
        QFETCH(LayoutStyle, style);
        const auto answer = renderAndWait(code, style);
        QVERIFY(answer);
        QVERIFY2(answer->result.ok, qPrintable(answer->result.error));
        QVERIFY(answer->result.svg.startsWith(QStringLiteral("<svg")));
        QVERIFY(answer->result.height >= 50);
        QVERIFY(svgHeight(answer->result.svg) > 0);
        QCOMPARE(MermaidSvgCache::shared().lookup(code, style)->svg, answer->result.svg);
    }

    void syntaxErrorFails()
    {
        const QString code = QStringLiteral("flowchart TD\n  A --> --> ]]");
        const auto answer = renderAndWait(code, LayoutStyle::deepOcean);
        QVERIFY(answer);
        QVERIFY(!answer->result.ok);
        QVERIFY(!answer->result.error.isEmpty());
        QCOMPARE(answer->result.height, 80.0);
        QVERIFY(!MermaidSvgCache::shared().lookup(code, LayoutStyle::deepOcean));
    }

    void sourceIsDataNotScript()
    {
        // Spliced into script text these would end a template literal or interpolate.
        const QString label = QStringLiteral("a`b $c \\d ${x} `);document.title='ran';//");
        const QString code = QStringLiteral("flowchart LR\n  A[\"%1\"] --> B").arg(label);
        const auto answer = renderAndWait(code, LayoutStyle::matrix);
        QVERIFY(answer);
        QVERIFY2(answer->result.ok, qPrintable(answer->result.error));
        for (const QString& piece : {QStringLiteral("a`b"), QStringLiteral("$c"), QStringLiteral("\\d"), QStringLiteral("${x}")})
            QVERIFY2(answer->result.svg.contains(piece), qPrintable(piece));
        QVERIFY(MermaidRenderer::shared().page()->title() != QStringLiteral("ran"));
    }

    void labelMarkupRunsNothing()
    {
        const QString code = QStringLiteral("flowchart LR\n  A[\"<img src=x onerror=document.title='ran'>\"] --> B[\"<script>document.title='ran'</script>\"]");
        const auto answer = renderAndWait(code, LayoutStyle::deepOcean);
        QVERIFY(answer);
        if (answer->result.ok) {
            QVERIFY(!answer->result.svg.contains(QStringLiteral("onerror")));
            QVERIFY(!answer->result.svg.contains(QStringLiteral("<script")));
        }
        QTest::qWait(300); // a handler that fires does so when the image fails to load
        QVERIFY(MermaidRenderer::shared().page()->title() != QStringLiteral("ran"));
    }

    void sameSourceRendersOnce()
    {
        auto& renderer = MermaidRenderer::shared();
        const QString code = QStringLiteral("flowchart LR\n  Once --> Only");
        QSignalSpy finished(&renderer, &MermaidRenderer::finished);
        const int before = renderer.renderCount();
        renderer.request(code, LayoutStyle::roseGold);
        renderer.request(code, LayoutStyle::roseGold);
        // One answer serves both askers.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(renderer.renderCount(), before + 1);
        // Later requests come from the cache; another style renders anew.
        QVERIFY(renderAndWait(code, LayoutStyle::roseGold));
        QCOMPARE(renderer.renderCount(), before + 1);
        QVERIFY(renderAndWait(code, LayoutStyle::matrix));
        QCOMPARE(renderer.renderCount(), before + 2);
    }

    void cardFollowsTheRender()
    {
        MermaidDiagram card;
        QSignalSpy status(&card, &MermaidDiagram::statusChanged);
        card.setCode(QStringLiteral("pie\n  \"A\" : 1\n  \"B\" : 2"));
        card.setLayoutStyle(LayoutStyle::solidSnake);
        card.componentComplete();
        QCOMPARE(card.status(), MermaidDiagram::Status::Loading);
        QVERIFY(!card.canExpand());
        QTRY_COMPARE_WITH_TIMEOUT(card.status(), MermaidDiagram::Status::Rendered, 60000);
        QVERIFY(card.canExpand());
        QVERIFY(card.diagramHeight() >= 50);
        QCOMPARE(card.displayUrl().scheme(), QString::fromLatin1(kMermaidDocumentScheme));

        // A second card of the same source and style is drawn from the cache at once.
        const int renders = MermaidRenderer::shared().renderCount();
        MermaidDiagram again;
        again.setCode(card.code());
        again.setLayoutStyle(LayoutStyle::solidSnake);
        again.componentComplete();
        QCOMPARE(again.status(), MermaidDiagram::Status::Rendered);
        QCOMPARE(again.diagramHeight(), card.diagramHeight());
        QCOMPARE(MermaidRenderer::shared().renderCount(), renders);

        card.copy();
        QVERIFY(card.copied());
        QCOMPARE(QGuiApplication::clipboard()->text(), card.code());
        QTRY_VERIFY_WITH_TIMEOUT(!card.copied(), 3000);
    }

    // The page lives while a diagram does: it goes after the last one, also
    // one that ends while its render runs (whose answer is still cached), and
    // the next render makes it again.
    void pageGoesWithTheLastDiagram_data()
    {
        QTest::addColumn<bool>("endsWhileRendering");
        QTest::newRow("after its render") << false;
        QTest::newRow("while it renders") << true;
    }
    void pageGoesWithTheLastDiagram()
    {
        QFETCH(bool, endsWhileRendering);
        auto& renderer = MermaidRenderer::shared();
        const QString code = QStringLiteral("flowchart LR\n  Page --> Gone%1").arg(int(endsWhileRendering));
        auto card = std::make_unique<MermaidDiagram>();
        card->setCode(code);
        card->componentComplete();
        QVERIFY(renderer.page());
        if (!endsWhileRendering)
            QTRY_COMPARE_WITH_TIMEOUT(card->status(), MermaidDiagram::Status::Rendered, 60000);
        card.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!renderer.page(), 60000);
        QVERIFY(MermaidSvgCache::shared().lookup(code, LayoutStyle::deepOcean));

        const auto next = renderAndWait(code + QStringLiteral(" --> Back"), LayoutStyle::deepOcean);
        QVERIFY(next && next->result.ok);
        QVERIFY(renderer.page());
    }

    // Adding a variable can move the environment while other threads read it,
    // so the engine, started and rendering, must have found all it sets.
    void runningEngineAddsNoVariable()
    {
        QVERIFY(renderAndWait(QStringLiteral("flowchart LR\n  Env --> Kept"), LayoutStyle::deepOcean));
        const QStringList now = environmentNames();
        QStringList added;
        for (const QString& name : now)
            if (!g_namesBeforeThreads.contains(name) && name != QLatin1String("QT_QTESTLIB_RUNNING")) // the harness's own
                added.append(name);
        QVERIFY2(added.isEmpty(), qPrintable(added.join(u' ')));
    }

    void failedCardHasTheErrorAtDefaultHeight()
    {
        MermaidDiagram card;
        card.setCode(QStringLiteral("notADiagram at all"));
        card.componentComplete();
        QTRY_COMPARE_WITH_TIMEOUT(card.status(), MermaidDiagram::Status::Failed, 60000);
        QCOMPARE(card.diagramHeight(), 80.0);
        QVERIFY(!card.errorText().isEmpty());
        QVERIFY(!card.canExpand());
    }
};

int main(int argc, char** argv)
{
    prepareMermaidWebEngine();
    g_namesBeforeThreads = environmentNames();
    QGuiApplication app(argc, argv);
    TestMermaidRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mermaid_render.moc"
