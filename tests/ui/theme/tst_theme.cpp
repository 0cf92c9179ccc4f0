// The theme: each layout style's colours, the style accents, the strict hex
// reader, the token aliases, the text styles and the live style switch.
#include "support/TestEnvironment.h"

#include "ui/theme/ControlPalette.h"
#include "ui/theme/HexColor.h"
#include "ui/theme/PanelChrome.h"
#include "ui/theme/StyleAccent.h"
#include "ui/theme/StylePalette.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeTokens.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <cmath>

using namespace velmo;

namespace {

QColor rgb(double r, double g, double b, double opacity = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}
QColor grey(double v, double opacity = 1) { return rgb(v, v, v, opacity); }
QColor white(double opacity) { return rgb(1, 1, 1, opacity); }
QColor at(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

const QColor systemBlue(10, 132, 255);
const QColor systemCyan(100, 210, 255);
const QColor systemGreen(48, 209, 88);
const QColor systemYellow(255, 214, 10);
const QColor systemRed(255, 69, 58);

const QColor snake = rgb(0.231, 0.796, 0.525);
const QColor snakeSurfaceColor = rgb(0.153, 0.282, 0.318);
const QColor roseAccentColor = rgb(0.788, 0.639, 0.608);
const QColor roseHighlightColor = rgb(0.878, 0.749, 0.722);
const QColor matrixGreen = rgb(0, 1, 0.4);

QList<QColor> rgbList(std::initializer_list<std::array<double, 3>> entries)
{
    QList<QColor> colors;
    for (const auto& [r, g, b] : entries)
        colors.append(rgb(r, g, b));
    return colors;
}

// The eight plain members, in the order of the test tables.
QList<QColor> plainMembers(const StyleColors& c)
{
    return {c.panelBackground, c.surfaceBackground, c.elevatedBackground, c.cardBackground, c.cardBorder,
        c.subtleBorder, c.accentBorder, c.tintColor};
}

const QList<LayoutStyle> kAllStyles = {LayoutStyle::deepOcean, LayoutStyle::liquidGlass, LayoutStyle::matrix,
    LayoutStyle::solidSnake, LayoutStyle::roseGold, LayoutStyle::neutralGlass};

// `top` blended over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return rgb(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()), mix(top.blueF(), bottom.blueF()));
}

// Relative luminance and contrast ratio as accessibility guidelines define them.
double luminance(const QColor& color)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void styleMembers_data()
    {
        QTest::addColumn<LayoutStyle>("style");
        // panel, surface, elevated, card, card border, subtle border, accent border, tint.
        QTest::addColumn<QList<QColor>>("members");
        QTest::addColumn<QColor>("glow"); // invalid: none
        const QList<QColor> ocean = {rgb(0.078, 0.086, 0.118), rgb(0.118, 0.133, 0.188), rgb(0.118, 0.133, 0.188),
            rgb(0.145, 0.165, 0.22, 0.5), white(0.1), rgb(0.196, 0.22, 0.282), rgb(0.196, 0.22, 0.282),
            rgb(0.078, 0.086, 0.118)};
        QTest::newRow("deepOcean") << LayoutStyle::deepOcean << ocean << QColor();
        QTest::newRow("liquidGlass") << LayoutStyle::liquidGlass << ocean << QColor();
        QTest::newRow("matrix") << LayoutStyle::matrix
            << QList<QColor>{rgb(0.01, 0.06, 0.02), rgb(0.02, 0.08, 0.03), rgb(0.02, 0.1, 0.04),
                   rgb(0.02, 0.08, 0.03, 0.5), rgb(0, 1, 0.4, 0.15), rgb(0, 1, 0.4, 0.12), rgb(0, 1, 0.4, 0.3),
                   rgb(0.01, 0.06, 0.02)}
            << matrixGreen;
        QTest::newRow("solidSnake") << LayoutStyle::solidSnake
            << QList<QColor>{snakeSurfaceColor, snakeSurfaceColor, at(snakeSurfaceColor, 0.8),
                   at(snakeSurfaceColor, 0.4), at(snake, 0.15), at(snake, 0.12), at(snake, 0.25),
                   rgb(0.071, 0.063, 0.063)}
            << snake;
        QTest::newRow("roseGold") << LayoutStyle::roseGold
            << QList<QColor>{rgb(0.082, 0.059, 0.055), rgb(0.118, 0.082, 0.078), rgb(0.118, 0.082, 0.078),
                   rgb(0.118, 0.082, 0.078, 0.6), at(roseAccentColor, 0.2), at(roseAccentColor, 0.15),
                   at(roseAccentColor, 0.3), rgb(0.051, 0.035, 0.031)}
            << roseHighlightColor;
        QTest::newRow("neutralGlass") << LayoutStyle::neutralGlass
            << QList<QColor>{grey(0.1), grey(0.12), grey(0.14), grey(0.15, 0.3), white(0.08), white(0.1),
                   white(0.15), grey(0.08)}
            << QColor();
    }
    void styleMembers()
    {
        QFETCH(LayoutStyle, style);
        QFETCH(QList<QColor>, members);
        QFETCH(QColor, glow);
        const StyleColors colors = stylePalette(style);
        const QList<QColor> actual = plainMembers(colors);
        const char* names[] = {"panel", "surface", "elevated", "card", "cardBorder", "subtleBorder",
            "accentBorder", "tint"};
        for (int i = 0; i < members.size(); ++i)
            QVERIFY2(actual[i] == members[i], names[i]);
        QCOMPARE(colors.glowColor.has_value(), glow.isValid());
        if (glow.isValid())
            QCOMPARE(*colors.glowColor, glow);
    }

