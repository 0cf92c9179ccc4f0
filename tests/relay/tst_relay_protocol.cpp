// The phone protocol's frames, signatures, timestamps, replay cache, the
// wrong-token penalties and the trusted-device list, without a network.
#include "PhoneKey.h"
#include "core/SettingsStore.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRPC.h"
#include "relay/MobileRelayMethod.h"
#include "relay/PeerCooldowns.h"
#include "relay/PeerPenalties.h"
#include "relay/RelayCrypto.h"
#include "relay/ReplayCache.h"
#include "relay/WaitingRoom.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;
using velmo::test::PhoneKey;

class TestRelayProtocol : public QObject {
    Q_OBJECT
private slots:
    void decodesRequests_data();
    void decodesRequests();
    void encodesResponsesAndNotifications();
    void matchesMethodsExactly();
    void decodesStrictBase64_data();
    void decodesStrictBase64();
    void verifiesSignatures_data();
    void verifiesSignatures();
    void parsesTimestamps_data();
    void parsesTimestamps();
    void replayCacheKeysByDeviceAndId();
    void peerPenaltiesDoubleUpToTheLongestAndAreForgotten();
    void peerPenaltiesStayBoundedOverManyAddresses();
    void waitingRoomNeverPushesOutAPeerSigningIn_data();
    void waitingRoomNeverPushesOutAPeerSigningIn();
    void aNetworkThatWentIdleWaitsLongerEachTime_data();
    void aNetworkThatWentIdleWaitsLongerEachTime();
    void everyLoopbackAddressIsOnePeer_data();
    void everyLoopbackAddressIsOnePeer();
    void drawsTokensAndChallenges();
    void allowlistKeepsEntriesAndReportsRevokes();
    void allowlistRefusesBrokenStoredValue();
    void allowlistReadsStoredDates_data();
    void allowlistReadsStoredDates();
};

void TestRelayProtocol::decodesRequests_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("hasParams");
    QTest::newRow("no params") << QByteArray(R"({"jsonrpc":"2.0","method":"state.sync","id":"1"})") << true << false;
    QTest::newRow("null params") << QByteArray(R"({"jsonrpc":"2.0","method":"state.sync","params":null,"id":"1"})") << true << false;
    QTest::newRow("object params") << QByteArray(R"({"jsonrpc":"2.0","method":"x","params":{"a":[1,"b",null]},"id":"1"})") << true << true;
    QTest::newRow("signed") << QByteArray(R"({"jsonrpc":"2.0","method":"x","id":"1","_sig":"AA==","_ts":"t","_deviceId":"d"})") << true << false;
    QTest::newRow("numeric id") << QByteArray(R"({"jsonrpc":"2.0","method":"x","id":1})") << false << false;
    QTest::newRow("no id") << QByteArray(R"({"jsonrpc":"2.0","method":"x"})") << false << false;
    QTest::newRow("no method") << QByteArray(R"({"jsonrpc":"2.0","id":"1"})") << false << false;
    QTest::newRow("params array") << QByteArray(R"({"jsonrpc":"2.0","method":"x","params":[1],"id":"1"})") << false << false;
    QTest::newRow("signature not text") << QByteArray(R"({"jsonrpc":"2.0","method":"x","id":"1","_sig":5})") << false << false;
    QTest::newRow("batch") << QByteArray(R"([{"jsonrpc":"2.0","method":"x","id":"1"}])") << false << false;
    QTest::newRow("scalar") << QByteArray("42") << false << false;
    QTest::newRow("not json") << QByteArray("{jsonrpc") << false << false;
}

void TestRelayProtocol::decodesRequests()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, decodes);
    QFETCH(bool, hasParams);
    const auto request = MobileRPCRequest::decode(frame);
    QCOMPARE(request.has_value(), decodes);
    if (request)
        QCOMPARE(request->params.has_value(), hasParams);
}

