import QtQuick
import Velmo.Theme
import Velmo.Rendering

Rectangle {
    color: "#1e1f24"

    Flickable {
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: column.height

        Column {
            id: column
            width: parent.width
            spacing: 16

            MarkdownTextView {
                width: parent.width
                isStreaming: true
                text: "# Release plan\n\nWe ship **three** changes this week; run `make test` first and read "
                    + "[the guide](https://example.org/guide). Names like snake_case_name stay *mostly* intact.\n\n"
                    + "## Steps\n\n1. Update the `loader`\n2. Add the **cache**\n3. Measure it\n\n"
                    + "- a bullet with _emphasis_\n- another bullet\n\n"
                    + "> The cache is keyed by the text itself.\n\n---\n\n"
                    + "| File | Lines | Status |\n|:---|---:|:-:|\n| `src/a.cpp` | 120 | **ok** |\n"
                    + "| src/b.cpp | 8 | failed |\n| src/c.cpp | 64 | ok |\n\n"
                    + "```cpp\nint main() {\n    return 0;\n}\n```\n\nStill typing the last para"
            }

            CodeBlockView {
                width: parent.width
                code: "for i in range(3):\n    print(i)\n"
                language: "python"
                isStreaming: true
            }
        }
    }
}