    void deepOceanAndLiquidGlassDifferOnlyInTheGraph()
    {
        const StyleColors ocean = stylePalette(LayoutStyle::deepOcean);
        const StyleColors glass = stylePalette(LayoutStyle::liquidGlass);
        QCOMPARE(plainMembers(glass), plainMembers(ocean));
        QCOMPARE(glass.glowColor, ocean.glowColor);
        QVERIFY(glass.graphPalette != ocean.graphPalette);
    }

    void graphPalettes_data()
    {
        QTest::addColumn<LayoutStyle>("style");
        QTest::addColumn<QList<QColor>>("palette");
        QTest::newRow("deepOcean") << LayoutStyle::deepOcean
            << rgbList({{0.3, 0.55, 0.95}, {0.4, 0.75, 0.95}, {0.3, 0.85, 0.9}, {0.55, 0.85, 0.95},
                   {0.2, 0.45, 0.85}, {0.55, 0.65, 0.95}, {0.35, 0.7, 1}, {0.65, 0.8, 0.95}, {0.4, 0.6, 0.85},
                   {0.25, 0.4, 0.75}, {0.5, 0.85, 1}, {0.3, 0.65, 0.85}});
        QTest::newRow("liquidGlass") << LayoutStyle::liquidGlass
            << rgbList({{0.4, 0.85, 0.95}, {0.55, 0.65, 0.95}, {0.65, 0.55, 0.95}, {0.45, 0.85, 0.85},
                   {0.6, 0.85, 0.95}, {0.55, 0.85, 0.75}, {0.5, 0.65, 0.85}, {0.75, 0.65, 0.95},
                   {0.4, 0.75, 0.95}, {0.65, 0.75, 0.85}, {0.55, 0.95, 0.85}, {0.7, 0.85, 0.95}});
        QTest::newRow("matrix") << LayoutStyle::matrix
            << rgbList({{0.2, 0.95, 0.5}, {0.4, 0.95, 0.3}, {0.2, 0.85, 0.65}, {0.55, 0.95, 0.3},
                   {0.1, 0.75, 0.45}, {0.3, 0.95, 0.8}, {0.65, 0.95, 0.45}, {0.05, 0.85, 0.55},
                   {0.45, 0.8, 0.3}, {0.2, 1, 0.65}, {0.1, 0.95, 0.3}, {0.35, 0.85, 0.5}});
        QTest::newRow("solidSnake") << LayoutStyle::solidSnake
            << rgbList({{0.231, 0.796, 0.525}, {0.239, 0.498, 0.49}, {0.3, 0.85, 0.65}, {0.2, 0.55, 0.55},
                   {0.45, 0.8, 0.55}, {0.35, 0.95, 0.7}, {0.25, 0.7, 0.5}, {0.4, 0.75, 0.6}, {0.2, 0.65, 0.4},
                   {0.5, 0.9, 0.65}, {0.3, 0.55, 0.4}, {0.45, 0.85, 0.7}});
        QTest::newRow("roseGold") << LayoutStyle::roseGold
            << rgbList({{0.95, 0.65, 0.65}, {0.95, 0.75, 0.55}, {0.9, 0.55, 0.55}, {0.95, 0.85, 0.65},
                   {0.8, 0.6, 0.55}, {0.95, 0.55, 0.75}, {0.85, 0.7, 0.6}, {0.95, 0.45, 0.55}, {0.9, 0.8, 0.7},
                   {0.95, 0.65, 0.45}, {0.75, 0.5, 0.5}, {0.9, 0.7, 0.75}});
        QTest::newRow("neutralGlass") << LayoutStyle::neutralGlass
            << rgbList({{0.92, 0.92, 0.92}, {0.78, 0.78, 0.78}, {0.65, 0.65, 0.65}, {0.85, 0.8, 0.78},
                   {0.72, 0.7, 0.72}, {0.8, 0.78, 0.72}, {0.85, 0.78, 0.78}, {0.7, 0.72, 0.78},
                   {0.55, 0.55, 0.55}, {0.75, 0.78, 0.75}, {0.8, 0.72, 0.65}, {0.85, 0.85, 0.85}});
    }
    void graphPalettes()
    {
        QFETCH(LayoutStyle, style);
        QFETCH(QList<QColor>, palette);
        const QList<QColor> actual = stylePalette(style).graphPalette;
        QCOMPARE(actual.size(), kGraphPaletteSize);
        QCOMPARE(actual, palette);
        for (const QColor& color : actual)
            QCOMPARE(color.alpha(), 255);
    }