void TestRelayProtocol::encodesResponsesAndNotifications()
{
    const auto error = QJsonDocument::fromJson(MobileRPCResponse::failure(QStringLiteral("7"), -32601, QStringLiteral("Unknown method: x")).encode()).object();
    QCOMPARE(error.keys(), (QStringList{"error", "id", "jsonrpc"}));
    QCOMPARE(error.value("error").toObject().keys(), (QStringList{"code", "message"})); // no "data"
    const auto anonymous = QJsonDocument::fromJson(MobileRPCResponse::failure(std::nullopt, -32700, QStringLiteral("Invalid JSON-RPC request")).encode()).object();
    QVERIFY(!anonymous.contains("id"));
    const auto bare = QJsonDocument::fromJson(MobileRPCNotification{QStringLiteral("theme.changed"), std::nullopt}.encode()).object();
    QCOMPARE(bare.keys(), (QStringList{"jsonrpc", "method"}));
}

void TestRelayProtocol::matchesMethodsExactly()
{
    QCOMPARE(mobileRelayMethodFromRaw("chat.history"), MobileRelayMethod::chatHistory);
    QVERIFY(!mobileRelayMethodFromRaw("Chat.History"));
    QVERIFY(isNotificationOnly(MobileRelayMethod::chatToolCall));
    QVERIFY(isUnauthenticatedMethod(MobileRelayMethod::connectionPing));
    QVERIFY(!isUnauthenticatedMethod(MobileRelayMethod::agentList));
    for (int i = 0; i <= int(MobileRelayMethod::executionActivity); ++i)
        QCOMPARE(mobileRelayMethodFromRaw(rawValue(MobileRelayMethod(i))), MobileRelayMethod(i));
}

void TestRelayProtocol::decodesStrictBase64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("padded") << "QUJD" << true;
    QTest::newRow("two pads") << "QQ==" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("unpadded") << "QQ" << false;
    QTest::newRow("url alphabet") << "-_-_" << false;
    QTest::newRow("pad inside") << "Q=Q=" << false;
    QTest::newRow("space") << "QU JD" << false;
}

void TestRelayProtocol::decodesStrictBase64()
{
    QFETCH(QString, text);
    QFETCH(bool, decodes);
    QCOMPARE(decodeStrictBase64(text).has_value(), decodes);
}

void TestRelayProtocol::verifiesSignatures_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("verified");
    static const PhoneKey phone;
    const QString challenge = makeChallenge();
    const QByteArray point = phone.publicPoint();
    QByteArray compressed = point.left(33);
    compressed[0] = char(0x02 + (uchar(point.at(64)) & 1));
    QByteArray offCurve = point;
    offCurve[64] = char(offCurve.at(64) ^ 0x01);
    QString unpadded = phone.sign(challenge);
    while (unpadded.endsWith('='))
        unpadded.chop(1);
    const QByteArray challengeBytes = QByteArray::fromBase64(challenge.toLatin1());

    QTest::newRow("valid") << challenge << phone.sign(challenge) << point << true;
    QTest::newRow("other text") << challenge << phone.sign(QStringLiteral("other")) << point << false;
    QTest::newRow("signed the challenge's bytes, not its text") << challenge
        << QString::fromLatin1(phone.signDer(challengeBytes).toBase64()) << point << false;
    QTest::newRow("raw r||s") << challenge << phone.signRaw(challenge) << point << false;
    QTest::newRow("64-byte key") << challenge << phone.sign(challenge) << point.mid(1) << false;
    QTest::newRow("compressed key") << challenge << phone.sign(challenge) << compressed << false;
    QTest::newRow("off-curve key") << challenge << phone.sign(challenge) << offCurve << false;
    QTest::newRow("another phone's key") << challenge << phone.sign(challenge) << PhoneKey().publicPoint() << false;
    QTest::newRow("not base64") << challenge << QStringLiteral("%%%%") << point << false;
    if (unpadded.size() % 4 != 0)
        QTest::newRow("unpadded signature") << challenge << unpadded << point << false;
}

void TestRelayProtocol::verifiesSignatures()
{
    QFETCH(QString, message);
    QFETCH(QString, signature);
    QFETCH(QByteArray, key);
    QFETCH(bool, verified);
    QCOMPARE(ChallengeVerifier::verify(message, signature, key), verified);
}

