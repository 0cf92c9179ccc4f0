#pragma once
// The highlighter thread's work: asks Node, or the script engine once Node is
// missing or has failed twice, and turns the HTML into spans. Everything but
// abandon() runs on that one thread, one request at a time.
#include "rendering/highlight/CodeHighlighter.h"
#include "rendering/highlight/HighlighterSetup.h"
#include "rendering/highlight/NodeHighlightEngine.h"
#include "rendering/highlight/ScriptHighlightEngine.h"

namespace velmo {

struct WorkerResult {
    HighlightedCode code;
    // False when the code is plain only because an engine failed: asking again may colour it.
    bool cacheable = true;
};

class HighlightWorker {
public:
    explicit HighlightWorker(const HighlighterSetup& setup);

    // `language` is already normalised; empty means no language (plain text).
    WorkerResult highlight(const QString& code, const QString& language);
    // Makes running and queued requests end soon, as plain text; any thread.
    void abandon();
    // Ends the engines; call on the highlighter thread after abandon().
    void shutDown();

private:
    EngineAnswer ask(const QString& code, const QString& language);

    NodeHighlightEngine m_node;
    ScriptHighlightEngine m_script;
    bool m_useNode;
    int m_nodeFailures = 0;
};

} // namespace velmo
