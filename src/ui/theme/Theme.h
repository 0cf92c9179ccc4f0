#pragma once
// The theme as QML sees it: one singleton with the fixed tokens as constants
// and the current layout style's colours, which change when the style does.
// The app sets the style from its settings; tests set it directly.
#include "core/PanelLayout.h"
#include "ui/theme/StylePalette.h"
#include "ui/theme/TextStyles.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmo {

class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor backgroundPrimary MEMBER m_backgroundPrimary CONSTANT)
    Q_PROPERTY(QColor backgroundSecondary MEMBER m_backgroundSecondary CONSTANT)
    Q_PROPERTY(QColor backgroundTertiary MEMBER m_backgroundTertiary CONSTANT)
    Q_PROPERTY(QColor backgroundElevated MEMBER m_backgroundElevated CONSTANT)
    Q_PROPERTY(QColor accent MEMBER m_accent CONSTANT)
    Q_PROPERTY(QColor success MEMBER m_success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER m_warning CONSTANT)
    Q_PROPERTY(QColor error MEMBER m_error CONSTANT)
    Q_PROPERTY(QColor info MEMBER m_info CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER m_textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER m_textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary MEMBER m_textTertiary CONSTANT)
    Q_PROPERTY(QColor codeBackground MEMBER m_codeBackground CONSTANT)
    Q_PROPERTY(QColor codeBorder MEMBER m_codeBorder CONSTANT)
    Q_PROPERTY(QColor codeText MEMBER m_codeText CONSTANT)
    Q_PROPERTY(QColor interactive MEMBER m_interactive CONSTANT)
    Q_PROPERTY(QColor quoteBar MEMBER m_quoteBar CONSTANT)
    Q_PROPERTY(QColor toolExecuting MEMBER m_toolExecuting CONSTANT)
    Q_PROPERTY(QColor toolCompleted MEMBER m_toolCompleted CONSTANT)
    Q_PROPERTY(QColor toolFailed MEMBER m_toolFailed CONSTANT)
    Q_PROPERTY(QColor toolBackground MEMBER m_toolBackground CONSTANT)
    Q_PROPERTY(QColor questionAccent MEMBER m_questionAccent CONSTANT)
    Q_PROPERTY(QColor questionHighlight MEMBER m_questionHighlight CONSTANT)
    Q_PROPERTY(QColor questionBackground MEMBER m_questionBackground CONSTANT)
    Q_PROPERTY(QColor border MEMBER m_border CONSTANT)
    Q_PROPERTY(QColor borderStrong MEMBER m_borderStrong CONSTANT)
    Q_PROPERTY(QColor fill MEMBER m_fill CONSTANT)
    Q_PROPERTY(QColor fillStrong MEMBER m_fillStrong CONSTANT)
    Q_PROPERTY(QColor recencyFresh MEMBER m_recencyFresh CONSTANT)
    Q_PROPERTY(QColor recencyRecent MEMBER m_recencyRecent CONSTANT)
    Q_PROPERTY(QColor recencyAging MEMBER m_recencyAging CONSTANT)
    Q_PROPERTY(QColor recencyOld MEMBER m_recencyOld CONSTANT)
    Q_PROPERTY(double radiusSmall MEMBER m_radiusSmall CONSTANT)
    Q_PROPERTY(double radiusMedium MEMBER m_radiusMedium CONSTANT)
    Q_PROPERTY(double radiusLarge MEMBER m_radiusLarge CONSTANT)
    Q_PROPERTY(double iconMedium MEMBER m_iconMedium CONSTANT)
    Q_PROPERTY(double iconLarge MEMBER m_iconLarge CONSTANT)
    Q_PROPERTY(double spacingXS MEMBER m_spacingXS CONSTANT)
    Q_PROPERTY(double spacingS MEMBER m_spacingS CONSTANT)
    Q_PROPERTY(double spacingM MEMBER m_spacingM CONSTANT)
    Q_PROPERTY(double spacingL MEMBER m_spacingL CONSTANT)
    Q_PROPERTY(double spacingXL MEMBER m_spacingXL CONSTANT)
    Q_PROPERTY(int fontSizeSmall MEMBER m_fontSizeSmall CONSTANT)
    Q_PROPERTY(int fontSizeCaption MEMBER m_fontSizeCaption CONSTANT)
    Q_PROPERTY(int fontSizeBody MEMBER m_fontSizeBody CONSTANT)
    Q_PROPERTY(int fontSizeCallout MEMBER m_fontSizeCallout CONSTANT)
    Q_PROPERTY(int fontSizeHeadline MEMBER m_fontSizeHeadline CONSTANT)
    Q_PROPERTY(int fontSizeTitle MEMBER m_fontSizeTitle CONSTANT)
    // Other names some views use for the same tokens; they read the same members.
    Q_PROPERTY(QColor danger MEMBER m_error CONSTANT)
    Q_PROPERTY(QColor accentText MEMBER m_accent CONSTANT)
    Q_PROPERTY(QColor divider MEMBER m_border CONSTANT)
    Q_PROPERTY(QColor fieldBackground MEMBER m_fill CONSTANT)
    Q_PROPERTY(QColor selectionBackground MEMBER m_fillStrong CONSTANT)
    Q_PROPERTY(QColor touchedFresh MEMBER m_recencyFresh CONSTANT)
    Q_PROPERTY(QColor touchedRecent MEMBER m_recencyRecent CONSTANT)
    Q_PROPERTY(QColor touchedOlder MEMBER m_recencyAging CONSTANT)
    Q_PROPERTY(QColor touchedOld MEMBER m_recencyOld CONSTANT)
    Q_PROPERTY(double radiusS MEMBER m_radiusSmall CONSTANT)
    Q_PROPERTY(double radiusM MEMBER m_radiusMedium CONSTANT)
    Q_PROPERTY(double spacingSM MEMBER m_spacingS CONSTANT)
    Q_PROPERTY(double spacingMD MEMBER m_spacingM CONSTANT)
    Q_PROPERTY(double spacingXSmall MEMBER m_spacingXS CONSTANT)
    Q_PROPERTY(double spacingSmall MEMBER m_spacingS CONSTANT)
    Q_PROPERTY(double spacingMedium MEMBER m_spacingM CONSTANT)
    Q_PROPERTY(double spacingLarge MEMBER m_spacingL CONSTANT)
    Q_PROPERTY(double spacingXLarge MEMBER m_spacingXL CONSTANT)
    // The text styles and named fonts (see TextStyles.h).
    Q_PROPERTY(QFont title READ title CONSTANT)
    Q_PROPERTY(QFont title2 READ title2 CONSTANT)
    Q_PROPERTY(QFont title3 READ title3 CONSTANT)
    Q_PROPERTY(QFont headline READ headline CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont callout READ callout CONSTANT)
    Q_PROPERTY(QFont subheadline READ subheadline CONSTANT)
    Q_PROPERTY(QFont footnote READ footnote CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont caption2 READ caption2 CONSTANT)
    Q_PROPERTY(QFont fontCaption READ fontCaption CONSTANT)
    Q_PROPERTY(QFont fontHeadline READ fontHeadline CONSTANT)
    Q_PROPERTY(QFont fontBody READ fontBody CONSTANT)
    Q_PROPERTY(QFont fontCaptionEmphasized READ fontCaptionEmphasized CONSTANT)
    Q_PROPERTY(QFont fontBodyMedium READ fontBodyMedium CONSTANT)
    Q_PROPERTY(QFont fontSubheadline READ fontSubheadline CONSTANT)
    Q_PROPERTY(QFont fontSmallLabel READ fontSmallLabel CONSTANT)
    Q_PROPERTY(QFont fontCallout READ fontCallout CONSTANT)
    // The current style's colours.
    Q_PROPERTY(QColor panelBackground READ panelBackground NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor surfaceBackground READ surfaceBackground NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor elevatedBackground READ elevatedBackground NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor cardBackground READ cardBackground NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor subtleBorder READ subtleBorder NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor accentBorder READ accentBorder NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor tintColor READ tintColor NOTIFY layoutStyleChanged)
    // Transparent for styles without a glow; hasGlow tells them apart.
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY layoutStyleChanged)
    Q_PROPERTY(bool hasGlow READ hasGlow NOTIFY layoutStyleChanged)
    Q_PROPERTY(QVariantList graphPalette READ graphPalette NOTIFY layoutStyleChanged)
    // The style's own colours for views that tint by style (see StyleAccent.h).
    Q_PROPERTY(QColor styleAccent READ styleAccent NOTIFY layoutStyleChanged)
    // The floating panels' frame in the current style: tint layer, border and glow.
    Q_PROPERTY(QColor panelTint READ panelTint NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor panelBorder READ panelBorder NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor panelGlow READ panelGlow NOTIFY layoutStyleChanged)
    // What an overlay over a panel's content lies on.
    Q_PROPERTY(QColor overlayBackdrop READ overlayBackdrop NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor styleButtonColor READ styleButtonColor NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor projectFolderColor READ projectFolderColor NOTIFY layoutStyleChanged)

