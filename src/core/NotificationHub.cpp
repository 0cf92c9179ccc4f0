#include "core/NotificationHub.h"

#include <QMetaMethod>

namespace velmo {

NotificationHub& NotificationHub::shared()
{
    static NotificationHub* hub = new NotificationHub; // lives until exit
    return *hub;
}

const QStringList& NotificationHub::names()
{
    static const QStringList all = {
        QStringLiteral("panelsDidShow"), QStringLiteral("openSettingsRequested"),
        QStringLiteral("focusChatInputRequested"), QStringLiteral("projectDidInitialize"),
        QStringLiteral("quoteMessageRequested"), QStringLiteral("agentDidCreateFile"),
        QStringLiteral("closeThreadRequested"), QStringLiteral("openContentLibrary"),
        QStringLiteral("reopenAnalysisPanel"), QStringLiteral("panelLayoutDidChange"),
        QStringLiteral("toggleBrowserPanel"), QStringLiteral("toggleProjectPanel"),
        QStringLiteral("zenVideoDidChange"), QStringLiteral("toggleZenModeRequested"),
        QStringLiteral("pushToTalkTranscriptionReady"), QStringLiteral("toggleCalendarPanel"),
        QStringLiteral("toggleMemoryInspectorPanel"), QStringLiteral("toggleKnowledgeGraphPanel"),
        QStringLiteral("memoryInspectorOpenEntity"), QStringLiteral("memoryDidWrite"),
        QStringLiteral("browserCompactDidChange"), QStringLiteral("cycleChatModeRequested"),
        QStringLiteral("setupPanelDidResize"), QStringLiteral("navigateToDepartment"),
    };
    return all;
}

bool NotificationHub::post(const QString& name, const QVariant& payload)
{
    if (!names().contains(name))
        return false;
    const QMetaObject* meta = metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() != QMetaMethod::Signal || signal.name() != name.toLatin1())
            continue;
        if (signal.parameterCount() == 0)
            return signal.invoke(this, Qt::DirectConnection);
        if (signal.parameterType(0) == QMetaType::QVariantMap)
            return signal.invoke(this, Qt::DirectConnection, Q_ARG(QVariantMap, payload.toMap()));
        return signal.invoke(this, Qt::DirectConnection, Q_ARG(QString, payload.toString()));
    }
    return false;
}

} // namespace velmo
