#pragma once
// Awaiting the end of a thread's boot without polling: resumes when the
// thread's booting flag changes or the thread goes away.
#include "agents/sessions/thread/RoutineExecution.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace velmo {

// False when the thread went away while it was awaited.
QCoro::Task<bool> bootingChangedOrGone(QPointer<RoutineExecution> thread);

} // namespace velmo
