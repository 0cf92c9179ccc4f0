#include "organization/ui/AgentStatusStyle.h"

#include "ui/theme/ThemeTokens.h"

namespace velmo {

QString agentStatusColor(AgentStatus status)
{
    QColor color;
    switch (status) {
    case AgentStatus::idle: color = QColor(142, 142, 147); break;
    case AgentStatus::ready: color = tokens::systemYellow(); break;
    case AgentStatus::active: color = tokens::systemGreen(); break;
    case AgentStatus::processing: color = tokens::systemBlue(); break;
    }
    return color.name(QColor::HexArgb);
}

QString agentStatusWord(AgentStatus status)
{
    switch (status) {
    case AgentStatus::idle: return QStringLiteral("Idle");
    case AgentStatus::ready: return QStringLiteral("Ready");
    case AgentStatus::active: return QStringLiteral("Active");
    case AgentStatus::processing: return QStringLiteral("Processing");
    }
    return QStringLiteral("Idle");
}

} // namespace velmo
