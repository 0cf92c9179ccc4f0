#pragma once
// Where the miniature chat and project panels sit in a drawing of a panel
// layout: the setup header's large mockup and the layout cards' small one.
// The views only place rectangles at these frames.
#include "core/PanelLayout.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmo {

struct MockupFrames {
    QRectF chat;
    QRectF project;
};

// The header mockup inside a W × H view with a 6-point margin.
MockupFrames headerMockupFrames(PanelLayout layout, double width, double height);
// The layout card's drawing inside a W × H frame, inset by 3, panels 2 apart.
// A layout with one panel leaves `project` empty.
MockupFrames cardMockupFrames(PanelLayout layout, double width, double height);

// The header mockup's colours per theme.
QColor mockupPanelColor(LayoutStyle style);
QColor mockupOutlineColor(LayoutStyle style);

class PanelLayoutMockupGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // {layout, label} of the five layouts, in their order.
    Q_PROPERTY(QVariantList layoutOptions READ layoutOptions CONSTANT)
    // {style, name, description} of the five offered themes (not solidSnake).
    Q_PROPERTY(QVariantList themeOptions READ themeOptions CONSTANT)

public:
    using QObject::QObject;
    static QVariantList layoutOptions();
    static QVariantList themeOptions();
    static QString themeName(LayoutStyle style);

    Q_INVOKABLE QRectF headerChat(int layout, double width, double height) const;
    Q_INVOKABLE QRectF headerProject(int layout, double width, double height) const;
    Q_INVOKABLE QRectF cardChat(int layout, double width, double height) const;
    Q_INVOKABLE QRectF cardProject(int layout, double width, double height) const;
    Q_INVOKABLE QColor accent(int style) const;
    Q_INVOKABLE QColor panelColor(int style) const { return mockupPanelColor(LayoutStyle(style)); }
    Q_INVOKABLE QColor outlineColor(int style) const { return mockupOutlineColor(LayoutStyle(style)); }
};

} // namespace velmo
