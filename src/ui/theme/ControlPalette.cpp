#include "ui/theme/ControlPalette.h"

#include "ui/theme/StylePalette.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeTokens.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace velmo {

namespace {

// `top` blended over the opaque `bottom`: controls draw their fills opaque.
QColor flattened(const QColor& top, const QColor& bottom)
{
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    const double a = t.alphaF();
    const auto mix = [a](double over, double under) { return over * a + under * (1.0 - a); };
    return QColor::fromRgbF(mix(t.redF(), b.redF()), mix(t.greenF(), b.greenF()), mix(t.blueF(), b.blueF()));
}

// The name of each role as a QML palette calls it.
struct RoleName {
    QPalette::ColorRole role;
    const char* name;
};

constexpr RoleName kRoleNames[] = {
    {QPalette::Window, "window"},
    {QPalette::WindowText, "windowText"},
    {QPalette::Base, "base"},
    {QPalette::AlternateBase, "alternateBase"},
    {QPalette::Text, "text"},
    {QPalette::PlaceholderText, "placeholderText"},
    {QPalette::Button, "button"},
    {QPalette::ButtonText, "buttonText"},
    {QPalette::BrightText, "brightText"},
    {QPalette::Highlight, "highlight"},
    {QPalette::HighlightedText, "highlightedText"},
    {QPalette::ToolTipBase, "toolTipBase"},
    {QPalette::ToolTipText, "toolTipText"},
    {QPalette::Link, "link"},
    {QPalette::LinkVisited, "linkVisited"},
    {QPalette::Light, "light"},
    {QPalette::Midlight, "midlight"},
    {QPalette::Mid, "mid"},
    {QPalette::Dark, "dark"},
    {QPalette::Shadow, "shadow"},
};

struct GroupName {
    QPalette::ColorGroup group;
    const char* name;
};

constexpr GroupName kGroupNames[] = {
    {QPalette::Active, "active"},
    {QPalette::Inactive, "inactive"},
    {QPalette::Disabled, "disabled"},
};

void setGroup(QPalette& palette, QPalette::ColorGroup group, const StyleColors& style, const QColor& text)
{
    const QColor panel = flattened(style.panelBackground, Qt::black);
    const QColor surface = flattened(style.surfaceBackground, panel);
    const QColor elevated = flattened(style.elevatedBackground, panel);
    const QColor highlight = tokens::accent();
    const auto set = [&](QPalette::ColorRole role, const QColor& color) { palette.setColor(group, role, color); };
    set(QPalette::Window, elevated);
    set(QPalette::WindowText, text);
    set(QPalette::Base, surface);
    set(QPalette::AlternateBase, elevated);
    set(QPalette::Text, text);
    set(QPalette::PlaceholderText, flattened(tokens::textTertiary(), surface));
    set(QPalette::Button, elevated);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, Qt::white);
    set(QPalette::Highlight, highlight);
    set(QPalette::HighlightedText, Qt::white);
    set(QPalette::ToolTipBase, elevated);
    set(QPalette::ToolTipText, text);
    set(QPalette::Link, highlight);
    set(QPalette::LinkVisited, highlight);
    set(QPalette::Light, elevated.lighter(160));
    set(QPalette::Midlight, elevated.lighter(130));
    set(QPalette::Mid, flattened(style.subtleBorder, elevated));
    set(QPalette::Dark, elevated.darker(160));
    set(QPalette::Shadow, Qt::black);
}

// Sets every role of every group of the QML palette that `owner` holds.
void setPaletteOf(QObject* owner, const QPalette& palette)
{
    QObject* target = owner->property("palette").value<QObject*>();
    if (!target)
        return;
    for (const GroupName& group : kGroupNames) {
        QObject* colors = target->property(group.name).value<QObject*>();
        if (!colors)
            continue;
        for (const RoleName& role : kRoleNames)
            colors->setProperty(role.name, palette.color(group.group, role.role));
    }
}

