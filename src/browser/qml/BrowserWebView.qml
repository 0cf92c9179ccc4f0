import QtQuick
import QtWebEngine
import QtWebChannel

// One tab's web view; its C++ page drives it and hears its reports.
WebEngineView {
    id: view
    signal loadReport(int status, string error)
    signal scriptDone(int sequence, var outcome)
    signal windowRequested(var request)

    settings.localContentCanAccessFileUrls: false
    settings.javascriptCanOpenWindows: true
    settings.playbackRequiresUserGesture: true

    // The overlay's channel exists only in the application world: page
    // scripts run in the main world and cannot reach it.
    webChannel: WebChannel { id: overlayChannel }
    webChannelWorld: WebEngineScript.ApplicationWorld

    function registerOverlayChannel(object) {
        overlayChannel.registerObjects({ velmoOverlay: object })
    }
    function runOverlayScript(sequence, source) {
        runJavaScript(source, WebEngineScript.ApplicationWorld, function(outcome) { view.scriptDone(sequence, outcome) })
    }

    function runScript(sequence, source) {
        runJavaScript(source, function(outcome) { view.scriptDone(sequence, outcome) })
    }
    onLoadingChanged: (info) => view.loadReport(info.status, info.errorString)
    onNewWindowRequested: (request) => view.windowRequested(request)
}
