#include "rendering/highlight/HighlighterSetup.h"

#include "core/Resources.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace velmo {

namespace {

QString findNode()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (!onPath.isEmpty())
        return onPath;
    for (const char* place : {"/usr/local/bin/node", "/usr/bin/node"}) {
        const QFileInfo candidate(QString::fromLatin1(place));
        if (candidate.isExecutable())
            return candidate.filePath();
    }
    return {};
}

} // namespace

HighlighterSetup HighlighterSetup::installed()
{
    HighlighterSetup setup;
    setup.nodeProgram = findNode();
    setup.workerScript = resourcePath(QStringLiteral("highlighter/highlight-worker.js"));
    setup.scriptBundlePath = resourcePath(QStringLiteral("highlighter/velmo-highlight-qjs.js"));
    return setup;
}

HighlighterSetup HighlighterSetup::withoutNode() const
{
    HighlighterSetup setup = *this;
    setup.nodeProgram.clear();
    return setup;
}

} // namespace velmo
