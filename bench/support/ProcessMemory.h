#pragma once
// What a process holds in memory, as the kernel counts it: its resident set
// (RSS) and its proportional share (PSS, pages shared with others counted in
// part), and the same for the processes it started (Qt WebEngine's zygote and
// renderers), which a user's system monitor counts as the app's too.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <unistd.h>

struct ProcessMemory {
    qint64 rss = 0; // bytes
    qint64 pss = 0; // bytes
};

// From /proc/<pid>/smaps_rollup; zeros when the process is gone or unreadable.
inline ProcessMemory processMemory(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    ProcessMemory memory;
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "Rss:")
            memory.rss = fields[1].toLongLong() * 1024;
        else if (fields[0] == "Pss:")
            memory.pss = fields[1].toLongLong() * 1024;
    }
    return memory;
}

// Every process below `pid`: children, their children, and so on.
inline QList<qint64> descendantProcesses(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 child = entry.toLongLong(&numeric);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!numeric || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()] << child;
    }
    QList<qint64> found;
    QList<qint64> next{pid};
    while (!next.isEmpty())
        for (qint64 child : children.value(next.takeFirst())) {
            found << child;
            next << child;
        }
    return found;
}

// The sum over every process below `pid`.
inline ProcessMemory descendantsMemory(qint64 pid = ::getpid())
{
    ProcessMemory sum;
    for (qint64 child : descendantProcesses(pid)) {
        const ProcessMemory memory = processMemory(child);
        sum.rss += memory.rss;
        sum.pss += memory.pss;
    }
    return sum;
}
