import QtQuick
import QtWebEngine
import QtWebChannel
import Velmo.Zen

// One zen player's web view; every rule it follows comes from its player.
WebEngineView {
    id: view
    required property ZenPlayer player

    profile: player.profile
    backgroundColor: "black"
    settings.playbackRequiresUserGesture: false
    settings.localContentCanAccessFileUrls: false
    webChannel: channel
    webChannelWorld: WebEngineScript.ApplicationWorld

    WebChannel {
        id: channel
        Component.onCompleted: registerObject(view.player.handlerName, view.player.handler)
    }

    onNavigationRequested: function (request) {
        if (!view.player.allowsNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    // A new window is refused by not being accepted.
    onNewWindowRequested: function (request) {}
    onFeaturePermissionRequested: function (origin, feature) {
        view.grantFeaturePermission(origin, feature, false)
    }
    onLoadingChanged: function (info) {
        if (info.status === WebEngineView.LoadSucceededStatus) {
            const script = view.player.pageLoaded(info.url)
            if (script.length > 0)
                view.runJavaScript(script, WebEngineScript.ApplicationWorld)
        } else if (info.status === WebEngineView.LoadFailedStatus) {
            view.player.navigationFailed(info.errorString, info.errorCode)
        }
    }

    // Nothing a page offers is saved.
    Connections {
        target: view.player.profile
        function onDownloadRequested(download) { download.cancel() }
    }

    Connections {
        target: view.player
        function onLoadRequested(url) { view.url = url }
        function onEvaluateRequested(script) { view.runJavaScript(script, WebEngineScript.ApplicationWorld) }
    }
}
