#include "agents/dispatch/DispatchTexts.h"

#include <QStringList>

namespace velmo {

QString routedTaskBody(const std::optional<QString>& reason, const QString& context)
{
    if (!reason || reason->trimmed().isEmpty())
        return context;
    return reason->trimmed() + QStringLiteral("\n\n") + context;
}

QString routedTaskTurn(const QString& callerName, const QString& body)
{
    return QStringLiteral("[Task from %1] ").arg(callerName) + body;
}

QString reportTurn(const QString& childName, const QString& report)
{
    return QStringLiteral("[Report from %1]\n\n").arg(childName) + report;
}

QString failedReportTurn(const QString& childName, const QString& reason)
{
    return QStringLiteral("[Report from %1] failed: %2").arg(childName, reason);
}

QString chainStoppedTurn(const QString& lastAgent, int done, int count, const std::optional<QString>& output)
{
    const QString stopped = QStringLiteral("[Chain stopped after step %1 of %2: the caller's thread ended]").arg(done).arg(count);
    return reportTurn(lastAgent, output ? *output + QStringLiteral("\n\n") + stopped : stopped);
}

QString unknownTargetTurn(const QString& target)
{
    return QStringLiteral("[Routing] Unknown target '%1'.").arg(target);
}

QString chainStepContext(const QString& context, const std::optional<QString>& previousOutput)
{
    if (!previousOutput)
        return context;
    return context + QStringLiteral("\n\nOutput of the previous step:\n") + *previousOutput;
}

QString parallelOutput(const QList<QPair<QString, QString>>& branchOutputs)
{
    QStringList parts;
    for (const auto& [agentName, output] : branchOutputs)
        parts << QStringLiteral("## %1\n%2").arg(agentName, output);
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace velmo
