import QtQuick
import QtWebEngine
import Velmo.Files
import Velmo.FileViewer

// The HTML preview: the file itself in a web view of its own off-the-record
// profile, scripts off, reading only files of the file's folder; after the
// first load it navigates nowhere, opens no windows and downloads nothing.
Item {
    id: view

    property url source
    property string folder
    property bool loadedOnce: false

    WebEngineProfile {
        id: previewProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.NoCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: download => download.cancel()
    }

    HtmlPreviewPolicy {
        id: policy
        profile: previewProfile
        folder: view.folder
    }

    WebEngineView {
        id: web
        objectName: "htmlWebView"
        anchors.fill: parent
        profile: previewProfile
        backgroundColor: policy.pageBackground
        settings.javascriptEnabled: false
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: true
        settings.pluginsEnabled: false
        settings.autoLoadIconsForPage: false
        settings.hyperlinkAuditingEnabled: false
        settings.dnsPrefetchEnabled: false

        onNavigationRequested: request => {
            if (view.loadedOnce)
                request.reject()
        }
        onNewWindowRequested: request => {} // not accepted: nothing opens
        onLoadingChanged: info => {
            if (info.status === WebEngineView.LoadSucceededStatus || info.status === WebEngineView.LoadFailedStatus)
                view.loadedOnce = true
        }
    }

    // The policy and folder are in place before the first request.
    Component.onCompleted: {
        if (view.source.toString().length > 0)
            web.url = view.source
    }
}
