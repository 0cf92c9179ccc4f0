#include "ui/controls/FileDialogs.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

namespace velmo {

FileDialogs::FileDialogs(bool native, QObject* parent)
    : QObject(parent)
    , m_native(native)
{
}

FileDialogs* FileDialogs::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    return new FileDialogs(platformHasNativeDialogs(), qmlEngine);
}

bool FileDialogs::platformHasNativeDialogs()
{
    // The same question Qt Quick's dialogs ask before they fall back to their own.
    if (QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
        return false;
    const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    return theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

QSize FileDialogs::fallbackWindowSize(QSizeF dialogSize, QSize available)
{
    const QSize wanted = dialogSize.toSize().expandedTo(QSize(1, 1));
    return available.isEmpty() ? wanted : wanted.boundedTo(available);
}

QUrl FileDialogs::homeFolder() const
{
    return QUrl::fromLocalFile(QDir::homePath());
}

namespace {

// Qt Quick's fallback dialog is a popup that becomes a child of the window it opens in.
QObject* fallbackDialogIn(QWindow* window)
{
    if (!qobject_cast<QQuickWindow*>(window))
        return nullptr;
    for (QObject* child : window->children()) {
        if (child->inherits("QQuickPopup"))
            return child;
    }
    return nullptr;
}

// Qt Quick's breadcrumb bar draws on plain white whatever the palette says,
// which hides the folder names of a dark palette; it takes the window's base.
void matchBreadcrumbBar(QObject* dialog, QWindow* window)
{
    const auto* palette = window->property("palette").value<QObject*>();
    if (!palette)
        return;
    const QColor base = palette->property("base").value<QColor>();
    for (QObject* part : dialog->findChildren<QObject*>()) {
        if (!part->inherits("QQuickFolderBreadcrumbBar"))
            continue;
        if (auto* background = part->property("background").value<QObject*>())
            background->setProperty("color", base);
    }
}

} // namespace

bool FileDialogs::fitWindowToDialog(QWindow* window) const
{
    QObject* dialog = fallbackDialogIn(window);
    if (!dialog)
        return false;
    const QSizeF dialogSize(dialog->property("implicitWidth").toReal(), dialog->property("implicitHeight").toReal());
    const QScreen* screen = window->screen();
    window->resize(fallbackWindowSize(dialogSize, screen ? screen->availableGeometry().size() : QSize()));
    fillWindowWithDialog(window);
    matchBreadcrumbBar(dialog, window);
    return true;
}

void FileDialogs::fillWindowWithDialog(QWindow* window) const
{
    if (QObject* dialog = fallbackDialogIn(window)) {
        dialog->setProperty("width", window->width());
        dialog->setProperty("height", window->height());
    }
}

} // namespace velmo
