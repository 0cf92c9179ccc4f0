#include "onboarding/PanelLayoutMockupGeometry.h"

#include "ui/theme/StyleAccent.h"

#include <QVariantMap>

namespace velmo {

namespace {

constexpr double kMargin = 6;
constexpr double kCardInset = 3;
constexpr double kCardGap = 2;

bool validLayout(int layout) { return layout >= 0 && layout <= int(PanelLayout::spotlight); }
bool validStyle(int style) { return style >= 0 && style <= int(LayoutStyle::neutralGlass); }

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

MockupFrames headerMockupFrames(PanelLayout layout, double W, double H)
{
    const double w = W - 2 * kMargin;
    const double h = H - 2 * kMargin;
    switch (layout) {
    case PanelLayout::fullHeight:
        return {{kMargin, kMargin, 0.40 * w, h}, {W - kMargin - 0.25 * w, kMargin, 0.25 * w, h}};
    case PanelLayout::compact:
        return {{kMargin, H - kMargin - 0.78 * h, 0.40 * w, 0.78 * h},
                {W - kMargin - 0.25 * w, H - kMargin - 0.78 * h, 0.25 * w, 0.78 * h}};
    case PanelLayout::docked: {
        const double x0 = (W - (0.45 * w + 4 + 0.18 * w)) / 2;
        return {{x0, H - kMargin - 0.45 * h, 0.45 * w, 0.45 * h},
                {x0 + 0.45 * w + 4, H - kMargin - 0.55 * h, 0.18 * w, 0.55 * h}};
    }
    case PanelLayout::zen:
        return {{kMargin, kMargin, 0.64 * w, h}, {W - kMargin - 0.33 * w, kMargin, 0.33 * w, h}};
    case PanelLayout::spotlight:
        // The project panel has no size and lies beyond the right edge.
        return {{(W - 0.53 * w) / 2, (H - 0.33 * h) / 2, 0.53 * w, 0.33 * h}, {W + 10, 0, 0, 0}};
    }
    return {};
}

MockupFrames cardMockupFrames(PanelLayout layout, double W, double H)
{
    // Sizes are fractions of the whole frame; the stack sits inside a 3-point inset.
    struct Sizes { double cw, ch, pw, ph; };
    Sizes s{};
    switch (layout) {
    case PanelLayout::fullHeight: s = {0.45, 1.0, 0.30, 1.0}; break;
    case PanelLayout::compact: s = {0.45, 0.75, 0.30, 0.75}; break;
    case PanelLayout::docked: s = {0.40, 0.50, 0.25, 0.50}; break;
    case PanelLayout::zen: s = {0.60, 1.0, 0.30, 1.0}; break;
    case PanelLayout::spotlight: s = {0.55, 0.35, 0, 0}; break;
    }
    const QSizeF chat(s.cw * W, s.ch * H);
    const QSizeF project(s.pw * W, s.ph * H);
    const bool single = layout == PanelLayout::spotlight;
    const double stackWidth = single ? chat.width() : chat.width() + kCardGap + project.width();
    const double stackHeight = std::max(chat.height(), project.height());
    double x = kCardInset;
    double y = kCardInset;
    switch (layout) {
    case PanelLayout::fullHeight:
    case PanelLayout::zen: break;
    case PanelLayout::compact: y = H - kCardInset - stackHeight; break;
    case PanelLayout::docked:
        x = (W - stackWidth) / 2;
        y = H - kCardInset - stackHeight;
        break;
    case PanelLayout::spotlight:
        x = (W - stackWidth) / 2;
        y = (H - stackHeight) / 2;
        break;
    }
    // Panels are centred vertically within the stack.
    MockupFrames frames;
    frames.chat = QRectF(QPointF(x, y + (stackHeight - chat.height()) / 2), chat);
    if (!single)
        frames.project = QRectF(QPointF(x + chat.width() + kCardGap, y + (stackHeight - project.height()) / 2), project);
    return frames;
}

QColor mockupPanelColor(LayoutStyle style)
{
    return styleAccent(style);
}

QColor mockupOutlineColor(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return QColor::fromRgbF(1, 1, 1, 0.2f);
    case LayoutStyle::liquidGlass: return QColor::fromRgbF(1, 1, 1, 0.25f);
    case LayoutStyle::matrix: return QColor::fromRgbF(0, 1, 0.4f, 0.3f);
    case LayoutStyle::solidSnake: return withAlpha(styleAccent(style), 0.35);
    case LayoutStyle::roseGold: return withAlpha(styleAccent(style), 0.25);
    case LayoutStyle::neutralGlass: return QColor::fromRgbF(1, 1, 1, 0.15f);
    }
    return QColor::fromRgbF(1, 1, 1, 0.2f);
}

QVariantList PanelLayoutMockupGeometry::layoutOptions()
{
    const auto option = [](PanelLayout layout, const QString& label) {
        return QVariantMap{{QStringLiteral("layout"), int(layout)}, {QStringLiteral("label"), label}};
    };
    return {option(PanelLayout::fullHeight, QStringLiteral("Full Height")),
            option(PanelLayout::compact, QStringLiteral("Compact")),
            option(PanelLayout::docked, QStringLiteral("Docked")),
            option(PanelLayout::zen, QStringLiteral("Zen")),
            option(PanelLayout::spotlight, QStringLiteral("Spotlight"))};
}

QString PanelLayoutMockupGeometry::themeName(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return QStringLiteral("Deep Ocean");
    case LayoutStyle::liquidGlass: return QStringLiteral("Labradorite");
    case LayoutStyle::neutralGlass: return QStringLiteral("Smoky Quartz");
    case LayoutStyle::matrix: return QStringLiteral("Matrix");
    case LayoutStyle::roseGold: return QStringLiteral("Rose Gold");
    case LayoutStyle::solidSnake: return QStringLiteral("Solid Snake");
    }
    return {};
}

