// Shows the Markdown preview with a sample document in a real window, for a
// look at it as a user sees it (`--detail` also opens the first diagram's window).
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MermaidPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileMarkdownPlugin)

namespace {
const char* const kSample = R"(# Release notes

The **renderer** now draws *diagrams* inline, with `inline code`, ~~old text~~ and [a link](https://example.org).

## Flow

```mermaid
flowchart LR
  A[Write Markdown] --> B{Has a diagram?}
  B -->|yes| C[Render card]
  B -->|no| D[Plain blocks]
```

> A quoted remark about the design,
> spread over two lines.

- [x] Tables
- [ ] Footnotes
1. First
2. Second

| Feature | State | Count |
|:--|:-:|--:|
| Tables | done | 12 |
| Diagrams | done | 5 |

```cpp
int main() { return 0; } // a long line that scrolls sideways rather than widening the document at all
```

---

### Broken diagram

```mermaid
flowchart TD
  A --> --> ]]
```
)";
} // namespace

int main(int argc, char** argv)
{
    velmo::prepareMermaidWebEngine();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    velmo::installIconProvider(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("sampleMarkdown"), QString::fromUtf8(kSample));
    engine.rootContext()->setContextProperty(QStringLiteral("openDetail"), app.arguments().contains(QStringLiteral("--detail")));
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
import Velmo.Theme
import Velmo.FileMarkdown
Window {
    width: 900; height: 980; visible: true; color: Theme.backgroundPrimary
    title: "Markdown preview"
    FileMarkdownView { id: view; anchors.fill: parent; markdown: sampleMarkdown }
    Timer {
        id: opener; interval: 1000; repeat: true; running: openDetail
        onTriggered: {
            const stack = [view]
            while (stack.length) {
                const item = stack.pop()
                if (item.expand && item.diagram && item.diagram.canExpand) { item.expand(); opener.stop(); return }
                for (let i = 0; i < item.children.length; ++i) stack.push(item.children[i])
            }
        }
    }
})");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
