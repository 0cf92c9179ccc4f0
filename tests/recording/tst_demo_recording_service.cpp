// The recorder's state machine with a fake capture and post-processor:
// toggles while a start or stop is under way, missing and empty movies, the
// hotkey's enabled rule, the log beside the movie and the user's messages.
#include "FakeTime.h"
#include "core/SettingsStore.h"
#include "recording/DemoRecordingConfig.h"
#include "recording/DemoRecordingService.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace velmo;
using namespace velmo::test;

namespace {

// Starts and stops after a short wait, writing `movieBytes` (none: no file).
class FakeEngine : public CaptureEngine {
public:
    QString folder;
    std::optional<QByteArray> movieBytes = QByteArray("movie");
    std::optional<CaptureFailure> failure;
    int starts = 0;
    int stops = 0;
    bool stopHangs = false; // the capture never finishes stopping

    QCoro::Task<CaptureStart> startCapture(QString outputDirectory, bool) override
    {
        ++starts;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (failure)
            co_return *failure;
        folder = outputDirectory;
        QDir().mkpath(folder);
        co_return outputDirectory + QStringLiteral("/rec_x.mov");
    }
    QCoro::Task<std::optional<QString>> stopCapture() override
    {
        ++stops;
        co_await QCoro::sleepFor(stopHangs ? std::chrono::milliseconds(3'600'000) : std::chrono::milliseconds(30));
        const QString path = folder + QStringLiteral("/rec_x.mov");
        if (movieBytes) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(*movieBytes);
        }
        co_return path;
    }
    DisplayInfo displayInfo() const override { return {1364, 766, 1}; }

    // The writer dies mid-recording, leaving what it had written.
    void die(const QString& reason)
    {
        QFile f(folder + QStringLiteral("/rec_x.mov"));
        f.open(QIODevice::WriteOnly);
        f.write("partial");
        reportFailure(CaptureFailure{DisplayCaptureError::writerFailed, reason});
    }
};

struct Messages : RecordingNotifier {
    QStringList texts;
    void notify(const QString&, const QString& message) override { texts.append(message); }
};

struct ServiceFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    FakeTime time;
    FakeEngine* engine = nullptr;
    int processed = 0;
    std::shared_ptr<Messages> shared = std::make_shared<Messages>();
    Messages& messages = *shared;
    std::unique_ptr<DemoRecordingService> service;

    explicit ServiceFixture(bool enabled = true, bool autoProcess = true)
    {
        DemoRecordingConfig c;
        c.enabled = enabled;
        c.autoProcess = autoProcess;
        c.outputDirectory = dir.filePath(QStringLiteral("recs"));
        c.store(settings);
        DemoRecordingService::Parts parts;
        auto e = std::make_unique<FakeEngine>();
        engine = e.get();
        parts.engine = std::move(e);
        parts.clock = time.clock();
        parts.idleTimer = time.timer();
        parts.windows = [] { return QList<TrackedWindow>{}; };
        parts.postProcess = [this](QString, TimestampLog, QString output, PostProcessingOptions)
            -> QCoro::Task<std::variant<QString, PostProcessorFailure>> {
            ++processed;
            co_return output;
        };
        service = std::make_unique<DemoRecordingService>(settings, std::move(parts));
        service->setNotifier(shared);
    }
    DemoRecordingState::Kind kind() const { return service->state().kind; }
};

} // namespace

