#include "rendering/highlight/NodeHighlightEngine.h"

#include "core/Log.h"
#include "platform/LoginEnvironment.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace velmo {

namespace {

constexpr int kStartTimeoutMs = 5000;
// Waits are sliced so that an abandoned request notices it soon.
constexpr int kWaitSliceMs = 50;

} // namespace

NodeHighlightEngine::NodeHighlightEngine(QString nodeProgram, QString workerScript, int answerTimeoutMs)
    : m_nodeProgram(std::move(nodeProgram)), m_workerScript(std::move(workerScript)), m_answerTimeoutMs(answerTimeoutMs)
{
}

NodeHighlightEngine::~NodeHighlightEngine()
{
    stop();
}

qint64 NodeHighlightEngine::processId() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

bool NodeHighlightEngine::ensureStarted()
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    stop();
    m_process = std::make_unique<QProcess>();
    // Its stdout is the answer channel. Its warnings come on a pipe of its own
    // and go on through the app's log: node makes its standard error
    // non-blocking, which on the app's own would make every writer there lose
    // lines whenever the app's reader lags (the web engine's among them).
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
        [this] { forwardWorkerWarnings(); });
    // It only colours code: none of the app's secrets go with it.
    m_process->setProcessEnvironment(LoginEnvironment::forChild(QProcessEnvironment::systemEnvironment()));
    m_process->start(m_nodeProgram, {m_workerScript});
    return m_process->waitForStarted(kStartTimeoutMs);
}

void NodeHighlightEngine::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    forwardWorkerWarnings();
    if (!m_warningTail.isEmpty())
        logWarning(chat) << QStringLiteral("highlighter worker: %1").arg(QString::fromUtf8(std::exchange(m_warningTail, {})));
    m_process.reset();
}

void NodeHighlightEngine::forwardWorkerWarnings()
{
    m_warningTail += m_process->readAllStandardError();
    qsizetype end = 0;
    while ((end = m_warningTail.indexOf('\n')) >= 0) {
        const QByteArray line = m_warningTail.left(end);
        m_warningTail.remove(0, end + 1);
        if (!line.trimmed().isEmpty())
            logWarning(chat) << QStringLiteral("highlighter worker: %1").arg(QString::fromUtf8(line));
    }
}

bool NodeHighlightEngine::waitForAnswerLine(QByteArray& line)
{
    const QDeadlineTimer deadline(m_answerTimeoutMs);
    while (!m_process->canReadLine()) {
        if (m_abandoned || deadline.hasExpired() || m_process->state() != QProcess::Running)
            return false;
        m_process->waitForReadyRead(kWaitSliceMs);
    }
    line = m_process->readLine();
    return true;
}

EngineAnswer NodeHighlightEngine::highlight(const QString& code, const QString& language)
{
    if (m_abandoned || !ensureStarted())
        return EngineAnswer::failure();
    const qint64 id = m_nextId++;
    const QJsonObject request{{QStringLiteral("id"), id}, {QStringLiteral("language"), language},
                              {QStringLiteral("code"), code}};
    m_process->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');

    QByteArray line;
    if (!waitForAnswerLine(line)) {
        stop();
        return EngineAnswer::failure();
    }
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    if (answer.value(QStringLiteral("id")).toInteger(-1) != id) {
        // Out of step with the worker: start afresh on the next request.
        stop();
        return EngineAnswer::failure();
    }
    const QJsonValue html = answer.value(QStringLiteral("html"));
    if (!html.isString())
        return EngineAnswer::unknownLanguage();
    return EngineAnswer::ofHtml(html.toString());
}

} // namespace velmo
