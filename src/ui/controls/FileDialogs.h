#pragma once
// How the app's file and folder dialogs open. Where the platform theme has a
// native chooser (the desktop portal's, say) Qt shows it; where it has none,
// Qt Quick draws its own dialog inside the window it is given, so the app
// hands it a window of its own, sized for the dialog, rather than a panel.
#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QRect>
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
    // Where a window of `size` opens: centred over `parent` (the window that
    // asked), or over the free area without one, and kept inside that area.
    static QPoint fallbackWindowPosition(QSize size, const QRect& parent, const QRect& available);
    // A folder's time of change as the dialog lists it: the app's date and time, without seconds.
    Q_INVOKABLE static QString changeTimeText(const QDateTime& time);

    bool isNative() const { return m_native; }
    QUrl homeFolder() const;

    // Sizes `window` for the Qt Quick dialog opened in it and centres it over
    // `parent`; false when it holds none.
    Q_INVOKABLE bool fitWindowToDialog(QWindow* window, QWindow* parent) const;
    // Lets that dialog fill `window`, as the window manager or the screen sized it.
    Q_INVOKABLE void fillWindowWithDialog(QWindow* window) const;

private:
    bool m_native;
};

} // namespace velmo
