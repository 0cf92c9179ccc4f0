#include "support/PrivatePulse.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmo::test {

namespace {
QProcessEnvironment clientEnvironment(const QString& address)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), address);
    return environment;
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

PrivatePulse::PrivatePulse()
    : m_dir(QDir::tempPath() + QStringLiteral("/velmo-pulse-XXXXXX"))
{
}

PrivatePulse::~PrivatePulse() { stop(); }

QString PrivatePulse::address() const { return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native")); }

QStringList PrivatePulse::serverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the user's session: no bus, no display, no shared folders.
    for (const char* name : {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "PULSE_COOKIE"})
        environment.remove(QLatin1String(name));
    const QString root = m_dir.path();
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), root + QStringLiteral("/state"));
    return environment.toStringList();
}

QString PrivatePulse::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return QStringLiteral("pulseaudio and pactl are not installed");
    if (!m_dir.isValid() || address().size() > 100)
        return QStringLiteral("no short private folder for the server's socket");
    for (const char* sub : {"runtime", "config", "state"})
        QDir(m_dir.path()).mkpath(QLatin1String(sub));

    QFile config(m_dir.filePath(QStringLiteral("server.pa")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the server's configuration");
    config.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                "load-module module-null-sink sink_name=%2\n"
                                "load-module module-pipe-source source_name=%3 file=%4 format=s16le rate=16000 channels=1\n"
                                "set-default-sink %2\n"
                                "set-default-source %3\n")
                     .arg(m_dir.filePath(QStringLiteral("native")), kSinkName, kSourceName, m_dir.filePath(QStringLiteral("mic.fifo")))
                     .toUtf8());
    config.close();
    QFile client(m_dir.filePath(QStringLiteral("client.conf")));
    if (client.open(QIODevice::WriteOnly))
        client.write("autospawn = no\n");
    client.close();

    m_server.setEnvironment(serverEnvironment());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
    // --system=no and an endless idle time let it run as root in containers.
    m_server.start(program, {QStringLiteral("-n"), QStringLiteral("-F"), config.fileName(), QStringLiteral("--daemonize=no"),
                                QStringLiteral("--system=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                                QStringLiteral("--log-target=stderr")});
    if (!m_server.waitForStarted(10000))
        return QStringLiteral("pulseaudio did not start");

    m_previousServer = qEnvironmentVariableIsSet("PULSE_SERVER") ? std::optional(qgetenv("PULSE_SERVER")) : std::nullopt;
    qputenv("PULSE_SERVER", address().toUtf8());
    qputenv("PULSE_CLIENTCONFIG", client.fileName().toUtf8());
    m_running = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (m_server.state() != QProcess::Running)
            break;
        if (pactl({QStringLiteral("info")}) && QFile::exists(m_dir.filePath(QStringLiteral("mic.fifo"))))
            return {};
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    const QString reason = QStringLiteral("private pulseaudio did not answer: ") + QString::fromUtf8(log.readAll().right(300)).simplified();
    stop();
    return reason;
}

bool PrivatePulse::holdAnswers()
{
    m_held = m_server.state() == QProcess::Running && ::kill(pid_t(m_server.processId()), SIGSTOP) == 0;
    return m_held;
}

void PrivatePulse::answerAgain()
{
    if (m_held)
        ::kill(pid_t(m_server.processId()), SIGCONT);
    m_held = false;
}

void PrivatePulse::stop()
{
    stopFeeding();
    stopPlaying();
    // A held server would not see its end.
    answerAgain();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    if (!m_running)
        return;
    m_running = false;
    if (m_previousServer)
        qputenv("PULSE_SERVER", *m_previousServer);
    else
        qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_CLIENTCONFIG");
}

std::optional<QString> PrivatePulse::pactl(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment(address()));
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool PrivatePulse::unloadNullSink() const
{
    return pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}).has_value();
}

bool PrivatePulse::ensureNullSink() const
{
    const std::optional<QString> sinks = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!sinks)
        return false;
    if (!sinks->contains(kSinkName)
        && !pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + kSinkName}))
        return false;
    return pactl({QStringLiteral("set-default-sink"), kSinkName}).has_value();
}

void PrivatePulse::feedMic(QByteArray pcm)
{
    stopFeeding();
    m_stopFeeding = false;
    m_fed = false;
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("mic.fifo")));
    m_feeder = std::thread([this, pcm = std::move(pcm), path] {
        // The server holds the pipe open itself, so this open never waits.
        const int fd = ::open(path.constData(), O_WRONLY);
        if (fd < 0)
            return;
        constexpr qsizetype kChunk = kRate / 10 * 2; // 100 ms
        const auto begun = std::chrono::steady_clock::now();
        for (qsizetype offset = 0; offset < pcm.size() && !m_stopFeeding; offset += kChunk) {
            const qsizetype length = std::min(kChunk, pcm.size() - offset);
            if (::write(fd, pcm.constData() + offset, std::size_t(length)) < 0)
                break;
            std::this_thread::sleep_until(begun + std::chrono::milliseconds((offset + length) * 1000 / (kRate * 2)));
        }
        ::close(fd);
        m_fed = true;
    });
}

void PrivatePulse::stopPlaying()
{
    if (m_player.state() != QProcess::NotRunning) {
        m_player.kill();
        m_player.waitForFinished(5000);
    }
}

void PrivatePulse::stopFeeding()
{
    m_stopFeeding = true;
    if (m_feeder.joinable())
        m_feeder.join();
}

QProcess* PrivatePulse::playIntoSink(const QString& file)
{
    stopPlaying();
    m_player.setProcessEnvironment(clientEnvironment(address()));
    m_player.start(QStringLiteral("paplay"), {QStringLiteral("--device=") + kSinkName, file});
    return &m_player;
}

QString spokenClip(const QString& folder, const QString& name, const QStringList& utterances, double gapSeconds)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        return {};
    const QString gap = QDir(folder).filePath(name + QStringLiteral("-gap.wav"));
    const QStringList format = {QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16")};
    if (!runTool(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format + QStringList{gap, QStringLiteral("synth"),
                    QString::number(gapSeconds), QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.002")}))
        return {};
    QStringList parts{gap};
    for (int i = 0; i < utterances.size(); ++i) {
        const QString spoken = QDir(folder).filePath(QStringLiteral("%1-%2-voice.wav").arg(name).arg(i));
        const QString converted = QDir(folder).filePath(QStringLiteral("%1-%2.wav").arg(name).arg(i));
        if (!runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
                         QStringLiteral("-w"), spoken, utterances.at(i)})
            || !runTool(QStringLiteral("sox"), QStringList{spoken} + format + QStringList{converted}))
            return {};
        parts << converted << gap;
    }
    const QString clip = QDir(folder).filePath(name + QStringLiteral(".wav"));
    if (!runTool(QStringLiteral("sox"), parts + QStringList{clip}))
        return {};
    return clip;
}

QByteArray clipSamples(const QString& wavPath)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    return data < 0 ? QByteArray() : bytes.mid(data + 8);
}

QByteArray noiseSamples(const QString& folder, double seconds)
{
    const QString clip = spokenClip(folder, QStringLiteral("noise"), {}, seconds);
    return clip.isEmpty() ? QByteArray() : clipSamples(clip);
}

} // namespace velmo::test
