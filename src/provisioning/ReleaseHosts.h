#pragma once
// Where the agent tools' releases and the app's version service live. The
// hosts are configuration: the app uses the public https hosts, tests point
// them at a server on loopback.
#include <QString>
#include <QUrl>

namespace velmo {

struct ReleaseHosts {
    // Root of Claude Code's release storage; "claude-code-releases/" lies below it.
    QUrl claudeStorageRoot;
    // GitHub's REST API and its release download location.
    QUrl githubApi;
    QUrl githubDownloads;
    // The maker's version service (its root; the path is fixed).
    QUrl versionService;
    // The release page the update screens fall back to.
    QUrl releasePage;

    // The public hosts, or all of them at VELMO_SERVICE_ROOT (core/ServiceRoot.h).
    static ReleaseHosts defaults();

    // "<root>/<path>" with exactly one slash between them.
    static QUrl join(const QUrl& root, const QString& path);
};

// A release, version or download address the app may fetch or open: https,
// or plain http only to a loopback host (a local test server).
bool isAllowedReleaseUrl(const QUrl& url);
// An address from remote data that may be opened in the browser: https only.
bool isOpenableRemoteUrl(const QUrl& url);

} // namespace velmo
