#pragma once
// How the app's file and folder dialogs open. Where the platform theme has a
// native chooser (the desktop portal's, say) Qt shows it; where it has none,
// Qt Quick draws its own dialog inside the window it is given, so the app
// hands it a window of its own, sized for the dialog, rather than a panel.
#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QWindow;

namespace velmo {

class FileDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Read once when the singleton is made: the platform theme is fixed for the process.
    Q_PROPERTY(bool native READ isNative CONSTANT)
    // Where a chooser starts unless its view names a folder.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)

public:
    explicit FileDialogs(bool native, QObject* parent = nullptr);
    static FileDialogs* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // True when the platform theme shows file dialogs of its own.
    static bool platformHasNativeDialogs();

    // The fallback window's size: the dialog's own, within the screen's free area.
    static QSize fallbackWindowSize(QSizeF dialogSize, QSize available);

    bool isNative() const { return m_native; }
    QUrl homeFolder() const;

    // Sizes `window` for the Qt Quick dialog opened in it; false when it holds none.
    Q_INVOKABLE bool fitWindowToDialog(QWindow* window) const;
    // Lets that dialog fill `window`, as the window manager or the screen sized it.
    Q_INVOKABLE void fillWindowWithDialog(QWindow* window) const;

private:
    bool m_native;
};

} // namespace velmo
