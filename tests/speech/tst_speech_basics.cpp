// Transcript lines, levels and silence, the room buffer, the tunings' ranges,
// the built-in source choice and the capture errors' texts.
#include "SpeechFakes.h"
#include "platform/audio/BlockCollector.h"
#include "platform/audio/PulseSources.h"
#include "speech/CaptureError.h"
#include "speech/MeetingTuning.h"
#include "speech/RoomAudioBuffer.h"
#include "speech/SilenceDetector.h"
#include "speech/TranscriptSpeaker.h"

#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <qcoro/qcorotask.h>
#include <thread>

using namespace velmo;
using namespace velmo::test;

Q_DECLARE_METATYPE(std::vector<velmo::PulseSourceInfo>)

class TestSpeechBasics : public QObject {
    Q_OBJECT

private slots:
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("speaker"); // -1: not a transcript line
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks around") << "  [USER]:   two words\n" << 0 << "two words";
        QTest::newRow("room alone") << "[ROOM]:" << 1 << "";
        QTest::newRow("no blank after colon") << "[USER]:hello" << 0 << "hello";
        QTest::newRow("blank before colon") << "[ROOM] : x" << -1 << "";
        QTest::newRow("lower case label") << "[user]: x" << -1 << "";
        QTest::newRow("no brackets") << "USER: x" << -1 << "";
        QTest::newRow("room quoting user") << "[ROOM]: [USER]: hi" << 1 << "[USER]: hi";
        QTest::newRow("inner line break kept") << "[USER]: a\nb" << 0 << "a\nb";
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(int, speaker);
        QFETCH(QString, text);
        const auto parsed = parseTranscriptLine(line);
        QCOMPARE(parsed.has_value(), speaker >= 0);
        if (parsed) {
            QCOMPARE(int(parsed->first), speaker);
            QCOMPARE(parsed->second, text);
        }
    }

    void lineFormRoundTrips()
    {
        QCOMPARE(transcriptLine(speakerLabel(TranscriptSpeaker::room), "the agenda"), QString("[ROOM]: the agenda"));
        QCOMPARE(parseTranscriptLine(transcriptLine("USER", "yes"))->second, QString("yes"));
    }

    void levelAndSilence_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("silent");
        QTest::newRow("zeros") << 0.0f << true;
        QTest::newRow("just below") << 0.0099f << true;
        QTest::newRow("exactly the threshold") << 0.01f << false;
        QTest::newRow("speech") << 0.2f << false;
    }
    void levelAndSilence()
    {
        QFETCH(float, level);
        QFETCH(bool, silent);
        const AudioBlock block = levelBlock(level);
        QVERIFY(qAbs(SilenceDetector::rms(block) - level) <= level * 1e-4f);
        SilenceDetector detector;
        if (level == 0.01f)
            detector.threshold = SilenceDetector::rms(block); // a level equal to the threshold exactly
        detector.silenceAccumulator = 1.0;
        detector.process(block);
        QCOMPARE(detector.silenceAccumulator > 1.0, silent);
        QCOMPARE(detector.silenceAccumulator == 0.0, !silent);
    }

    void emptyBlockHasNoLevel() { QCOMPARE(SilenceDetector::rms(AudioBlock{}), 0.0f); }

    // 4096 frames at 48 kHz: 23 blocks come to 1.96 s, the 24th crosses 2.0 s and it stays crossed.
    void silenceCrossesAtTheTwentyFourthBlock()
    {
        SilenceDetector detector;
        const AudioBlock quiet = levelBlock(0.001f, 4096, 48000);
        for (int i = 1; i <= 23; ++i)
            QVERIFY2(!detector.process(quiet), qPrintable(QString::number(i)));
        QVERIFY(detector.process(quiet));
        QVERIFY(detector.process(quiet));
        QVERIFY(!detector.process(levelBlock(0.3f, 4096, 48000)));
    }

    void roomBufferKeepsTheLastMinute()
    {
        RoomAudioBuffer buffer;
        const AudioBlock second = levelBlock(0.001f, 16000);
        for (int i = 0; i < 60; ++i)
            buffer.append(second, 0.001f);
        QCOMPARE(buffer.bufferCount(), 60); // exactly 60 s is not trimmed
        buffer.append(second, 0.001f);
        QCOMPARE(buffer.bufferCount(), 60);
        QVERIFY(qAbs(buffer.bufferedDuration() - 60.0) < 1e-9);
        QVERIFY(!buffer.hasPendingSpeech());

        buffer.clear();
        buffer.append(levelBlock(0.2f, 16000 * 61), 0.2f); // longer than the cap: dropped at once
        QCOMPARE(buffer.bufferCount(), 0);
        QVERIFY(buffer.hasPendingSpeech());
        QVERIFY(buffer.takeAll().empty());
        QVERIFY(!buffer.hasPendingSpeech());
    }

    void roomBufferPendingFlag_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("pending");
        QTest::newRow("at the threshold") << 0.01f << true;
        QTest::newRow("just below") << 0.0099f << false;
    }
    void roomBufferPendingFlag()
    {
        QFETCH(float, level);
        QFETCH(bool, pending);
        RoomAudioBuffer buffer;
        buffer.append(levelBlock(level), level);
        QCOMPARE(buffer.hasPendingSpeech(), pending);
        buffer.setSilenceThreshold(0.5f); // raising it later clears nothing
        QCOMPARE(buffer.hasPendingSpeech(), pending);
    }

    // Appends on one thread while the main thread takes: every block is taken once.
    void roomBufferAppendAndTakeConcurrently()
    {
        RoomAudioBuffer buffer;
        constexpr int total = 4000;
        std::thread writer([&] {
            for (int i = 0; i < total; ++i)
                buffer.append(levelBlock(0.02f, 16), 0.02f);
        });
        std::size_t taken = 0;
        while (taken < std::size_t(total)) {
            taken += buffer.takeAll().size();
            if (taken < std::size_t(total))
                std::this_thread::yield();
        }
        writer.join();
        QCOMPARE(taken, std::size_t(total));
        QCOMPARE(buffer.bufferCount(), 0);
    }

    void tuningClamps_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("interval");
        QTest::addColumn<double>("wantDuration");
        QTest::addColumn<double>("wantThreshold");
        QTest::addColumn<double>("wantInterval");
        QTest::newRow("above") << 10.0 << 0.2 << 60.0 << 5.0 << 0.05 << 30.0;
        QTest::newRow("below") << 0.1 << 0.001 << 2.0 << 0.5 << 0.005 << 5.0;
        QTest::newRow("inside") << 2.5 << 0.02 << 12.0 << 2.5 << 0.02 << 12.0;
    }
    void tuningClamps()
    {
        QFETCH(double, duration);
        QFETCH(double, threshold);
        QFETCH(double, interval);
        QFETCH(double, wantDuration);
        QFETCH(double, wantThreshold);
        QFETCH(double, wantInterval);
        const MeetingTuning tuning = MeetingTuning{duration, float(threshold), interval, false}.clamped();
        QCOMPARE(tuning.silenceDuration, wantDuration);
        QCOMPARE(tuning.silenceThreshold, float(wantThreshold));
        QCOMPARE(tuning.roomFlushInterval, wantInterval);
        QVERIFY(!tuning.forceBuiltInMic);
    }

    void builtInSourceChoice_data()
    {
        QTest::addColumn<std::vector<PulseSourceInfo>>("sources");
        QTest::addColumn<QString>("chosen"); // empty: none
        const PulseSourceInfo monitor{"alsa_output.pci.monitor", true, 2, "internal", "pci"};
        const PulseSourceInfo internal{"alsa_input.pci-internal", false, 2, "internal", "pci"};
        const PulseSourceInfo usb{"alsa_input.usb-mic", false, 1, "", "usb"};
        const PulseSourceInfo headset{"bluez_source.headset", false, 1, "internal", "bluetooth"};
        const PulseSourceInfo noChannels{"alsa_input.empty", false, 0, "internal", "pci"};
        QTest::newRow("monitor skipped") << std::vector{monitor, internal} << "alsa_input.pci-internal";
        QTest::newRow("internal preferred over usb") << std::vector{usb, internal} << "alsa_input.pci-internal";
        QTest::newRow("bluetooth never") << std::vector{headset, usb} << "";
        QTest::newRow("no input channels") << std::vector{noChannels} << "";
        QTest::newRow("empty list") << std::vector<PulseSourceInfo>{} << "";
    }
    void builtInSourceChoice()
    {
        QFETCH(std::vector<PulseSourceInfo>, sources);
        QFETCH(QString, chosen);
        QCOMPARE(chooseBuiltInSource(sources).value_or(QString()), chosen);
    }

    // The meeting's source listing runs off the GUI thread: a sound server
    // that does not answer costs the time-out, never a frozen window, and the
    // capture goes on with the default input.
    void builtInSourceListingNeverBlocksTheGuiThread()
    {
        const PulseSourceInfo internal{"alsa_input.pci-internal", false, 2, "internal", "pci"};
        auto quick = findBuiltInSource([internal] { return std::vector{internal}; });
        QCOMPARE(QCoro::waitFor(quick).value_or(QString()), QStringLiteral("alsa_input.pci-internal"));

        std::atomic<bool> release = false;
        bool guiTurned = false;
        QTimer::singleShot(0, [&] { guiTurned = true; });
        auto stalled = findBuiltInSource(
            [&release, internal] {
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return std::vector{internal};
            },
            std::chrono::milliseconds(50));
        QCOMPARE(QCoro::waitFor(stalled), std::optional<QString>());
        QVERIFY(guiTurned);
        release = true;
        QThreadPool::globalInstance()->waitForDone();
    }

    void blocksHaveTheTapLength()
    {
        BlockCollector collector(16000, 341);
        std::vector<std::int16_t> samples(1000, 16384);
        QList<AudioBlock> blocks;
        collector.addInt16(samples.data(), samples.size(), [&](AudioBlock b) { blocks.append(b); });
        QCOMPARE(blocks.size(), 2); // 682 of 1000, the rest waits
        QCOMPARE(blocks[0].frames(), std::size_t(341));
        QCOMPARE(blocks[0].samples[0], 0.5f);
        collector.addInt16(samples.data(), 23, [&](AudioBlock b) { blocks.append(b); });
        QCOMPARE(blocks.size(), 3);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        QTest::newRow("no device") << int(CaptureErrorKind::micPermissionDenied) << "no input device"
                                   << "Microphone permission denied (no input device)";
        QTest::newRow("server") << int(CaptureErrorKind::micPermissionDenied) << "server refused"
                                << "Microphone permission denied (server refused)";
        QTest::newRow("recognizer") << int(CaptureErrorKind::recognizerUnavailable) << "" << "Speech recognizer unavailable";
        QTest::newRow("format") << int(CaptureErrorKind::invalidAudioFormat) << "" << "Invalid audio input format";
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        QCOMPARE((CaptureError{CaptureErrorKind(kind), detail}.description()), text);
    }
};

QTEST_GUILESS_MAIN(TestSpeechBasics)
#include "tst_speech_basics.moc"
