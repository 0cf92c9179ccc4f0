#pragma once
// When the X server goes away, Xlib and Qt's xcb plugin each call exit() from
// whichever thread notices first, and the exit handlers then free what the
// other threads (the render thread, Qt's host lookups) are still using: the
// app crashed instead of quitting. Here the process ends at once instead, with
// status 1 and one line on stderr.
#include <functional>

struct xcb_connection_t;

namespace velmo {

// Takes over Xlib's handler of broken connections, which serves every Display
// of the process (Qt's and our own), and Qt's report of a broken connection.
// Call once, after the application object exists: Qt's xcb plugin sets its
// own Xlib handler when it connects. A Qt message handler installed later must
// pass messages on, or Qt's report goes unseen. Without X11 nothing calls them.
void installX11DisplayLossHandler();

// Mesa's GLX does not check every reply it reads while it sets up a display:
// a server lost at that moment can crash it inside the driver before Xlib's
// handler runs. While `work` runs, a segmentation fault with `connection`
// broken ends the process as a lost display does; any other stays a crash.
// Without a connection (not on X11), `work` just runs.
void runWhereDisplayLossMayCrash(xcb_connection_t* connection, const std::function<void()>& work);

} // namespace velmo
