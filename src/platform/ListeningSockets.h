#pragma once
// Which processes listen on a local TCP port, read from /proc.
#include <QList>
#include <QString>
#include <sys/types.h>

namespace velmo::ListeningSockets {

// Processes (of those this user may inspect) with a TCP socket listening on `port`, IPv4 or IPv6.
QList<pid_t> processIds(quint16 port);
// The process's command name (/proc/<pid>/comm), trimmed; "unknown" when unreadable.
QString commandName(pid_t pid);
// The process's executable (/proc/<pid>/exe), empty when unreadable.
QString executablePath(pid_t pid);
// The owner of the process, or -1.
qint64 ownerUid(pid_t pid);

} // namespace velmo::ListeningSockets