void TestRelayProtocol::parsesTimestamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("secondsFromNow"); // the parsed time minus now; 999 = does not parse
    QTest::addColumn<bool>("fresh");
    QTest::newRow("now") << "2025-03-01T09:30:00Z" << 0 << true;
    QTest::newRow("59 s ahead") << "2025-03-01T09:30:59Z" << 59 << true;
    QTest::newRow("60 s old") << "2025-03-01T09:29:00Z" << -60 << false;
    QTest::newRow("offset") << "2025-03-01T10:30:00+01:00" << 0 << true;
    QTest::newRow("fraction") << "2025-03-01T09:30:00.5Z" << 999 << false;
    QTest::newRow("no zone") << "2025-03-01T09:30:00" << 999 << false;
    QTest::newRow("no time") << "2025-03-01" << 999 << false;
}

void TestRelayProtocol::parsesTimestamps()
{
    QFETCH(QString, text);
    QFETCH(int, secondsFromNow);
    QFETCH(bool, fresh);
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    const auto parsed = parseRelayTimestamp(text);
    QCOMPARE(parsed.has_value(), secondsFromNow != 999);
    if (parsed) {
        QCOMPARE(now.secsTo(*parsed), qint64(secondsFromNow));
        QCOMPARE(isFreshTimestamp(*parsed, now), fresh);
    }
}

