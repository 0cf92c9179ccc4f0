// The real recogniser on the installed English model, and the real audio
// inputs where no sound server runs.
#include "SpeechFakes.h"
#include "platform/audio/MicInput.h"
#include "platform/audio/MonitorInput.h"
#include "speech/PocketSphinxRecognizer.h"
#include "support/PrivatePulse.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

namespace {
std::vector<AudioBlock> rawBlocks(const QByteArray& pcm)
{
    std::vector<AudioBlock> blocks;
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const std::size_t count = std::size_t(pcm.size()) / 2;
    for (std::size_t offset = 0; offset < count; offset += 1365) {
        AudioBlock block;
        for (std::size_t i = offset; i < std::min(count, offset + 1365); ++i)
            block.samples.push_back(float(samples[i]) / 32768.0f);
        blocks.push_back(std::move(block));
    }
    return blocks;
}
} // namespace

class TestPocketSphinx : public QObject {
    Q_OBJECT

    SpeechModelFiles m_files = SpeechModelFiles::forLocale(QStringLiteral("en"));

private slots:
    void initTestCase()
    {
        if (!m_files.exist())
            QSKIP("pocketsphinx-en-us is not installed");
    }

    void missingModelIsUnavailable()
    {
        QTemporaryDir empty;
        PocketSphinxRecognizer recognizer(SpeechModelFiles::forLocale(QStringLiteral("en"), empty.path()));
        QVERIFY(!recognizer.isAvailable());
        QVERIFY(SpeechModelFiles::forLocale(QStringLiteral("de")).exist()); // other locales use English
    }

    void noiseGivesAnAnswerForItsUtterance()
    {
        PocketSphinxRecognizer recognizer(m_files);
        QVERIFY(recognizer.isAvailable());
        QSignalSpy results(&recognizer, &SpeechRecognizer::result);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        const quint64 generation = recognizer.begin(false);
        for (unsigned i = 0; i < 12; ++i)
            recognizer.feed(generation, noiseBlock(0.002f, 1365, i + 1));
        recognizer.end(generation);
        recognizer.drain();
        QTRY_COMPARE(results.size() + failures.size(), 1);
        const quint64 answered = (results.isEmpty() ? failures : results).first().first().toULongLong();
        QCOMPARE(answered, generation);
        QVERIFY(results.isEmpty() || !results.first().at(1).toString().contains(QRegularExpression("[A-Z.,]")));
    }

    void cancelledUtteranceIgnoresLaterAudio()
    {
        PocketSphinxRecognizer recognizer(m_files);
        QSignalSpy results(&recognizer, &SpeechRecognizer::result);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        const quint64 generation = recognizer.begin(true);
        recognizer.feed(generation, noiseBlock(0.002f));
        recognizer.cancel(generation);
        recognizer.feed(generation, noiseBlock(0.002f));
        recognizer.end(generation);
        recognizer.drain();
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.first().at(1).value<RecognitionError>(), RecognitionError::cancelled);
        for (const QList<QVariant>& result : results)
            QVERIFY(!result.at(2).toBool());
    }

    void recordedSentenceIsRecognisedExactly()
    {
        QString path;
        for (const char* candidate : {"/usr/share/pocketsphinx/test/data/goforward.raw", "/usr/share/doc/pocketsphinx-testdata/goforward.raw",
                 "/usr/share/pocketsphinx-testdata/goforward.raw"})
            if (QFile::exists(QLatin1String(candidate)))
                path = QLatin1String(candidate);
        if (path.isEmpty())
            QSKIP("pocketsphinx-testdata is not installed");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        PocketSphinxRecognizer recognizer(m_files);
        QSignalSpy results(&recognizer, &SpeechRecognizer::result);
        const quint64 generation = recognizer.begin(true);
        for (const AudioBlock& block : rawBlocks(file.readAll()))
            recognizer.feed(generation, block);
        recognizer.end(generation);
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty() && results.last().at(2).toBool(), 30000);
        QCOMPARE(results.last().at(1).toString(), QString("go forward ten meters"));
    }

    // A JSGF grammar in place of the language model: only its sentences can come out.
    void grammarGivesItsSentence_data()
    {
        QTest::addColumn<QString>("grammar");
        QTest::addColumn<QString>("spoken"); // empty: the recorded sentence
        QTest::addColumn<QString>("expected");
        QTest::newRow("recorded") << QStringLiteral("public <move> = go <direction> <distance> [meter | meters];\n"
                                                    "<direction> = forward | backward;\n<distance> = one | two | five | ten;")
                                  << QString() << QStringLiteral("go forward ten meters");
        QTest::newRow("spoken") << QStringLiteral("public <phrase> = we will meet again next week | please send the report;")
                                << QStringLiteral("we will meet again next week") << QStringLiteral("we will meet again next week");
    }

    void grammarGivesItsSentence()
    {
        QFETCH(QString, grammar);
        QFETCH(QString, spoken);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QByteArray pcm;
        if (spoken.isEmpty()) {
            QFile sentence(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
            if (!sentence.open(QIODevice::ReadOnly))
                QSKIP("pocketsphinx-testdata is not installed");
            pcm = sentence.readAll();
        } else {
            const QString clip = spokenClip(dir.path(), QStringLiteral("spoken"), {spoken}, 0.5);
            if (clip.isEmpty())
                QSKIP("espeak-ng and sox are needed to speak the sentence");
            pcm = clipSamples(clip);
        }
        SpeechModelFiles files = m_files;
        files.grammar = dir.filePath(QStringLiteral("phrases.gram"));
        QFile file(files.grammar);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#JSGF V1.0;\ngrammar phrases;\n" + grammar.toUtf8() + "\n");
        file.close();
        QVERIFY(files.exist());

        PocketSphinxRecognizer recognizer(files);
        QSignalSpy results(&recognizer, &SpeechRecognizer::result);
        const quint64 generation = recognizer.begin(false);
        for (const AudioBlock& block : rawBlocks(pcm))
            recognizer.feed(generation, block);
        recognizer.end(generation);
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty() && results.last().at(2).toBool(), 30000);
        QCOMPARE(results.last().at(1).toString(), expected);
    }

    void brokenGrammarFailsTheUtterance()
    {
        QTemporaryDir dir;
        SpeechModelFiles files = m_files;
        files.grammar = dir.filePath(QStringLiteral("broken.gram"));
        QFile file(files.grammar);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#JSGF V1.0;\ngrammar broken;\npublic <phrase> = ( go forward ;\n");
        file.close();
        PocketSphinxRecognizer recognizer(files);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        const quint64 generation = recognizer.begin(false);
        recognizer.feed(generation, noiseBlock(0.002f));
        recognizer.end(generation);
        recognizer.drain();
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.first().at(1).value<RecognitionError>(), RecognitionError::failed);
    }

    void inputsWithoutASoundServerFailCleanly()
    {
        QTemporaryDir runtime;
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + runtime.filePath("no-server")));
        MonitorInput monitor(1365);
        const std::optional<AudioInputError> error = QCoro::waitFor(monitor.start([](AudioBlock) {}, [](AudioInputError) {}));
        QCOMPARE(error, std::optional(AudioInputError::serverRefused));
        monitor.stop();
        qunsetenv("PULSE_SERVER");
    }
};

QTEST_GUILESS_MAIN(TestPocketSphinx)
#include "tst_pocketsphinx.moc"
