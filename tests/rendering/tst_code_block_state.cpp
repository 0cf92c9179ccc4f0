// The code block's rules: label, line numbers, copy feedback, and the code
// shown plain first and coloured when the highlighter answers.
#include "FakeCodeHighlighter.h"
#include "rendering/CodeBlockState.h"
#include "rendering/highlight/SharedCodeHighlighter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace velmo;

namespace {

QColor colourAt(QTextDocument* document, int position)
{
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().foreground().color();
    }
    return {};
}

// A Qt Quick TextEdit and its document, as the view gives them.
struct TextEdit {
    QQmlEngine engine;
    std::unique_ptr<QObject> item;
    QQuickTextDocument* document = nullptr;

    TextEdit()
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit {}", QUrl());
        item.reset(component.create());
        document = item->property("textDocument").value<QQuickTextDocument*>();
    }
};

} // namespace

class TestCodeBlockState : public QObject {
    Q_OBJECT
private slots:
    void labelsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QString() << "code";
        QTest::newRow("empty") << "" << "code";
        QTest::newRow("as written") << "TypeScript" << "TypeScript";
    }

    void labelsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QCOMPARE(CodeBlockState::headerLabel(language), label);
    }

    void numbersEveryLine_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("one line") << "a" << "1";
        QTest::newRow("two lines") << "a\nb" << "1\n2";
        QTest::newRow("final line break") << "a\nb\n" << "1\n2\n3";
    }

    void numbersEveryLine()
    {
        QFETCH(QString, code);
        QFETCH(QString, numbers);
        QCOMPARE(CodeBlockState::lineNumbers(code), numbers);
        QCOMPARE(CodeBlockState::lineCount(code), int(numbers.count(u'\n')) + 1);
    }

    void copiesExactlyTheCodeAndShowsFeedback()
    {
        CodeBlockState state;
        state.setCode(QStringLiteral("echo hi\n"));
        QVERIFY(!state.showsCopyButton());
        state.setHovering(true);
        QVERIFY(state.showsCopyButton());
        state.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("echo hi\n"));
        QVERIFY(state.copied());
        state.setHovering(false);
        QVERIFY(state.showsCopyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!state.copied(), CodeBlockState::kCopiedFeedbackMs + 1000);
        QVERIFY(!state.showsCopyButton());
    }

    void showsPlainCodeFirstThenColours()
    {
        TextEdit edit;
        FakeCodeHighlighter highlighter;
        highlighter.holdAnswers = true;
        CodeBlockState state;
        state.setHighlighter(&highlighter);
        state.setDocument(edit.document);
        state.setLanguage(QStringLiteral("js"));
        state.setCode(QStringLiteral("let a = 1"));
        QTextDocument* document = edit.document->textDocument();
        QCOMPARE(document->toPlainText(), QStringLiteral("let a = 1"));
        QVERIFY(!state.highlighted());
        highlighter.release();
        QTRY_VERIFY(state.highlighted());
        const QColor coloured = FakeCodeHighlighter::colourFor(state.code());
        QCOMPARE(colourAt(document, 0), coloured);
        QVERIFY(colourAt(document, 5) != coloured);
    }

    void dropsAnAnswerForOlderCode()
    {
        TextEdit edit;
        FakeCodeHighlighter highlighter;
        highlighter.holdAnswers = true;
        CodeBlockState state;
        state.setHighlighter(&highlighter);
        state.setDocument(edit.document);
        state.setCode(QStringLiteral("o"));
        highlighter.holdAnswers = false;
        state.setCode(QStringLiteral("new code"));
        QTRY_VERIFY(state.highlighted());
        highlighter.release(); // the answer for "old" arrives late
        QCoreApplication::processEvents();
        QCOMPARE(edit.document->textDocument()->toPlainText(), QStringLiteral("new code"));
        QVERIFY(state.highlighted());
        QCOMPARE(colourAt(edit.document->textDocument(), 0), FakeCodeHighlighter::colourFor(state.code()));
    }

    void withoutHighlighterShowsPlainText()
    {
        setSharedCodeHighlighter(nullptr);
        TextEdit edit;
        CodeBlockState state;
        state.setDocument(edit.document);
        state.setCode(QStringLiteral("plain"));
        QCOMPARE(edit.document->textDocument()->toPlainText(), QStringLiteral("plain"));
        QVERIFY(!state.highlighted());
    }
};

QTEST_MAIN(TestCodeBlockState)
#include "tst_code_block_state.moc"
