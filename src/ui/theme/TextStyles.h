#pragma once
// The named text styles as fixed pixel sizes and weights. The sizes are the
// reference desktop platform's default text styles (body 13, callout 12,
// subheadline 11, footnote, caption and caption 2 10, headline 13 semibold,
// title 3 15, title 2 17, title 22), fixed here so that text does not follow
// the desktop's font settings and every machine lays views out alike.
#include "ui/theme/ThemeTokens.h"

#include <QFont>

namespace velmo {

struct TextStyle {
    int pixelSize;
    QFont::Weight weight;
};

namespace textStyles {

inline constexpr TextStyle title{22, QFont::Normal};
inline constexpr TextStyle title2{17, QFont::Normal};
inline constexpr TextStyle title3{15, QFont::Normal};
inline constexpr TextStyle headline{13, QFont::DemiBold};
inline constexpr TextStyle body{13, QFont::Normal};
inline constexpr TextStyle callout{12, QFont::Normal};
inline constexpr TextStyle subheadline{11, QFont::Normal};
inline constexpr TextStyle footnote{10, QFont::Normal};
inline constexpr TextStyle caption{10, QFont::Normal};
inline constexpr TextStyle caption2{10, QFont::Normal};

// The theme's named fonts, built on its font size tokens.
inline constexpr TextStyle fontCaption = caption;
inline constexpr TextStyle fontHeadline{tokens::fontSizeHeadline, QFont::DemiBold};
inline constexpr TextStyle fontBody{tokens::fontSizeBody, QFont::Normal};
inline constexpr TextStyle fontCaptionEmphasized{tokens::fontSizeCaption, QFont::DemiBold};
inline constexpr TextStyle fontBodyMedium{tokens::fontSizeBody, QFont::Medium};
inline constexpr TextStyle fontSubheadline{tokens::fontSizeCallout, QFont::DemiBold};
inline constexpr TextStyle fontSmallLabel{tokens::fontSizeSmall, QFont::DemiBold};
inline constexpr TextStyle fontCallout{tokens::fontSizeCallout, QFont::Normal};

} // namespace textStyles

// The application's default family at the style's size and weight.
QFont font(TextStyle style);

} // namespace velmo
