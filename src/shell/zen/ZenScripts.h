#pragma once
// The scripts the zen players run in the video site's pages, in the players'
// application world: the zen style and playback watcher of the video page,
// the audio page's starter, and play, pause and mute. Values enter every
// script as JSON literals.
#include <QString>

namespace velmo {

namespace ZenScripts {

// The handler names the page scripts post to.
inline constexpr const char* kVideoHandler = "zenMode";
inline constexpr const char* kAudioHandler = "zenAudio";

QString styleSheet();
// The channel bootstrap, the zen style and the playback watcher; with `muted`
// the readiness signal keeps the video muted and the mute guard is installed.
QString videoScript(bool muted);
QString audioScript(bool muted);
QString playScript();
QString pauseScript();
QString muteScript(bool muted);

} // namespace ZenScripts

} // namespace velmo
