#pragma once
// The bundle in a QJSEngine, for when no Node runtime can run the worker.
// Loaded on the first request; it lives on the thread that makes the requests.
#include "rendering/highlight/HighlightEngine.h"

#include <QJSValue>

#include <atomic>
#include <memory>

class QJSEngine;

namespace velmo {

class ScriptHighlightEngine final : public HighlightEngine {
public:
    explicit ScriptHighlightEngine(QString bundlePath);
    ~ScriptHighlightEngine() override;

    EngineAnswer highlight(const QString& code, const QString& language) override;

    // Stops a running script soon; callable from any thread.
    void abandon();
    // Drops the script engine (on the thread that highlights).
    void unload();

private:
    bool ensureLoaded();

    QString m_bundlePath;
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_highlight;
    bool m_loadFailed = false;
    std::atomic<bool> m_abandoned = false;
    std::atomic<QJSEngine*> m_running = nullptr;
};

} // namespace velmo
