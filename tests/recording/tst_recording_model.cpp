// The recorder's settings record, the activity log's JSON, the duration text
// and the re-rendering's filtergraph, crop and argument list.
#include "core/SettingsStore.h"
#include "recording/DemoRecordingConfig.h"
#include "recording/DemoRecordingSettingsModel.h"
#include "recording/DemoRecordingState.h"
#include "recording/PostProcessor.h"
#include "recording/TimestampLog.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
Q_DECLARE_METATYPE(velmo::TimestampSegment)

namespace {

QJsonObject nonDefaultConfig()
{
    DemoRecordingConfig c;
    c.enabled = true;
    c.outputDirectory = QStringLiteral("/tmp/my recs");
    c.aiSpeed = 12;
    c.musicPreset = MusicPreset::lofi;
    c.aspectRatio = RecordingAspectRatio::portrait;
    return c.toJson();
}

} // namespace

class TestRecordingModel : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithNothingStored()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        const DemoRecordingConfig c = DemoRecordingConfig::stored(settings);
        QCOMPARE(c, DemoRecordingConfig{});
        QVERIFY(c.outputDirectory.endsWith(QStringLiteral("/Velmo Recordings")));
        QVERIFY(!c.includeAudio && c.autoProcess);
        QCOMPARE(c.aiSpeed, 8.0);
        QCOMPARE(c.idleSpeed, 4.0);
        QCOMPARE(c.minAISegment, 2.0);
        QCOMPARE(c.aspectRatio, RecordingAspectRatio::source);
    }

    // Decoding is all-or-nothing: one bad key gives every default.
    void configDecode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined removes the key
        QTest::addColumn<bool>("decodes");
        QTest::newRow("missing key") << "burnCaptions" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null") << "aiSpeed" << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("wrong type") << "enabled" << QJsonValue(1) << false;
        QTest::newRow("bad preset") << "musicPreset" << QJsonValue("jazz") << false;
        QTest::newRow("bad ratio") << "aspectRatio" << QJsonValue("4:3") << false;
        QTest::newRow("folder not a file URL") << "outputDirectory" << QJsonValue("https://x.org/a") << false;
        QTest::newRow("extra key") << "somethingNew" << QJsonValue(true) << true;
    }
    void configDecode()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject o = nonDefaultConfig();
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        settings.setValue(QString::fromLatin1(DemoRecordingConfig::kSettingsKey), QJsonDocument(o).toJson());
        const DemoRecordingConfig read = DemoRecordingConfig::stored(settings);
        QCOMPARE(read.enabled, decodes);
        QCOMPARE(read.outputDirectory == QStringLiteral("/tmp/my recs"), decodes);
        QCOMPARE(read.aspectRatio == RecordingAspectRatio::portrait, decodes);
    }

    void configRoundTripAndRawValues()
    {
        const QJsonObject o = nonDefaultConfig();
        QCOMPARE(o.value(QStringLiteral("musicPreset")).toString(), QStringLiteral("lo-fi"));
        QCOMPARE(o.value(QStringLiteral("aspectRatio")).toString(), QStringLiteral("9:16"));
        QCOMPARE(o.value(QStringLiteral("outputDirectory")).toString(), QStringLiteral("file:///tmp/my%20recs"));
        QCOMPARE(o.size(), 13);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        DemoRecordingConfig c = *DemoRecordingConfig::fromJson(o);
        c.store(settings);
        QCOMPARE(DemoRecordingConfig::stored(settings), c);
    }

    // The form's seconds field reads and writes in the user's locale; what does
    // not parse, is not finite or is negative is refused and the field shows
    // the kept value again.
    void minAISegmentEntries_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal") << "C" << "3.5" << true << 3.5 << "3.5";
        QTest::newRow("spaces around") << "C" << " 4 " << true << 4.0 << "4";
        QTest::newRow("zero") << "C" << "0" << true << 0.0 << "0";
        QTest::newRow("negative") << "C" << "-1" << false << 2.0 << "2";
        QTest::newRow("negative fraction") << "C" << "-0.5" << false << 2.0 << "2";
        QTest::newRow("words") << "C" << "abc" << false << 2.0 << "2";
        QTest::newRow("empty") << "C" << "" << false << 2.0 << "2";
        QTest::newRow("overflows") << "C" << "1e400" << false << 2.0 << "2";
        QTest::newRow("de_DE comma") << "de_DE" << "2,5" << true << 2.5 << "2,5";
        QTest::newRow("de_DE negative") << "de_DE" << "-0,5" << false << 2.0 << "2";
    }
    void minAISegmentEntries()
    {
        QFETCH(QString, locale);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        DemoRecordingSettingsModel model(settings);
        QSignalSpy changed(&model, &DemoRecordingSettingsModel::configChanged);
        const bool took = model.setMinAISegmentText(entered);
        const QString text = model.minAISegmentText();
        QLocale::setDefault(previous);
        QCOMPARE(took, accepted);
        QCOMPARE(model.config().minAISegment, seconds);
        QCOMPARE(text, shown);
        QVERIFY(changed.count() >= 1); // a refused entry redraws the field with the kept value
        QCOMPARE(DemoRecordingConfig::stored(settings).minAISegment, seconds);
    }

    // Each form field keeps the recorder's range and step; every change is
    // stored at once as the whole record.
    void formFieldsKeepTheirRanges_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<QByteArray>("textProperty");
        QTest::addColumn<QString>("text");
        QTest::newRow("ai speed rounds") << QByteArray("aiSpeed") << QVariant(7.6) << QVariant(8.0) << QByteArray("aiSpeedText") << "8x";
        QTest::newRow("ai speed too slow") << QByteArray("aiSpeed") << QVariant(1.0) << QVariant(2.0) << QByteArray("aiSpeedText") << "2x";
        QTest::newRow("ai speed too fast") << QByteArray("aiSpeed") << QVariant(40.0) << QVariant(16.0) << QByteArray("aiSpeedText") << "16x";
        QTest::newRow("idle speed too fast") << QByteArray("idleSpeed") << QVariant(9.0) << QVariant(8.0) << QByteArray("idleSpeedText") << "8x";
        QTest::newRow("volume to a tenth") << QByteArray("musicVolume") << QVariant(0.44) << QVariant(0.4) << QByteArray("musicVolumeText") << "40%";
        QTest::newRow("volume above full") << QByteArray("musicVolume") << QVariant(1.5) << QVariant(1.0) << QByteArray("musicVolumeText") << "100%";
        QTest::newRow("ratio out of range") << QByteArray("aspectRatioIndex") << QVariant(7) << QVariant(0) << QByteArray() << "";
        QTest::newRow("square ratio") << QByteArray("aspectRatioIndex") << QVariant(3) << QVariant(3) << QByteArray() << "";
        QTest::newRow("preset below range") << QByteArray("musicPresetIndex") << QVariant(-1) << QVariant(0) << QByteArray("showsMusicVolume") << "false";
        QTest::newRow("lo-fi shows volume") << QByteArray("musicPresetIndex") << QVariant(1) << QVariant(1) << QByteArray("showsMusicVolume") << "true";
    }
    void formFieldsKeepTheirRanges()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, kept);
        QFETCH(QByteArray, textProperty);
        QFETCH(QString, text);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        DemoRecordingSettingsModel model(settings);
        QVERIFY(model.setProperty(property.constData(), value));
        QCOMPARE(model.property(property.constData()), kept);
        if (!textProperty.isEmpty())
            QCOMPARE(model.property(textProperty.constData()).toString(), text);
        DemoRecordingSettingsModel reopened(settings);
        QCOMPARE(reopened.property(property.constData()), kept);
    }

    void logKeysAreSortedAndOptionalKeysAbsent()
    {
        TimestampLog log;
        log.recordingId = QStringLiteral("rec_2026-12-13T02:30:41Z");
        log.startedAt = QDateTime(QDate(2026, 12, 13), QTime(2, 30, 41, 700), Qt::UTC);
        log.endedAt = QDateTime(QDate(2026, 12, 13), QTime(2, 31, 0), Qt::UTC);
        UIState ui;
        ui.chatPanelBounds = Bounds{1, 2, 3, 4};
        ui.sidebarVisible = true;
        log.segments = {{SegmentType::userInput, 0, 1.5, {}, {}, {}},
            {SegmentType::aiGenerating, 1.5, 9, QStringLiteral("eng/dev"), 150, ui}};
        const QString text = QString::fromUtf8(log.toFileBytes());
        const auto order = [&](const QStringList& keys) {
            qsizetype last = -1;
            for (const QString& k : keys) {
                const qsizetype at = text.indexOf(QLatin1Char('"') + k + QLatin1Char('"'), last + 1);
                if (at <= last)
                    return false;
                last = at;
            }
            return true;
        };
        QVERIFY(order({"endedAt", "recordingId", "segments", "startedAt"}));
        QVERIFY(order({"activeElement", "chatPanelBounds", "sidebarVisible", "spotlightVisible"}));
        QVERIFY(order({"h", "w", "x", "y"}));
        QVERIFY(text.contains(QStringLiteral("\"startedAt\": \"2026-12-13T02:30:41Z\"")));
        QVERIFY(text.contains(QStringLiteral("\n    \""))); // pretty-printed
        const QJsonObject first = QJsonDocument::fromJson(log.toFileBytes()).object()[QStringLiteral("segments")][0].toObject();
        QCOMPARE(first.keys(), (QStringList{"end", "start", "type"}));
        QVERIFY(!text.contains(QStringLiteral("spotlightBounds")));
        QVERIFY(!text.contains(QStringLiteral("\"display\"")));
        QVERIFY(!text.contains(QStringLiteral("null")));
        const auto back = TimestampLog::fromJson(QJsonDocument::fromJson(log.toFileBytes()).object());
        QVERIFY(back);
        QCOMPARE(back->segments, log.segments);

        TimestampLog empty = log;
        empty.segments.clear();
        empty.display = DisplayInfo{3024, 1964, 2};
        const QJsonObject e = QJsonDocument::fromJson(empty.toFileBytes()).object();
        QVERIFY(e.value(QStringLiteral("segments")).isArray());
        QCOMPARE(e.value(QStringLiteral("display")).toObject().keys(), (QStringList{"height", "scale", "width"}));
    }

    void statesCompareByCaseAndPayload()
    {
        const QDateTime t(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        QVERIFY(DemoRecordingState::recording(t) != DemoRecordingState::recording(t.addSecs(1)));
        QVERIFY(DemoRecordingState::done(QStringLiteral("/a.mov")) == DemoRecordingState::done(QStringLiteral("/a.mov")));
        QVERIFY(DemoRecordingState() == DemoRecordingState());
    }

    void formattedDurationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0:00";
        QTest::newRow("59.99") << 59.99 << "0:59";
        QTest::newRow("60") << 60.0 << "1:00";
        QTest::newRow("75.9") << 75.9 << "1:15";
        QTest::newRow("3600") << 3600.0 << "60:00";
        QTest::newRow("3725") << 3725.0 << "62:05";
    }
    void formattedDurationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formattedDuration(seconds), text);
    }

    void speedText_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("8") << 8.0 << "8.0";
        QTest::newRow("2.5") << 2.5 << "2.5";
        QTest::newRow("16") << 16.0 << "16.0";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
    }
    void speedText()
    {
        QFETCH(double, speed);
        QFETCH(QString, text);
        QCOMPARE(PostProcessor::speedText(speed), text);
    }

    void filtergraph_data()
    {
        QTest::addColumn<QList<TimestampSegment>>("segments");
        QTest::addColumn<QString>("graph");
        QTest::newRow("no segments") << QList<TimestampSegment>{} << "[0:v]null[outv]";
        QTest::newRow("typing then agent work")
            << QList<TimestampSegment>{{SegmentType::userInput, 0, 12.5, {}, {}, {}},
                   {SegmentType::aiGenerating, 12.5, 60, {}, {}, {}}}
            << "[0:v]trim=start=0.000000:end=12.500000,setpts=PTS-STARTPTS,fps=30[v0];"
               "[0:v]trim=start=12.500000:end=60.000000,setpts=(PTS-STARTPTS)/8.0,fps=30[v1];"
               "[v0][v1]concat=n=2:v=1:a=0[outv]";
        QTest::newRow("short AI normal, 2.0 s sped, idle 4x")
            << QList<TimestampSegment>{{SegmentType::aiToolUse, 0, 1.9, {}, {}, {}},
                   {SegmentType::aiGenerating, 1.9, 3.9, {}, {}, {}}, {SegmentType::idle, 4, 9, {}, {}, {}}}
            << "[0:v]trim=start=0.000000:end=1.900000,setpts=PTS-STARTPTS,fps=30[v0];"
               "[0:v]trim=start=1.900000:end=3.900000,setpts=(PTS-STARTPTS)/8.0,fps=30[v1];"
               "[0:v]trim=start=4.000000:end=9.000000,setpts=(PTS-STARTPTS)/4.0,fps=30[v2];"
               "[v0][v1][v2]concat=n=3:v=1:a=0[outv]";
    }
    void filtergraph()
    {
        QFETCH(QList<TimestampSegment>, segments);
        QFETCH(QString, graph);
        QCOMPARE(PostProcessor::filtergraph(segments, PostProcessingOptions{}), graph);
    }

    void slowSpeedsNeverSlowDown()
    {
        PostProcessingOptions o;
        o.idleSpeed = 0.5;
        const QString g = PostProcessor::filtergraph({{SegmentType::idle, 0, 5, {}, {}, {}}}, o);
        QVERIFY(g.contains(QStringLiteral("setpts=PTS-STARTPTS,")));
    }

    void cropFilter_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("crop");
        QTest::newRow("16:9 3024") << "16:9" << 3024 << 1964 << "[outv]crop=3024:1701:0:131,scale=1920:1080[final]";
        QTest::newRow("9:16 3024") << "9:16" << 3024 << 1964 << "[outv]crop=1104:1964:960:0,scale=1080:1920[final]";
        QTest::newRow("1:1 3024") << "1:1" << 3024 << 1964 << "[outv]crop=1964:1964:530:0,scale=1080:1080[final]";
        // Frames wider or taller than the ratio keep the largest box that fits.
        QTest::newRow("16:9 ultrawide clamped") << "16:9" << 3440 << 1440 << "[outv]crop=2560:1440:440:0,scale=1920:1080[final]";
        QTest::newRow("9:16 phone clamped") << "9:16" << 1080 << 2400 << "[outv]crop=1080:1920:0:240,scale=1080:1920[final]";
        QTest::newRow("source") << "source" << 3024 << 1964 << "";
        QTest::newRow("unknown") << "4:3" << 3024 << 1964 << "";
    }
    void cropFilter()
    {
        QFETCH(QString, ratio);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, crop);
        QCOMPARE(PostProcessor::cropFilter(ratio, w, h), crop);
    }

    void argumentList()
    {
        TimestampLog log;
        PostProcessingOptions o;
        const QStringList plain = PostProcessor::arguments(QStringLiteral("/a b/in.mov"), log, QStringLiteral("/o.mp4"), o);
        QCOMPARE(plain, (QStringList{"-y", "-i", "/a b/in.mov", "-filter_complex", "[0:v]null[outv]", "-map", "[outv]",
                            "-an", "-r", "30", "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt",
                            "yuv420p", "/o.mp4"}));
        o.aspectRatio = QStringLiteral("1:1");
        // Without a display record the ratio has nothing to crop.
        const QStringList noDisplay = PostProcessor::arguments(QStringLiteral("/a b/in.mov"), log, QStringLiteral("/o.mp4"), o);
        QCOMPARE(noDisplay, plain);
        log.display = DisplayInfo{3024, 1964, 2};
        const QStringList cropped = PostProcessor::arguments(QStringLiteral("i"), log, QStringLiteral("o"), o);
        QCOMPARE(cropped.size(), 19);
        QCOMPARE(cropped[4], QStringLiteral("[0:v]null[outv];[outv]crop=1964:1964:530:0,scale=1080:1080[final]"));
        QCOMPARE(cropped[6], QStringLiteral("[final]"));
    }
};

QTEST_GUILESS_MAIN(TestRecordingModel)
#include "tst_recording_model.moc"
