#pragma once
// What the delegate uses of zen mode.
#include <QUrl>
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
    // Called when the video site asks the viewer to sign in; kept until the service goes.
    virtual void setOnLoginRequired(std::function<void()> handler) = 0;
    // The video site's home page, where the viewer signs in.
    virtual QUrl siteHomePage() const = 0;
};

} // namespace velmo
