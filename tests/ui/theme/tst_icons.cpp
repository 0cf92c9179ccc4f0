// The icon set: every symbol name the app draws has an embedded lucide SVG, and
// the provider draws it in the asked colour and size, or a placeholder.
#include "chat/ToolActivity.h"
#include "chat/TouchedFile.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"
#include "ui/theme/IconTable.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)

using namespace velmo;

namespace {

// Symbol names written as literals in QML: the `name` of an `Icon { }` and any
// `symbol`, `symbolName`, `icon` or `iconName` property, every string literal
// of the binding counted (so `name: copied ? "checkmark" : "doc.on.doc"` gives both).
QStringList symbolNamesInQml(const QString& qml)
{
    static const QRegularExpression iconBlock(QStringLiteral("\\bIcon\\s*\\{([^{}]*)\\}"));
    static const QRegularExpression nameBinding(QStringLiteral("(?:^|[\\s;{])name\\s*:([^;\\n}]*)"));
    static const QRegularExpression symbolBinding(
        QStringLiteral("\\b(?:symbol|symbolName|icon|iconName)\\s*:([^;\\n}]*)"));
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\""));
    QStringList names;
    const auto collect = [&](const QString& expression) {
        for (const auto& m : literal.globalMatch(expression))
            if (!m.captured(1).isEmpty()) // "" is the fallback for no icon at all
                names << m.captured(1);
    };
    for (const auto& block : iconBlock.globalMatch(qml))
        for (const auto& binding : nameBinding.globalMatch(block.captured(1)))
            collect(binding.captured(1));
    for (const auto& binding : symbolBinding.globalMatch(qml))
        collect(binding.captured(1));
    return names;
}

QStringList qmlFilesOfTheApp()
{
    QStringList files;
    QDirIterator it(test::sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/qml/")))
            files << path;
    }
    return files;
}

// The names among `symbols` without an embedded SVG, for one failure that lists them all.
QStringList unmapped(const QStringList& symbols)
{
    QStringList missing;
    for (const QString& symbol : symbols) {
        const QString lucide = lucideIconName(symbol);
        if (lucide.isEmpty() || !QFile::exists(lucideResourcePath(lucide)))
            missing << symbol;
    }
    missing.removeDuplicates();
    return missing;
}

bool isTransparent(QRgb pixel)
{
    return qAlpha(pixel) == 0;
}

struct PixelCount {
    int drawn = 0;
    int offColour = 0;
    int maxAlpha = 0;
};

// Counts drawn pixels and those whose colour (unpremultiplied, where there is
// enough coverage to tell) is not `color`.
PixelCount countPixels(const QImage& image, const QColor& color)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    PixelCount count;
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb pixel = straight.pixel(x, y);
            if (isTransparent(pixel))
                continue;
            ++count.drawn;
            count.maxAlpha = qMax(count.maxAlpha, qAlpha(pixel));
            if (qAlpha(pixel) < 64)
                continue;
            const int tolerance = 8;
            if (qAbs(qRed(pixel) - color.red()) > tolerance || qAbs(qGreen(pixel) - color.green()) > tolerance
                || qAbs(qBlue(pixel) - color.blue()) > tolerance)
                ++count.offColour;
        }
    }
    return count;
}

struct CapturedLines {
    static inline QStringList lines;
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; }
};

} // namespace

class IconsTest : public QObject {
    Q_OBJECT
private slots:
    void theIconSetShipsItsLicence()
    {
        QFile licence(lucideLicensePath());
        QVERIFY2(licence.open(QIODevice::ReadOnly), "the licence is not among the embedded resources");
        QVERIFY(licence.readAll().contains("ISC License"));
    }

