// The re-rendering with the real ffmpeg on generated movies: the three
// ratios, sped-up pieces, an empty log, clamped crops, awkward paths and the
// failure text of a failing ffmpeg.
#include "MediaProbe.h"
#include "recording/PostProcessor.h"
#include "support/CommaLocale.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

namespace {

// A test pattern with a tone, `seconds` long, at w×h.
QString makeMovie(const QString& path, int w, int h, int seconds)
{
    runTool(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i",
        QStringLiteral("testsrc=size=%1x%2:rate=30:duration=%3").arg(w).arg(h).arg(seconds), "-f", "lavfi", "-i",
        QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264", "-preset", "ultrafast",
        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    return path;
}

std::variant<QString, PostProcessorFailure> run(const PostProcessor& p, const QString& in, const TimestampLog& log,
    const QString& out, const PostProcessingOptions& o)
{
    auto task = p.process(in, log, out, o);
    return QCoro::waitFor(task);
}

QJsonObject videoStream(const QJsonObject& probed)
{
    for (const QJsonValue& s : probed[QStringLiteral("streams")].toArray()) {
        if (s[QStringLiteral("codec_type")] == QStringLiteral("video"))
            return s.toObject();
    }
    return {};
}

bool hasAudio(const QJsonObject& probed)
{
    for (const QJsonValue& s : probed[QStringLiteral("streams")].toArray()) {
        if (s[QStringLiteral("codec_type")] == QStringLiteral("audio"))
            return true;
    }
    return false;
}

} // namespace

class TestPostProcessor : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_big;

private slots:
    void initTestCase()
    {
        if (!hasFfmpeg())
            QSKIP("ffmpeg and ffprobe are not installed (scripts/setup installs the ffmpeg package)");
        m_big = makeMovie(m_dir.filePath(QStringLiteral("big.mov")), 3024, 1964, 2);
        QVERIFY(QFile::exists(m_big));
    }

