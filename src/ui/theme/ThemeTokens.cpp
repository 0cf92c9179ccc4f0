#include "ui/theme/ThemeTokens.h"

namespace velmo::tokens {

namespace {
QColor srgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
QColor rgb8(int r, int g, int b) { return QColor(r, g, b); }
} // namespace

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QColor systemBlue() { return rgb8(10, 132, 255); }
QColor systemCyan() { return rgb8(100, 210, 255); }
QColor systemGreen() { return rgb8(48, 209, 88); }
QColor systemOrange() { return rgb8(255, 159, 10); }
QColor systemRed() { return rgb8(255, 69, 58); }
QColor systemYellow() { return rgb8(255, 214, 10); }

QColor backgroundPrimary() { return srgb(0.078, 0.086, 0.118); }
QColor backgroundSecondary() { return srgb(0.118, 0.133, 0.188); }
QColor backgroundTertiary() { return srgb(0.145, 0.165, 0.22); }
QColor backgroundElevated() { return srgb(0.196, 0.22, 0.282); }
QColor accent() { return systemBlue(); }
QColor success() { return systemGreen(); }
QColor warning() { return systemOrange(); }
QColor error() { return systemRed(); }
QColor info() { return systemBlue(); }
QColor textPrimary() { return white(0.95); }
QColor textSecondary() { return white(0.7); }
QColor textTertiary() { return white(0.45); }

QColor codeBackground() { return backgroundTertiary(); }
QColor codeBorder() { return withOpacity(backgroundElevated(), 0.5); }
QColor codeText() { return textPrimary(); }
QColor interactive() { return accent(); }
QColor quoteBar() { return withOpacity(accent(), 0.6); }
QColor toolExecuting() { return info(); }
QColor toolCompleted() { return success(); }
QColor toolFailed() { return error(); }
QColor toolBackground() { return backgroundSecondary(); }
QColor questionAccent() { return accent(); }
QColor questionHighlight() { return withOpacity(accent(), 0.1); }
QColor questionBackground() { return backgroundSecondary(); }
QColor border() { return white(0.1); }
QColor borderStrong() { return white(0.2); }
QColor fill() { return white(0.1); }
QColor fillStrong() { return white(0.15); }
QColor recencyFresh() { return withOpacity(success(), 0.9); }
QColor recencyRecent() { return withOpacity(success(), 0.6); }
QColor recencyAging() { return white(0.4); }
QColor recencyOld() { return white(0.2); }

} // namespace velmo::tokens
