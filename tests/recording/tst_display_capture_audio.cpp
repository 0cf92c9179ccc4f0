// The screen capture with sound, on a private X server and a private
// PulseAudio server whose null sink plays a sine: the movie carries the sink's
// monitor as 48 kHz stereo AAC, and what it carries is not silence.
#include "MediaProbe.h"
#include "support/PrivatePulse.h"
#include "recording/DisplayCaptureEngine.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

namespace {

QJsonObject streamOfType(const QJsonObject& probed, const QString& type)
{
    for (const QJsonValue& s : probed[QStringLiteral("streams")].toArray()) {
        if (s[QStringLiteral("codec_type")].toString() == type)
            return s.toObject();
    }
    return {};
}

// ffmpeg's volumedetect mean volume of the movie's sound, in dB.
std::optional<double> meanVolume(const QString& movie)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-nostats", "-i", movie, "-vn", "-af", "volumedetect", "-f", "null", "-"});
    if (!p.waitForFinished(60'000))
        return std::nullopt;
    const auto match = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB"))
                           .match(QString::fromUtf8(p.readAllStandardError()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

} // namespace

class TestDisplayCaptureAudio : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivatePulse m_pulse;

private slots:
    void initTestCase()
    {
        if (!hasFfmpeg())
            QSKIP("ffmpeg and ffprobe are not installed (scripts/setup installs the ffmpeg package)");
        if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty())
            QSKIP("paplay is not installed (scripts/setup installs pulseaudio-utils)");
        if (const QString why = m_pulse.start(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no private PulseAudio server: ") + why));
    }

    void recordsTheDefaultSinksSound()
    {
        const QString sine = m_dir.filePath(QStringLiteral("sine.wav"));
        QCOMPARE(runTool(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=20", "-ac", "2", sine}), 0);
        QVERIFY(m_pulse.playIntoSink(sine));

        DisplayCaptureEngine engine;
        auto start = engine.startCapture(m_dir.filePath(QStringLiteral("audio")), true);
        const CaptureStart started = QCoro::waitFor(start);
        if (const auto* failure = std::get_if<CaptureFailure>(&started))
            QFAIL(qPrintable(failure->text()));
        QTest::qWait(3000);
        auto stop = engine.stopCapture();
        const QString movie = QCoro::waitFor(stop).value_or(QString());
        m_pulse.stopPlaying();
        QVERIFY(QFileInfo(movie).size() > 0);

        const QJsonObject probed = probe(movie);
        QCOMPARE(streamOfType(probed, QStringLiteral("video"))[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
        const QJsonObject audio = streamOfType(probed, QStringLiteral("audio"));
        QCOMPARE(audio[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
        QCOMPARE(audio[QStringLiteral("sample_rate")].toString(), QStringLiteral("48000"));
        QCOMPARE(audio[QStringLiteral("channels")].toInt(), 2);
        const auto volume = meanVolume(movie);
        QVERIFY2(volume, "volumedetect gave no mean volume");
        // Digital silence reads -91 dB; the sine plays at about -21 dB.
        QVERIFY2(*volume > -40.0, qPrintable(QStringLiteral("mean volume %1 dB").arg(*volume)));
    }
};

QTEST_MAIN(TestDisplayCaptureAudio)
#include "tst_display_capture_audio.moc"