    void ratios_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("16:9") << "16:9" << 1920 << 1080;
        QTest::newRow("9:16") << "9:16" << 1080 << 1920;
        QTest::newRow("1:1") << "1:1" << 1080 << 1080;
    }
    void ratios()
    {
        QFETCH(QString, ratio);
        QFETCH(int, w);
        QFETCH(int, h);
        TimestampLog log;
        log.display = DisplayInfo{3024, 1964, 2};
        PostProcessingOptions o;
        o.aspectRatio = ratio;
        const QString out = m_dir.filePath(QStringLiteral("processed/r%1.mp4").arg(w * 10000 + h));
        const auto result = run(PostProcessor(), m_big, log, out, o);
        QVERIFY(std::holds_alternative<QString>(result));
        const QJsonObject probed = probe(out);
        const QJsonObject v = videoStream(probed);
        QCOMPARE(v[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
        QCOMPARE(v[QStringLiteral("width")].toInt(), w);
        QCOMPARE(v[QStringLiteral("height")].toInt(), h);
        QCOMPARE(v[QStringLiteral("r_frame_rate")].toString(), QStringLiteral("30/1"));
        QVERIFY(!hasAudio(probed));
    }

    // 4 s at normal speed then 4 s at 8x: about 4.5 s, within a few frames.
    void speedsShortenTheClip()
    {
        const QString in = makeMovie(m_dir.filePath(QStringLiteral("small.mov")), 320, 240, 8);
        TimestampLog log;
        log.segments = {{SegmentType::userInput, 0, 4, {}, {}, {}}, {SegmentType::aiGenerating, 4, 8, {}, {}, {}}};
        const QString out = m_dir.filePath(QStringLiteral("speed.mp4"));
        QVERIFY(std::holds_alternative<QString>(run(PostProcessor(), in, log, out, PostProcessingOptions{})));
        const double duration = probe(out)[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        QVERIFY2(std::abs(duration - 4.5) <= 3.0 / 30, qPrintable(QString::number(duration)));

        TimestampLog empty; // the whole movie through the null filter
        const QString whole = m_dir.filePath(QStringLiteral("whole.mp4"));
        QVERIFY(std::holds_alternative<QString>(run(PostProcessor(), in, empty, whole, PostProcessingOptions{})));
        const double all = probe(whole)[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        QVERIFY2(std::abs(all - 8.0) <= 3.0 / 30, qPrintable(QString::number(all)));
    }

    // A user whose locale writes "0,5": the filter graph still says 4.000000 and
    // ffmpeg still renders the sped-up clip.
    void commaDecimalLocale()
    {
        const CommaLocale comma;
        QVERIFY2(comma.active(), "de_DE.UTF-8 is missing: run scripts/setup");
        TimestampLog log;
        log.segments = {{SegmentType::userInput, 0, 1.5, {}, {}, {}}, {SegmentType::aiGenerating, 1.5, 4, {}, {}, {}}};
        const QString graph = PostProcessor::filtergraph(log.segments, PostProcessingOptions{});
        QVERIFY2(graph.contains(QStringLiteral("trim=start=1.500000:end=4.000000")), qPrintable(graph));
        QVERIFY2(!graph.contains(QRegularExpression(QStringLiteral("\\d,\\d"))), qPrintable(graph));
        const QString in = makeMovie(m_dir.filePath(QStringLiteral("comma.mov")), 320, 240, 4);
        const QString out = m_dir.filePath(QStringLiteral("comma.mp4"));
        const auto result = run(PostProcessor(), in, log, out, PostProcessingOptions{});
        QVERIFY2(std::holds_alternative<QString>(result),
            qPrintable(std::holds_alternative<PostProcessorFailure>(result) ? std::get<PostProcessorFailure>(result).text() : QString()));
        QVERIFY(QFileInfo(out).size() > 0);
    }

    void clampedCropAndAwkwardPaths()
    {
        const QDir folder(m_dir.filePath(QStringLiteral("a \"quoted\" 'folder' $HOME;x")));
        QVERIFY(QDir().mkpath(folder.path()));
        const QString in = makeMovie(folder.filePath(QStringLiteral("wide movie.mov")), 3440, 1440, 1);
        TimestampLog log;
        log.display = DisplayInfo{3440, 1440, 1};
        PostProcessingOptions o;
        o.aspectRatio = QStringLiteral("16:9");
        const QString out = folder.filePath(QStringLiteral("processed/wide movie_processed.mp4"));
        const auto result = run(PostProcessor(), in, log, out, o);
        QVERIFY(std::holds_alternative<QString>(result));
        QCOMPARE(videoStream(probe(out))[QStringLiteral("width")].toInt(), 1920);
    }

    void failingFfmpegGivesTheLast500Characters()
    {
        const QString fake = m_dir.filePath(QStringLiteral("ffmpeg"));
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nhead -c 2000 /dev/zero | tr '\\0' 'a' >&2\nprintf 'TAIL' >&2\nexit 1\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PostProcessor p;
        p.setFfmpegCandidates({m_dir.filePath(QStringLiteral("none")), fake});
        const auto result = run(p, m_big, TimestampLog{}, m_dir.filePath(QStringLiteral("x/out.mp4")), {});
        const auto* failure = std::get_if<PostProcessorFailure>(&result);
        QVERIFY(failure);
        QCOMPARE(failure->error, PostProcessorError::ffmpegFailed);
        QCOMPARE(failure->detail.size(), 500);
        QVERIFY(failure->detail.endsWith(QStringLiteral("aaaTAIL")));

        p.setFfmpegCandidates({m_dir.filePath(QStringLiteral("none"))});
        const auto missing = run(p, m_big, TimestampLog{}, m_dir.filePath(QStringLiteral("y/out.mp4")), {});
        QCOMPARE(std::get<PostProcessorFailure>(missing).text(), QStringLiteral("ffmpeg not found. Install with: sudo apt install ffmpeg"));
        QVERIFY(QDir(m_dir.filePath(QStringLiteral("y"))).exists());
    }
};

QTEST_GUILESS_MAIN(TestPostProcessor)
#include "tst_post_processor.moc"
