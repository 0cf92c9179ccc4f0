#pragma once
// The two debug launch arguments of the onboarding: "-setupHoldState <step>"
// keeps the window on one step, "-forceCLINotFound" makes every tool check
// report the tool missing.
#include <QStringList>
#include <optional>

namespace velmo {

struct SetupDebugOptions {
    std::optional<QString> holdState;
    bool forceCLINotFound = false;

    // Reads the arguments and logs what it found.
    static SetupDebugOptions fromArguments(const QStringList& arguments);
};

} // namespace velmo
