#include "ui/theme/Theme.h"

#include "ui/theme/PanelChrome.h"
#include "ui/theme/HexColor.h"
#include "ui/theme/IconImageProvider.h"
#include "ui/theme/StyleAccent.h"
#include "ui/theme/ThemeTokens.h"

#include <QQmlEngine>

namespace velmo {

Theme::Theme(QObject* parent)
    : QObject(parent), m_style(stylePalette(LayoutStyle::deepOcean))
    , m_backgroundPrimary(tokens::backgroundPrimary())
    , m_backgroundSecondary(tokens::backgroundSecondary())
    , m_backgroundTertiary(tokens::backgroundTertiary())
    , m_backgroundElevated(tokens::backgroundElevated())
    , m_accent(tokens::accent())
    , m_success(tokens::success())
    , m_warning(tokens::warning())
    , m_error(tokens::error())
    , m_info(tokens::info())
    , m_textPrimary(tokens::textPrimary())
    , m_textSecondary(tokens::textSecondary())
    , m_textTertiary(tokens::textTertiary())
    , m_codeBackground(tokens::codeBackground())
    , m_codeBorder(tokens::codeBorder())
    , m_codeText(tokens::codeText())
    , m_interactive(tokens::interactive())
    , m_quoteBar(tokens::quoteBar())
    , m_toolExecuting(tokens::toolExecuting())
    , m_toolCompleted(tokens::toolCompleted())
    , m_toolFailed(tokens::toolFailed())
    , m_toolBackground(tokens::toolBackground())
    , m_questionAccent(tokens::questionAccent())
    , m_questionHighlight(tokens::questionHighlight())
    , m_questionBackground(tokens::questionBackground())
    , m_border(tokens::border())
    , m_borderStrong(tokens::borderStrong())
    , m_fill(tokens::fill())
    , m_fillStrong(tokens::fillStrong())
    , m_recencyFresh(tokens::recencyFresh())
    , m_recencyRecent(tokens::recencyRecent())
    , m_recencyAging(tokens::recencyAging())
    , m_recencyOld(tokens::recencyOld())
    , m_radiusSmall(tokens::radiusSmall)
    , m_radiusMedium(tokens::radiusMedium)
    , m_radiusLarge(tokens::radiusLarge)
    , m_iconMedium(tokens::iconMedium)
    , m_iconLarge(tokens::iconLarge)
    , m_spacingXS(tokens::spacingXS)
    , m_spacingS(tokens::spacingS)
    , m_spacingM(tokens::spacingM)
    , m_spacingL(tokens::spacingL)
    , m_spacingXL(tokens::spacingXL)
    , m_fontSizeSmall(tokens::fontSizeSmall)
    , m_fontSizeCaption(tokens::fontSizeCaption)
    , m_fontSizeBody(tokens::fontSizeBody)
    , m_fontSizeCallout(tokens::fontSizeCallout)
    , m_fontSizeHeadline(tokens::fontSizeHeadline)
    , m_fontSizeTitle(tokens::fontSizeTitle)
{
}

Theme* Theme::instance()
{
    static Theme* theme = new Theme(nullptr);
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Theme* theme = instance();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

void Theme::setLayoutStyle(LayoutStyle style)
{
    if (style == m_layoutStyle)
        return;
    m_layoutStyle = style;
    m_style = stylePalette(style);
    emit layoutStyleChanged();
}

QVariantList Theme::graphPalette() const
{
    QVariantList colors;
    for (const QColor& color : m_style.graphPalette)
        colors.append(color);
    return colors;
}

QColor Theme::styleAccent() const { return velmo::styleAccent(m_layoutStyle); }
QColor Theme::panelTint() const { return panelChrome(m_layoutStyle).tint; }
QColor Theme::panelBorder() const { return panelChrome(m_layoutStyle).border; }
QColor Theme::panelGlow() const { return panelChrome(m_layoutStyle).glow; }
QColor Theme::overlayBackdrop() const { return velmo::overlayBackdrop(m_layoutStyle); }
QColor Theme::styleButtonColor() const { return velmo::styleButtonColor(m_layoutStyle); }
QColor Theme::projectFolderColor() const { return velmo::projectFolderColor(m_layoutStyle); }

QColor Theme::hexColor(const QString& text) const
{
    return colorFromHex(text).value_or(QColor());
}

QString Theme::iconSource(const QString& name, const QColor& color) const
{
    return velmo::iconSource(name, color);
}

} // namespace velmo
