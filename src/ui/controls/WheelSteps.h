#pragma once
// How far a list moves for a turn of the wheel: a mouse wheel's notch moves it
// by the desktop's wheel lines, a touchpad by the pixels it reports, and never
// past either end.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class WheelSteps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The pixels one line of a wheel turn moves a list.
    static constexpr qreal kLineHeight = 20;

    // Where a list at `from` goes for a wheel event with `angleDeltaY` eighths
    // of a degree (120 a notch, up is positive) or `pixelDeltaY` pixels (a
    // touchpad's, preferred when given), kept within `top` and `bottom`.
    Q_INVOKABLE static qreal scrolledTo(qreal from, qreal angleDeltaY, qreal pixelDeltaY, qreal top, qreal bottom);

    // Whether a list follows its newest row once a wheel glide has ended at
    // `endedAt`: the glide aimed at `aimedAt`, the end being `bottomAtStart`
    // when it began and `bottomNow` now. Rows that arrive during the glide
    // move the end; a glide that reached the end it aimed at still follows.
    Q_INVOKABLE static bool followsAfterGlide(qreal endedAt, qreal aimedAt, qreal bottomAtStart, qreal bottomNow);
};

} // namespace velmo
