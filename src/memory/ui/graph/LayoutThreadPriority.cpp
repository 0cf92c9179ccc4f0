#include "LayoutThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmo {

void lowerCallingThreadPriority(int niceness)
{
    // On Linux a nice value belongs to one thread, named by its thread id.
    const auto thread = id_t(syscall(SYS_gettid));
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current < niceness)
        setpriority(PRIO_PROCESS, thread, niceness);
}

} // namespace velmo
