// The viewer's loader: how a file is classified, the text size limit, what is
// never opened (FIFOs, devices), invalid text and images that claim to be huge.
#include "files/viewer/FileContentLoader.h"
#include "core/FileSizeText.h"
#include "files/viewer/FileViewerViewModel.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/stat.h>

using namespace velmo;
using velmo::test::pngClaiming;
using Kind = FileViewerContent::Kind;
Q_DECLARE_METATYPE(velmo::FileViewerContent::Kind)
Q_DECLARE_METATYPE(velmo::CodeLanguage)

class TestFileContentLoader : public QObject {
    Q_OBJECT
private slots:
    void classifiesByNameAndExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<CodeLanguage>("language");
        QTest::newRow("Makefile") << "Makefile" << QByteArray("all:\n") << Kind::text << CodeLanguage::plainText;
        QTest::newRow("README") << "README" << QByteArray("hi") << Kind::text << CodeLanguage::plainText;
        QTest::newRow("LICENSE") << "LICENSE" << QByteArray("MIT") << Kind::text << CodeLanguage::plainText;
        QTest::newRow("Gemfile.lock") << "Gemfile.lock" << QByteArray("x") << Kind::unsupported << CodeLanguage::plainText;
        QTest::newRow("README.md") << "README.md" << QByteArray("# Hi") << Kind::markdown << CodeLanguage::plainText;
        QTest::newRow("x.markdown") << "x.markdown" << QByteArray("# Hi") << Kind::markdown << CodeLanguage::plainText;
        QTest::newRow("tsx") << "a.tsx" << QByteArray("let a") << Kind::code << CodeLanguage::typescript;
        QTest::newRow("jsx") << "a.jsx" << QByteArray("let a") << Kind::text << CodeLanguage::plainText;
        QTest::newRow("txt") << "a.txt" << QByteArray("a") << Kind::text << CodeLanguage::plainText;
        QTest::newRow("yml") << "a.yml" << QByteArray("a: 1") << Kind::code << CodeLanguage::yaml;
        QTest::newRow("htm") << "a.htm" << QByteArray("<p>") << Kind::html << CodeLanguage::plainText;
        QTest::newRow("json") << "a.json" << QByteArray("{}") << Kind::json << CodeLanguage::plainText;
        QTest::newRow("PY upper") << "A.PY" << QByteArray("x=1") << Kind::code << CodeLanguage::python;
        QTest::newRow(".gitignore") << ".gitignore" << QByteArray("build") << Kind::text << CodeLanguage::plainText;
        QTest::newRow("zip") << "a.zip" << QByteArray("PK") << Kind::unsupported << CodeLanguage::plainText;
        QTest::newRow("empty sh") << "a.sh" << QByteArray() << Kind::code << CodeLanguage::shell;
        QTest::newRow("pdf not read") << "a.pdf" << QByteArray("not a pdf") << Kind::pdf << CodeLanguage::plainText;
        QTest::newRow("bad png") << "photo.PNG" << QByteArray("nope") << Kind::image << CodeLanguage::plainText;
    }
    void classifiesByNameAndExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Kind, kind);
        QFETCH(CodeLanguage, language);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        test::writeFile(path, bytes);
        const FileLoadResult result = FileContentLoader::load(path);
        QCOMPARE(result.content.kind, kind);
        QVERIFY(result.info.has_value());
        QCOMPARE(result.info->name, name);
        QCOMPARE(result.info->size, bytes.size());
        if (kind == Kind::code)
            QCOMPARE(result.content.language, language);
        if (kind == Kind::text || kind == Kind::code || kind == Kind::markdown)
            QCOMPARE(result.content.text, QString::fromUtf8(bytes));
        if (kind == Kind::html || kind == Kind::pdf)
            QCOMPARE(result.content.path, path);
        if (kind == Kind::unsupported)
            QCOMPARE(result.content.info.fileType, QFileInfo(name).suffix());
    }

    void textLimitIsInclusive_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("at the limit") << qint64(5'242'880) << Kind::text;
        QTest::newRow("one byte over") << qint64(5'242'881) << Kind::unsupported;
    }
    void textLimitIsInclusive()
    {
        QFETCH(qint64, size);
        QFETCH(Kind, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.log");
        test::writeFile(path, QByteArray(size, 'a'));
        const FileLoadResult result = FileContentLoader::load(path);
        QCOMPARE(result.content.kind, kind);
        if (kind == Kind::text)
            QCOMPARE(result.content.text.size(), size);
        else
            QCOMPARE(result.content.info.size, size);
    }

    // Neither a FIFO without a writer nor an endless device may hold the loader.
    void specialFilesReturnAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("link to /dev/zero as image") << "zeroImage";
    }
    void specialFilesReturnAtOnce()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path;
        if (kind == "fifo") {
            path = dir.filePath("pipe.txt");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            path = dir.filePath(kind == "zero" ? "zero.txt" : "zero.png");
            QVERIFY(QFile::link("/dev/zero", path));
        }
        QElapsedTimer timer;
        timer.start();
        const FileLoadResult result = FileContentLoader::load(path);
        QCOMPARE(result.content.kind, Kind::error);
        QVERIFY(timer.elapsed() < 5000);
    }

    void invalidUtf8IsAnErrorWithFacts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.json");
        test::writeFile(path, QByteArray("{\"a\": \"\xff\xfe\"}"));
        const FileLoadResult result = FileContentLoader::load(path);
        QCOMPARE(result.content.kind, Kind::error);
        QVERIFY(!result.content.text.isEmpty());
        QVERIFY(result.info.has_value());
    }

    void missingFileHasNoFacts()
    {
        const FileLoadResult result = FileContentLoader::load("/nonexistent/velmo/file.txt");
        QCOMPARE(result.content.kind, Kind::error);
        QVERIFY(!result.info.has_value());
    }

    void imagesDecodeWithinTheirCap_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        QImage small(4, 3, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        QTest::newRow("small") << png << true;
        QTest::newRow("claims 30000x30000") << pngClaiming(30000, 30000) << false;
    }
    void imagesDecodeWithinTheirCap()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        test::writeFile(path, bytes);
        const FileLoadResult result = FileContentLoader::load(path);
        QCOMPARE(result.content.kind, Kind::image);
        QCOMPARE(!result.content.image.isNull(), decoded);
    }

    // An SVG that names a file beside it, through <image href> or an
    // <?xml-stylesheet?> instruction, draws without it, whatever its name says
    // it is, and a FIFO it names never holds the loader.
    void svgDoesNotReadOtherFiles_data()
    {
        const QString image = QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' height='10'>"
            "<image x='0' y='0' width='10' height='10' xlink:href='%1'/></svg>");
        // The rectangle is black unless the style sheet is read, which paints it red.
        const QString styleSheet = QStringLiteral(
            "<?xml version='1.0'?><?xml-stylesheet type=\"text/css\" href=\"%1\"?>"
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("referenced");
        QTest::newRow("svg") << "a.svg" << image << "secret.png";
        QTest::newRow("svg saved as png") << "a.png" << image << "secret.png";
        QTest::newRow("svg saved as jpg") << "a.jpg" << image << "secret.png";
        QTest::newRow("svg saved as gif, naming a fifo") << "a.gif" << image << "pipe";
        QTest::newRow("style sheet") << "a.svg" << styleSheet << "red.css";
        QTest::newRow("style sheet, svg saved as png") << "a.png" << styleSheet << "red.css";
        QTest::newRow("style sheet naming a fifo") << "a.svg" << styleSheet << "pipe";
        QTest::newRow("style sheet naming a fifo, svg saved as png") << "a.png" << styleSheet << "pipe";
    }
    void svgDoesNotReadOtherFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, svg);
        QFETCH(QString, referenced);
        QTemporaryDir dir;
        QImage red(10, 10, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath("secret.png")));
        test::writeFile(dir.filePath("red.css"), "rect { fill: #ff0000 }");
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        test::writeFile(dir.filePath(name), svg.arg(dir.filePath(referenced)).toUtf8());
        const FileLoadResult result = FileContentLoader::load(dir.filePath(name));
        QCOMPARE(result.content.kind, Kind::image);
        QVERIFY(!result.content.image.isNull());
        QCOMPARE(qRed(result.content.image.pixel(5, 5)), 0);
    }

    void sizesAreSi_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 bytes";
        QTest::newRow("1") << qint64(1) << "1 byte";
        QTest::newRow("999") << qint64(999) << "999 bytes";
        QTest::newRow("1000") << qint64(1000) << "1 kB";
        QTest::newRow("5 MiB") << qint64(5'242'880) << "5.2 MB";
        QTest::newRow("12 MB") << qint64(12'000'000) << "12 MB";
    }
    void sizesAreSi()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(fileSizeText(bytes), text);
    }

    // A size over a limit never reads as the limit: just over it, well over it.
    void sizeOverALimitReadsAboveIt_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("limitText");
        QTest::newRow("a byte over 4 MiB") << qint64(4'194'305) << qint64(4'194'304) << "4.20 MB" << "4.19 MB";
        QTest::newRow("54 bytes over 5 MiB") << qint64(5'242'934) << qint64(5'242'880) << "5.3 MB" << "5.2 MB";
        QTest::newRow("5 MiB over 4 MiB") << qint64(5'242'880) << qint64(4'194'304) << "5.3 MB" << "4.2 MB";
        QTest::newRow("a byte over 500 bytes") << qint64(501) << qint64(500) << "501 bytes" << "500 bytes";
    }
    void sizeOverALimitReadsAboveIt()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, limit);
        const SizeOverLimitText text = sizeOverLimitText(bytes, limit);
        QTEST(text.size, "size");
        QTEST(text.limit, "limitText");
    }

    void viewModelTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        QTest::newRow("PY") << "a.PY" << "doc.text" << "blue";
        QTest::newRow("yml") << "a.yml" << "doc" << "purple";
        QTest::newRow("txt") << "a.txt" << "doc" << "secondary";
        QTest::newRow("zip") << "a.zip" << "doc" << "secondary";
        QTest::newRow("webp") << "a.webp" << "photo" << "pink";
    }
    void viewModelTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        QCOMPARE(FileViewerViewModel::iconNameForPath("/p/" + name), icon);
        QCOMPARE(FileViewerViewModel::iconColorNameForPath("/p/" + name), color);
    }

    void viewModelLoadsOnAWorkerAndResetsTheMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("main.py");
        test::writeFile(path, "print(1)\n");
        FileViewerViewModel model(path);
        model.setShowsSource(true);
        QSignalSpy finished(&model, &FileViewerViewModel::loadFinished);
        model.load();
        QCOMPARE(model.kind(), FileViewerViewModel::Loading);
        QVERIFY(!model.showsSource());
        QVERIFY(finished.wait());
        QCOMPARE(model.kind(), FileViewerViewModel::Code);
        QCOMPARE(model.kindBadge(), "Python");
        QCOMPARE(model.languageRaw(), "python");
        QCOMPARE(model.sizeText(), "9 bytes");
        QCOMPARE(model.modifiedText(), "Modified just now");
        QVERIFY(!model.hasModeToggle());
    }

    // A slow first load finishing after a newer one never replaces it.
    void staleLoadIsDropped()
    {
        FileViewerViewModel model("/x/a.md");
        FileLoadResult first;
        first.content.kind = Kind::text;
        first.content.text = "old";
        FileLoadResult second;
        second.content.kind = Kind::markdown;
        second.content.text = "new";
        model.publish(2, second); // generation 2 is not current either: dropped
        QCOMPARE(model.kind(), FileViewerViewModel::Loading);
        model.load(); // generation 1 in flight
        model.publish(1, second);
        QCOMPARE(model.text(), "new");
        QVERIFY(model.hasModeToggle());
        model.publish(0, first);
        QCOMPARE(model.text(), "new");
    }
};

QTEST_MAIN(TestFileContentLoader)
#include "tst_file_content_loader.moc"
