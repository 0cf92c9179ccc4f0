// Paste and drop diversion of the chat input with an injected clipboard, and
// the private image files they write.
#include "chat/ChatPasteHandler.h"
#include "chat/PastedImageStore.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace velmo;

namespace {

QByteArray imageBytes(const char* format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestChatPaste : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QMimeData m_clipboard;

    ChatPasteHandler handler(const PastedImageStore& store)
    {
        return ChatPasteHandler([this] { return &m_clipboard; }, &store);
    }

private slots:
    void init() { m_clipboard.clear(); }

    // An explicit paste of the clipboard's text into the field.
    void textChange_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("action");
        const auto keep = int(ChatPasteHandler::Action::keep);
        const auto clip = int(ChatPasteHandler::Action::clip);
        QTest::newRow("typed one character") << "ab" << "c" << keep;
        QTest::newRow("100 chars on 3 lines stay") << "" << QString(32, 'a') + '\n' + QString(33, 'b') + '\n' + QString(33, 'c') << keep;
        QTest::newRow("101 chars on one line clip") << "" << QString(101, 'x') << clip;
        QTest::newRow("4 short lines clip") << "hi " << "a\nb\nc\nd" << clip;
        QTest::newRow("5000 bytes clip as long text") << "" << QString(5000, 'x') << clip;
        QTest::newRow("5001 bytes clip") << "" << QString(5001, 'x') << clip;
        QTest::newRow("short text") << "" << "hello world" << keep;
        QTest::newRow("grapheme clusters counted once") << "" << QString::fromUtf8("e\u0301e\u0301") << keep;
    }
    void textChange()
    {
        QFETCH(QString, old);
        QFETCH(QString, pasted);
        QFETCH(int, action);
        m_clipboard.setText(pasted);
        const PastedImageStore store(m_dir.filePath("images"));
        const auto outcome = handler(store).divertTextChange(old, old + pasted, true);
        QCOMPARE(int(outcome.action), action);
        if (outcome.action == ChatPasteHandler::Action::clip)
            QCOMPARE(outcome.payload, pasted);
    }

