#include "support/AppWindows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

namespace velmo::test {

QString activeWindowId()
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    return id.match(runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}))
        .captured(0);
}

QString windowIdOf(const QWindow* window)
{
    return QStringLiteral("0x%1").arg(window->winId(), 0, 16);
}

QStringList stackingOrder()
{
    const QString out = runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (const auto& m : id.globalMatch(out))
        ids << m.captured(0);
    return ids;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString windowName(const QString& window)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

QString windowGeometry(const QString& window)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
}

QSize windowSize(const QString& window)
{
    static const QRegularExpression pattern(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto match = pattern.match(windowGeometry(window));
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

QStringList appWindows(qint64 pid)
{
    const QString out = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--pid"), QString::number(pid)});
    QStringList windows = out.isEmpty() ? QStringList{} : out.split(u'\n');
    windows.removeIf([](const QString& window) { return windowName(window) == QLatin1String("Velmo browser tabs"); });
    windows.sort();
    return windows;
}

QStringList waitForSteadyAppWindows(qint64 pid, int count, int timeoutMs)
{
    QStringList settled;
    const auto steady = [&] {
        const QStringList first = appWindows(pid);
        if (first.size() != count)
            return false;
        QTest::qWait(300);
        if (appWindows(pid) != first)
            return false;
        settled = first;
        return true;
    };
    return QTest::qWaitFor(steady, timeoutMs) ? settled : QStringList{};
}

QByteArray describeWindows(const QStringList& windows)
{
    QString text;
    for (const QString& window : windows)
        text += window + u' ' + windowName(window) + u' ' + windowGeometry(window).simplified() + u'\n';
    return text.toUtf8();
}

} // namespace velmo::test
