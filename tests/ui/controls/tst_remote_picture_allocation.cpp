// What a remote picture costs before it is refused: the largest single block
// the decoder asks the C allocator for while it reads a picture.
#include "ui/controls/RemotePicture.h"
#include "support/LargestAllocation.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace velmo;
using velmo::test::largestBlockWhile;

class RemotePictureAllocationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!VELMO_OWN_MALLOC)
            QSKIP("the sanitizer's allocator owns malloc");
        // The counter counts: a picture's pixels are one block of its size.
        const QByteArray gif = test::gifWithScreen(300, 100, 300, 100);
        const std::size_t block = largestBlockWhile([&] { RemotePicture::decode(gif, QSize()); });
        QVERIFY2(block >= 300 * 100 * 4, QByteArray::number(qulonglong(block)).constData());
    }

    // The pictures the fuzzer found and GIFs whose header declares a screen
    // beyond the limits around a one-pixel frame: each is refused from its
    // header, before a pixel of it is allocated.
    void refusedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QString>("error");
        // As the fuzz target reads them: two bytes of asked size, then the body.
        const QDir crashes(QStringLiteral(VELMO_REMOTE_IMAGE_CRASHES));
        const QStringList names = crashes.entryList({QStringLiteral("gif_*")}, QDir::Files);
        QVERIFY(names.size() >= 3);
        for (const QString& name : names) {
            QFile file(crashes.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray data = file.readAll();
            const uchar width = uchar(data[0]);
            const uchar height = uchar(data[1]);
            const QSize requested = width == 0 && height == 0 ? QSize() : QSize(width + 1, height + 1);
            QTest::newRow(qPrintable(name)) << data.mid(2) << requested << "Picture too large";
        }
        QTest::newRow("screen 65535x256, own size") << test::gifWithScreen(65535, 256, 1, 1) << QSize()
                                                    << "Picture too large";
        QTest::newRow("screen 256x65535, for an avatar") << test::gifWithScreen(256, 65535, 1, 1) << QSize(56, 56)
                                                         << "Picture too large";
        QTest::newRow("screen 8193x64, for an avatar") << test::gifWithScreen(8193, 64, 1, 1) << QSize(56, 56)
                                                      << "Picture too large";
        QTest::newRow("screen 4097x4096, own size") << test::gifWithScreen(4097, 4096, 1, 1) << QSize()
                                                    << "Picture too large";
        // Within the limits for its own size, but a GIF's reader decodes the
        // whole screen: far more than an avatar needs.
        QTest::newRow("screen 4096x4096, for an avatar") << test::gifWithScreen(4096, 4096, 1, 1) << QSize(56, 56)
                                                         << "Picture too large";
        QTest::newRow("screen 1025x1024, for an avatar") << test::gifWithScreen(1025, 1024, 1, 1) << QSize(56, 56)
                                                         << "Picture too large";
    }
    void refusedBeforeDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(QSize, requested);
        QFETCH(QString, error);
        RemotePicture picture;
        const std::size_t block = largestBlockWhile([&] { picture = RemotePicture::decode(body, requested); });
        QCOMPARE(picture.error, error);
        QVERIFY(picture.image.isNull());
        // The reader's own buffers take 64 KB; the smallest screen refused here 2 MB.
        QVERIFY2(block < 1024 * 1024, qPrintable(QStringLiteral("a block of %1 bytes").arg(block)));
    }
};

QTEST_GUILESS_MAIN(RemotePictureAllocationTest)
#include "tst_remote_picture_allocation.moc"
