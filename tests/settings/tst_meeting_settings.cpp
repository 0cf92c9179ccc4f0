// The Meetings tab's model: defaults and value texts, every change handing all
// four values to capture, the language note, and the permission probes.
#include "core/SettingsStore.h"
#include "settings/MeetingCaptureControl.h"
#include "settings/MeetingSettingsModel.h"
#include "settings/SettingsViewModel.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

using namespace velmo;

namespace {

struct FakeCapture : MeetingCaptureControl {
    QList<QVariantList> updates;
    bool capturing = false;
    bool room = false;
    void updateSettings(double silence, float threshold, double interval, bool forceMic) override
    {
        updates << QVariantList{silence, double(threshold), interval, forceMic};
    }
    bool isCapturing() const override { return capturing; }
    bool roomCaptureActive() const override { return room; }
};

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    QObject environment;
    SettingsViewModel viewModel{settings, &environment, nullptr};
    FakeCapture capture;
    QList<std::function<void(bool)>> screenAnswers;
    QSet<AppLocale> models{AppLocale::en};
    bool microphone = true;
    MeetingSettingsModel model{settings, &viewModel, [this]() -> MeetingCaptureControl* { return &capture; },
        MeetingPermissionProbes{[this] { return microphone; }, [this](AppLocale l) { return models.contains(l); },
            [this](std::function<void(bool)> done) { screenAnswers << done; }}};

    Fixture() { environment.setProperty("selectedLocale", QVariant::fromValue(AppLocale::en)); }
    QList<bool> granted() const
    {
        QList<bool> out;
        for (const QVariant& row : model.permissionRows())
            out << row.toMap().value(QStringLiteral("granted")).toBool();
        return out;
    }
};

} // namespace

class TestMeetingSettings : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        Fixture f;
        QCOMPARE(f.model.silenceDurationText(), QStringLiteral("2.0s"));
        QCOMPARE(f.model.roomFlushIntervalText(), QStringLiteral("10s"));
        QVERIFY(f.model.forceBuiltInMic());
        QCOMPARE(f.model.silenceThresholdText(), QStringLiteral("0.010"));
        QVERIFY(f.capture.updates.isEmpty()); // showing the tab hands nothing over
    }

    void eachChangeHandsOverAllFour()
    {
        Fixture f;
        f.model.setRoomFlushInterval(15);
        QCOMPARE(f.capture.updates.last(), (QVariantList{2.0, double(0.01f), 15.0, true}));
        QCOMPARE(f.settings.value(QStringLiteral("meeting.roomFlushInterval")).toDouble(), 15.0);
        f.model.setForceBuiltInMic(false);
        f.model.setSilenceDuration(3.5);
        f.model.setSilenceThreshold(0.025);
        QCOMPARE(f.capture.updates.size(), 4);
        QCOMPARE(f.capture.updates.last(), (QVariantList{3.5, double(0.025f), 15.0, false}));
        QCOMPARE(f.model.silenceDurationText(), QStringLiteral("3.5s"));
        QCOMPARE(f.model.silenceThresholdText(), QStringLiteral("0.025"));
        f.model.setRoomFlushInterval(15); // no change, nothing handed over
        QCOMPARE(f.capture.updates.size(), 4);
    }

    void languageWithoutModel_data()
    {
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("speech");
        QTest::newRow("English") << int(AppLocale::en) << QString() << true;
        QTest::newRow("German installed") << int(AppLocale::de) << QString() << true;
        QTest::newRow("Hebrew missing") << int(AppLocale::he)
                                        << QStringLiteral("Speech model for Hebrew not installed; English is used") << false;
    }
    void languageWithoutModel()
    {
        QFETCH(int, locale);
        QFETCH(QString, note);
        QFETCH(bool, speech);
        Fixture f;
        f.models.insert(AppLocale::de);
        f.viewModel.setSelectedLocale(AppLocale(locale));
        f.model.refreshPermissions();
        QCOMPARE(f.model.languageNote(), note);
        QCOMPARE(f.model.speechGranted(), speech);
    }

    void permissionRowsFromProbes()
    {
        Fixture f;
        f.microphone = false;
        QCOMPARE(f.granted(), (QList<bool>{false, false, false}));
        f.model.refreshPermissions();
        QCOMPARE(f.granted(), (QList<bool>{false, true, false}));
        QCOMPARE(f.screenAnswers.size(), 1);
        f.screenAnswers.first()(true);
        QCOMPARE(f.granted(), (QList<bool>{false, true, true}));
        QCOMPARE(f.model.permissionRows().at(2).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("Granted"));
        QCOMPARE(f.model.permissionRows().at(0).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("Not granted"));
        // An answer to an earlier probe does not overwrite a newer one.
        f.model.refreshPermissions();
        f.model.refreshPermissions();
        f.screenAnswers.at(2)(false);
        f.screenAnswers.at(1)(true);
        QVERIFY(!f.model.screenRecordingGranted());
    }

    void aRunningCaptureReportsItsOwnRoomAudio()
    {
        Fixture f;
        f.capture.capturing = true;
        f.capture.room = true;
        f.model.refreshPermissions();
        QVERIFY(f.model.screenRecordingGranted());
        QVERIFY(f.screenAnswers.isEmpty());
        f.capture.room = false;
        f.model.refreshPermissions();
        QVERIFY(!f.model.screenRecordingGranted());
    }

    void speechModelFolders()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("en-us"));
        QDir(root.path()).mkpath(QStringLiteral("fr-fr"));
        QVERIFY(SpeechModels::hasModel(root.path(), AppLocale::en));
        QVERIFY(SpeechModels::hasModel(root.path(), AppLocale::fr));
        QVERIFY(!SpeechModels::hasModel(root.path(), AppLocale::es));
    }

    void screenCaptureChecks()
    {
        QProcessEnvironment x11;
        x11.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        QVERIFY(ScreenCaptureProbe::hasX11Display(x11));
        QProcessEnvironment wayland = x11;
        wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        QVERIFY(!ScreenCaptureProbe::hasX11Display(wayland));
        QVERIFY(!ScreenCaptureProbe::hasX11Display(QProcessEnvironment()));
        QVERIFY(ScreenCaptureProbe::listsX11Grab("Devices:\n D. = Demuxing\n --\n D  lavfi  Libavfilter\n D  x11grab  X11 screen capture, using XCB\n"));
        QVERIFY(!ScreenCaptureProbe::listsX11Grab("Devices:\n D  lavfi  Libavfilter\n DE alsa  ALSA audio output\n"));
    }
};

VELMO_TEST_MAIN(TestMeetingSettings)
#include "tst_meeting_settings.moc"
