#pragma once
// A PulseAudio server of the test's own: its runtime folder and socket live in
// a temporary folder, it loads only the socket and a null sink (the default
// sink), and this process's PULSE_SERVER points at it, so neither the test nor
// its child processes ever reach the user's sound server.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace velmo::test {

class PrivatePulseServer {
public:
    ~PrivatePulseServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(3000);
        }
        if (!m_previousServer.isNull())
            qputenv("PULSE_SERVER", m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
    }

    // Empty when the server runs; otherwise why it does not.
    QString start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty())
            return QStringLiteral("pulseaudio is not installed (scripts/setup installs it)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        QFile script(m_dir.filePath(QStringLiteral("server.pa")));
        QFile client(m_dir.filePath(QStringLiteral("client.conf")));
        if (!script.open(QIODevice::WriteOnly) || !client.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the server's configuration");
        script.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                    "load-module module-null-sink sink_name=velmo_test rate=48000 channels=2\n"
                                    "set-default-sink velmo_test\n").arg(socket).toUtf8());
        client.write("autospawn = no\n");
        script.close();
        client.close();

        // The server's own environment: no X display or session bus to register
        // with, and a home of its own for its cookie and state.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardInputFile(QProcess::nullDevice());
        m_server.start(program, {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                                    QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=no")});
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("pulseaudio could not be started: ") + m_server.errorString();

        m_previousServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
        qputenv("PULSE_CLIENTCONFIG", client.fileName().toUtf8());
        for (int i = 0; i < 100; ++i) {
            if (m_server.state() == QProcess::NotRunning)
                return QStringLiteral("pulseaudio exited: ") + QString::fromUtf8(m_server.readAll()).trimmed().right(500);
            if (QFile::exists(socket) && run(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0)
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("pulseaudio did not answer within 10 s");
    }

    // Plays a file into the null sink; the process runs until the sound ends.
    bool play(QProcess& player, const QString& file)
    {
        player.setStandardInputFile(QProcess::nullDevice());
        player.start(QStringLiteral("paplay"), {file});
        return player.waitForStarted(5000);
    }

    static int run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, arguments);
        if (!p.waitForFinished(10000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_previousServer;
};

} // namespace velmo::test
