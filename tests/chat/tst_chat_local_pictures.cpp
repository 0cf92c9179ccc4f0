// The picture files the chat shows, through each view that shows one (an input
// chip's thumbnail, a message's image) in the engine of the app's panels, are
// decoded as remote pictures are: at
// the size the view asks for, or refused from their header when that would
// cost far more. A 35-byte GIF that declares a 4096x4096 screen is never
// decoded whole: no block near its 64 MB of pixels is ever allocated.
#include "app/PanelViews.h"
#include "chat/InputChipModel.h"
#include "chat/MessagePresentation.h"
#include "model/RichMessage.h"
#include "support/LargestAllocation.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)

using namespace velmo;
using velmo::test::largestBlockWhile;

namespace {

enum class Shown { chip, message };

// The chat's view of a picture file, with the source the chat hands it.
struct PictureView {
    const char* qml;
    const char* sourceProperty;
    QSize requested; // the size the view asks the decoder for
};

PictureView viewFor(Shown shown)
{
    if (shown == Shown::chip)
        return {"import Velmo.Chat\nInputChipView { chipKind: \"file\"; chipLabel: \"picture\" }", "thumbnail", {44, 44}};
    return {"import Velmo.Chat\nMessageImageView { filename: \"picture\" }", "source", {600, 400}};
}

QString sourceFor(Shown shown, const QString& path)
{
    if (shown == Shown::chip) {
        InputChipModel chips;
        chips.setChips({InputChip{path, QStringLiteral("file"), QStringLiteral("picture")}});
        return chips.data(chips.index(0), InputChipModel::ImageUrlRole).toUrl().toString();
    }
    const RichMessage message = RichMessage::makeUserMessageWithImages({}, {QUrl::fromLocalFile(path)}, std::nullopt);
    for (const QVariant& block : displayBlocksForView(message)) {
        if (block.toMap().value(QStringLiteral("kind")) == QLatin1String("image"))
            return block.toMap().value(QStringLiteral("source")).toString();
    }
    return {};
}

// The view's image item.
QQuickItem* imageOf(QObject* view)
{
    for (QQuickItem* item : view->findChildren<QQuickItem*>()) {
        if (QByteArray(item->metaObject()->className()).startsWith("QQuickImage"))
            return item;
    }
    return nullptr;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

enum ImageStatus { Null, Ready, Loading, Error };

} // namespace

class TestChatLocalPictures : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Blanks, a percent sign, a hash and a letter beyond ASCII: every one must
    // survive the way to the decoder.
    QString m_folder;

private slots:
    void initTestCase()
    {
        if (!VELMO_OWN_MALLOC)
            QSKIP("the sanitizer's allocator owns malloc");
        m_folder = m_dir.filePath(QStringLiteral("pics 100% #1 é"));
        QVERIFY(QDir().mkpath(m_folder));
        // The counter counts: a picture's pixels are one block of its size.
        const std::size_t block = largestBlockWhile([] { QImage image(300, 100, QImage::Format_ARGB32); image.fill(0); });
        QVERIFY2(block >= 300 * 100 * 4, QByteArray::number(qulonglong(block)).constData());
    }

    void picturesAreDecodedWithinTheirBudget_data()
    {
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shows");
        const QByteArray screen = test::gifClaiming(4096, 4096);
        QCOMPARE(screen.size(), 35);
        const QByteArray jpeg = encoded(gradient(2000, 1000), "JPG");
        const QByteArray png = encoded(gradient(300, 200), "PNG");
        for (const auto& [shown, name] : {std::pair{Shown::chip, "chip"}, std::pair{Shown::message, "message"}}) {
            QTest::addRow("%s, a gif declaring 4096x4096", name) << shown << screen << false;
            QTest::addRow("%s, a 2000x1000 jpeg", name) << shown << jpeg << true;
            QTest::addRow("%s, a 300x200 png", name) << shown << png << true;
        }
    }

    // A picture is shown at no more than its view's budget, or not at all;
    // none costs a block near what its header declares.
    void picturesAreDecodedWithinTheirBudget()
    {
        QFETCH(Shown, shown);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shows);
        const QString path = m_folder + QStringLiteral("/picture ") + QString::fromLatin1(QTest::currentDataTag());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        PanelViews panels;
        QQmlEngine& engine = panels.engine();
        const PictureView view = viewFor(shown);
        QQmlComponent component(&engine);
        component.setData(view.qml, QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QQuickItem* image = imageOf(object.get());
        QVERIFY(image);
        const QString source = sourceFor(shown, path);
        QVERIFY(!source.isEmpty());

        const std::size_t block = largestBlockWhile([&] {
            object->setProperty(view.sourceProperty, source);
            QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() == Ready
                                         || image->property("status").toInt() == Error,
                                     20000);
        });
        // The largest picture a view's budget lets through is four times its
        // area, and the reader's own buffers are small.
        const qint64 budget = qint64(4) * view.requested.width() * view.requested.height() * 4;
        QVERIFY2(block < std::size_t(std::max<qint64>(budget, 1024 * 1024)),
                 qPrintable(QStringLiteral("a block of %1 bytes").arg(block)));
        QCOMPARE(image->property("status").toInt() == Ready, shows);
        if (shows) {
            const qint64 pixels = qint64(image->implicitWidth()) * image->implicitHeight();
            QVERIFY(pixels > 0);
            QVERIFY2(pixels <= qint64(4) * view.requested.width() * view.requested.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(image->implicitWidth()).arg(image->implicitHeight())));
        }
    }
};

QTEST_MAIN(TestChatLocalPictures)
#include "tst_chat_local_pictures.moc"
