#pragma once
// The project's fake model server (tests/tools/fake-model-server.mjs) on
// loopback, for the real agent tools, and the paths of those tools as the
// set-up installs them from npm (tests/tools/node_modules).
#include "support/TestEnvironment.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace velmo::test {

inline QString toolsFolder()
{
    return sourceDir() + "/tests/tools";
}

// The npm-installed program as every test starts it, or empty when the set-up
// has not installed it: tests/tools/bin/<word>, which runs the installed one
// with its update checks, telemetry and other traffic of its own turned off.
// Claude Code's package puts its native binary in place at install time; where
// npm skipped that step, the platform package's binary counts (the script runs it).
inline QString realTool(const QString& word)
{
    const QFileInfo installed(toolsFolder() + "/node_modules/.bin/" + word);
    const bool present = word == "claude"
        ? (installed.exists() && installed.size() >= 1024 * 1024)
            || QFileInfo(toolsFolder() + "/node_modules/@anthropic-ai/claude-code-linux-x64/claude").isExecutable()
        : installed.isExecutable();
    const QFileInfo tool(toolsFolder() + "/bin/" + word);
    return present && tool.isExecutable() ? tool.canonicalFilePath() : QString();
}

class FakeModelServer {
public:
    // On `port`, or on one of the system's choosing.
    bool start(int port = 0)
    {
        m_process.setProgram("node");
        m_process.setArguments({toolsFolder() + "/fake-model-server.mjs", QString::number(port)});
        // A group of its own: see the server's end in fake-model-server.mjs.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        while (m_process.waitForReadyRead(10000)) {
            const QString line = QString::fromUtf8(m_process.readAllStandardOutput());
            if (line.startsWith("LISTENING ")) {
                m_port = line.mid(10).trimmed().toInt();
                return m_port > 0;
            }
        }
        return false;
    }
    ~FakeModelServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString baseUrl() const { return QString("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }

    // Every request body the server received, oldest first.
    QJsonArray requests() { return QJsonDocument::fromJson(ask("GET", "/__requests")).array(); }

    // How many [[slow]] answers the server holds now.
    int heldAnswers() { return QJsonDocument::fromJson(ask("GET", "/__held")).object().value("held").toInt(-1); }

    // Sends every held [[slow]] answer now; how many it sent (-1: no answer).
    int releaseHeldAnswers()
    {
        return QJsonDocument::fromJson(ask("POST", "/__release")).object().value("released").toInt(-1);
    }

private:
    QByteArray ask(const QByteArray& verb, const QString& path)
    {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.sendCustomRequest(QNetworkRequest(QUrl(baseUrl() + path)), verb);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    QProcess m_process;
    int m_port = 0;
};

} // namespace velmo::test
