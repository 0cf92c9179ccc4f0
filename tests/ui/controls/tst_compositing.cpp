// Whether a compositing manager runs, and the colours surfaces draw without one.
// Built twice: offscreen, and under the x11 label on a display whose window
// manager does not composite.
#include "ui/controls/Compositing.h"

#include <QGuiApplication>
#include <QTest>

#include <X11/Xlib.h>

using velmo::Compositing;

namespace {

// Equal to within one step of 8 bits per channel: blending rounds.
bool sameColour(const QColor& a, const QColor& b)
{
    const auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
    return near(a.red(), b.red()) && near(a.green(), b.green()) && near(a.blue(), b.blue()) && near(a.alpha(), b.alpha());
}

} // namespace

class CompositingTest : public QObject {
    Q_OBJECT
private slots:
    void surfaceColor_data();
    void surfaceColor();
    void noManagerIsFoundWhereNoneRuns();
    void anOwnerOfTheSelectionCountsAsAManager();
};

void CompositingTest::surfaceColor_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("drawn");
    const QColor panel = QColor::fromRgbF(0.2f, 0.4f, 0.6f);
    const QColor white10 = QColor::fromRgbF(1, 1, 1, 0.1f);
    QTest::newRow("composited keeps translucency") << true << white10 << panel << white10;
    QTest::newRow("opaque fill is kept") << false << QColor(Qt::red) << panel << QColor(Qt::red);
    QTest::newRow("translucent fill is laid over the panel")
        << false << white10 << panel << QColor::fromRgbF(0.28f, 0.46f, 0.64f);
    QTest::newRow("clear shows the panel") << false << QColor(Qt::transparent) << panel << panel;
    QTest::newRow("a translucent panel counts as opaque")
        << false << QColor::fromRgbF(0, 0, 0, 0.5f) << QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.3f)
        << QColor::fromRgbF(0.1f, 0.2f, 0.3f);
}

void CompositingTest::surfaceColor()
{
    QFETCH(bool, composited);
    QFETCH(QColor, fill);
    QFETCH(QColor, base);
    QFETCH(QColor, drawn);
    const QColor got = Compositing::surfaceColor(composited, fill, base);
    QVERIFY2(sameColour(got, drawn), qPrintable(got.name(QColor::HexArgb) + " != " + drawn.name(QColor::HexArgb)));
    QVERIFY(sameColour(Compositing(composited).surfaceColor(fill, base), drawn));
}

void CompositingTest::noManagerIsFoundWhereNoneRuns()
{
    QVERIFY(!Compositing::managerRunning());
}

// A compositing manager announces itself by owning _NET_WM_CM_S<screen>; taking
// that selection ourselves must be seen, and releasing it too.
void CompositingTest::anOwnerOfTheSelectionCountsAsAManager()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    QVERIFY(display);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    XSync(display, False);
    QVERIFY(Compositing::managerRunning());
    XDestroyWindow(display, owner);
    XSync(display, False);
    QVERIFY(!Compositing::managerRunning());
}

QTEST_MAIN(CompositingTest)
#include "tst_compositing.moc"
