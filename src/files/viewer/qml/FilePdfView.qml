import QtQuick
import QtQuick.Pdf
import Velmo.Theme

// The PDF preview: pages in one continuous column. A file that will not open
// (encrypted, truncated, not a PDF) leaves the view empty.
Rectangle {
    id: view

    property url source

    color: Theme.backgroundPrimary

    PdfDocument {
        id: document
        objectName: "pdfDocument"
        source: view.source
    }

    PdfMultiPageView {
        objectName: "pdfPages"
        anchors.fill: parent
        document: document
        visible: document.status === PdfDocument.Ready
    }
}
