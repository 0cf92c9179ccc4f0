#pragma once
// The bundle in a long-lived Node process speaking JSON lines: one request
// {"id", "language", "code"} per line in, one answer {"id", "html"} per line out.
// The process starts on the first request and again on the request after it died.
#include "rendering/highlight/HighlightEngine.h"

#include <QProcess>

#include <atomic>
#include <memory>

namespace velmo {

class NodeHighlightEngine final : public HighlightEngine {
public:
    NodeHighlightEngine(QString nodeProgram, QString workerScript, int answerTimeoutMs);
    ~NodeHighlightEngine() override;

    EngineAnswer highlight(const QString& code, const QString& language) override;

    // The running worker's process id, 0 when none runs.
    qint64 processId() const;
    // Makes a request that is waiting give up soon; callable from any thread.
    void abandon() { m_abandoned = true; }
    // Ends the worker process (on the thread that highlights).
    void stop();

private:
    bool ensureStarted();
    bool waitForAnswerLine(QByteArray& line);
    // The worker's standard error, line by line into the app's log.
    void forwardWorkerWarnings();

    QString m_nodeProgram;
    QString m_workerScript;
    int m_answerTimeoutMs;
    // Made on first start, so that it belongs to the thread that highlights.
    std::unique_ptr<QProcess> m_process;
    qint64 m_nextId = 1;
    QByteArray m_warningTail; // a warning line not ended yet
    std::atomic<bool> m_abandoned = false;
};

} // namespace velmo