    void fixedStyleColors()
    {
        struct Case {
            const char* name;
            QColor (*make)();
            QColor expected;
        };
        const Case cases[] = {
            {"snakeAccent", &snakeAccent, snake},
            {"snakeSurface", &snakeSurface, snakeSurfaceColor},
            {"snakeTint", &snakeTint, rgb(0.071, 0.063, 0.063)},
            {"snakeTeal", &snakeTeal, rgb(0.239, 0.498, 0.49)},
            {"roseHighlight", &roseHighlight, roseHighlightColor},
            {"roseAccent", &roseAccent, roseAccentColor},
            {"roseSurface", &roseSurface, rgb(0.118, 0.082, 0.078)},
            {"rosePanel", &rosePanel, rgb(0.082, 0.059, 0.055)},
            {"roseTint", &roseTint, rgb(0.051, 0.035, 0.031)},
        };
        for (const Case& c : cases)
            QVERIFY2(c.make() == c.expected, c.name);
    }

    void styleFromRawText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<LayoutStyle>>("expected");
        for (LayoutStyle style : kAllStyles)
            QTest::addRow("%s", qPrintable(rawValue(style))) << rawValue(style) << std::optional(style);
        const QStringList refused = {"DeepOcean", "deepocean", "MATRIX", "Solidsnake", " roseGold", "neutralGlass\n",
            "", "rose_gold"};
        for (const QString& raw : refused)
            QTest::addRow("refused '%s'", qPrintable(QString(raw).replace(u'\n', QStringLiteral("\\n"))))
                << raw << std::optional<LayoutStyle>();
    }
    void styleFromRawText()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<LayoutStyle>, expected);
        QCOMPARE(layoutStyleFromRaw(raw), expected);
    }

    void styleAccents_data()
    {
        QTest::addColumn<LayoutStyle>("style");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("button");
        QTest::addColumn<QColor>("folder");
        QTest::newRow("deepOcean") << LayoutStyle::deepOcean << systemBlue << systemBlue << systemYellow;
        QTest::newRow("liquidGlass") << LayoutStyle::liquidGlass << systemCyan << systemBlue << systemYellow;
        QTest::newRow("matrix") << LayoutStyle::matrix << systemGreen << matrixGreen << matrixGreen;
        QTest::newRow("solidSnake") << LayoutStyle::solidSnake << snake << systemBlue << systemYellow;
        QTest::newRow("roseGold") << LayoutStyle::roseGold << roseHighlightColor << roseHighlightColor
                                  << roseHighlightColor;
        QTest::newRow("neutralGlass") << LayoutStyle::neutralGlass << grey(0.72) << grey(0.72) << grey(0.72);
    }
    void styleAccents()
    {
        QFETCH(LayoutStyle, style);
        QFETCH(QColor, accent);
        QFETCH(QColor, button);
        QFETCH(QColor, folder);
        QCOMPARE(styleAccent(style), accent);
        QCOMPARE(styleButtonColor(style), button);
        QCOMPARE(projectFolderColor(style), folder);

        Theme theme(nullptr);
        theme.setLayoutStyle(style);
        QCOMPARE(theme.property("styleAccent").value<QColor>(), accent);
        QCOMPARE(theme.property("styleButtonColor").value<QColor>(), button);
        QCOMPARE(theme.property("projectFolderColor").value<QColor>(), folder);
    }

    void hexColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected"); // invalid: none
        const QColor violet(139, 92, 246);
        QTest::newRow("with number sign") << "#8B5CF6" << violet;
        QTest::newRow("without number sign") << "8B5CF6" << violet;
        QTest::newRow("lower case, spaces, newline") << "  #8b5cf6 \n" << violet;
        QTest::newRow("mixed case, tabs, CRLF") << "\t#0a0B0c\r\n" << QColor(10, 11, 12);
        QTest::newRow("black") << "000000" << QColor(0, 0, 0);
        QTest::newRow("white") << "#FFFFFF" << QColor(255, 255, 255);
        QTest::newRow("white lower") << "ffffff" << QColor(255, 255, 255);
        QTest::newRow("three digits") << "#FFF" << QColor();
        QTest::newRow("two number signs") << "##8B5CF6" << QColor();
        QTest::newRow("eight digits") << "#8B5CF6FF" << QColor();
        QTest::newRow("letter beyond F") << "8B5CG6" << QColor();
        QTest::newRow("leading plus") << "+8B5CF" << QColor();
        QTest::newRow("empty") << "" << QColor();
        QTest::newRow("only spaces") << "   " << QColor();
        QTest::newRow("only number sign") << "#" << QColor();
        QTest::newRow("space after number sign") << "# 8B5CF6" << QColor();
        QTest::newRow("space inside") << "8B 5CF6" << QColor();
        QTest::newRow("colour name") << "red" << QColor();
        QTest::newRow("0x prefix") << "0x8B5C" << QColor();
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٠١٢٣٤٥") << QColor();
        QTest::newRow("fullwidth letters") << QString::fromUtf8("ＦＦＦＦＦＦ") << QColor();
    }
    void hexColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const std::optional<QColor> parsed = colorFromHex(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(parsed->alpha(), 255);
        }
        // As QML calls it: an invalid colour stands for none.
        Theme theme(nullptr);
        QColor fromTheme;
        QVERIFY(QMetaObject::invokeMethod(&theme, "hexColor", Q_RETURN_ARG(QColor, fromTheme), Q_ARG(QString, text)));
        QCOMPARE(fromTheme, expected);
    }

    void tokenAliases_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("value");
        const auto row = [](const char* alias, const char* token, const QVariant& value) {
            QTest::newRow(alias) << QString::fromLatin1(alias) << QString::fromLatin1(token) << value;
        };
        row("danger", "error", systemRed);
        row("accentText", "accent", systemBlue);
        row("divider", "border", white(0.1));
        row("fieldBackground", "fill", white(0.1));
        row("selectionBackground", "fillStrong", white(0.15));
        row("touchedFresh", "recencyFresh", at(systemGreen, 0.9));
        row("touchedRecent", "recencyRecent", at(systemGreen, 0.6));
        row("touchedOlder", "recencyAging", white(0.4));
        row("touchedOld", "recencyOld", white(0.2));
        row("radiusS", "radiusSmall", 8.0);
        row("radiusM", "radiusMedium", 12.0);
        row("spacingSM", "spacingS", 8.0);
        row("spacingMD", "spacingM", 16.0);
        row("spacingXSmall", "spacingXS", 4.0);
        row("spacingSmall", "spacingS", 8.0);
        row("spacingMedium", "spacingM", 16.0);
        row("spacingLarge", "spacingL", 24.0);
        row("spacingXLarge", "spacingXL", 32.0);
    }
    void tokenAliases()
    {
        QFETCH(QString, alias);
        QFETCH(QString, token);
        QFETCH(QVariant, value);
        Theme theme(nullptr);
        const QMetaObject* meta = theme.metaObject();
        const QMetaProperty aliasProperty = meta->property(meta->indexOfProperty(qPrintable(alias)));
        QVERIFY(aliasProperty.isValid());
        QVERIFY(aliasProperty.isConstant());
        QCOMPARE(aliasProperty.read(&theme), value);
        QCOMPARE(theme.property(qPrintable(token)), value);
    }

    void derivedTokens()
    {
        QCOMPARE(tokens::codeBackground(), tokens::backgroundTertiary());
        QCOMPARE(tokens::codeBorder(), rgb(0.196, 0.22, 0.282, 0.5));
    }

    void textStyles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("weight");
        const auto row = [](const char* name, int size, QFont::Weight weight) {
            QTest::newRow(name) << QString::fromLatin1(name) << size << int(weight);
        };
        row("title", 22, QFont::Normal);
        row("title2", 17, QFont::Normal);
        row("title3", 15, QFont::Normal);
        row("headline", 13, QFont::DemiBold);
        row("body", 13, QFont::Normal);
        row("callout", 12, QFont::Normal);
        row("subheadline", 11, QFont::Normal);
        row("footnote", 10, QFont::Normal);
        row("caption", 10, QFont::Normal);
        row("caption2", 10, QFont::Normal);
        row("fontCaption", 10, QFont::Normal);
        row("fontHeadline", 17, QFont::DemiBold);
        row("fontBody", 13, QFont::Normal);
        row("fontCaptionEmphasized", 12, QFont::DemiBold);
        row("fontBodyMedium", 13, QFont::Medium);
        row("fontSubheadline", 15, QFont::DemiBold);
        row("fontSmallLabel", 11, QFont::DemiBold);
        row("fontCallout", 15, QFont::Normal);
    }
    void textStyles()
    {
        QFETCH(QString, name);
        QFETCH(int, pixelSize);
        QFETCH(int, weight);
        Theme theme(nullptr);
        const QMetaObject* meta = theme.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(qPrintable(name)));
        QVERIFY(property.isValid());
        QVERIFY(property.isConstant());
        const QFont font = property.read(&theme).value<QFont>();
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(int(font.weight()), weight);
    }

    // Under each style, the bright text of the panel's tree shows through an
    // overlay as a faint shape only, and the overlay's dimmest body text (white
    // at 0.7) stays readable right over it.
    void overlayBackdropHidesWhatLiesUnder()
    {
        Theme theme(nullptr);
        for (LayoutStyle style : kAllStyles) {
            theme.setLayoutStyle(style);
            const QColor backdrop = theme.property("overlayBackdrop").value<QColor>();
            QCOMPARE(backdrop, overlayBackdrop(style));
            const QColor panel = over(theme.panelBackground(), Qt::black);
            const QColor overPanel = over(backdrop, panel);
            const QColor overTreeText = over(backdrop, over(white(0.95), panel));
            const QByteArray where = QByteArray::number(int(style));
            QVERIFY2(contrast(overTreeText, overPanel) < 1.15, where);
            QVERIFY2(contrast(over(white(0.7), overTreeText), overTreeText) >= 4.5, where);
        }
    }

    // A see-through panel has no blur behind it: under each style its
    // secondary text stays readable whatever desktop lies under the tint.
    void panelTintKeepsTextReadableOverAnyDesktop()
    {
        const QList<QColor> desktops = {Qt::white, Qt::black, rgb(0.5, 0.5, 0.5), Qt::yellow, Qt::cyan, rgb(1, 0.8, 0.9)};
        Theme theme(nullptr);
        for (LayoutStyle style : kAllStyles) {
            theme.setLayoutStyle(style);
            const QColor tint = theme.property("panelTint").value<QColor>();
            QCOMPARE(tint, panelChrome(style).tint);
            for (const QColor& desktop : desktops) {
                const QColor panel = over(tint, desktop);
                const QByteArray where = QByteArray::number(int(style)) + " over " + desktop.name().toLatin1();
                QVERIFY2(contrast(over(theme.property("textSecondary").value<QColor>(), panel), panel) >= 4.5, where);
                QVERIFY2(contrast(over(theme.property("textPrimary").value<QColor>(), panel), panel) >= 4.5, where);
            }
        }
    }

    // Qt's own controls draw opaque fills under readable text in every style
    // and colour group; disabled text stays dimmer than enabled text.
    void controlPaletteIsReadable()
    {
        const QList<QPair<QPalette::ColorRole, QPalette::ColorRole>> pairs = {
            {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
            {QPalette::ButtonText, QPalette::Button}, {QPalette::ToolTipText, QPalette::ToolTipBase},
            {QPalette::Text, QPalette::AlternateBase}};
        for (LayoutStyle style : kAllStyles) {
            const QPalette palette = controlPalette(style);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                for (const auto& [text, fill] : pairs) {
                    const QByteArray where = QByteArray::number(int(style)) + " group " + QByteArray::number(int(group))
                        + " role " + QByteArray::number(int(text));
                    QCOMPARE(palette.color(group, fill).alpha(), 255);
                    QVERIFY2(luminance(palette.color(group, fill)) < 0.1, where);
                    QVERIFY2(contrast(palette.color(group, text), palette.color(group, fill)) >= 4.5, where);
                }
                QVERIFY(contrast(palette.color(group, QPalette::PlaceholderText), palette.color(group, QPalette::Base)) >= 3);
            }
            QVERIFY(luminance(palette.color(QPalette::Disabled, QPalette::Text))
                < luminance(palette.color(QPalette::Active, QPalette::Text)));
        }
    }

    void themeSwitchesStyleLive()
    {
        Theme theme(nullptr);
        QCOMPARE(theme.layoutStyle(), LayoutStyle::deepOcean);
        QSignalSpy changed(&theme, &Theme::layoutStyleChanged);
        for (LayoutStyle style : kAllStyles) {
            theme.setLayoutStyle(style);
            const StyleColors expected = stylePalette(style);
            QCOMPARE(theme.property("panelBackground").value<QColor>(), expected.panelBackground);
            QCOMPARE(theme.property("accentBorder").value<QColor>(), expected.accentBorder);
            QCOMPARE(theme.property("hasGlow").toBool(), expected.glowColor.has_value());
            QCOMPARE(theme.property("glowColor").value<QColor>(),
                expected.glowColor.value_or(QColor(Qt::transparent)));
            const QVariantList palette = theme.property("graphPalette").toList();
            QCOMPARE(palette.size(), kGraphPaletteSize);
            QCOMPARE(palette.last().value<QColor>(), expected.graphPalette.last());
        }
        // deepOcean is the start, so it alone did not change anything.
        QCOMPARE(changed.count(), kAllStyles.size() - 1);
        theme.setLayoutStyle(LayoutStyle::neutralGlass);
        QCOMPARE(changed.count(), kAllStyles.size() - 1);
        QCOMPARE(theme.property("graphPalette").toList().at(11).value<QColor>(), grey(0.85));
    }
};

VELMO_GUI_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
