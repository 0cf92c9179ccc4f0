// The app update gate against a version service on loopback: which replies
// decide the state and which leave it idle (an error page or a captive
// portal's JSON must never block the app), the time-out, and the launch
// arguments that force either outcome.
#include "FakeReleaseHost.h"
#include "provisioning/UpdateGateService.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <qcoro/qcorotask.h>

using namespace velmo;
using test::FakeReleaseHost;
using State = UpdateGateService::State;

namespace {

const QByteArray kPath = "/api/v1/velmo/version";
const QUrl kReleasePage("https://velmo.example/download");

QByteArray reply(bool success, const QByteArray& data)
{
    return R"({"success":)" + QByteArray(success ? "true" : "false") + R"(,"data":)" + data + "}";
}

QByteArray config(const char* latest, const char* minimum)
{
    return QByteArray(R"({"latestVersion":")") + latest + R"(","minimumVersion":")" + minimum
        + R"(","updateUrl":"https://velmo.example/get","message":null,"extra":1})";
}

} // namespace

class TestUpdateGate : public QObject {
    Q_OBJECT
private slots:
    void decide_data();
    void decide();
    void replies_data();
    void replies();
    void noAnswerWithinFiveSecondsStaysIdle();
    void forceArguments_data();
    void forceArguments();
    void configurationRoundTripsWithoutAbsentTexts();
};

void TestUpdateGate::decide_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<State>("state");
    QTest::newRow("at minimum, below latest") << "1.2.0" << "1.2.0" << "1.3.0" << State::updateAvailable;
    QTest::newRow("prerelease of the minimum") << "1.2.0-beta" << "1.2.0" << "1.2.0" << State::updateRequired;
    QTest::newRow("equal to latest") << "1.3.0" << "1.0.0" << "1.3.0" << State::upToDate;
    QTest::newRow("newer than latest") << "1.4.0" << "1.0.0" << "1.3.0" << State::upToDate;
    QTest::newRow("minimum above latest") << "1.0.0" << "2.0.0" << "1.5.0" << State::updateRequired;
}

void TestUpdateGate::decide()
{
    QFETCH(QString, current);
    QFETCH(QString, minimum);
    QFETCH(QString, latest);
    QFETCH(State, state);
    QCOMPARE(UpdateGateService::decide(current, VersionConfig{latest, minimum, "https://x.example", {}, {}}), state);
}

void TestUpdateGate::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<State>("state");
    QTest::newRow("200, update available") << 200 << reply(true, config("1.3.0", "1.0.0")) << State::updateAvailable;
    QTest::newRow("200, update required") << 200 << reply(true, config("2.0.0", "1.5.0")) << State::updateRequired;
    QTest::newRow("200, up to date") << 200 << reply(true, config("1.2.0", "1.0.0")) << State::upToDate;
    QTest::newRow("500 with JSON") << 500 << reply(true, config("2.0.0", "1.5.0")) << State::idle;
    QTest::newRow("404 with JSON") << 404 << reply(true, config("2.0.0", "1.5.0")) << State::idle;
    QTest::newRow("200, success false") << 200 << reply(false, config("2.0.0", "1.5.0")) << State::idle;
    QTest::newRow("200, HTML page") << 200 << QByteArray("<html><body>Sign in to the Wi-Fi</body></html>") << State::idle;
    QTest::newRow("200, no data") << 200 << QByteArray(R"({"success":true})") << State::idle;
    QTest::newRow("200, data without updateUrl")
        << 200 << reply(true, R"({"latestVersion":"2.0.0","minimumVersion":"1.5.0"})") << State::idle;
    QTest::newRow("200, version as a number")
        << 200 << reply(true, R"({"latestVersion":2,"minimumVersion":"1.5.0","updateUrl":"u"})") << State::idle;
}

void TestUpdateGate::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(State, state);
    FakeReleaseHost host;
    host.set(kPath, status, body, "application/json");
    UpdateGateService gate(host.url(), "1.2.0", {}, kReleasePage);
    QSignalSpy changes(&gate, &UpdateGateService::stateChanged);
    QCoro::waitFor(gate.checkForUpdate());
    QCOMPARE(gate.state(), state);
    QCOMPARE(changes.count(), state == State::idle ? 0 : 1);
    QCOMPARE(host.count(kPath), 1);
    const FakeReleaseHost::Request request = host.requests().first();
    QVERIFY(!request.headers.contains("cookie"));
    if (state == State::updateAvailable || state == State::updateRequired)
        QCOMPARE(gate.config()->updateUrl, QString("https://velmo.example/get"));
    else
        QVERIFY(!gate.config());
}

void TestUpdateGate::noAnswerWithinFiveSecondsStaysIdle()
{
    FakeReleaseHost host;
    host.silence(kPath);
    UpdateGateService gate(host.url(), "1.2.0", {}, kReleasePage);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(gate.checkForUpdate());
    QCOMPARE(gate.state(), State::idle);
    QCOMPARE(host.count(kPath), 1);
    // It was the time-out that ended the wait, not an early failure.
    QVERIFY(clock.elapsed() >= 4000);
}

void TestUpdateGate::forceArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("hasForceMessage");
    QTest::newRow("required") << QStringList{"velmo", "-forceUpdateRequired"} << State::updateRequired << true;
    QTest::newRow("available") << QStringList{"velmo", "-forceUpdateAvailable"} << State::updateAvailable << false;
    QTest::newRow("both: required wins")
        << QStringList{"velmo", "-forceUpdateAvailable", "-forceUpdateRequired"} << State::updateRequired << true;
}

void TestUpdateGate::forceArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(State, state);
    QFETCH(bool, hasForceMessage);
    FakeReleaseHost host;
    // No app version either: a forced outcome needs neither it nor the network.
    UpdateGateService gate(host.url(), QString(), arguments, kReleasePage);
    QCoro::waitFor(gate.checkForUpdate());
    QCOMPARE(gate.state(), state);
    QCOMPARE(gate.config()->latestVersion, QString("99.0.0"));
    QCOMPARE(gate.config()->updateUrl, kReleasePage.toString());
    QCOMPARE(gate.config()->forceMessage.has_value(), hasForceMessage);
    QCOMPARE(host.requests().size(), 0);
}

void TestUpdateGate::configurationRoundTripsWithoutAbsentTexts()
{
    const VersionConfig full{"2.0.0", "1.0.0", "https://u.example", QString("m"), QString("f")};
    QCOMPARE(VersionConfig::fromJson(full.toJson()), std::optional<VersionConfig>(full));
    const VersionConfig bare{"2.0.0", "1.0.0", "https://u.example", {}, {}};
    QVERIFY(!bare.toJson().contains("message"));
    QCOMPARE(VersionConfig::fromJson(bare.toJson()), std::optional<VersionConfig>(bare));
}

VELMO_TEST_MAIN(TestUpdateGate)
#include "tst_update_gate.moc"
