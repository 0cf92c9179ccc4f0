#pragma once
// The rules the analysis and library views colour and size scores by.
#include "core/PanelLayout.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

namespace velmo {

enum class ScoreTone { error, warning, success };

// Gauge and bars: out-of-range scores take the nearer end; not-a-number is success.
ScoreTone hookScoreTone(double score);
// Similar-formula cards and library formula cards: the three bounds alone.
ScoreTone similarFormulaTone(double score);
ScoreTone libraryFormulaTone(double score);
// The score as printed and animated: within 0...10.
double clampedScore(double score);
// The arc's trim end and the bar's fill factor: within 0...1.
double scoreProgress(double score);

// The toolbar icon of the analysis panel and the library header icon.
QColor styleAccentColor(LayoutStyle style);
QColor libraryHeaderIconColor(LayoutStyle style);
// The two card headers' icon colour.
QColor sectionAccentColor(LayoutStyle style);
// How strongly both panels draw the style's panel background.
double panelBackgroundOpacity(LayoutStyle style);

// "Saved 3h ago".
QString savedRelativeText(const QDateTime& savedAt, const QDateTime& now);

// The library's three tabs; the raw value is the title.
enum class LibraryTab { formulas, posts, collections };
QString libraryTabRawValue(LibraryTab tab);
std::optional<LibraryTab> libraryTabFromRawValue(const QString& raw);

// The rules above for QML.
class ContentStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QColor hookScoreColor(double score) const;
    Q_INVOKABLE QColor formulaScoreColor(double score) const;
    Q_INVOKABLE double clamped(double score) const { return clampedScore(score); }
    Q_INVOKABLE double progress(double score) const { return scoreProgress(score); }
    Q_INVOKABLE QString format(double value, int decimals) const;
    Q_INVOKABLE QColor accent(velmo::LayoutStyle style) const { return styleAccentColor(style); }
    Q_INVOKABLE QColor sectionAccent(velmo::LayoutStyle style) const { return sectionAccentColor(style); }
    Q_INVOKABLE QColor libraryIcon(velmo::LayoutStyle style) const { return libraryHeaderIconColor(style); }
    Q_INVOKABLE double backgroundOpacity(velmo::LayoutStyle style) const { return panelBackgroundOpacity(style); }
};

QColor toneColor(ScoreTone tone);

} // namespace velmo
