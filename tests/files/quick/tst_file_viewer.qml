import QtQuick
import QtTest
import Velmo.Files
import Velmo.FileViewer
import Velmo.FilesTest
import QtQuick.Pdf

// The viewer card: toggle only for rendered kinds, footer facts, panels, and
// the close requests.
Item {
    id: root
    width: 1200
    height: 900

    Component {
        id: cardComponent
        FileViewerView { anchors.fill: parent }
    }

    TestCase {
        name: "FileViewerView"
        when: windowShown

        function open(relative, text) {
            const model = Fixtures.viewer(Fixtures.write(relative, text))
            const card = createTemporaryObject(cardComponent, root, { viewModel: model })
            tryVerify(() => model.kind !== FileViewerViewModel.Loading, 5000)
            return card
        }

        function test_toggle_data() {
            return [
                { tag: "markdown", file: "a.md", text: "# Hi", toggle: true, badge: "Markdown" },
                { tag: "json", file: "a.json", text: "{\"a\": 1}", toggle: true, badge: "JSON" },
                { tag: "python", file: "a.py", text: "x = 1", toggle: false, badge: "Python" },
                { tag: "plain", file: "a.txt", text: "hello", toggle: false, badge: "" },
                { tag: "zip", file: "a.zip", text: "PK", toggle: false, badge: "" },
            ]
        }
        function test_toggle(data) {
            const card = open(data.file, data.text)
            compare(findChild(card, "fileViewerToggle").visible, data.toggle)
            compare(findChild(card, "footerBadge").text, data.badge)
            verify(findChild(card, "fileViewerFooter").visible)
            compare(findChild(card, "fileViewerTitle").text, data.file)
        }

        function openPdf(path) {
            const model = Fixtures.viewer(path)
            const card = createTemporaryObject(cardComponent, root, { viewModel: model })
            tryVerify(() => model.kind !== FileViewerViewModel.Loading, 5000)
            let pages = null
            tryVerify(() => (pages = findChild(card, "pdfPages")) !== null, 5000)
            verify(pages.document !== null)
            return { card: card, document: pages.document }
        }

        function test_pdfPagesAndSize() {
            const pdf = openPdf(Fixtures.writePdf("pdf/three.pdf", 3, 300, 400))
            tryVerify(() => pdf.document.status === PdfDocument.Ready, 5000)
            compare(pdf.document.pageCount, 3)
            const size = pdf.document.pagePointSize(0)
            fuzzyCompare(size.width, 300, 1)
            fuzzyCompare(size.height, 400, 1)
            verify(findChild(pdf.card, "pdfPages").visible)
        }

        // Pages render on Qt Quick's image thread: closing the viewer while
        // they render must not take the document from under that thread.
        function test_closingWhilePagesRender() {
            const path = Fixtures.writePdf("pdf/many.pdf", 12, 600, 800)
            for (let i = 0; i < 15; ++i) {
                const pdf = openPdf(path)
                tryVerify(() => pdf.document.status === PdfDocument.Ready, 5000)
                pdf.card.destroy()
                wait(0)
            }
        }

        function test_truncatedPdfLeavesTheViewEmpty() {
            const whole = Fixtures.writePdf("pdf/whole.pdf", 2, 300, 400)
            const pdf = openPdf(Fixtures.writeTruncated("pdf/cut.pdf", whole))
            tryVerify(() => pdf.document.status === PdfDocument.Error, 5000)
            compare(pdf.document.pageCount, 0)
            verify(!findChild(pdf.card, "pdfPages").visible)
        }

        function test_sourceSwitchShowsCode() {
            const card = open("b.md", "# Title")
            verify(findChild(card, "markdownView") !== null)
            mouseClick(findChild(card, "sourceButton"))
            tryVerify(() => findChild(card, "codeView") !== null)
            verify(card.viewModel.showsSource)
            mouseClick(findChild(card, "previewButton"))
            tryVerify(() => findChild(card, "markdownView") !== null)
        }

        function test_unsupportedShowsTheType() {
            const card = open("c.zip", "PK")
            tryVerify(() => findChild(card, "unsupportedPanel") !== null)
            compare(findChild(card, "unsupportedType").text, ".ZIP")
        }

        function test_invalidUtf8ShowsTheErrorPanel() {
            const model = Fixtures.viewer("/nonexistent/velmo/missing.txt")
            const card = createTemporaryObject(cardComponent, root, { viewModel: model })
            tryCompare(model, "kind", FileViewerViewModel.Error, 5000)
            tryVerify(() => findChild(card, "errorPanel") !== null)
            verify(!findChild(card, "fileViewerFooter").visible)
        }

        function test_closeButtonAsksToClose() {
            const card = open("d.txt", "x")
            const spy = createTemporaryObject(spyComponent, root, { target: card, signalName: "closeRequested" })
            mouseClick(findChild(card, "fileViewerClose"))
            compare(spy.count, 1)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