    // Only an explicit paste becomes a clip, and a clip holds what was
    // inserted, whatever the clipboard holds: a middle-click of the selection,
    // an input method's commit or a drop stays in the field.
    void onlyAnExplicitPasteBecomesAClip_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("explicitPaste");
        QTest::addColumn<QString>("clip"); // "-": kept in the field
        const QString large = QString(6000, 'm');
        const QString mid = QString(150, 'c');
        QTest::newRow("6 KB inserted, other text on the clipboard")
            << "draft " << "draft " + large << "other text" << false << "-";
        QTest::newRow("6 KB inserted in the middle, other text on the clipboard")
            << "ab" << "a" + large + "b" << "other text" << false << "-";
        QTest::newRow("the clipboard's long text inserted, not pasted") << "" << mid << mid << false << "-";
        QTest::newRow("6 KB pasted") << "draft " << "draft " + large << "other text" << true << large;
        QTest::newRow("6 KB pasted in the middle") << "ab" << "a" + large + "b" << large << true << large;
        QTest::newRow("long text pasted after an emoji")
            << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\U0001F600\U0001F601") + mid
            << QString::fromUtf8("\U0001F601") + mid << true << QString::fromUtf8("\U0001F601") + mid;
    }
    void onlyAnExplicitPasteBecomesAClip()
    {
        QFETCH(QString, old);
        QFETCH(QString, now);
        QFETCH(QString, clipboard);
        QFETCH(bool, explicitPaste);
        QFETCH(QString, clip);
        m_clipboard.setText(clipboard);
        const PastedImageStore store(m_dir.filePath("images"));
        const auto outcome = handler(store).divertTextChange(old, now, explicitPaste);
        if (clip == "-") {
            QCOMPARE(outcome.action, ChatPasteHandler::Action::keep);
            return;
        }
        QCOMPARE(outcome.action, ChatPasteHandler::Action::clip);
        QCOMPARE(outcome.payload, clip);
    }

    void replacedSelectionStaysInField()
    {
        // A paste over a selection grows the text by less than the pasted text.
        m_clipboard.setText(QString(150, 'y'));
        const PastedImageStore store(m_dir.filePath("images"));
        const QString old = QString(149, 'z');
        const auto outcome = handler(store).divertTextChange(old, QString(150, 'y'), true);
        QCOMPARE(outcome.action, ChatPasteHandler::Action::keep);
    }

    void pastedImagePathIsAttached()
    {
        const QString path = m_dir.filePath("Photo.JPG");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(imageBytes("JPG"));
        file.close();
        m_clipboard.setText("  " + path + "\n");
        const PastedImageStore store(m_dir.filePath("images"));
        auto outcome = handler(store).divertTextChange("", m_clipboard.text(), true);
        QCOMPARE(outcome.action, ChatPasteHandler::Action::attach);
        QCOMPARE(outcome.payload, path);

        m_clipboard.setText(m_dir.filePath("missing.png"));
        outcome = handler(store).divertTextChange("", m_clipboard.text(), true);
        QCOMPARE(outcome.action, ChatPasteHandler::Action::keep);
    }

    void pastedImageIsSavedPrivately_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << "image/png" << QByteArray("PNG") << "png";
        QTest::newRow("jpeg") << "image/jpeg" << QByteArray("JPG") << "jpg";
        QTest::newRow("tiff") << "image/tiff" << QByteArray("TIFF") << "tiff";
        // Bytes of one format offered under another type keep their real format.
        QTest::newRow("jpeg offered as png") << "image/png" << QByteArray("JPG") << "jpg";
    }
    void pastedImageIsSavedPrivately()
    {
        QFETCH(QString, mime);
        QFETCH(QByteArray, format);
        QFETCH(QString, extension);
        if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
            QSKIP("image format plugin not installed");
        m_clipboard.setData(mime, imageBytes(format.constData()));
        const QString folder = m_dir.filePath("images-" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        const PastedImageStore store(folder);
        const auto outcome = handler(store).divertPasteKey();
        QCOMPARE(outcome.action, ChatPasteHandler::Action::attach);
        const QFileInfo saved(outcome.payload);
        QCOMPARE(saved.absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(saved.fileName().startsWith("pasted_"));
        QCOMPARE(saved.suffix(), extension);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(outcome.payload).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void imageWithTextIsText()
    {
        m_clipboard.setData("image/png", imageBytes("PNG"));
        m_clipboard.setText("caption");
        const PastedImageStore store(m_dir.filePath("images"));
        QCOMPARE(handler(store).divertPasteKey().action, ChatPasteHandler::Action::keep);
    }

    void pasteKeyTakesOnlyLongText()
    {
        const PastedImageStore store(m_dir.filePath("images"));
        m_clipboard.setText(QString(5000, 'x'));
        QCOMPARE(handler(store).divertPasteKey().action, ChatPasteHandler::Action::keep);
        m_clipboard.setText(QString(5001, 'x'));
        QCOMPARE(handler(store).divertPasteKey().action, ChatPasteHandler::Action::clip);
    }

    void notAnImageIsNotSaved()
    {
        const PastedImageStore store(m_dir.filePath("images"));
        QVERIFY(!store.save("not a picture", "pasted_"));
    }

    void oldFilesAreRemoved()
    {
        const PastedImageStore store(m_dir.filePath("aging"));
        const auto path = store.save(imageBytes("PNG"), "pasted_");
        QVERIFY(path);
        store.removeExpired(QDateTime::currentDateTimeUtc().addSecs(60));
        QVERIFY(QFile::exists(*path));
        store.removeExpired(QDateTime::currentDateTimeUtc().addSecs(PastedImageStore::kMaxAgeSeconds + 60));
        QVERIFY(!QFile::exists(*path));
    }

    // What a drop attaches: its local files in order; without one, its picture
    // of any image type saved as a "dropped_" file; remote addresses never.
    void dropPayloads_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("imageType");
        QTest::addColumn<QByteArray>("imageData");
        QTest::addColumn<QStringList>("attached"); // paths, or "dropped_.<ext>" for a saved picture

        const QString web = QStringLiteral("https://example.com/b.png");
        QTest::newRow("local files, remote refused")
            << QStringList{"file:///tmp/a.txt", web, "file:///tmp/c.png"} << QString() << QByteArray()
            << QStringList{"/tmp/a.txt", "/tmp/c.png"};
        QTest::newRow("a local file wins over image data")
            << QStringList{"file:///tmp/a.txt"} << "image/png" << imageBytes("PNG") << QStringList{"/tmp/a.txt"};
        QTest::newRow("only remote addresses: the picture")
            << QStringList{web} << "image/png" << imageBytes("PNG") << QStringList{"dropped_.png"};
        QTest::newRow("jpeg data") << QStringList{} << "image/jpeg" << imageBytes("JPG") << QStringList{"dropped_.jpg"};
        QTest::newRow("any image type") << QStringList{} << "image/bmp" << imageBytes("BMP") << QStringList{"dropped_.bmp"};
        QTest::newRow("only remote addresses, no picture") << QStringList{web} << QString() << QByteArray() << QStringList{};
        QTest::newRow("data that is no picture") << QStringList{} << "image/png" << QByteArray("not a picture")
                                                 << QStringList{};
        QTest::newRow("nothing usable") << QStringList{} << QString() << QByteArray() << QStringList{};
    }

    void dropPayloads()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, imageType);
        QFETCH(QByteArray, imageData);
        QFETCH(QStringList, attached);
        const PastedImageStore store(m_dir.filePath("drops"));
        QMimeData drop;
        QList<QUrl> addresses;
        for (const QString& url : urls)
            addresses.append(QUrl(url));
        if (!addresses.isEmpty())
            drop.setUrls(addresses);
        drop.setText("dragged text");
        if (!imageType.isEmpty())
            drop.setData(imageType, imageData);
        QStringList shown;
        for (const QString& path : handler(store).attachmentsFromDrop(drop)) {
            const QFileInfo file(path);
            shown.append(file.fileName().startsWith("dropped_") ? "dropped_." + file.suffix() : path);
            if (file.fileName().startsWith("dropped_"))
                QCOMPARE(file.absolutePath(), store.folder());
        }
        QCOMPARE(shown, attached);
    }

    void imageTypesPutTheKnownFirst()
    {
        QCOMPARE(ChatPasteHandler::imageTypes({"text/plain", "image/webp", "image/jpeg", "text/uri-list", "image/png"}),
                 (QStringList{"image/png", "image/jpeg", "image/webp"}));
        QCOMPARE(ChatPasteHandler::imageTypes({"text/uri-list"}), QStringList{});
    }
};

QTEST_MAIN(TestChatPaste)
#include "tst_chat_paste.moc"
