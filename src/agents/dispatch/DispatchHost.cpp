#include "agents/dispatch/DispatchHost.h"

namespace velmo {

QString describe(const BootFailure& failure)
{
    if (failure.kind == BootFailure::Kind::cancelled && failure.detail.isEmpty())
        return QStringLiteral("cancelled");
    return failure.detail;
}

} // namespace velmo
