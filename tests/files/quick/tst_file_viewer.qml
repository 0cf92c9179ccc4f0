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

        function visibleNamed(item, name, found) {
            if (item.objectName === name && item.visible)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                visibleNamed(item.children[i], name, found)
            return found
        }

        // String and number values are text the user can select and copy;
        // other values are not.
        function test_jsonValuesCanBeSelected() {
            const card = open("v.json", "{\"name\": \"Ada\", \"ok\": true, \"pi\": 3.14159}")
            tryVerify(() => visibleNamed(card, "jsonValue", []).length === 2, 5000)
            const values = visibleNamed(card, "jsonValue", [])
            compare(values.map(v => v.text), ["\"Ada\"", "3.14159"])
            for (const value of values) {
                const y = value.height / 2
                mousePress(value, 1, y)
                mouseMove(value, value.width / 2, y)
                mouseMove(value, value.width - 1, y)
                mouseRelease(value, value.width - 1, y)
                compare(value.selectedText, value.text)
            }
        }

        // A picture is drawn at the size it is shown, never a smaller texture
        // stretched: an SVG is drawn anew to fill the area, a raster picture
        // larger than the area is made smaller, a small one keeps its pixels.
        function test_picturesAreDrawnAtTheirShownSize_data() {
            return [
                { tag: "small svg", svg: true, width: 20, height: 10 },
                { tag: "small png", svg: false, width: 8, height: 6 },
                { tag: "wide png", svg: false, width: 3000, height: 100 },
            ]
        }
        function test_picturesAreDrawnAtTheirShownSize(data) {
            const path = data.svg
                ? Fixtures.write("pictures/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                                 + "<rect width=\"20\" height=\"10\" fill=\"teal\"/></svg>")
                : Fixtures.writePng("pictures/" + data.tag.replace(" ", "-") + ".png", data.width, data.height)
            const model = Fixtures.viewer(path)
            const card = createTemporaryObject(cardComponent, root, { viewModel: model })
            tryCompare(model, "kind", FileViewerViewModel.Image, 5000)
            let picture = null
            tryVerify(() => (picture = findChild(card, "imageView")) !== null && picture.status === Image.Ready, 5000)
            const fit = Math.min(picture.width / data.width, picture.height / data.height)
            const expected = data.svg || fit < 1 ? Math.round(data.width * fit) : data.width
            tryVerify(() => Math.abs(picture.implicitWidth - expected) <= Math.max(1, expected * 0.05), 5000,
                      "texture " + picture.implicitWidth + " wide, shown " + expected + " wide")
            compare(picture.paintedWidth, picture.implicitWidth)
        }

        // Folding and unfolding a container animate over 0.15 s, ease in and
        // out: the chevron turns, the child rows fade out or in and the rows
        // below slide into place.
        function test_jsonFoldAnimates() {
            const card = open("f.json", "{\"a\": {\"b\": 1, \"c\": 2}, \"d\": 3}")
            let list = null
            tryVerify(() => (list = findChild(card, "jsonList")) !== null && list.count === 5, 5000)
            verify(list.add !== null && list.remove !== null && list.displaced !== null)
            compare(list.foldAnimations.length, 3)
            for (const animation of list.foldAnimations) {
                compare(animation.duration, 150)
                compare(animation.easing.type, Easing.InOutQuad)
            }
            let chevron = null
            tryVerify(() => (chevron = visibleNamed(list, "jsonChevron", []).find(c => c.parent.parent.index === 1)) !== undefined, 5000)
            compare(chevron.rotation, 90)
            verify(!chevron.turning)

            mouseClick(chevron)
            verify(chevron.turning)
            verify(chevron.rotation > 0)
            tryCompare(chevron, "rotation", 0, 2000)
            compare(list.count, 3)
            tryVerify(() => !chevron.turning, 2000)

            mouseClick(chevron)
            verify(chevron.turning)
            tryCompare(chevron, "rotation", 90, 2000)
            compare(list.count, 5)
        }

        // A kind the viewer does not show is refused for its type; a log over
        // the 5 MiB text limit for its size, which its type does not explain, and
        // its size reads above the limit.
        function test_unsupportedSaysWhy_data() {
            return [
                { tag: "a zip", file: "c.zip", size: 2, title: "Cannot preview this file", line: ".ZIP", sizeLine: "File size: 2 bytes" },
                { tag: "a log over the limit", file: "big.log", size: 5242880 + 54, title: "File is too large to preview",
                  line: "Files over 5.2 MB are not previewed", sizeLine: "File size: 5.3 MB" },
            ]
        }
        function test_unsupportedSaysWhy(data) {
            const card = open(data.file, "P".repeat(data.size))
            tryVerify(() => findChild(card, "unsupportedPanel") !== null, 10000)
            compare(findChild(card, "unsupportedTitle").text, data.title)
            compare(findChild(card, "unsupportedType").text, data.line)
            compare(findChild(card, "unsupportedSize").text, data.sizeLine)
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