void TestRelayProtocol::replayCacheKeysByDeviceAndId()
{
    ReplayCache cache(3);
    const QDateTime t0(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    QVERIFY(cache.admit("phone-a", "1", t0));
    QVERIFY(!cache.admit("phone-a", "1", t0.addSecs(30)));       // replay
    QVERIFY(cache.admit("phone-b", "1", t0.addSecs(30)));        // another device's id 1
    QVERIFY(cache.admit("phone-", "a1", t0.addSecs(30)));        // no collision by concatenation
    QVERIFY(!cache.admit("phone-c", "9", t0.addSecs(31)));       // full: refused, not grown
    QCOMPARE(cache.size(), 3);
    QVERIFY(cache.admit("phone-a", "1", t0.addSecs(121)));       // the window passed
}

void TestRelayProtocol::peerPenaltiesDoubleUpToTheLongestAndAreForgotten()
{
    PeerPenalties penalties;
    QDateTime now(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    // A peer that keeps guessing waits twice as long each time, never more
    // than the longest wait, and is refused until its wait ends.
    int previous = 0;
    for (int round = 0; round < 40; ++round) {
        const int wait = penalties.penalize(QStringLiteral("10.0.0.1"), now);
        QVERIFY2(wait > 0 && wait <= PeerPenalties::kLongestMs, QByteArray::number(wait).constData());
        QCOMPARE(wait, int(std::min(PeerPenalties::kStartMs * (qint64(1) << std::min(round, 30)), qint64(PeerPenalties::kLongestMs))));
        QVERIFY(wait >= previous);
        previous = wait;
        QVERIFY(penalties.isPenalized(QStringLiteral("10.0.0.1"), now.addMSecs(wait - 1)));
        QVERIFY(!penalties.isPenalized(QStringLiteral("10.0.0.1"), now.addMSecs(wait)));
        now = now.addMSecs(wait);
    }
    QCOMPARE(previous, PeerPenalties::kLongestMs);
    QVERIFY(!penalties.isPenalized(QStringLiteral("10.0.0.2"), now));

    // Addresses whose wait ended long ago are dropped when the next penalty
    // comes; the one that keeps guessing stays and keeps its long wait.
    penalties.penalize(QStringLiteral("10.0.0.2"), now);
    for (int i = 0; i < 100; ++i)
        penalties.penalize(QStringLiteral("192.168.0.%1").arg(i), now);
    QCOMPARE(penalties.size(), 102);
    now = now.addMSecs(PeerPenalties::kLongestMs - 1);
    QCOMPARE(penalties.penalize(QStringLiteral("10.0.0.1"), now), PeerPenalties::kLongestMs);
    QCOMPARE(penalties.size(), 102);
    now = now.addMSecs(PeerPenalties::kStartMs + PeerPenalties::kForgetAfterMs);
    QCOMPARE(penalties.penalize(QStringLiteral("10.0.0.3"), now), PeerPenalties::kStartMs);
    QCOMPARE(penalties.size(), 2);
    // A forgotten address starts over.
    QCOMPARE(penalties.penalize(QStringLiteral("10.0.0.2"), now), PeerPenalties::kStartMs);
}

// A guesser with more networks than the table holds (4,300 IPv6 /64s) guesses
// twice from each, twice over, 1,000 guesses a second, as the relay
// hears them: a guess from a network made to wait is refused unheard. The
// table stays bounded and no network starts fresh: in the second round every
// network's second guess is refused, and one still waiting keeps its wait.
void TestRelayProtocol::peerPenaltiesStayBoundedOverManyAddresses()
{
    PeerPenalties penalties;
    QDateTime now(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    const int wait = penalties.penalize(QStringLiteral("10.0.0.1"), now);
    constexpr int kNetworks = PeerPenalties::kMaxAddresses + 204;
    const auto guess = [&](int network) {
        now = now.addMSecs(1);
        const QString key = penaltyKey(QHostAddress(QStringLiteral("2001:db8:%1:%2::7").arg(network / 0x10000, 0, 16).arg(network % 0x10000, 0, 16)));
        if (penalties.isPenalized(key, now))
            return false;
        penalties.strike(key, now, 3);
        return true;
    };
    // The first round: heard while the table has room, then the overflow shares one wait.
    const int room = PeerPenalties::kMaxAddresses - 1; // 10.0.0.1 holds one entry
    for (int i = 0; i < room; ++i)
        QVERIFY(guess(i) && guess(i));
    for (int i = room; i < kNetworks; ++i)
        guess(i), guess(i);
    QVERIFY2(penalties.size() <= PeerPenalties::kMaxAddresses, QByteArray::number(penalties.size()).constData());
    int bothHeard = 0;
    for (int i = 0; i < kNetworks; ++i) {
        const bool first = guess(i);
        bothHeard += (guess(i) && first) ? 1 : 0;
    }
    QVERIFY2(bothHeard == 0, qPrintable(QStringLiteral("%1 of %2 networks had both guesses of their second round heard, as if new")
                                            .arg(bothHeard).arg(kNetworks)));
    QVERIFY2(penalties.size() <= PeerPenalties::kMaxAddresses, QByteArray::number(penalties.size()).constData());
    QVERIFY(penalties.isPenalized(QStringLiteral("10.0.0.1"), QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC).addMSecs(wait - 1)));
}

namespace {

// "net:ageMs[:p][:i]" per guest, p for one that showed the token, i for one
// whose network went idle before.
QList<WaitingRoom::Guest> guestsOf(const QStringList& specs)
{
    QList<WaitingRoom::Guest> guests;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(':');
        guests.append({parts[0], parts[1].toLongLong(), parts.mid(2).contains("p"), parts.mid(2).contains("i")});
    }
    return guests;
}

// Every seat taken, by `networks` networks in turn, from `ageMs` old up; all signing in or none.
QStringList fullRoom(int networks, qint64 ageMs, bool signingIn = false)
{
    QStringList specs;
    for (int i = 0; i < WaitingRoom::kTotal; ++i)
        specs << QStringLiteral("n%1:%2%3").arg(i % networks).arg(ageMs + i).arg(signingIn ? ":p" : "");
    return specs;
}

} // namespace

void TestRelayProtocol::waitingRoomNeverPushesOutAPeerSigningIn_data()
{
    QTest::addColumn<QStringList>("guests");
    QTest::addColumn<QString>("newcomer");
    QTest::addColumn<int>("refusal"); // WaitingRoom::Refusal
    QTest::addColumn<int>("displaced"); // -1: nobody
    QTest::addColumn<bool>("fresh"); // the newcomer's network has a claim on a seat: it has not had to wait lately
    const int none = int(WaitingRoom::Refusal::none);
    const int networkFull = int(WaitingRoom::Refusal::networkFull);
    const int roomFull = int(WaitingRoom::Refusal::roomFull);
    const int firstStep = WaitingRoom::kFirstStepMs;
    QTest::newRow("room to spare") << QStringList{"a:5", "b:9"} << "c" << none << -1 << false;
    QTest::newRow("its network holds its share, both just came") << QStringList{"a:5", "a:9"} << "a" << networkFull << -1 << false;
    QTest::newRow("its network holds its share, one idle past its first step")
        << QStringList{"a:5", QStringLiteral("a:%1").arg(firstStep + 1), "b:99999"} << "a" << none << 1 << false;
    QTest::newRow("its network's old one showed the token")
        << QStringList{QStringLiteral("a:%1:p").arg(firstStep * 3), QStringLiteral("a:%1:p").arg(firstStep * 2)} << "a" << networkFull << -1 << false;
    QTest::newRow("full: a network holding two gives its oldest idle one") << fullRoom(16, 100) << "z" << none << 31 << false;
    QTest::newRow("full: the network holding two are all signing in") << fullRoom(16, 100, true) << "z" << roomFull << -1 << false;
    QTest::newRow("full: one each, none past its first step") << fullRoom(32, 100) << "z" << roomFull << -1 << false;
    QTest::newRow("full: one each, the oldest past its first step") << fullRoom(32, firstStep) << "z" << none << 31 << false;
    QTest::newRow("full: a newcomer whose network holds one takes no seat of a network holding one")
        << fullRoom(32, firstStep) << "n3" << roomFull << -1 << false;
    QTest::newRow("full: one each, past their grace, a newcomer whose network has a claim takes the oldest seat")
        << fullRoom(32, WaitingRoom::kGraceMs) << "z" << none << 31 << true;
    QTest::newRow("full: one each from fresh networks, all in their grace, a newcomer with a claim displaces none")
        << fullRoom(32, 100) << "z" << roomFull << -1 << true;
    QStringList someWentIdle = fullRoom(32, 100);
    someWentIdle[5] += ":i";
    someWentIdle[9] += ":i";
    QTest::newRow("full: all in their grace, a newcomer with a claim takes the oldest whose network went idle before")
        << someWentIdle << "z" << none << 9 << true;
    QTest::newRow("full: all in their grace, a newcomer without a claim takes none whose network went idle before")
        << someWentIdle << "z" << roomFull << -1 << false;
    QTest::newRow("full: every one signing in, a newcomer with a claim displaces none")
        << fullRoom(32, 100, true) << "z" << roomFull << -1 << true;
    QTest::newRow("its network holds its share, both just came, fresh or not")
        << QStringList{"a:5", "a:9"} << "a" << networkFull << -1 << true;
}

void TestRelayProtocol::waitingRoomNeverPushesOutAPeerSigningIn()
{
    QFETCH(QStringList, guests);
    QFETCH(QString, newcomer);
    QFETCH(int, refusal);
    QFETCH(int, displaced);
    QFETCH(bool, fresh);
    const WaitingRoom::Decision decision = WaitingRoom::admit(guestsOf(guests), newcomer, fresh);
    QCOMPARE(int(decision.refusal), refusal);
    QCOMPARE(decision.displaced.value_or(-1), displaced);
}

void TestRelayProtocol::aNetworkThatWentIdleWaitsLongerEachTime_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<int>("waitMs"); // after the last mark; 0: none
    QTest::newRow("once: marked, no wait, its claim kept") << 1 << 0;
    QTest::newRow("twice: a second") << 2 << 1000;
    QTest::newRow("three times: two seconds") << 3 << 2000;
    QTest::newRow("five times: eight seconds") << 5 << 8000;
    QTest::newRow("twenty times: a minute at most") << 20 << PeerCooldowns::kLongestWaitMs;
}

