#include "shell/zen/ZenScripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace velmo::ZenScripts {
namespace {

QString json(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString webChannelSource()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Mutes the element again whenever the page unmutes or restarts it.
const char* const kMuteGuard = R"JS(
function velmoGuardMute(video, muted) {
  video.muted = muted;
  if (muted && !video._velmoEnforceMute) {
    video._velmoEnforceMute = function () { if (!video.muted) video.muted = true; };
    video.addEventListener('volumechange', video._velmoEnforceMute);
    video.addEventListener('play', video._velmoEnforceMute);
  } else if (!muted && video._velmoEnforceMute) {
    video.removeEventListener('volumechange', video._velmoEnforceMute);
    video.removeEventListener('play', video._velmoEnforceMute);
    video._velmoEnforceMute = null;
  }
}
)JS";

// Posts through the web channel once it is up; earlier posts wait for it.
QString channelPrelude(const char* handler)
{
    return webChannelSource() + QStringLiteral(R"JS(
var velmoQueue = [];
var velmoHandler = null;
function velmoPost(text) {
  try { if (velmoHandler) velmoHandler.postMessage(text); else velmoQueue.push(text); } catch (e) {}
}
try {
  new QWebChannel(qt.webChannelTransport, function (channel) {
    velmoHandler = channel.objects[%1];
    velmoQueue.forEach(function (text) { velmoPost(text); });
    velmoQueue = [];
  });
} catch (e) {}
)JS").arg(json(QString::fromLatin1(handler)));
}

} // namespace

QString styleSheet()
{
    static const QStringList hidden{QStringLiteral("#masthead-container"), QStringLiteral("#top-row"),
        QStringLiteral("#below"), QStringLiteral("#related"), QStringLiteral("#comments"), QStringLiteral("#secondary"),
        QStringLiteral("#chat"), QStringLiteral(".ytp-chrome-top"), QStringLiteral(".ytp-gradient-top"),
        QStringLiteral(".ytp-gradient-bottom"), QStringLiteral(".ytp-chrome-bottom"), QStringLiteral(".ytp-pause-overlay"),
        QStringLiteral(".ytp-watermark"), QStringLiteral(".ytp-show-cards-title"), QStringLiteral(".ytp-ce-element"),
        QStringLiteral(".ytp-endscreen-content"), QStringLiteral(".iv-branding"), QStringLiteral(".branding-img-container"),
        QStringLiteral("ytd-masthead"), QStringLiteral("#header"), QStringLiteral("#guide-button"),
        QStringLiteral("tp-yt-app-drawer"), QStringLiteral("#cinematics"), QStringLiteral(".ytd-popup-container"),
        QStringLiteral("ytd-consent-bump-v2-lightbox"), QStringLiteral("#consent-bump"),
        QStringLiteral(".consent-bump-v2-lightbox")};
    return hidden.join(QStringLiteral(", ")) + QStringLiteral(" { display: none !important; }\n")
        + QStringLiteral("html, body { margin: 0 !important; padding: 0 !important; overflow: hidden !important; "
                         "background: black !important; }\n"
                         "#player-theater-container, #movie_player, .html5-video-container, video { position: fixed "
                         "!important; top: 0 !important; left: 0 !important; width: 100vw !important; height: 100vh "
                         "!important; z-index: 9999 !important; object-fit: cover !important; }\n"
                         ".ytp-skip-ad-button, .ytp-ad-skip-button, .ytp-ad-skip-button-modern, "
                         ".ytp-ad-skip-button-container { display: block !important; opacity: 1 !important; "
                         "visibility: visible !important; position: fixed !important; bottom: 40px !important; right: "
                         "40px !important; z-index: 99999 !important; pointer-events: auto !important; }\n"
                         "ytd-app, #content, #page-manager { background: black !important; }\n");
}

QString videoScript(bool muted)
{
    return QStringLiteral("(function () {\n") + channelPrelude(kVideoHandler) + QString::fromLatin1(kMuteGuard)
        + QStringLiteral(R"JS(
var keepMuted = %1;
var style = document.createElement('style');
style.id = 'velmo-zen';
style.textContent = %2;
document.head.appendChild(style);
(function () {
  var ready = false;
  var lastAd = null;
  function adShowing() {
    var player = document.getElementById('movie_player');
    return !!player && player.classList.contains('ad-showing');
  }
  // The app hears of an advertisement's end before the content it reveals,
  // also when the video's own event comes before the next look at the page.
  function reportAd() {
    var ad = adShowing();
    if (ad !== lastAd) {
      if (lastAd !== null || ad) velmoPost(ad ? 'ad_start' : 'ad_end');
      lastAd = ad;
    }
    return ad;
  }
  function signalReady(video) {
    if (ready) return;
    ready = true;
    reportAd();
    if (keepMuted) velmoGuardMute(video, true); else video.muted = false;
    velmoPost('playing');
  }
  function start() {
    var video = document.querySelector('video');
    if (!video) { setTimeout(start, 500); return; }
    video.muted = true;
    var started = video.play();
    if (started && started.catch) started.catch(function () {});
    setInterval(function () {
      if (reportAd()) {
        var skip = document.querySelector('.ytp-skip-ad-button, .ytp-ad-skip-button, .ytp-ad-skip-button-modern');
        if (skip) skip.click();
      }
    }, 500);
    video.addEventListener('playing', function () { if (!ready && !adShowing()) signalReady(video); });
    if (!video.paused && !adShowing() && !ready) signalReady(video);
    var kept = document.getElementById('velmo-zen');
    setInterval(function () {
      if (!document.getElementById('velmo-zen') && kept) document.head.appendChild(kept.cloneNode(true));
      if (!ready && !adShowing() && !video.paused) signalReady(video);
    }, 3000);
  }
  start();
})();
})();
)JS").arg(json(muted), json(styleSheet()));
}

QString audioScript(bool muted)
{
    return QStringLiteral("(function () {\n") + channelPrelude(kAudioHandler) + QString::fromLatin1(kMuteGuard)
        + QStringLiteral(R"JS(
var style = document.createElement('style');
style.textContent = 'html, body { margin: 0 !important; padding: 0 !important; overflow: hidden !important; background: black !important; } ytmusic-app, ytd-app, #content, #page-manager, #masthead-container, #below, #related, #comments, #secondary, ytd-masthead, #header { opacity: 0 !important; pointer-events: none !important; }';
document.head.appendChild(style);
var posted = false;
function start() {
  var video = document.querySelector('video');
  if (!video) { setTimeout(start, 1000); return; }
  if (%1) velmoGuardMute(video, true);
  var started = video.play();
  if (started && started.catch) started.catch(function () {});
  video.addEventListener('playing', function () { if (!posted) { posted = true; velmoPost('playing'); } });
  if (!video.paused && !posted) { posted = true; velmoPost('playing'); }
}
start();
})();
)JS").arg(json(muted));
}

QString playScript()
{
    return QStringLiteral("(function () { var v = document.querySelector('video'); if (v) { var p = v.play(); "
                          "if (p && p.catch) p.catch(function () {}); } })();");
}

QString pauseScript()
{
    return QStringLiteral("(function () { var v = document.querySelector('video'); if (v) v.pause(); })();");
}

QString muteScript(bool muted)
{
    return QStringLiteral("(function () {\n") + QString::fromLatin1(kMuteGuard)
        + QStringLiteral("var v = document.querySelector('video'); if (v) velmoGuardMute(v, %1);\n})();").arg(json(muted));
}

} // namespace velmo::ZenScripts
