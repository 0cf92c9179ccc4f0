// The screen capture with the real ffmpeg on a private X server whose screen
// is 1365×767: the movie is even-sized H.264 High at about 8 Mbit/s (also under
// a scale factor, run a second time by CTest), two recordings in the same
// second both survive, and a missing ffmpeg or a bad size is reported.
#include "MediaProbe.h"
#include "recording/DisplayCaptureEngine.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotask.h>
#include <csignal>

using namespace velmo;
using namespace velmo::test;

namespace {

// A window that repaints itself so the movie has something moving.
class MovingWindow : public QRasterWindow {
public:
    int tick = 0;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), QColor::fromHsv((tick * 7) % 360, 200, 220));
        p.drawText(20, 40, QString::number(tick++));
        QTimer::singleShot(33, this, [this] { update(); });
    }
};

// A window of fresh noise at about 30 Hz: the encoder has no easy frame, so
// the movie's bit rate is the rate control's.
class NoiseWindow : public QRasterWindow {
public:
    void paintEvent(QPaintEvent*) override
    {
        QImage noise(size(), QImage::Format_RGB32);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.bits()), noise.sizeInBytes() / 4);
        QPainter(this).drawImage(0, 0, noise);
        QTimer::singleShot(33, this, [this] { update(); });
    }
};

QJsonObject videoStream(const QJsonObject& probed)
{
    for (const QJsonValue& s : probed[QStringLiteral("streams")].toArray()) {
        if (s[QStringLiteral("codec_type")] == QStringLiteral("video"))
            return s.toObject();
    }
    return {};
}

QString record(DisplayCaptureEngine& engine, const QString& folder, int milliseconds)
{
    auto start = engine.startCapture(folder, false);
    const CaptureStart started = QCoro::waitFor(start);
    if (const auto* failure = std::get_if<CaptureFailure>(&started)) {
        qWarning() << failure->text();
        return {};
    }
    QTest::qWait(milliseconds);
    auto stop = engine.stopCapture();
    return QCoro::waitFor(stop).value_or(QString());
}

// The video codec of a movie and the frames a player reads from it.
std::pair<QString, int> framesIn(const QString& movie)
{
    QByteArray out;
    runTool(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
        "stream=codec_name,nb_read_frames", "-of", "json", movie}, &out);
    const QJsonObject stream = QJsonDocument::fromJson(out).object()[QStringLiteral("streams")].toArray().first().toObject();
    return {stream[QStringLiteral("codec_name")].toString(), stream[QStringLiteral("nb_read_frames")].toString().toInt()};
}

// The id of this process's child running `name`, or 0.
qint64 childNamed(const QString& name)
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        const QStringList after = text.mid(close + 2).split(QLatin1Char(' '));
        if (close > 0 && after.size() > 1 && after.at(1) == self
            && text.mid(text.indexOf(QLatin1Char('(')) + 1, close - text.indexOf(QLatin1Char('(')) - 1) == name)
            return entry.toLongLong();
    }
    return 0;
}

} // namespace

class TestDisplayCaptureX11 : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    MovingWindow m_window;

