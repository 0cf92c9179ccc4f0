import QtQuick
import QtQuick.Pdf
import Velmo.Theme

// The PDF preview: pages in one continuous column. A file that will not open
// (encrypted, truncated, not a PDF) leaves the view empty.
Rectangle {
    id: view

    property url source

    color: Theme.backgroundPrimary

    // Pages are rendered on Qt Quick's image thread, which reads the
    // document while it renders: a document deleted with the view under a
    // render crashed the app. The document therefore belongs to the
    // application and goes a moment after the view, when that render is done.
    readonly property PdfDocument document: documentComponent.createObject(Qt.application, { source: view.source })

    Component {
        id: documentComponent
        PdfDocument {
            objectName: "pdfDocument"
        }
    }

    onSourceChanged: if (document) document.source = source
    Component.onDestruction: if (document) document.destroy(2000)

    PdfMultiPageView {
        objectName: "pdfPages"
        anchors.fill: parent
        document: view.document
        visible: view.document !== null && view.document.status === PdfDocument.Ready
    }
}
