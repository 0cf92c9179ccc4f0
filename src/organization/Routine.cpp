#include "organization/Routine.h"

#include <QHash>

namespace velmo {

size_t qHash(const RoutineStep& step, size_t seed)
{
    return qHashMulti(seed, step.id, step.title, step.description, static_cast<int>(step.status));
}

} // namespace velmo
