// The thread's messages, agent service and current activity.
#include "organization/RoutineExecution.h"

namespace velmo {

void RoutineExecution::resetCurrentStep() {}

void RoutineExecution::dropAIService() {}

std::optional<QString> RoutineExecution::lastUserText() const
{
    return std::nullopt;
}

} // namespace velmo
