#include "UserInput.h"

#include "support/TestWatchdog.h"

#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>

namespace velmo::journey {

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(10000))
        return false;
    // The app reads the events only while its own loop runs.
    const bool done = ::velmo::test::waitForStep(QStringLiteral("xdotool done"), [&] { return tool.state() == QProcess::NotRunning; }, 60000);
    // Let the app take in what the X server delivered.
    QTest::qWait(50);
    return done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

namespace {

// The X= and Y= lines of an xdotool query run with --shell; `fallback` when
// the tool does not answer.
QPoint queriedPoint(const QString& command, const QStringList& arguments, QPoint fallback)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), QStringList{command, QStringLiteral("--shell")} + arguments);
    // Waited for in the app's own loop: a blocked loop would count as the app's stall.
    if (!::velmo::test::waitForStep(QStringLiteral("xdotool's query answered"), [&] { return tool.state() == QProcess::NotRunning; }, 10000) || tool.exitCode() != 0)
        return fallback;
    QPoint point = fallback;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            point.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            point.setY(line.mid(2).toInt());
    }
    return point;
}

// Where the X server has the window: a window manager may have placed it
// elsewhere than the app asked.
QPoint windowOrigin(const QWindow* window)
{
    return queriedPoint(QStringLiteral("getwindowgeometry"), {QString::number(window->winId())},
        (QPointF(window->position()) * window->devicePixelRatio()).toPoint());
}

// Where the pointer is on the screen; a point off every screen when unknown.
QPoint pointerPosition() { return queriedPoint(QStringLiteral("getmouselocation"), {}, QPoint(-1, -1)); }

} // namespace

std::optional<QPoint> screenPoint(QQuickItem* item, QPointF at)
{
    if (!item || !item->window())
        return std::nullopt;
    // A frameless panel is found where the X server has it; a decorated window
    // where Qt has its client area (the X server reports it inside its frame).
    // The X server counts its own pixels: at a scale factor each of the
    // app's points is that many of them.
    const QWindow* window = item->window();
    const qreal scale = window->devicePixelRatio();
    const QPoint origin = window->frameMargins().isNull() ? windowOrigin(window) : (QPointF(window->position()) * scale).toPoint();
    return origin + (item->mapToScene(at) * scale).toPoint();
}

namespace {

// Moves the pointer onto the item at `at`; false without a window.
bool moveTo(QQuickItem* item, QPointF at)
{
    const std::optional<QPoint> point = screenPoint(item, at);
    if (!point)
        return false;
    const QPoint global = *point;
    // xdotool's --sync waits for a motion, which never comes when the pointer
    // is already there: it would then sit out its own time-out.
    if (pointerPosition() != global)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y())});
    return true;
}

// Watches the presses that reach the item's window: how many, and whether the
// first fell on the item as it stood then. A window manager that moves the
// window between the pointer's move and the press sends it elsewhere.
class PressWatch : public QObject {
public:
    explicit PressWatch(QQuickItem* item)
        : m_item(item)
    {
        if (item && item->window())
            item->window()->installEventFilter(this);
    }
    int count() const { return m_count; }
    bool firstOnItem() const { return m_firstOnItem; }
    QPointF firstAt() const { return m_firstAt; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        if (m_count++ == 0) {
            m_firstAt = static_cast<QMouseEvent*>(event)->scenePosition();
            m_firstOnItem = m_item && m_item->contains(m_item->mapFromScene(m_firstAt));
        }
        return false;
    }

private:
    QPointer<QQuickItem> m_item;
    int m_count = 0;
    bool m_firstOnItem = false;
    QPointF m_firstAt;
};

// Adds up the wheel clicks that reach a window, up positive (a click turns
// 120 eighths of a degree). Turns, not events: the platform may merge a
// burst's clicks into fewer events.
class WheelClicks : public QObject {
public:
    explicit WheelClicks(QObject* target)
    {
        if (target)
            target->installEventFilter(this);
    }
    int clicks() const { return m_eighths / 120; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            m_eighths += static_cast<QWheelEvent*>(event)->angleDelta().y();
        return false;
    }

private:
    int m_eighths = 0;
};

// The list a wheel over the item turns: the item itself or the first flickable inside it.
QQuickItem* flickableIn(QQuickItem* item)
{
    if (item->inherits("QQuickFlickable"))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = flickableIn(child))
            return found;
    return nullptr;
}

} // namespace

bool clickAt(QQuickItem* item, QPointF at)
{
    // The pointer arrives first, then the press and release.
    if (!moveTo(item, at))
        return false;
    // The click can take the item away with its window: the press is judged as it arrives.
    PressWatch presses(item);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    if (!::velmo::test::waitForStep(QStringLiteral("the click reached the item"), [&] { return presses.count() > 0; }, 5000)) {
        qWarning() << "journey: a click at" << at << "did not reach the item's window";
        return false;
    }
    if (!presses.firstOnItem()) {
        qWarning() << "journey: a click meant for" << at << "in" << item << "landed at" << presses.firstAt()
                   << "in its window, off the item";
        return false;
    }
    return true;
}

bool wheel(QQuickItem* item, int clicks, int direction, int gapMs)
{
    if (!moveTo(item, QPointF(item->width() / 2, item->height() / 2)))
        return false;
    const QPointer<QQuickItem> list(flickableIn(item));
    const qreal before = list ? list->property("contentY").toReal() : 0;
    const bool atThatEnd = list && list->property(direction > 0 ? "atYBeginning" : "atYEnd").toBool();
    const int sign = direction > 0 ? 1 : -1;
    WheelClicks turns(item->window());
    // X reports the wheel as buttons 4 (up) and 5 (down).
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
             QString::number(gapMs), direction > 0 ? QStringLiteral("4") : QStringLiteral("5")});
    // Every click of the burst, no fewer and none the other way.
    const bool reached = ::velmo::test::waitForStep(QStringLiteral("the wheel burst arrived whole"), [&] {
        return turns.clicks() * sign >= clicks && (!list || atThatEnd || list->property("contentY").toReal() != before);
    }, 5000) && turns.clicks() * sign == clicks;
    if (!reached)
        qWarning() << "journey:" << clicks << (direction > 0 ? "wheel clicks up" : "wheel clicks down") << "over" << item
                   << "reached its window as" << turns.clicks() * sign << "clicks; the list at" << before << "stayed at"
                   << (list ? list->property("contentY").toReal() : before);
    return reached;
}

bool resize(QWindow* window, QSize size)
{
    const QPointer<QWindow> target(window);
    // The window manager keeps the window within the sizes it allows.
    const QSize allowed = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    xdotool({QStringLiteral("windowsize"), QString::number(window->winId()), QString::number(size.width()),
             QString::number(size.height())});
    const bool resized = ::velmo::test::waitForStep(QStringLiteral("the window took its size"), [&] { return target && target->size() == allowed; }, 10000);
    if (!resized && target)
        qWarning() << "journey: the window stays" << target->size() << "after a resize to" << size << "(allowed"
                   << allowed << ")";
    return resized;
}

bool click(QQuickItem* item)
{
    return item && clickAt(item, QPointF(item->width() / 2, item->height() / 2));
}

void type(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), QStringLiteral("--"), text});
}

void press(const QString& keys)
{
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys.split(u' ', Qt::SkipEmptyParts));
}

} // namespace velmo::journey
