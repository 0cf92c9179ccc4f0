import QtQuick
import QtTest
import Velmo.Speech
import Velmo.Theme

Item {
    width: 400
    height: 60

    RecordingIndicatorView { id: indicator; width: 400 }
    SignalSpy { id: cancelSpy; target: indicator; signalName: "cancelRequested" }

    TestCase {
        name: "RecordingIndicator"
        when: windowShown

        function findChild(root, name) {
            if (root.objectName === name)
                return root
            for (let i = 0; i < root.children.length; ++i) {
                const found = findChild(root.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_listeningThenLiveText() {
            const label = findChild(indicator, "liveText")
            compare(label.text, "Listening...")
            compare(String(label.color), String(Theme.textTertiary))
            compare(label.textFormat, Text.PlainText)
            indicator.volatileText = "<b>go</b> forward"
            compare(label.text, "<b>go</b> forward")
            compare(String(label.color), String(Theme.textPrimary))
            compare(label.maximumLineCount, 2)
        }

        // A transcript too long for two lines keeps its end after an ellipsis.
        function test_longTranscriptKeepsItsNewestWords() {
            const label = findChild(indicator, "liveText")
            let words = []
            for (let i = 1; i <= 80; ++i)
                words.push("word" + i)
            indicator.volatileText = words.join(" ")
            verify(label.text.startsWith("\u2026"))
            verify(label.text.endsWith("word79 word80"))
            verify(label.text.length < indicator.volatileText.length)
            verify(label.lineCount <= 2)
            verify(!label.truncated)
            // One endless word is cut inside it.
            indicator.volatileText = "x".repeat(600) + "END"
            verify(label.text.startsWith("\u2026x"))
            verify(label.text.endsWith("xEND"))
            verify(label.lineCount <= 2)
            indicator.volatileText = "short words"
            compare(label.text, "short words")
        }

        function test_waveAndCancel() {
            const wave = findChild(indicator, "soundwave")
            compare(wave.children.length - 1, 9) // the bars and their repeater
            verify(indicator.isAnimating)
            mouseClick(findChild(indicator, "cancelRecording"))
            compare(cancelSpy.count, 1)
            indicator.cancellable = false
            verify(!findChild(indicator, "cancelRecording").visible)
        }
    }
}
