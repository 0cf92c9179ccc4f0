import QtQuick
import QtWebEngine

// One tab's web view; its C++ page drives it and hears its reports.
WebEngineView {
    id: view
    signal loadReport(int status, string error)
    signal scriptDone(int sequence, var outcome)
    signal windowRequested(var request)

    settings.localContentCanAccessFileUrls: false
    settings.javascriptCanOpenWindows: true
    settings.playbackRequiresUserGesture: true

    function runScript(sequence, source) {
        runJavaScript(source, function(outcome) { view.scriptDone(sequence, outcome) })
    }
    onLoadingChanged: (info) => view.loadReport(info.status, info.errorString)
    onNewWindowRequested: (request) => view.windowRequested(request)
}