    void everyTableEntryIsAnEmbeddedSvg()
    {
        QVERIFY(!iconTable().isEmpty());
        QStringList broken;
        for (const IconTableEntry& entry : iconTable()) {
            QSvgRenderer renderer(lucideResourcePath(QLatin1String(entry.lucide)));
            if (!renderer.isValid())
                broken << QStringLiteral("%1 -> %2").arg(entry.symbol, entry.lucide);
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(", "))));
    }

    void theTableNamesEachSymbolOnce()
    {
        QSet<QString> seen;
        for (const IconTableEntry& entry : iconTable()) {
            const QString symbol = QLatin1String(entry.symbol);
            QVERIFY2(!seen.contains(symbol), qPrintable(symbol));
            seen.insert(symbol);
            QCOMPARE(lucideIconName(symbol), QLatin1String(entry.lucide));
        }
        QCOMPARE(lucideIconName(QStringLiteral("no.such.symbol")), QString());
    }

    void findsSymbolNamesInQml_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("icon name") << "Icon { name: \"xmark\"; size: 12 }" << QStringList{"xmark"};
        QTest::newRow("icon over lines") << "Icon {\n    id: close\n    name: \"gear\"\n}" << QStringList{"gear"};
        QTest::newRow("both branches")
            << "Icon { name: copied ? \"checkmark\" : \"doc.on.doc\" }" << QStringList{"checkmark", "doc.on.doc"};
        QTest::newRow("symbol property") << "Chip { symbol: \"folder\" }" << QStringList{"folder"};
        QTest::newRow("iconName property") << "Row { iconName: \"brain\" }" << QStringList{"brain"};
        QTest::newRow("other names left alone") << "Item { objectName: \"x\"; name: \"Anna\" }" << QStringList{};
        QTest::newRow("bound names left alone") << "Icon { name: model.icon }" << QStringList{};
    }

    void findsSymbolNamesInQml()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, names);
        QCOMPARE(symbolNamesInQml(qml), names);
    }

    void everySymbolInTheQmlTreeIsMapped()
    {
        const QStringList files = qmlFilesOfTheApp();
        QVERIFY2(!files.isEmpty(), "no QML files found under src");
        QStringList missing;
        for (const QString& path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const QString& name : unmapped(symbolNamesInQml(QString::fromUtf8(file.readAll()))))
                missing << QStringLiteral("%1 (%2)").arg(name, QFileInfo(path).fileName());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("unmapped: ") + missing.join(QStringLiteral(", "))));
    }

    void everyToolActivityIconIsMapped()
    {
        const QStringList tools{"read", "write", "edit", "bash", "glob", "grep", "task", "webfetch", "websearch",
                                "askuserquestion", "redirecttoagent", "notebookedit", "WebFetch", "SomeOtherTool"};
        QStringList icons;
        for (const QString& tool : tools)
            icons << toolActivityIcon(tool);
        QVERIFY2(unmapped(icons).isEmpty(), qPrintable(unmapped(icons).join(QStringLiteral(", "))));
    }

    void everyTouchedFileIconIsMapped()
    {
        QStringList icons;
        for (const char* path : {"/p/a.swift", "/p/b.json", "/p/README.md", "/p/Makefile", "/p/c.png"}) {
            TouchedFile file;
            file.path = QLatin1String(path);
            icons << file.iconName();
        }
        QVERIFY2(unmapped(icons).isEmpty(), qPrintable(unmapped(icons).join(QStringLiteral(", "))));
    }

    void parsesRequests_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        const QColor fallback = IconImageProvider::defaultColor();
        QTest::newRow("rgb") << "xmark?color=#ff0000" << "xmark" << QColor(255, 0, 0);
        QTest::newRow("argb keeps alpha") << "doc.on.doc?color=#80336699" << "doc.on.doc" << QColor(0x33, 0x66, 0x99, 0x80);
        QTest::newRow("without #") << "gear?color=00ff00" << "gear" << QColor(0, 255, 0);
        QTest::newRow("percent-encoded #") << "gear?color=%2300ff00" << "gear" << QColor(0, 255, 0);
        QTest::newRow("no colour") << "gear" << "gear" << fallback;
        QTest::newRow("colour by name refused") << "gear?color=red" << "gear" << fallback;
        QTest::newRow("short hex refused") << "gear?color=#f00" << "gear" << fallback;
        QTest::newRow("other parameters ignored") << "gear?x=1&color=#0000ff" << "gear" << QColor(0, 0, 255);
    }

    void parsesRequests()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        const IconRequest request = parseIconRequest(id);
        QCOMPARE(request.name, name);
        QCOMPARE(request.color.rgba(), color.rgba());
    }

    // The source the views bind to reads back as the same name and colour,
    // a translucent colour with its alpha.
    void sourcesReadBackAsTheirRequest()
    {
        for (const QColor& color : {QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56, 0x40)}) {
            const IconRequest request = parseIconRequest(iconSource(QStringLiteral("folder.fill"), color)
                                                             .mid(QStringLiteral("image://icon/").size()));
            QCOMPARE(request.name, QStringLiteral("folder.fill"));
            QCOMPARE(request.color.rgba(), color.rgba());
        }
        QVERIFY(iconSource(QString(), Qt::red).isEmpty());
    }

    void tintsOnlyTheDrawnPixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::newRow("opaque green") << "checkmark" << QColor(0, 255, 0);
        QTest::newRow("translucent red") << "xmark" << QColor(255, 0, 0, 0x80);
        QTest::newRow("blue folder") << "folder.fill" << QColor(0x33, 0x66, 0xff);
    }

    void tintsOnlyTheDrawnPixels()
    {
        QFETCH(QString, name);
        QFETCH(QColor, color);
        IconImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(name + QStringLiteral("?color=") + color.name(QColor::HexArgb),
                                                   &size, QSize(48, 48));
        QCOMPARE(size, QSize(48, 48));
        const PixelCount count = countPixels(image, color);
        QVERIFY2(count.drawn > 40, "the icon drew (almost) nothing");
        QVERIFY2(count.drawn < 48 * 48 / 2, "the icon filled its square instead of leaving the rest transparent");
        QCOMPARE(count.offColour, 0);
        QVERIFY(qAbs(count.maxAlpha - color.alpha()) <= 1);
        QVERIFY(isTransparent(image.pixel(0, 0)));
    }

    void drawsAtTheRequestedSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("none asked") << QSize() << QSize(16, 16);
        QTest::newRow("both sides") << QSize(24, 24) << QSize(24, 24);
        QTest::newRow("width only") << QSize(20, 0) << QSize(20, 20);
        QTest::newRow("height only") << QSize(0, 12) << QSize(12, 12);
    }

    void drawsAtTheRequestedSize()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, drawn);
        IconImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(QStringLiteral("gear?color=#ffffff"), &size, requested);
        QCOMPARE(image.size(), drawn);
        QCOMPARE(size, drawn);
    }

    void anUnknownNameDrawsThePlaceholderAndWarnsOnce()
    {
        IconImageProvider provider;
        CapturedLines::lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CapturedLines::handler);
        const QImage first = provider.render(QStringLiteral("no.such.symbol"), Qt::white, QSize(32, 32));
        const QImage second = provider.render(QStringLiteral("no.such.symbol"), Qt::white, QSize(32, 32));
        provider.render(QStringLiteral("another.missing"), Qt::white, QSize(32, 32));
        qInstallMessageHandler(previous);

        QCOMPARE(countPixels(first, Qt::white).offColour, 0);
        QVERIFY2(countPixels(first, Qt::white).drawn > 32, "the placeholder is blank");
        QCOMPARE(second, first);
        QVERIFY(first != provider.render(QStringLiteral("square.grid.2x2"), Qt::white, QSize(32, 32)));
        QCOMPARE(CapturedLines::lines.filter(QStringLiteral("no.such.symbol")).size(), 1);
        QCOMPARE(CapturedLines::lines.filter(QStringLiteral("another.missing")).size(), 1);
    }

    void theIconItemDrawsTheTintedSymbol()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        installIconProvider(&engine); // a second install keeps the first provider
        QQmlComponent component(&engine);
        component.setData("import Velmo.Theme\nIcon { name: \"xmark\"; color: \"#ff0000\"; size: 32 }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        QVERIFY(item);

        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(32, 32);
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(item->property("status").toInt(), 1); // Image.Ready
        const QImage grabbed = window.grabWindow();
        int red = 0;
        int other = 0;
        for (int y = 0; y < grabbed.height(); ++y) {
            for (int x = 0; x < grabbed.width(); ++x) {
                const QRgb pixel = grabbed.pixel(x, y);
                if (qRed(pixel) > 128 && qGreen(pixel) < 16 && qBlue(pixel) < 16)
                    ++red;
                else if (qGreen(pixel) > 16 || qBlue(pixel) > 16)
                    ++other;
            }
        }
        QVERIFY2(red > 20, "the symbol was not drawn in the asked colour");
        QCOMPARE(other, 0);
    }

    // An icon given only its name takes the theme's colour and size.
    void theIconItemDefaultsToTheThemesColourAndSize()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        QQmlComponent component(&engine);
        component.setData("import Velmo.Theme\nIcon { name: \"xmark\" }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(object->property("size").toReal() > 0);
        QVERIFY(object->property("source").toUrl().toString().startsWith(QStringLiteral("image://icon/xmark?color=#")));
    }
};

VELMO_GUI_TEST_MAIN(IconsTest)

#include "tst_icons.moc"
