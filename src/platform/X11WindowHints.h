#pragma once
// Window-manager hints the floating panels need on X11 that Qt does not offer:
// staying on every desktop; and how the window manager stacks the windows. Talks to the X server through its own connection,
// so it works with a window id alone; without an X server it does nothing.
#include <QtGlobal>

#include <vector>

namespace velmo {

namespace X11WindowHints {

// Asks the window manager to show the mapped window on every desktop
// (_NET_WM_STATE_STICKY and _NET_WM_DESKTOP 0xFFFFFFFF), whether it is mapped
// yet or not. False without X11.
bool makeSticky(quintptr windowId);

// Asks the window manager to leave the mapped window out of taskbars and pagers.
bool skipTaskbarAndPager(quintptr windowId);

// Whether the window manager reports the window as sticky.
bool isSticky(quintptr windowId);

// The client windows as the window manager stacks them, bottom first
// (_NET_CLIENT_LIST_STACKING); empty without X11 or such a window manager.
std::vector<quintptr> stackingOrder();

} // namespace X11WindowHints

} // namespace velmo