public:
    // No default constructor: QML would make each engine a theme of its own
    // with it, and not ask create() for the one the app sets.
    explicit Theme(QObject* parent);

    // The one theme of the process, shared by every QML engine.
    static Theme* instance();
    static Theme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    LayoutStyle layoutStyle() const { return m_layoutStyle; }
    void setLayoutStyle(LayoutStyle style);
    const StyleColors& styleColors() const { return m_style; }

    QColor panelBackground() const { return m_style.panelBackground; }
    QColor surfaceBackground() const { return m_style.surfaceBackground; }
    QColor elevatedBackground() const { return m_style.elevatedBackground; }
    QColor cardBackground() const { return m_style.cardBackground; }
    QColor cardBorder() const { return m_style.cardBorder; }
    QColor subtleBorder() const { return m_style.subtleBorder; }
    QColor accentBorder() const { return m_style.accentBorder; }
    QColor tintColor() const { return m_style.tintColor; }
    QColor glowColor() const { return m_style.glowColor.value_or(QColor(Qt::transparent)); }
    bool hasGlow() const { return m_style.glowColor.has_value(); }
    QVariantList graphPalette() const;
    QColor styleAccent() const;
    QColor panelTint() const;
    QColor panelBorder() const;
    QColor panelGlow() const;
    QColor overlayBackdrop() const;
    QColor styleButtonColor() const;
    QColor projectFolderColor() const;

    QFont title() const { return font(textStyles::title); }
    QFont title2() const { return font(textStyles::title2); }
    QFont title3() const { return font(textStyles::title3); }
    QFont headline() const { return font(textStyles::headline); }
    QFont body() const { return font(textStyles::body); }
    QFont callout() const { return font(textStyles::callout); }
    QFont subheadline() const { return font(textStyles::subheadline); }
    QFont footnote() const { return font(textStyles::footnote); }
    QFont caption() const { return font(textStyles::caption); }
    QFont caption2() const { return font(textStyles::caption2); }
    QFont fontCaption() const { return font(textStyles::fontCaption); }
    QFont fontHeadline() const { return font(textStyles::fontHeadline); }
    QFont fontBody() const { return font(textStyles::fontBody); }
    QFont fontCaptionEmphasized() const { return font(textStyles::fontCaptionEmphasized); }
    QFont fontBodyMedium() const { return font(textStyles::fontBodyMedium); }
    QFont fontSubheadline() const { return font(textStyles::fontSubheadline); }
    QFont fontSmallLabel() const { return font(textStyles::fontSmallLabel); }
    QFont fontCallout() const { return font(textStyles::fontCallout); }

    // The colour of a six-digit hex text; an invalid colour when it is not one.
    Q_INVOKABLE QColor hexColor(const QString& text) const;

    // The icon image of `name` in `color`. Built here rather than by adding a
    // colour to a text in a binding: the engine's conversion of a colour to
    // text, run in bindings of rows being made and freed, has crashed the app.
    Q_INVOKABLE QString iconSource(const QString& name, const QColor& color) const;