class TestDemoRecordingService : public QObject {
    Q_OBJECT
private slots:
    void recordsLogsAndProcesses()
    {
        ServiceFixture f;
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.time.advance(3);
        f.service->recordAIGenerating(QStringLiteral("eng/dev"));
        f.time.advance(3);
        f.service->recordAIFinished();
        f.time.advance(1);
        f.service->toggleRecording();
        QTRY_COMPARE(f.kind(), DemoRecordingState::Kind::done);
        const QString movie = f.dir.filePath(QStringLiteral("recs/rec_x.mov"));
        QCOMPARE(f.service->state().outputPath, DemoRecordingService::processedPath(movie));
        QVERIFY(f.service->state().outputPath.endsWith(QStringLiteral("/recs/processed/rec_x_processed.mp4")));
        QCOMPARE(f.processed, 1);
        QFile log(f.dir.filePath(QStringLiteral("recs/rec_x.json")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(log.readAll()).object();
        QCOMPARE(o[QStringLiteral("segments")].toArray().size(), 3);
        QCOMPARE(o[QStringLiteral("display")][QStringLiteral("width")].toInt(), 1364);
        QCOMPARE(f.messages.texts, QStringList{QStringLiteral("Saved rec_x_processed.mp4")});
    }

    void withoutAutoProcessTheMovieIsTheResult()
    {
        ServiceFixture f(true, false);
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.service->toggleRecording();
        QTRY_COMPARE(f.kind(), DemoRecordingState::Kind::done);
        QVERIFY(f.service->state().outputPath.endsWith(QStringLiteral("/recs/rec_x.mov")));
        QCOMPARE(f.processed, 0);
    }

    // A toggle during a start or a stop is ignored rather than doubled.
    void togglesWhileStartingOrStoppingAreIgnored()
    {
        ServiceFixture f;
        f.service->toggleRecording();
        f.service->toggleRecording();
        f.service->toggleFromHotkey();
        QTRY_VERIFY(f.service->isRecording());
        QTest::qWait(60);
        QVERIFY(f.service->isRecording());
        QCOMPARE(f.engine->starts, 1);
        f.service->toggleRecording();
        f.service->toggleRecording();
        f.service->requestStop();
        QTRY_COMPARE(f.kind(), DemoRecordingState::Kind::done);
        QTest::qWait(60);
        QCOMPARE(f.engine->stops, 1);
        QCOMPARE(f.engine->starts, 1);
    }

    void missingOrEmptyMovieIsAnErrorAndNotProcessed_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << "Capture returned no output file";
        QTest::newRow("zero bytes") << true << "Capture wrote an empty movie: rec_x.mov";
    }
    void missingOrEmptyMovieIsAnErrorAndNotProcessed()
    {
        QFETCH(bool, writes);
        QFETCH(QString, message);
        ServiceFixture f;
        f.engine->movieBytes = writes ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.service->toggleRecording();
        QTRY_COMPARE(f.kind(), DemoRecordingState::Kind::error);
        QCOMPARE(f.service->state().message, message);
        QCOMPARE(f.processed, 0);
        QCOMPARE(f.messages.texts, QStringList{message});
    }

    // ffmpeg dies under a running recording: the recording ends at once in an
    // error naming the end of its output, the REC badge goes, the log is kept
    // and a later toggle starts afresh instead of stopping a dead capture.
    void writerDyingEndsTheRecordingInAnError()
    {
        ServiceFixture f;
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.engine->die(QStringLiteral("ffmpeg exited (1): No space left on device"));
        QVERIFY(!f.service->isRecording());
        QCOMPARE(f.kind(), DemoRecordingState::Kind::error);
        QCOMPARE(f.service->state().message,
            QStringLiteral("Recording stopped: Video writer failed: ffmpeg exited (1): No space left on device"));
        QCOMPARE(f.messages.texts.last(), f.service->state().message);
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("recs/rec_x.json"))));
        QCOMPARE(f.engine->stops, 0);
        QCOMPARE(f.processed, 0);
        f.engine->die(QStringLiteral("again")); // nothing is recording: ignored
        QCOMPARE(f.service->state().message.endsWith(QStringLiteral("No space left on device")), true);
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        QCOMPARE(f.engine->starts, 2);
    }

    // Quitting while recording stops the capture as the hotkey does and waits
    // for it: the movie is finished and its log written before the call returns;
    // the re-render is not started on the way out.
    void quittingFinishesTheRecording()
    {
        ServiceFixture f;
        f.service->finishBeforeQuit(); // nothing recording: nothing to do
        QCOMPARE(f.engine->stops, 0);
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.time.advance(2);
        f.service->finishBeforeQuit();
        QCOMPARE(f.engine->stops, 1);
        QCOMPARE(f.kind(), DemoRecordingState::Kind::done);
        QCOMPARE(f.service->state().outputPath, f.dir.filePath(QStringLiteral("recs/rec_x.mov")));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("recs/rec_x.json"))));
        QCOMPARE(f.processed, 0);
    }

    // A capture that never finishes stopping does not hold the quit past the limit.
    void quittingWaitsForTheStopOnlySoLong()
    {
        ServiceFixture f;
        f.engine->stopHangs = true;
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.service->finishBeforeQuit(std::chrono::milliseconds(100));
        QCOMPARE(f.engine->stops, 1);
        QVERIFY(f.service->isBusy());
    }

    void startFailureReachesTheUser()
    {
        ServiceFixture f;
        f.engine->failure = CaptureFailure{DisplayCaptureError::noX11Display, {}};
        f.service->toggleRecording();
        QTRY_COMPARE(f.kind(), DemoRecordingState::Kind::error);
        QCOMPARE(f.service->state().message, QStringLiteral("Screen recording needs an X11 display"));
        QCOMPARE(f.messages.texts, QStringList{QStringLiteral("Screen recording needs an X11 display")});
        QVERIFY(!f.time.deadline); // no logger left running
    }

    // The hotkey records only while enabled; it stops whatever the setting.
    void hotkeyFollowsEnabled()
    {
        ServiceFixture f(false);
        f.service->toggleFromHotkey();
        QTest::qWait(60);
        QCOMPARE(f.engine->starts, 0);
        QCOMPARE(f.kind(), DemoRecordingState::Kind::idle);
        QCOMPARE(f.messages.texts.size(), 1);
        QVERIFY(f.messages.texts.first().contains(QStringLiteral("Developer")));
        f.service->toggleRecording(); // the same service started another way
        QTRY_VERIFY(f.service->isRecording());
        f.service->toggleFromHotkey();
        QTRY_COMPARE(f.kind(), DemoRecordingState::Kind::done);
    }

    void hooksActOnlyWhileRecording()
    {
        ServiceFixture f;
        f.service->recordAIGenerating(QStringLiteral("a"));
        f.service->noteUserInput();
        QVERIFY(!f.time.deadline);
        QVERIFY(f.service->timestampLogger().segments().isEmpty());
        f.service->toggleRecording();
        QTRY_VERIFY(f.service->isRecording());
        f.time.advance(1);
        f.service->noteAgentGenerating(QStringLiteral("a"));
        QCOMPARE(f.service->timestampLogger().currentSegmentType(), SegmentType::aiGenerating);
        f.time.advance(1);
        f.service->recordAIFinished(42);
        QCOMPARE(f.service->timestampLogger().segments().last().tokensGenerated, 42);
        QCOMPARE(f.service->timestampLogger().currentSegmentType(), SegmentType::userInput);
    }
};

QTEST_GUILESS_MAIN(TestDemoRecordingService)
#include "tst_demo_recording_service.moc"