private slots:
    void initTestCase()
    {
        if (!hasFfmpeg())
            QSKIP("ffmpeg and ffprobe are not installed (scripts/setup installs the ffmpeg package)");
        m_window.resize(400, 300);
        m_window.setTitle(QStringLiteral("Velmo test window"));
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void pixelSize_data()
    {
        QTest::addColumn<QSizeF>("logical");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("odd screen") << QSizeF(1365, 767) << 1.0 << QSize(1364, 766);
        QTest::newRow("2x") << QSizeF(1512, 982) << 2.0 << QSize(3024, 1964);
        QTest::newRow("1.5x of 1365x767") << QSizeF(910, 511.333) << 1.5 << QSize(1364, 766);
    }
    void pixelSize()
    {
        QFETCH(QSizeF, logical);
        QFETCH(double, ratio);
        QFETCH(QSize, pixels);
        QCOMPARE(DisplayCaptureEngine::pixelSize(logical, ratio), pixels);
    }

    void recordsTheWholeScreen()
    {
        DisplayCaptureEngine engine;
        test::LogCapture log;
        const QString movie = record(engine, m_dir.filePath(QStringLiteral("one")), 3000);
        QVERIFY(QFileInfo(movie).size() > 0);
        // The saved line names the movie's size rounded to a tenth of a megabyte.
        const QString size = QString::number(double(QFileInfo(movie).size()) / 1048576.0, 'f', 1);
        QVERIFY2(log.contains(QStringLiteral("Recording saved (%1MB) → %2").arg(size, QFileInfo(movie).fileName())),
                 qPrintable(log.lines().join('\n')));
        QVERIFY(QFileInfo(movie).fileName().startsWith(QStringLiteral("rec_")));
        // Under a scale factor the screen is smaller in points but the movie
        // still covers every pixel; the log keeps the truncated scale.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        QCOMPARE(engine.displayInfo().scale, qint64(QGuiApplication::primaryScreen()->devicePixelRatio()));
        QCOMPARE(engine.displayInfo().width, 1364);
        QCOMPARE(engine.displayInfo().height, 766);
        const QJsonObject probed = probe(movie);
        const QJsonObject v = videoStream(probed);
        QCOMPARE(v[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
        QCOMPARE(v[QStringLiteral("profile")].toString(), QStringLiteral("High"));
        QCOMPARE(v[QStringLiteral("pix_fmt")].toString(), QStringLiteral("yuv420p"));
        QCOMPARE(v[QStringLiteral("width")].toInt(), 1364);
        QCOMPARE(v[QStringLiteral("height")].toInt(), 766);
        const QStringList rate = v[QStringLiteral("avg_frame_rate")].toString().split(QLatin1Char('/'));
        QVERIFY(rate.size() == 2 && rate[0].toDouble() / rate[1].toDouble() <= 30.01);
        const double duration = probed[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        QVERIFY2(duration > 1.5, qPrintable(QString::number(duration)));
    }

    // A screen that changes all the time is held to about the 8 Mbit/s asked for.
    void bitRateFollowsTheRateControl()
    {
        NoiseWindow noise;
        noise.setGeometry(QGuiApplication::primaryScreen()->geometry());
        noise.show();
        QVERIFY(QTest::qWaitForWindowExposed(&noise));
        DisplayCaptureEngine engine;
        const QString movie = record(engine, m_dir.filePath(QStringLiteral("noise")), 6000);
        noise.hide();
        const QJsonObject probed = probe(movie);
        const double seconds = probed[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        const double bits = videoStream(probed)[QStringLiteral("bit_rate")].toString().toDouble();
        const QString figure = QStringLiteral("%1 Mbit/s over %2 s").arg(bits / 1e6).arg(seconds);
        qInfo() << figure;
        QVERIFY2(seconds > 3.0, qPrintable(figure));
        QVERIFY2(bits > 5e6 && bits < 11e6, qPrintable(figure));
    }

    // Names have one-second resolution; the second movie takes "-1".
    void twoRecordingsInOneSecondBothSurvive()
    {
        const QDateTime fixed(QDate(2026, 12, 13), QTime(2, 30, 41), Qt::UTC);
        DisplayCaptureEngine engine([fixed] { return fixed; });
        const QString folder = m_dir.filePath(QStringLiteral("two"));
        const QString first = record(engine, folder, 800);
        QFile(QDir(folder).filePath(QStringLiteral("rec_2026-12-13T02-30-41Z.json"))).open(QIODevice::WriteOnly);
        const QString second = record(engine, folder, 800);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("rec_2026-12-13T02-30-41Z.mov"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("rec_2026-12-13T02-30-41Z-1.mov"));
        QVERIFY(QFileInfo(first).size() > 0);
        QVERIFY(QFileInfo(second).size() > 0);
    }

    // ffmpeg killed mid-recording (as when the app is killed, or the display
    // goes): what it wrote is a playable movie, and the engine reports the death.
    void aKilledCaptureStaysPlayableAndIsReported()
    {
        DisplayCaptureEngine engine;
        QStringList failures;
        engine.setFailureHandler([&](const CaptureFailure& failure) { failures << failure.text(); });
        auto start = engine.startCapture(m_dir.filePath(QStringLiteral("killed")), false);
        const CaptureStart started = QCoro::waitFor(start);
        QVERIFY(std::holds_alternative<QString>(started));
        const QString movie = std::get<QString>(started);
        // Killed once a second of frames is on disk, however long a busy
        // machine takes to get there.
        QVERIFY(QTest::qWaitFor([&] { return framesIn(movie).second >= 30; }, 120000));
        const qint64 pid = childNamed(QStringLiteral("ffmpeg"));
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY2(failures.first().startsWith(QStringLiteral("Video writer failed: ffmpeg stopped by a signal")),
            qPrintable(failures.first()));
        QVERIFY(!engine.isCapturing());

        const auto [codec, frames] = framesIn(movie);
        QCOMPARE(codec, QStringLiteral("h264"));
        QVERIFY2(frames >= 30, qPrintable(QString::number(frames)));
    }

    // A second start while capturing names the same movie, and the stop still hands it back.
    void startWhileCapturingKeepsTheMovie()
    {
        DisplayCaptureEngine engine;
        auto first = engine.startCapture(m_dir.filePath(QStringLiteral("again")), false);
        const QString movie = std::get<QString>(QCoro::waitFor(first));
        auto second = engine.startCapture(m_dir.filePath(QStringLiteral("again")), false);
        QCOMPARE(std::get<QString>(QCoro::waitFor(second)), movie);
        QTest::qWait(500);
        auto stop = engine.stopCapture();
        QCOMPARE(QCoro::waitFor(stop).value_or(QString()), movie);
    }

    void missingFfmpegIsReported()
    {
        DisplayCaptureEngine engine;
        engine.setFfmpegCandidates({m_dir.filePath(QStringLiteral("no-ffmpeg"))});
        auto start = engine.startCapture(m_dir.filePath(QStringLiteral("none")), false);
        const CaptureStart started = QCoro::waitFor(start);
        QCOMPARE(std::get<CaptureFailure>(started).text(), QStringLiteral("ffmpeg not found. Install with: sudo apt install ffmpeg"));
        QVERIFY(!engine.isCapturing());
    }
};

QTEST_MAIN(TestDisplayCaptureX11)
#include "tst_display_capture_x11.moc"
