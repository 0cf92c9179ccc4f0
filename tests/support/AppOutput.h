#pragma once
// The merged standard output and error of a process a test starts (the app),
// kept in a file of its own rather than in a pipe. A pipe holds 64 KiB: while
// the test does not read (a blocking helper such as xdotool or gdb, a loaded
// machine), every writer in the app that fills it would wait (the log
// writer, Chromium's threads writing to descriptor 2 themselves), and one
// whose descriptor is non-blocking (a node child makes a shared one so)
// would lose its lines. A file takes every line at once, whenever the test
// reads, and can be read on any thread, the watchdog's too.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace velmo::test {

class AppOutput {
public:
    // Sends `process`'s standard output and error, merged, to the file; before start().
    explicit AppOutput(QProcess& process);
    AppOutput(const AppOutput&) = delete;
    AppOutput& operator=(const AppOutput&) = delete;

    // All the process (and its children) wrote so far, a line still being written too.
    QByteArray text() const;
    // Whether the whole lines written so far hold `line`: a line being written
    // counts once it ends, or the process does, so that a test that saw the
    // start of a line reads the rest of it.
    bool contains(const QByteArray& line) const;
    // Waits as the step `step` until the output holds `line`; the reason is
    // in stepFailure() when it does not come (support/TestWatchdog.h).
    bool waitFor(const QString& step, const QByteArray& line, int timeoutMs) const;

private:
    const QProcess& m_process;
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace velmo::test
