#include "rendering/highlight/NodeHighlightEngine.h"

#include "platform/LoginEnvironment.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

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
    // The worker's own warnings go to our stderr; its stdout is the answer channel.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    m_process.reset();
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
