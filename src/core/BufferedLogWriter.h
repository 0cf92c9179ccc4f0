#pragma once
// Log lines leave the thread that logs them: that thread only formats its line
// (the text Qt's own handler would write) and appends it to a buffer; a writer
// thread of its own writes the buffer to a file descriptor (standard error in
// the app). Lines keep the order they were logged in.
//
// Nothing is lost on the way out: a normal exit writes what is left, a fatal
// message writes everything before it synchronously, and flushLogLines() lets
// a path that ends the process without exit handlers write what is pending.
#include <QtGlobal>

namespace velmo {

// Installs the writer as the message handler (once; a second call does nothing).
void installBufferedLogWriter(int fd);
// Blocks until every line logged so far has been written.
void flushLogLines();
// Writes what is left, stops the writer thread and restores the handler that
// was installed before; later lines are written by that handler again.
void uninstallBufferedLogWriter();

} // namespace velmo
