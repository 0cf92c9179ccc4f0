#pragma once
// Where the highlighter finds its Node runtime, worker script and bundle.
#include <QString>

namespace velmo {

struct HighlighterSetup {
    QString nodeProgram;  // empty: no Node runtime, the script engine from the start
    QString workerScript;     // highlight-worker.js, which loads velmo-highlight.js beside it
    QString scriptBundlePath; // velmo-highlight-qjs.js, the bundle as the script engine reads it
    int answerTimeoutMs = 10000;

    // The shipped files under the resources folder and the Node found on PATH
    // or in the usual places.
    static HighlighterSetup installed();
    // Only the script engine, whatever Node there is.
    HighlighterSetup withoutNode() const;
};

} // namespace velmo
