#pragma once
// The layout's threads run below the GUI and render threads: on a machine
// with one free core, a large graph's ticks would otherwise take the time the
// window needs to answer and to draw. The layout only gets slower for it.

namespace velmo {

// Lowers the calling thread's scheduling priority (its nice value) to `niceness`.
void lowerCallingThreadPriority(int niceness = 10);

} // namespace velmo
