#include "ui/controls/FileDialogs.h"

#include "core/LocaleDateFormat.h"

#include <QDir>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

#include <algorithm>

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

QPoint FileDialogs::fallbackWindowPosition(QSize size, const QRect& parent, const QRect& available)
{
    QRect placed(QPoint(), size);
    placed.moveCenter((parent.isValid() ? parent : available).center());
    if (available.isEmpty())
        return placed.topLeft();
    // Within the free area; a window larger than it keeps its top left corner inside.
    const auto inside = [](int start, int length, int low, int high) {
        return std::max(low, std::min(start, high - length));
    };
    return {inside(placed.x(), size.width(), available.left(), available.x() + available.width()),
        inside(placed.y(), size.height(), available.top(), available.y() + available.height())};
}

QString FileDialogs::changeTimeText(const QDateTime& time)
{
    const QLocale locale;
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), abbreviatedDateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), shortTimeFormat(locale));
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

// The first list view under `item`: in the dialog's content, its list of folders.
QQuickItem* firstListView(QQuickItem* item)
{
    if (!item || item->inherits("QQuickListView"))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = firstListView(child))
            return found;
    }
    return nullptr;
}

// The last text under `item`: in a folder's row, the line under its name.
QQuickItem* lastText(QQuickItem* item)
{
    const QList<QQuickItem*> children = item->childItems();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem* found = lastText(*child))
            return found;
    }
    return item->inherits("QQuickText") ? item : nullptr;
}

void showChangeTimes(QQuickItem* rows)
{
    for (QQuickItem* row : rows->childItems()) {
        if (!row->inherits("QQuickFileDialogDelegate"))
            continue;
        QQuickItem* label = lastText(row->property("contentItem").value<QQuickItem*>());
        if (label)
            label->setProperty("text", FileDialogs::changeTimeText(row->property("fileModified").toDateTime()));
    }
}

// Qt Quick's dialog writes each folder's time of change in Qt's own format,
// seconds and all; its rows take the app's instead, each time the list makes
// rows (once their own bindings have run).
void followChangeTimes(QObject* dialog)
{
    QQuickItem* list = firstListView(dialog->property("contentItem").value<QQuickItem*>());
    auto* rows = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!rows)
        return;
    if (!rows->property("velmoFollowsChangeTimes").toBool()) {
        rows->setProperty("velmoFollowsChangeTimes", true);
        QObject::connect(rows, &QQuickItem::childrenChanged, rows, [rows] { showChangeTimes(rows); },
                         Qt::QueuedConnection);
    }
    showChangeTimes(rows);
}

} // namespace

bool FileDialogs::fitWindowToDialog(QWindow* window, QWindow* parent) const
{
    QObject* dialog = fallbackDialogIn(window);
    if (!dialog)
        return false;
    const QSizeF dialogSize(dialog->property("implicitWidth").toReal(), dialog->property("implicitHeight").toReal());
    const QScreen* screen = parent ? parent->screen() : window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QSize size = fallbackWindowSize(dialogSize, available.size());
    window->resize(size);
    window->setPosition(fallbackWindowPosition(size, parent ? parent->geometry() : QRect(), available));
    fillWindowWithDialog(window);
    matchBreadcrumbBar(dialog, window);
    followChangeTimes(dialog);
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
