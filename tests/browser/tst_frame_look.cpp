// How a grab of a web view is judged: only a frame covering the whole view
// with more than one colour is the page as shown. A sliver left from the
// compact bar over a see-through rest is what a just-parked view grabs on a
// loaded machine; answering with it gave agents a blank screenshot.
#include "browser/FrameLook.h"

#include <QPainter>
#include <QtTest>

using namespace velmo;

namespace {

QImage frame(const QColor& fill)
{
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage withStripe(QImage image, const QRect& stripe, const QColor& colour)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(stripe, colour);
    return image;
}

} // namespace

namespace velmo {
// What the screenshot does with a grab of this look, for failure messages.
char* toString(const FrameLook& look)
{
    switch (look) {
    case FrameLook::partial: return qstrdup("a partial frame, grabbed again");
    case FrameLook::oneColour: return qstrdup("one colour, kept to answer with if nothing better comes");
    case FrameLook::content: return qstrdup("the page, answered to the agent at once");
    }
    return qstrdup("?");
}
} // namespace velmo

Q_DECLARE_METATYPE(velmo::FrameLook)

class TstFrameLook : public QObject {
    Q_OBJECT
private slots:
    void judgesAGrab_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<FrameLook>("look");
        QTest::newRow("the page") << withStripe(frame(Qt::white), {0, 0, 320, 60}, QColor(0xcc0000)) << FrameLook::content;
        QTest::newRow("a background alone") << frame(Qt::white) << FrameLook::oneColour;
        QTest::newRow("the compact bar's sliver over nothing")
            << withStripe(frame(Qt::transparent), {0, 0, 240, 5}, QColor(0xcc0000)) << FrameLook::partial;
        QTest::newRow("a narrower older frame") << withStripe(frame(Qt::white), {300, 0, 20, 200}, Qt::transparent)
                                                << FrameLook::partial;
        QTest::newRow("nothing at all") << frame(Qt::transparent) << FrameLook::partial;
        QTest::newRow("one see-through corner") << withStripe(frame(Qt::white), {319, 199, 1, 1}, Qt::transparent)
                                                << FrameLook::partial;
        QTest::newRow("an opaque frame as RGB32") << withStripe(frame(Qt::white), {0, 0, 10, 10}, Qt::black)
                                                         .convertToFormat(QImage::Format_RGB32)
                                                  << FrameLook::content;
    }
    void judgesAGrab()
    {
        QFETCH(QImage, image);
        QFETCH(FrameLook, look);
        QCOMPARE(frameLookOf(image), look);
    }
};

QTEST_GUILESS_MAIN(TstFrameLook)
#include "tst_frame_look.moc"
