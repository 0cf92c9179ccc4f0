#pragma once
// Awaiting the end of a thread's boot without polling. A turn sent while the
// boot's process is still to start would start a second process beside it,
// so whoever sends to a booting thread waits here first.
#include "agents/providers/AIServiceProtocol.h"
#include "agents/sessions/thread/RoutineExecution.h"

#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velmo {

// Resumes once the thread no longer boots; false when it went away meanwhile.
QCoro::Task<bool> bootEnded(QPointer<RoutineExecution> thread);

// The thread's service once its boot ends: null when the thread went away or
// its boot failed.
QCoro::Task<std::shared_ptr<AIServiceProtocol>> serviceOnceBooted(QPointer<RoutineExecution> thread);

} // namespace velmo