// The popups (menus, dialogs, tool tips) declared anywhere under `object`. A
// view's delegates are reached as child items, its popups as child objects.
// The walk also meets Qt WebEngine's own items, whose library is built without
// type information: the undefined-behaviour sanitizer cannot check their type
// at a member call and reports them, so it leaves this walk out.
// The type is read from the object's meta-object: QObject::inherits would make
// its member call in Qt's header, where the walk's exemption does not reach.
bool isPopupType(const QMetaObject* type)
{
    for (; type; type = type->superClass())
        if (qstrcmp(type->className(), "QQuickPopup") == 0)
            return true;
    return false;
}

#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void collectPopups(QObject* object, QSet<QObject*>& seen, QList<QObject*>& popups)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (isPopupType(object->metaObject()))
        popups.append(object);
    for (QObject* child : object->children())
        collectPopups(child, seen, popups);
    // Cast by the meta-object, as above: qobject_cast asks the object itself.
    if (QObject* item = QQuickItem::staticMetaObject.cast(object)) {
        for (QQuickItem* child : static_cast<QQuickItem*>(item)->childItems())
            collectPopups(child, seen, popups);
    }
}

// The engine that made the window or its items.
QQmlEngine* engineOf(QQuickWindow* window)
{
    if (QQmlEngine* engine = qmlEngine(window))
        return engine;
    for (QQuickItem* item : window->contentItem()->childItems()) {
        if (QQmlEngine* engine = qmlEngine(item))
            return engine;
    }
    return nullptr;
}

// The popups an engine keeps for all its windows: the one tool tip every
// attached `ToolTip.text` shows is the engine's child, outside every window
// while closed, and keeps the palette it was last opened with. The engine's
// children may be Qt WebEngine's, as in the walk above.
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void collectEnginePopups(QQuickWindow* window, QSet<QObject*>& seen, QList<QObject*>& popups)
{
    QQmlEngine* engine = engineOf(window);
    if (!engine)
        return;
    for (QObject* child : engine->children()) {
        if (!seen.contains(child) && isPopupType(child->metaObject())) {
            seen.insert(child);
            popups.append(child);
        }
    }
}

} // namespace

QPalette controlPalette(LayoutStyle style)
{
    const StyleColors colors = stylePalette(style);
    const QColor panel = flattened(colors.panelBackground, Qt::black);
    QPalette palette;
    const QColor text = flattened(tokens::textPrimary(), panel);
    setGroup(palette, QPalette::Active, colors, text);
    setGroup(palette, QPalette::Inactive, colors, text);
    setGroup(palette, QPalette::Disabled, colors, flattened(tokens::textTertiary(), panel));
    return palette;
}

void applyControlPalette(QWindow* window, const QPalette& palette)
{
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    if (!quickWindow)
        return;
    setPaletteOf(quickWindow, palette);
    // A closed popup is outside the item tree, so the window's palette does not
    // reach it; one made before its window was shown would keep Qt's light default.
    QSet<QObject*> seen;
    QList<QObject*> popups;
    collectPopups(quickWindow, seen, popups);
    collectPopups(quickWindow->contentItem(), seen, popups);
    collectEnginePopups(quickWindow, seen, popups);
    for (QObject* popup : popups)
        setPaletteOf(popup, palette);
}

ControlPaletteFollower::ControlPaletteFollower(Theme& theme, QObject* parent)
    : QObject(parent)
    , m_theme(theme)
{
    connect(&theme, &Theme::layoutStyleChanged, this, &ControlPaletteFollower::applyToAll);
    applyToAll();
    qGuiApp->installEventFilter(this);
}

ControlPaletteFollower::~ControlPaletteFollower()
{
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
}

bool ControlPaletteFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWindowType())
        applyControlPalette(static_cast<QWindow*>(watched), m_palette);
    return false;
}

void ControlPaletteFollower::applyToAll()
{
    m_palette = controlPalette(m_theme.layoutStyle());
    QGuiApplication::setPalette(m_palette);
    for (QWindow* window : QGuiApplication::topLevelWindows())
        applyControlPalette(window, m_palette);
}

} // namespace velmo
