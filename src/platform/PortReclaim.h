#pragma once
// Frees a local TCP port held by a stale copy of this application before a
// local server retries its bind once. Foreign processes are never signalled.
#include <QList>
#include <QString>
#include <sys/types.h>

namespace velmo {

// Processes listening on the TCP port; empty when none or unreadable.
QList<pid_t> listeningProcessIds(quint16 port);
// The process's command name, trimmed; "unknown" when it cannot be read.
QString processCommandName(pid_t pid);
// True when `pid` runs this application's executable under this user.
bool isStaleCopy(pid_t pid);

// Sends SIGTERM to stale copies listening on `port` and waits 0.5 s. True when
// one was signalled or only this process listens; false when a foreign
// process holds the port. Blocks the calling thread.
bool reclaimPort(quint16 port);

} // namespace velmo
