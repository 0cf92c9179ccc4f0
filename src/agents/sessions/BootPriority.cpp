#include "agents/sessions/BootPriority.h"

namespace velmo {

QString rawValue(BootPriority priority)
{
    switch (priority) {
    case BootPriority::manual: return QStringLiteral("manual");
    case BootPriority::chain: return QStringLiteral("chain");
    case BootPriority::routine: return QStringLiteral("routine");
    case BootPriority::redirect: return QStringLiteral("redirect");
    }
    return {};
}

std::optional<BootPriority> bootPriorityFromRaw(const QString& raw)
{
    for (auto p : {BootPriority::manual, BootPriority::chain, BootPriority::routine, BootPriority::redirect})
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

int queueRank(BootPriority priority)
{
    switch (priority) {
    case BootPriority::manual: return 4;
    case BootPriority::chain: return 3;
    case BootPriority::routine: return 2;
    case BootPriority::redirect: return 1;
    }
    return 0;
}

bool canExpire(BootPriority priority)
{
    return priority == BootPriority::routine || priority == BootPriority::redirect;
}

} // namespace velmo
