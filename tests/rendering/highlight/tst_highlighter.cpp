// The highlighter against highlight.js itself: the same version in a bare Node
// process gives the reference HTML for a corpus covering every language alias;
// the Node worker and the script engine must give exactly that HTML, and the
// service the spans that HTML means in the atom-one-dark theme.
#include "rendering/highlight/AtomOneDarkTheme.h"
#include "rendering/highlight/HighlightHtml.h"
#include "rendering/highlight/LanguageAliases.h"
#include "rendering/highlight/NodeHighlightEngine.h"
#include "rendering/highlight/ScriptHighlightEngine.h"
#include "rendering/highlight/SyntaxHighlighterService.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <qcoro/qcorotask.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

Q_DECLARE_METATYPE(velmo::CodeStyle)

using namespace velmo;

namespace {

struct CorpusEntry {
    QString file;
    QString fenceLanguage; // as written after the fence: the file's last suffix
    QString code;
    QString referenceHtml;
    bool referenceKnowsLanguage = false;
};

QString highlighterSourceDir()
{
    return test::sourceDir() + QStringLiteral("/resources/highlighter");
}

QString testDataDir()
{
    return test::sourceDir() + QStringLiteral("/tests/rendering/highlight");
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Runs the reference script once for all `requests` ({language, code}).
QJsonObject referenceAnswers(const QJsonArray& requests)
{
    QProcess node;
    node.start(QStringLiteral("node"), {testDataDir() + QStringLiteral("/reference-highlight.js"), highlighterSourceDir()});
    if (!node.waitForStarted(5000))
        return {};
    node.write(QJsonDocument(requests).toJson(QJsonDocument::Compact));
    node.closeWriteChannel();
    node.waitForFinished(60000);
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

std::unique_ptr<HighlightEngine> makeEngine(const QString& kind, const HighlighterSetup& setup)
{
    if (kind == QLatin1String("node"))
        return std::make_unique<NodeHighlightEngine>(setup.nodeProgram, setup.workerScript, setup.answerTimeoutMs);
    return std::make_unique<ScriptHighlightEngine>(setup.scriptBundlePath);
}

HighlighterSetup setupNamed(const QString& kind)
{
    const HighlighterSetup installed = HighlighterSetup::installed();
    return kind == QLatin1String("node") ? installed : installed.withoutNode();
}

HighlightedCode highlightNow(SyntaxHighlighterService& service, const QString& code, const QString& language)
{
    return QCoro::waitFor(service.highlight(code, language));
}

QString describe(const HighlightedCode& result)
{
    QStringList parts;
    for (const HighlightSpan& span : result.spans)
        parts << QStringLiteral("%1+%2 %3%4%5")
                     .arg(span.start)
                     .arg(span.length)
                     .arg(span.color.name(), span.bold ? QStringLiteral(" bold") : QString(),
                          span.italic ? QStringLiteral(" italic") : QString());
    return parts.join(QStringLiteral(", "));
}

// The child processes of this test (the Node workers the services started).
QList<qint64> childProcesses()
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString listed = readText(tasks.filePath(task) + QStringLiteral("/children"));
        for (const QString& pid : listed.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            children << pid.toLongLong();
    }
    return children;
}

// The rules of a highlight.js style sheet that colour, embolden or slant a
// highlight.js class, in the sheet's order.
QVector<ThemeRule> styleSheetRules(QString css, QString& baseColor)
{
    css.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QVector<ThemeRule> rules;
    for (const QString& block : css.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const qsizetype brace = block.indexOf(QLatin1Char('{'));
        if (brace < 0)
            continue;
        QString color;
        bool bold = false;
        bool italic = false;
        for (const QString& declaration : block.mid(brace + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = declaration.section(QLatin1Char(':'), 0, 0).trimmed();
            const QString value = declaration.section(QLatin1Char(':'), 1).trimmed();
            if (name == QLatin1String("color"))
                color = value;
            bold = bold || (name == QLatin1String("font-weight") && value == QLatin1String("bold"));
            italic = italic || (name == QLatin1String("font-style") && value == QLatin1String("italic"));
        }
        for (const QString& rawSelector : block.left(brace).split(QLatin1Char(','))) {
            const QString selector = rawSelector.simplified();
            if (selector == QLatin1String(".hljs"))
                baseColor = color;
            if (!selector.startsWith(QLatin1String(".hljs-")) || (color.isEmpty() && !bold && !italic))
                continue;
            rules.append(ThemeRule{selector, color, bold, italic});
        }
    }
    return rules;
}

QString describe(const QVector<ThemeRule>& rules)
{
    QStringList lines;
    for (const ThemeRule& rule : rules)
        lines << QStringLiteral("%1 %2%3%4")
                     .arg(rule.selector, rule.color, rule.setsBold ? QStringLiteral(" bold") : QString(),
                          rule.setsItalic ? QStringLiteral(" italic") : QString());
    return lines.join(QLatin1Char('\n'));
}

QString largeFile(int lines)
{
    const QStringList pattern{
        QStringLiteral("export function step%1(input: number[]): number {"),
        QStringLiteral("  const total = input.reduce((a, b) => a + b, 0); // sum of %1"),
        QStringLiteral("  return total > %1 ? total / 2 : `${total}`.length;"),
        QStringLiteral("} // %1"),
    };
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << pattern[i % pattern.size()].arg(i);
    return text.join(QLatin1Char('\n'));
}

// Measures how long the event loop of this thread goes without running a 1 ms timer.
class EventLoopProbe {
public:
    EventLoopProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestGapMs = std::max(m_longestGapMs, m_sinceLastTick.restart());
        });
        m_sinceLastTick.start();
        m_timer.start();
    }

