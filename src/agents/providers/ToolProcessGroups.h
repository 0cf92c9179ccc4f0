#pragma once
// An agent's tool and everything it starts end when the app does. Each tool
// leads a process group (and session) of its own, is killed by the kernel
// when the app dies, and its group is kept in a private file until it is
// empty: a quit ends every group still recorded, a small watcher process ends
// those of an app that died (a kill, a crash) as it dies, and the next start
// ends any still left. Only groups that are still the recorded ones, with
// every member this user's, are signalled, and never group 0 or 1 nor the
// app's own group or session. The record is read with one pass over /proc.
#include <QHash>
#include <QString>
#include <csignal>
#include <functional>
#include <sys/types.h>

namespace velmo {

class ToolProcessGroups {
public:
    static ToolProcessGroups& shared();

    // Run in the started child before its program: its own session and
    // group, and SIGKILL when the app's thread that started it ends (start
    // tools from a thread that lives as long as the app).
    static void becomeGroupLeader(pid_t app);

    // Where the groups are kept, watched from now on; without one (tests)
    // they are kept in memory only.
    void setRecordFile(const QString& path);
    void started(pid_t leader);
    // The leader ended: the group is forgotten once none of it runs.
    void leaderEnded(pid_t leader);
    // Kills every recorded group still alive and forgets them all (quit, and at
    // start for the groups a dead app left). Returns how many were signalled.
    int endAll();
    // At start: reads the groups a previous run recorded and ends them.
    int endLeftovers();

    // Told the words when the record cannot be written, and an empty text once it can again.
    void setRecordProblemHandler(std::function<void(const QString&)> handler);
    QString recordProblem() const { return m_problem; }
    // What ends a group that is safe to end; SIGKILL to the whole group unless set.
    void setGroupEnder(std::function<void(pid_t group)> endGroup);
    // How often the process table was read, in this process: one pass per end.
    static int processTableScans();
    // The shell text the watcher of a dead app's tools runs (for its tests).
    static const char* watcherScript();

private:
    void write();
    // Empty when written, else why not.
    QString save() const;
    void setProblem(const QString& reason);

    QString m_file;
    QString m_problem;
    std::function<void(const QString&)> m_problemHandler;
    std::function<void(pid_t)> m_endGroup = [](pid_t group) { ::kill(-group, SIGKILL); };
    // The watcher of the record file, and the app's end of the pipe it watches.
    pid_t m_watcher = -1;
    int m_watcherInput = -1;
    // Group id -> its leader's start time (clock ticks since boot), which
    // tells a reused process id from the recorded leader.
    QHash<pid_t, quint64> m_groups;
};

} // namespace velmo
