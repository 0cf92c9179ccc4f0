#pragma once
// Where the zen players may go: the video site's watch page and the hosts of
// the catalogue, and the rules the players' pages are held to. One value, so
// tests point all of it at a loopback server.
#include <QStringList>
#include <QUrl>

namespace velmo {

struct ZenSite {
    QUrl watchBase;
    // A host matches itself and its subdomains, nothing else.
    QStringList hosts;
    // Where the site sends a viewer it asks to sign in; never a catalogue host.
    QStringList signInHosts;

    static ZenSite standard();

    // The site's home page, where a viewer signs in with the in-app browser.
    QUrl homePage() const;
    // A page on a sign-in host.
    bool isSignInUrl(const QUrl& url) const;

    // https on a catalogue host (plain http only when the host is loopback).
    bool isCatalogueUrl(const QUrl& url) const;
    // Main frames stay on the catalogue hosts; sub-frames are https or about:blank.
    bool allowsNavigation(const QUrl& url, bool isMainFrame) const;
};

// The engine's own Chromium user agent without its "QtWebEngine/x.y.z" token.
QString zenUserAgent(const QString& engineAgent);

} // namespace velmo
