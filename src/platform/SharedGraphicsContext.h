#pragma once
// Qt WebEngine draws into Qt Quick's windows through one OpenGL context that
// every window's context shares with. Made the usual way, inside the
// application object's constructor, it loads the OpenGL driver on the GUI
// thread before anything can show: on a software driver most of a launch.
// Here that context is named before the application object exists, so
// neither Qt nor WebEngine makes one of its own, and it is made on a thread
// of its own while the panels are built. The first window to be exposed, and
// the first web profile, wait for it.

class QObject;

namespace velmo::SharedGraphicsContext {

// Before the application object: names an unmade context as the shared one.
void reserve();

// After the application object: makes the reserved context on a thread.
void startMaking();

// Returns once the reserved context is made; at once when there is none.
// GUI thread only.
void waitUntilMade();

// A web profile made before the shared context would leave every page it
// shows without the GPU, so each is made through this.
template <class Profile>
Profile* newWebProfile(QObject* parent)
{
    waitUntilMade();
    return new Profile(parent);
}

} // namespace velmo::SharedGraphicsContext
