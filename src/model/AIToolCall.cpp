#include "model/AIToolCall.h"

#include "platform/TextMetrics.h"

#include <QTextBoundaryFinder>

namespace velmo {

namespace {

// The first `count` user-perceived characters of `text`.
QString firstGraphemes(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    const qsizetype end = finder.position() < 0 ? text.size() : finder.position();
    return text.left(end);
}

QString trimmedAtSigns(QString handle)
{
    while (handle.startsWith(QLatin1Char('@')))
        handle.remove(0, 1);
    while (handle.endsWith(QLatin1Char('@')))
        handle.chop(1);
    return handle;
}

} // namespace

QString AIToolInput::displaySummary() const
{
    if (ingestHandle)
        return QStringLiteral("📥 ingest @") + trimmedAtSigns(*ingestHandle);
    if (chainSteps && !chainSteps->isEmpty())
        return QStringLiteral("⛓ %1-step pipeline").arg(chainSteps->size());
    if (multiRedirectTargets && !multiRedirectTargets->isEmpty())
        return QStringLiteral("→ %1 agents").arg(multiRedirectTargets->size());
    if (redirectTarget)
        return QStringLiteral("→ ") + *redirectTarget;
    if (command) {
        if (graphemeCount(*command) > 50)
            return firstGraphemes(*command, 50) + QStringLiteral("...");
        return *command;
    }
    if (filePath)
        return *filePath;
    if (pattern)
        return QStringLiteral("Pattern: ") + *pattern;
    if (questions && !questions->isEmpty())
        return questions->first().question;
    if (description)
        return *description;
    return QStringLiteral("Executing...");
}

} // namespace velmo
