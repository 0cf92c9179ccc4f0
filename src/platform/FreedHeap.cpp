#include "platform/FreedHeap.h"

#include <QCoreApplication>
#include <QTimer>

#include <malloc.h>

namespace velmo {

void returnFreedHeap()
{
    ::malloc_trim(0);
}

void returnFreedHeapSoon()
{
    static bool scheduled = false;
    if (scheduled || !QCoreApplication::instance())
        return;
    scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        scheduled = false;
        returnFreedHeap();
    });
}

} // namespace velmo