void TestRelayProtocol::aNetworkThatWentIdleWaitsLongerEachTime()
{
    QFETCH(int, marks);
    QFETCH(int, waitMs);
    PeerCooldowns cooldowns;
    const QString network = QStringLiteral("10.0.0.1");
    QVERIFY(cooldowns.hasSeatClaim(network, 0));
    qint64 nowMs = 0;
    for (int i = 0; i < marks; ++i) {
        nowMs += 100000; // each mark after the wait before it ended
        cooldowns.mark(network, nowMs);
    }
    QVERIFY2(cooldowns.hasSeatClaim(network, nowMs) == (waitMs == 0), "a network keeps its claim on a seat after it had to wait, or lost it before");
    QVERIFY2(waitMs == 0 || cooldowns.isWaiting(network, nowMs + waitMs - 1), "the network does not wait to the end of its wait");
    QVERIFY2(!cooldowns.isWaiting(network, nowMs + waitMs), "the network waits past its wait");
    QVERIFY(!cooldowns.isWaiting(QStringLiteral("10.0.0.2"), nowMs));
    QVERIFY2(cooldowns.hasSeatClaim(network, nowMs + PeerCooldowns::kForgetAfterMs), "five quiet minutes do not forget the network");
    // Only a network that never went idle keeps its seat through a newcomer's grace.
    QVERIFY2(cooldowns.wentIdleBefore(network, nowMs), "a network whose connection went idle keeps its seats in a grace");
    QVERIFY2(!cooldowns.wentIdleBefore(QStringLiteral("10.0.0.2"), nowMs), "a network never seen loses the grace a phone on it needs");

    cooldowns.forget(network); // a phone signed in from it
    QVERIFY(cooldowns.hasSeatClaim(network, nowMs) && !cooldowns.isWaiting(network, nowMs) && !cooldowns.wentIdleBefore(network, nowMs));

    // The table's bound: past it, networks share one record, so that none starts fresh.
    for (int i = 0; i < PeerCooldowns::kMaxNetworks + 10; ++i) {
        const QString other = QStringLiteral("fd00::%1/64").arg(i, 0, 16);
        cooldowns.mark(other, nowMs);
        cooldowns.mark(other, nowMs);
    }
    QCOMPARE(cooldowns.size(), PeerCooldowns::kMaxNetworks);
    QVERIFY(!cooldowns.hasSeatClaim(QStringLiteral("fd00::1fff/64"), nowMs));
    QVERIFY2(cooldowns.isWaiting(QStringLiteral("fd00::1005/64"), nowMs), "a network past the table went idle twice and does not wait");
    QVERIFY2(cooldowns.isWaiting(QStringLiteral("fd00::2000/64"), nowMs), "a network past the table that is new starts fresh");
    // A crowd past the table never holds its seats in a grace: any claim may take them.
    QVERIFY2(cooldowns.wentIdleBefore(QStringLiteral("fd00::2001/64"), nowMs),
             "a network past the table that is new keeps its seats through a grace, so a crowd of them can lock the room");
    QVERIFY2(!cooldowns.wentIdleBefore(network, nowMs), "the network a phone signed in from shares the idle record of the crowd past the table");
    // Networks quiet for five minutes make room.
    const qint64 laterMs = nowMs + PeerCooldowns::kForgetAfterMs;
    cooldowns.mark(QStringLiteral("fd00::1fff/64"), laterMs);
    cooldowns.mark(QStringLiteral("fd00::1fff/64"), laterMs);
    QVERIFY2(cooldowns.isWaiting(QStringLiteral("fd00::1fff/64"), laterMs), "the full table never made room for a new network");
}

