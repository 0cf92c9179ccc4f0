#include "organization/ui/OrgTreeRow.h"

namespace velmo {

QVariantMap OrgTreeRow::toMap() const
{
    return {{"key", key}, {"kind", kind}, {"level", level}, {"icon", icon}, {"iconColor", iconColor},
            {"title", title}, {"titleColor", titleColor}, {"secondary", secondary},
            {"secondaryColor", secondaryColor}, {"count", count}, {"expanded", expanded}, {"nodeKey", nodeKey},
            {"filePath", filePath}, {"touchColor", touchColor}, {"routineId", routineId}, {"badgeText", badgeText},
            {"badgeColor", badgeColor}, {"scheduled", scheduled}, {"running", running}, {"active", active}, {"action", action},
            {"help", help}, {"logo", logo}, {"menu", menu}};
}

} // namespace velmo