    qint64 longestGapMs() const { return std::max(m_longestGapMs, m_sinceLastTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLastTick;
    qint64 m_longestGapMs = 0;
};

} // namespace

class HighlighterTest : public QObject {
    Q_OBJECT

private:
    QList<CorpusEntry> m_corpus;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(HighlighterSetup::installed().scriptBundlePath), "the highlighter bundle is not built");
        QVERIFY2(!HighlighterSetup::installed().nodeProgram.isEmpty(), "no node on PATH");
        const QDir corpus(testDataDir() + QStringLiteral("/corpus"));
        QJsonArray requests;
        for (const QString& file : corpus.entryList(QDir::Files, QDir::Name)) {
            CorpusEntry entry{file, QFileInfo(file).suffix(), readText(corpus.filePath(file)), {}, false};
            m_corpus << entry;
            requests.append(QJsonObject{{QStringLiteral("language"), normalizedLanguage(entry.fenceLanguage)},
                                        {QStringLiteral("code"), entry.code}});
        }
        QVERIFY(m_corpus.size() >= 30);
        const QJsonArray answers = referenceAnswers(requests).value(QStringLiteral("answers")).toArray();
        QCOMPARE(answers.size(), m_corpus.size());
        for (int i = 0; i < m_corpus.size(); ++i) {
            m_corpus[i].referenceKnowsLanguage = answers[i].isString();
            m_corpus[i].referenceHtml = answers[i].toString();
        }
    }

    void corpusCoversEveryAlias()
    {
        QSet<QString> fenceNames;
        for (const CorpusEntry& entry : m_corpus)
            fenceNames << entry.fenceLanguage.toLower();
        for (auto alias = languageAliases().cbegin(); alias != languageAliases().cend(); ++alias)
            QVERIFY2(fenceNames.contains(alias.key()), qPrintable(alias.key()));
    }

    void normalisesLanguageNames_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("normalised");
        const QList<QPair<QString, QString>> rows{
            {QStringLiteral("tsx"), QStringLiteral("typescript")}, {QStringLiteral("TSX"), QStringLiteral("typescript")},
            {QStringLiteral("jsx"), QStringLiteral("javascript")}, {QStringLiteral("yml"), QStringLiteral("yaml")},
            {QStringLiteral("sh"), QStringLiteral("bash")},        {QStringLiteral("zsh"), QStringLiteral("bash")},
            {QStringLiteral("Dockerfile"), QStringLiteral("docker")}, {QStringLiteral("Makefile"), QStringLiteral("makefile")},
            {QStringLiteral("plaintext"), QStringLiteral("plaintext")}, {QStringLiteral("Python"), QStringLiteral("python")},
            {QStringLiteral(" rust "), QStringLiteral("rust")},   {QStringLiteral("brainfuck"), QStringLiteral("brainfuck")},
            {QStringLiteral("none"), QString()},                   {QStringLiteral("None"), QString()},
            {QString(), QString()},
        };
        for (const auto& [written, normalised] : rows)
            QTest::newRow(qPrintable(written.isEmpty() ? QStringLiteral("(empty)") : written)) << written << normalised;
    }

    void normalisesLanguageNames()
    {
        QFETCH(QString, written);
        QFETCH(QString, normalised);
        QCOMPARE(normalizedLanguage(written), normalised);
    }

    void everyAliasIsInTheBundle_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("node") << QStringLiteral("node");
        QTest::newRow("script engine") << QStringLiteral("script");
    }

    void everyAliasIsInTheBundle()
    {
        QFETCH(QString, engine);
        const std::unique_ptr<HighlightEngine> highlighter = makeEngine(engine, setupNamed(engine));
        for (const QString& target : languageAliases()) {
            const EngineAnswer answer = highlighter->highlight(QStringLiteral("x"), target);
            QVERIFY2(answer.kind == EngineAnswer::Kind::html, qPrintable(target));
        }
    }

    void enginesMatchBareNode_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("index");
        for (const QString& engine : {QStringLiteral("node"), QStringLiteral("script")}) {
            for (int i = 0; i < m_corpus.size(); ++i)
                QTest::newRow(qPrintable(engine + QLatin1Char(' ') + m_corpus[i].file)) << engine << i;
        }
    }

    // One engine per engine kind, kept across the rows: loading the script
    // engine's bundle once per row would only make the test slow.
    void enginesMatchBareNode()
    {
        QFETCH(QString, engine);
        QFETCH(int, index);
        static QHash<QString, std::shared_ptr<HighlightEngine>> engines;
        if (!engines.contains(engine))
            engines.insert(engine, std::shared_ptr<HighlightEngine>(makeEngine(engine, setupNamed(engine))));
        const CorpusEntry& entry = m_corpus[index];
        const QString language = normalizedLanguage(entry.fenceLanguage);
        if (language.isEmpty())
            QSKIP("no language: the service never asks an engine");
        const EngineAnswer answer = engines[engine]->highlight(entry.code, language);
        if (!entry.referenceKnowsLanguage) {
            QVERIFY(answer.kind == EngineAnswer::Kind::unknownLanguage);
            return;
        }
        QVERIFY(answer.kind == EngineAnswer::Kind::html);
        QCOMPARE(answer.html, entry.referenceHtml);
    }

    void serviceSpansMatchBareNode_data() { everyAliasIsInTheBundle_data(); }

    void serviceSpansMatchBareNode()
    {
        QFETCH(QString, engine);
        SyntaxHighlighterService service(setupNamed(engine));
        for (const CorpusEntry& entry : m_corpus) {
            const HighlightedCode result = highlightNow(service, entry.code, entry.fenceLanguage);
            QCOMPARE(result.code, entry.code);
            if (!entry.referenceKnowsLanguage || normalizedLanguage(entry.fenceLanguage).isEmpty()) {
                QVERIFY2(result == HighlightedCode::plain(entry.code), qPrintable(entry.file));
                continue;
            }
            const std::optional<HighlightedCode> expected = highlightedFromHtml(entry.code, entry.referenceHtml);
            QVERIFY2(expected.has_value(), qPrintable(entry.file));
            QVERIFY2(result.isHighlighted, qPrintable(entry.file));
            QCOMPARE(describe(result), describe(*expected));
        }
    }

    void themeMatchesStyleSheet()
    {
        QString baseColor;
        const QVector<ThemeRule> sheet = styleSheetRules(
            readText(highlighterSourceDir() + QStringLiteral("/node_modules/highlight.js/styles/atom-one-dark.css")),
            baseColor);
        QVERIFY(!sheet.isEmpty());
        QCOMPARE(describe(AtomOneDarkTheme::rules()), describe(sheet));
        QCOMPARE(AtomOneDarkTheme::baseStyle().color, QColor(baseColor));
    }

    void themeResolvesNestedClasses_data()
    {
        QTest::addColumn<QVector<QStringList>>("stack");
        QTest::addColumn<CodeStyle>("style");
        const auto style = [](const char* color, bool bold = false, bool italic = false) {
            return CodeStyle{QColor(QString::fromLatin1(color)), bold, italic};
        };
        const QStringList keyword{QStringLiteral("hljs-keyword")};
        QTest::newRow("outside every span") << QVector<QStringList>{} << style("#abb2bf");
        QTest::newRow("keyword") << QVector<QStringList>{keyword} << style("#c678dd");
        QTest::newRow("comment is italic") << QVector<QStringList>{{QStringLiteral("hljs-comment")}}
                                           << style("#5c6370", false, true);
        QTest::newRow("class title beats title")
            << QVector<QStringList>{{QStringLiteral("hljs-title"), QStringLiteral("class_")}} << style("#e6c07b");
        QTest::newRow("function title is a title")
            << QVector<QStringList>{{QStringLiteral("hljs-title"), QStringLiteral("function_")}} << style("#61aeee");
        QTest::newRow("title inside a class")
            << QVector<QStringList>{{QStringLiteral("hljs-class")}, {QStringLiteral("hljs-title")}} << style("#e6c07b");
        QTest::newRow("string inside meta")
            << QVector<QStringList>{{QStringLiteral("hljs-meta")}, {QStringLiteral("hljs-string")}} << style("#98c379");
        QTest::newRow("unthemed class inherits")
            << QVector<QStringList>{{QStringLiteral("hljs-comment")}, {QStringLiteral("hljs-params")}}
            << style("#5c6370", false, true);
        QTest::newRow("doctag in a comment keeps the slant")
            << QVector<QStringList>{{QStringLiteral("hljs-comment")}, {QStringLiteral("hljs-doctag")}}
            << style("#c678dd", false, true);
        QTest::newRow("sub-language wrapper")
            << QVector<QStringList>{{QStringLiteral("language-xml")}, {QStringLiteral("hljs-tag")}} << style("#abb2bf");
        QTest::newRow("strong is bold") << QVector<QStringList>{{QStringLiteral("hljs-strong")}}
                                        << style("#abb2bf", true);
        QTest::newRow("emphasis in a section")
            << QVector<QStringList>{{QStringLiteral("hljs-section")}, {QStringLiteral("hljs-emphasis")}}
            << style("#e06c75", false, true);
    }

    void themeResolvesNestedClasses()
    {
        QFETCH(QVector<QStringList>, stack);
        QFETCH(CodeStyle, style);
        const CodeStyle resolved = AtomOneDarkTheme::styleFor(stack);
        QCOMPARE(resolved.color.name(), style.color.name());
        QCOMPARE(resolved.bold, style.bold);
        QCOMPARE(resolved.italic, style.italic);
    }

    void htmlBecomesSpans_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("spans");
        QTest::newRow("plain text is one base span") << QStringLiteral("a b") << QStringLiteral("a b")
                                                     << QStringLiteral("0+3 #abb2bf");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("entities count as one character")
            << QStringLiteral("a<b && c>\"d\"'") << QStringLiteral("a&lt;b &amp;&amp; c&gt;&quot;d&quot;&#x27;")
            << QStringLiteral("0+13 #abb2bf");
        QTest::newRow("keyword between base text")
            << QStringLiteral("x if y") << QStringLiteral("x <span class=\"hljs-keyword\">if</span> y")
            << QStringLiteral("0+2 #abb2bf, 2+2 #c678dd, 4+2 #abb2bf");
        QTest::newRow("nested spans")
            << QStringLiteral("`a${b}`")
            << QStringLiteral("<span class=\"hljs-string\">`a<span class=\"hljs-subst\">${b}</span>`</span>")
            << QStringLiteral("0+2 #98c379, 2+4 #e06c75, 6+1 #98c379");
        QTest::newRow("adjacent spans of one style merge")
            << QStringLiteral("12")
            << QStringLiteral("<span class=\"hljs-number\">1</span><span class=\"hljs-attr\">2</span>")
            << QStringLiteral("0+2 #d19a66");
        QTest::newRow("offsets in UTF-16 units")
            << QStringLiteral("\"🚀\"x") << QStringLiteral("<span class=\"hljs-string\">&quot;🚀&quot;</span>x")
            << QStringLiteral("0+4 #98c379, 4+1 #abb2bf");
        QTest::newRow("bold and italic")
            << QStringLiteral("**a** *b*")
            << QStringLiteral("<span class=\"hljs-strong\">**a**</span> <span class=\"hljs-emphasis\">*b*</span>")
            << QStringLiteral("0+5 #abb2bf bold, 5+1 #abb2bf, 6+3 #abb2bf italic");
    }

    void htmlBecomesSpans()
    {
        QFETCH(QString, code);
        QFETCH(QString, html);
        QFETCH(QString, spans);
        const std::optional<HighlightedCode> result = highlightedFromHtml(code, html);
        QVERIFY(result.has_value());
        QVERIFY(result->isHighlighted);
        QCOMPARE(describe(*result), spans);
    }

    void foreignHtmlIsRejected_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("html");
        QTest::newRow("text differs from the code") << QStringLiteral("abc") << QStringLiteral("abd");
        QTest::newRow("unclosed span") << QStringLiteral("a") << QStringLiteral("<span class=\"hljs-keyword\">a");
        QTest::newRow("stray close") << QStringLiteral("a") << QStringLiteral("a</span>");
        QTest::newRow("other tag") << QStringLiteral("a") << QStringLiteral("<b>a</b>");
        QTest::newRow("unknown entity") << QStringLiteral("a") << QStringLiteral("&nbsp;");
        QTest::newRow("unterminated entity") << QStringLiteral("&amp") << QStringLiteral("&amp");
    }

    void foreignHtmlIsRejected()
    {
        QFETCH(QString, code);
        QFETCH(QString, html);
        QVERIFY(!highlightedFromHtml(code, html).has_value());
    }

    void unknownOrMissingLanguageIsPlain_data() { everyAliasIsInTheBundle_data(); }

    void unknownOrMissingLanguageIsPlain()
    {
        QFETCH(QString, engine);
        SyntaxHighlighterService service(setupNamed(engine));
        const QString code = QStringLiteral("if (a < b) { return 1; }");
        for (const QString& language : {QStringLiteral("brainfuck"), QString(), QStringLiteral("none"),
                                        QStringLiteral("<script>")}) {
            const HighlightedCode result = highlightNow(service, code, language);
            QVERIFY2(result == HighlightedCode::plain(code), qPrintable(language));
            QVERIFY(service.cached(code, language).has_value());
        }
        // No language means no guessing either: never coloured as the C-like code it is.
        QVERIFY(!highlightNow(service, code, QString()).isHighlighted);
    }

    void killedWorkerFailsItsRequestThenRestarts()
    {
        const HighlighterSetup setup = HighlighterSetup::installed();
        NodeHighlightEngine engine(setup.nodeProgram, setup.workerScript, setup.answerTimeoutMs);
        QVERIFY(engine.highlight(QStringLiteral("x = 1"), QStringLiteral("python")).kind == EngineAnswer::Kind::html);
        const qint64 first = engine.processId();
        QVERIFY(first > 0);
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        QVERIFY(engine.highlight(QStringLiteral("y = 2"), QStringLiteral("python")).kind == EngineAnswer::Kind::failed);
        QVERIFY(engine.highlight(QStringLiteral("y = 2"), QStringLiteral("python")).kind == EngineAnswer::Kind::html);
        QVERIFY(engine.processId() > 0);
        QVERIFY(engine.processId() != first);
    }

    // Node makes the standard error it is given non-blocking, for every process
    // that shares it: on the app's own, the web engine's and the crash
    // handler's writes would be lost whenever the app's reader lags. The
    // worker's warnings come on a pipe of their own, into the app's log.
    void workerLeavesTheAppsStandardErrorAlone()
    {
        int appError[2];
        QCOMPARE(::pipe(appError), 0);
        const int testError = ::dup(STDERR_FILENO);
        ::dup2(appError[1], STDERR_FILENO);
        int flagsWhileWorking = 0;
        EngineAnswer answer = EngineAnswer::failure();
        velmo::test::LogCapture log;
        {
            HighlighterSetup setup = HighlighterSetup::installed();
            setup.workerScript = testDataDir() + QStringLiteral("/warning-worker.js");
            NodeHighlightEngine engine(setup.nodeProgram, setup.workerScript, setup.answerTimeoutMs);
            answer = engine.highlight(QStringLiteral("x = 1"), QStringLiteral("python"));
            flagsWhileWorking = ::fcntl(STDERR_FILENO, F_GETFL);
        }
        ::dup2(testError, STDERR_FILENO);
        for (const int fd : {testError, appError[0], appError[1]})
            ::close(fd);
        QVERIFY(answer.kind == EngineAnswer::Kind::html);
        QVERIFY2(!(flagsWhileWorking & O_NONBLOCK), "the worker made the app's standard error non-blocking");
        QVERIFY2(log.contains(QStringLiteral("highlighter worker: worker warning 1")), qPrintable(log.lines().join(u'\n')));
    }

    // The worker only colours code: the app's secrets stay out of its environment.
    void workerStartsWithoutTheAppsSecrets()
    {
        qputenv("VELMO_API_TOKEN", "secret-token-value");
        const HighlighterSetup setup = HighlighterSetup::installed();
        NodeHighlightEngine engine(setup.nodeProgram, setup.workerScript, setup.answerTimeoutMs);
        QVERIFY(engine.highlight(QStringLiteral("x = 1"), QStringLiteral("python")).kind == EngineAnswer::Kind::html);
        QFile environ(QStringLiteral("/proc/%1/environ").arg(engine.processId()));
        QVERIFY(environ.open(QIODevice::ReadOnly));
        const QByteArray variables = environ.readAll();
        qunsetenv("VELMO_API_TOKEN");
        QVERIFY(variables.contains("PATH="));
        QVERIFY(!variables.contains("VELMO_API_TOKEN"));
        QVERIFY(!variables.contains("secret-token-value"));
    }

    void killedServiceWorkerNeverGivesAnError()
    {
        const QList<qint64> before = childProcesses();
        SyntaxHighlighterService service(HighlighterSetup::installed());
        QVERIFY(highlightNow(service, QStringLiteral("x = 1"), QStringLiteral("python")).isHighlighted);
        QList<qint64> workers = childProcesses();
        workers.removeIf([&](qint64 pid) { return before.contains(pid); });
        QCOMPARE(workers.size(), 1);
        QCOMPARE(::kill(pid_t(workers.first()), SIGKILL), 0);
        // Whether the death is seen before or during the next request, the
        // answer is the code, plain or coloured, and the one after is coloured.
        const QString code = QStringLiteral("y = 2");
        const HighlightedCode afterKill = highlightNow(service, code, QStringLiteral("python"));
        QCOMPARE(afterKill.code, code);
        QVERIFY(highlightNow(service, QStringLiteral("z = 3"), QStringLiteral("python")).isHighlighted);
    }

    void crashingWorkerGivesPlainTextThenTheScriptEngine()
    {
        HighlighterSetup setup = HighlighterSetup::installed();
        setup.workerScript = testDataDir() + QStringLiteral("/crashing-worker.js");
        SyntaxHighlighterService service(setup);
        const QString code = QStringLiteral("def f(): pass");
        // The first crash restarts the worker; the second hands over to the script engine.
        for (int crash = 1; crash <= 2; ++crash) {
            QVERIFY(highlightNow(service, code, QStringLiteral("python")) == HighlightedCode::plain(code));
            QVERIFY2(!service.cached(code, QStringLiteral("python")).has_value(), "a failure is not remembered");
        }
        const HighlightedCode coloured = highlightNow(service, code, QStringLiteral("python"));
        QVERIFY(coloured.isHighlighted);
        QVERIFY(coloured.spans.size() > 1);
    }

    void cacheSharesAliasesAndKeepsTheLatest128()
    {
        SyntaxHighlighterService service(HighlighterSetup::installed());
        const QString script = QStringLiteral("echo \"$HOME\"");
        const HighlightedCode viaSh = highlightNow(service, script, QStringLiteral("sh"));
        QVERIFY(viaSh.isHighlighted);
        for (const QString& alias : {QStringLiteral("zsh"), QStringLiteral("bash"), QStringLiteral("BASH")})
            QVERIFY2(service.cached(script, alias) == viaSh, qPrintable(alias));
        QVERIFY(!service.cached(script, QStringLiteral("python")).has_value());
        QVERIFY(!service.cached(script + QLatin1Char(' '), QStringLiteral("sh")).has_value());

        for (int i = 0; i < SyntaxHighlighterService::kCacheLimit; ++i)
            highlightNow(service, QStringLiteral("x = %1").arg(i), QStringLiteral("python"));
        QVERIFY2(!service.cached(script, QStringLiteral("sh")).has_value(), "the oldest entry is dropped");
        for (int i = 0; i < SyntaxHighlighterService::kCacheLimit; ++i)
            QVERIFY(service.cached(QStringLiteral("x = %1").arg(i), QStringLiteral("python")).has_value());
    }

    void sameRequestTwiceAtOnceAnswersBoth()
    {
        SyntaxHighlighterService service(HighlighterSetup::installed());
        const QString code = QStringLiteral("fn main() {}");
        QCoro::Task<HighlightedCode> first = service.highlight(code, QStringLiteral("rust"));
        QCoro::Task<HighlightedCode> second = service.highlight(code, QStringLiteral("Rust"));
        const HighlightedCode b = QCoro::waitFor(second);
        const HighlightedCode a = QCoro::waitFor(first);
        QVERIFY(a.isHighlighted);
        QCOMPARE(b.code, a.code);
        QCOMPARE(describe(b), describe(a));
        QVERIFY(a == b);
    }

    // The GUI thread keeps turning while a 5,000-line file is highlighted: a
    // 1 ms probe timer never waits more than 16 ms longer than it does on an
    // idle event loop for as long right after (the machine's own scheduling
    // delays). A busy build machine can still stall any thread now and then,
    // so one clean run of three is required; highlighting on the GUI thread
    // would stall every run.
    void largeFileNeverBlocksTheGuiThread()
    {
        SyntaxHighlighterService service(HighlighterSetup::installed());
        // Start the worker first: what is measured is the highlighting of the file.
        QVERIFY(highlightNow(service, QStringLiteral("let a = 1;"), QStringLiteral("typescript")).isHighlighted);
        QStringList runs;
        for (int run = 0; run < 3; ++run) {
            // A different file each run, so that none is answered from the cache.
            const QString code = largeFile(5000) + QStringLiteral("\n// run %1").arg(run);
            QElapsedTimer busyTime;
            busyTime.start();
            std::optional<EventLoopProbe> busy(std::in_place);
            const HighlightedCode result = highlightNow(service, code, QStringLiteral("tsx"));
            QTest::qWait(20); // the probe also covers what follows the answer
            const qint64 busyGapMs = busy->longestGapMs();
            busy.reset();

            EventLoopProbe idle;
            QTest::qWait(int(busyTime.elapsed()));
            const qint64 idleGapMs = idle.longestGapMs();

            QVERIFY(result.isHighlighted);
            QCOMPARE(result.code.count(QLatin1Char('\n')), 5000);
            if (busyGapMs <= idleGapMs + 16)
                return;
            runs << QStringLiteral("%1 ms (idle: %2 ms)").arg(busyGapMs).arg(idleGapMs);
        }
        QFAIL(qPrintable(QStringLiteral("the GUI thread stalled in every run: ") + runs.join(QStringLiteral(", "))));
    }
};

VELMO_TEST_MAIN_IMPL(HighlighterTest, QGuiApplication)
#include "tst_highlighter.moc"
