#pragma once
// The fixed design constants every view shares: colours, radii, spacings, icon
// and font sizes. The "system" colours are fixed values (the dark appearance's
// accent, green, orange, red and blue), so every machine draws the same.
#include <QColor>

namespace velmo::tokens {

QColor white(double opacity);
QColor withOpacity(QColor color, double opacity);

// The named system colours, as the dark appearance draws them.
QColor systemBlue();
QColor systemCyan();
QColor systemGreen();
QColor systemOrange();
QColor systemRed();
QColor systemYellow();

// Base colours.
QColor backgroundPrimary();
QColor backgroundSecondary();
QColor backgroundTertiary();
QColor backgroundElevated();
QColor accent();
QColor success();
QColor warning();
QColor error();
QColor info();
QColor textPrimary();
QColor textSecondary();
QColor textTertiary();

// Component colours.
QColor codeBackground();
QColor codeBorder();
QColor codeText();
QColor interactive();
QColor quoteBar();
QColor toolExecuting();
QColor toolCompleted();
QColor toolFailed();
QColor toolBackground();
QColor questionAccent();
QColor questionHighlight();
QColor questionBackground();
QColor border();
QColor borderStrong();
QColor fill();
QColor fillStrong();
QColor recencyFresh();
QColor recencyRecent();
QColor recencyAging();
QColor recencyOld();

// Sizes in pixels (points on the reference platform).
inline constexpr double radiusSmall = 8;
inline constexpr double radiusMedium = 12;
inline constexpr double radiusLarge = 16;
inline constexpr double iconMedium = 16;
inline constexpr double iconLarge = 20;
inline constexpr double spacingXS = 4;
inline constexpr double spacingS = 8;
inline constexpr double spacingM = 16;
inline constexpr double spacingL = 24;
inline constexpr double spacingXL = 32;

inline constexpr int fontSizeSmall = 11;
inline constexpr int fontSizeCaption = 12;
inline constexpr int fontSizeBody = 13;
inline constexpr int fontSizeCallout = 15;
inline constexpr int fontSizeHeadline = 17;
inline constexpr int fontSizeTitle = 24;

} // namespace velmo::tokens