void TestRelayProtocol::everyLoopbackAddressIsOnePeer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("thisMachine");
    QTest::addColumn<QString>("network"); // whom its guesses count against off this machine
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true << "127.0.0.1";
    QTest::newRow("127.254.3.2") << "127.254.3.2" << true << "127.254.3.2";
    QTest::newRow("::1") << "::1" << true << "::/64";
    QTest::newRow("IPv4-mapped loopback") << "::ffff:127.0.0.7" << true << "127.0.0.7";
    QTest::newRow("a LAN address") << "192.168.1.20" << false << "192.168.1.20";
    QTest::newRow("a LAN address mapped into IPv6") << "::ffff:192.168.1.20" << false << "192.168.1.20";
    QTest::newRow("an IPv6 address") << "fd00::20" << false << "fd00::/64";
    QTest::newRow("another address of its /64") << "fd00::5:6:7:8" << false << "fd00::/64";
    QTest::newRow("the next /64") << "fd00:0:0:1::20" << false << "fd00:0:0:1::/64";
}

void TestRelayProtocol::everyLoopbackAddressIsOnePeer()
{
    QFETCH(QString, address);
    QFETCH(bool, thisMachine);
    QFETCH(QString, network);
    const QString key = penaltyKey(QHostAddress(address));
    QCOMPARE(key == penaltyKey(QHostAddress::LocalHost), thisMachine);
    QCOMPARE(peerNetwork(QHostAddress(address)), network);
    if (!thisMachine)
        QCOMPARE(key, network);
}

