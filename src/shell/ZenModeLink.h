#pragma once
// What the delegate uses of zen mode.
#include <functional>

namespace velmo {

class ZenModeLink {
public:
    virtual ~ZenModeLink() = default;
    virtual bool isActive() const = 0;
    virtual bool isAudioMuted() const = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual void toggleAudioMute() = 0;
    virtual void pauseForHide() = 0;
    virtual void resumeAfterShow() = 0;
    virtual void shutdown() = 0;
    // Kept until the service goes; the service itself never calls it.
    virtual void setOnLoginRequired(std::function<void()> handler) = 0;
};

} // namespace velmo
