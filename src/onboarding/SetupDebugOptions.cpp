#include "onboarding/SetupDebugOptions.h"

#include "core/Log.h"

namespace velmo {

SetupDebugOptions SetupDebugOptions::fromArguments(const QStringList& arguments)
{
    SetupDebugOptions options;
    const qsizetype at = arguments.indexOf(QStringLiteral("-setupHoldState"));
    if (at >= 0 && at + 1 < arguments.size()) {
        options.holdState = arguments.at(at + 1);
        logInfo(app) << QStringLiteral("setup: debug hold state requested — ") + *options.holdState;
    }
    options.forceCLINotFound = arguments.contains(QStringLiteral("-forceCLINotFound"));
    logInfo(app) << QStringLiteral("setup: -forceCLINotFound flag ")
            + (options.forceCLINotFound ? QStringLiteral("DETECTED — will force CLI as not-found")
                                        : QStringLiteral("not present"));
    return options;
}

} // namespace velmo
