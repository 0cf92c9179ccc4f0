#pragma once
// Fontconfig reads its configuration files and font caches the first time any
// text is measured. Started on a thread of its own while the application
// object is being made (its platform connection and plugins, tens of
// milliseconds), that reading is done by the time the first panel lays out
// its text, and the GUI thread finds it ready.

namespace velmo {

// Starts loading fontconfig's configuration on a detached thread. Fontconfig
// publishes its configuration atomically: a caller that comes first loads
// its own and nothing waits.
void preloadFontconfig();

} // namespace velmo