signals:
    void layoutStyleChanged();

private:
    LayoutStyle m_layoutStyle = LayoutStyle::deepOcean;
    StyleColors m_style;
    QColor m_backgroundPrimary;
    QColor m_backgroundSecondary;
    QColor m_backgroundTertiary;
    QColor m_backgroundElevated;
    QColor m_accent;
    QColor m_success;
    QColor m_warning;
    QColor m_error;
    QColor m_info;
    QColor m_textPrimary;
    QColor m_textSecondary;
    QColor m_textTertiary;
    QColor m_codeBackground;
    QColor m_codeBorder;
    QColor m_codeText;
    QColor m_interactive;
    QColor m_quoteBar;
    QColor m_toolExecuting;
    QColor m_toolCompleted;
    QColor m_toolFailed;
    QColor m_toolBackground;
    QColor m_questionAccent;
    QColor m_questionHighlight;
    QColor m_questionBackground;
    QColor m_border;
    QColor m_borderStrong;
    QColor m_fill;
    QColor m_fillStrong;
    QColor m_recencyFresh;
    QColor m_recencyRecent;
    QColor m_recencyAging;
    QColor m_recencyOld;
    double m_radiusSmall;
    double m_radiusMedium;
    double m_radiusLarge;
    double m_iconMedium;
    double m_iconLarge;
    double m_spacingXS;
    double m_spacingS;
    double m_spacingM;
    double m_spacingL;
    double m_spacingXL;
    int m_fontSizeSmall;
    int m_fontSizeCaption;
    int m_fontSizeBody;
    int m_fontSizeCallout;
    int m_fontSizeHeadline;
    int m_fontSizeTitle;
};

} // namespace velmo
