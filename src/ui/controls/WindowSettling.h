#pragma once
// A window whose size follows its content (a height bound to a layout's
// implicit height) learns that size only once its items are laid out, which
// Qt Quick does at the first frame, after the window is mapped: the window
// manager has placed it by the size it had before, and places it anew at the
// next show. Settling it before its first show maps it at its own size.
class QQuickWindow;

namespace velmo {

// Lays the window's items out at the window's size, again while the window's
// size follows from that (a bounded number of rounds); before its first show.
void settleLayoutBeforeShow(QQuickWindow& window);

} // namespace velmo