void TestRelayProtocol::drawsTokensAndChallenges()
{
    const QString token = makeConnectionToken();
    QCOMPARE(token.size(), 6);
    for (QChar c : token)
        QVERIFY(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").contains(c));
    const QString challenge = makeChallenge();
    QCOMPARE(challenge.size(), 44);
    QCOMPARE(decodeStrictBase64(challenge)->size(), 32);
    QVERIFY(makeChallenge() != challenge);
    QCOMPARE(keyFingerprint(QByteArray("k")).size(), 8 * 3 - 1);
}

void TestRelayProtocol::allowlistKeepsEntriesAndReportsRevokes()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    QDateTime clock(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    DeviceAllowlist list(settings, [&] { return clock; });
    list.approve("phone-1", QByteArray("key-1"));
    clock = clock.addSecs(60);
    list.approve("phone-1", QByteArray("key-2"));
    QCOMPARE(list.devices().size(), 1);
    QCOMPARE(list.devices().first().publicKey, QByteArray("key-2"));
    QCOMPARE(list.devices().first().approvedAt, clock.addSecs(-60));
    QCOMPARE(*list.devices().first().lastSeenAt, clock);

    DeviceAllowlist reloaded(settings);
    reloaded.load();
    QCOMPARE(reloaded.devices().size(), 1);
    QVERIFY(!reloaded.devices().first().name);

    QSignalSpy revoked(&reloaded, &DeviceAllowlist::deviceRevoked);
    reloaded.revoke("phone-1");
    QCOMPARE(revoked.size(), 1);
    QVERIFY(reloaded.devices().isEmpty());
}

void TestRelayProtocol::allowlistRefusesBrokenStoredValue()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    settings.setValue(DeviceAllowlist::storageKey(), QByteArray(R"({"deviceId":"x"})"));
    DeviceAllowlist list(settings);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("failed to load approved devices"));
    list.load();
    QVERIFY(list.devices().isEmpty());
    QCOMPARE(settings.dataValue(DeviceAllowlist::storageKey()), QByteArray(R"({"deviceId":"x"})")); // left as it was
}

void TestRelayProtocol::allowlistReadsStoredDates_data()
{
    QTest::addColumn<QByteArray>("dates"); // the stored date members
    QTest::addColumn<std::optional<qint64>>("approvedMs"); // after 2001-01-01; none: the list is refused
    const std::optional<qint64> refused;
    QTest::newRow("whole seconds") << QByteArray(R"("approvedAt":86400)") << std::optional<qint64>(86400000);
    QTest::newRow("fraction rounds to the nearest ms") << QByteArray(R"("approvedAt":1.005)") << std::optional<qint64>(1005);
    QTest::newRow("before the reference date") << QByteArray(R"("approvedAt":-31536000)") << std::optional<qint64>(-31536000000);
    QTest::newRow("far future") << QByteArray(R"("approvedAt":1e300)") << refused;
    QTest::newRow("far past") << QByteArray(R"("approvedAt":-1e300)") << refused;
    QTest::newRow("ms beyond 64 bits") << QByteArray(R"("approvedAt":1e17)") << refused;
    QTest::newRow("last seen far future") << QByteArray(R"("approvedAt":0,"lastSeenAt":1e300)") << refused;
}

// A date no clock made refuses the stored list like any other broken entry,
// instead of turning into an arbitrary date.
void TestRelayProtocol::allowlistReadsStoredDates()
{
    QFETCH(QByteArray, dates);
    QFETCH(std::optional<qint64>, approvedMs);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    settings.setValue(DeviceAllowlist::storageKey(), QByteArray(R"([{"deviceId":"phone-1","publicKey":"a2V5",)") + dates + "}]");
    DeviceAllowlist list(settings);
    if (!approvedMs)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("failed to load approved devices"));
    list.load();
    if (!approvedMs) {
        QVERIFY(list.devices().isEmpty());
        return;
    }
    QCOMPARE(list.devices().size(), 1);
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    QCOMPARE(reference.msecsTo(list.devices().first().approvedAt), *approvedMs);
}

QTEST_GUILESS_MAIN(TestRelayProtocol)
#include "tst_relay_protocol.moc"