QVariantList PanelLayoutMockupGeometry::themeOptions()
{
    const auto option = [](LayoutStyle style, const QString& description) {
        return QVariantMap{{QStringLiteral("style"), int(style)},
                           {QStringLiteral("name"), themeName(style)},
                           {QStringLiteral("description"), description}};
    };
    // Solid Snake is known to the rows but not offered.
    return {option(LayoutStyle::deepOcean, QStringLiteral("Dark, opaque panels with the signature ocean depth palette.")),
            option(LayoutStyle::liquidGlass, QStringLiteral("Translucent panels that let your desktop show through with a frosted blur.")),
            option(LayoutStyle::neutralGlass, QStringLiteral("Maximum transparency with neutral tones. Almost invisible — pure glass.")),
            option(LayoutStyle::matrix, QStringLiteral("Neon green over a dark void.")),
            option(LayoutStyle::roseGold, QStringLiteral("Warm metallic rose-gold over deep surfaces. Subtle, clean, elegant."))};
}

QRectF PanelLayoutMockupGeometry::headerChat(int layout, double width, double height) const
{
    return validLayout(layout) ? headerMockupFrames(PanelLayout(layout), width, height).chat : QRectF();
}

QRectF PanelLayoutMockupGeometry::headerProject(int layout, double width, double height) const
{
    return validLayout(layout) ? headerMockupFrames(PanelLayout(layout), width, height).project : QRectF();
}

QRectF PanelLayoutMockupGeometry::cardChat(int layout, double width, double height) const
{
    return validLayout(layout) ? cardMockupFrames(PanelLayout(layout), width, height).chat : QRectF();
}

QRectF PanelLayoutMockupGeometry::cardProject(int layout, double width, double height) const
{
    return validLayout(layout) ? cardMockupFrames(PanelLayout(layout), width, height).project : QRectF();
}

QColor PanelLayoutMockupGeometry::accent(int style) const
{
    return styleAccent(validStyle(style) ? LayoutStyle(style) : LayoutStyle::deepOcean);
}

} // namespace velmo
