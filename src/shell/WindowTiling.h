#pragma once
// The geometry of fitting another application's window beside the panels:
// which screen half a window covers and the strip it should take instead.
// Everything is in Qt's top-left screen coordinates, in logical points; the
// X11 side converts once when it reads or writes a window.
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace velmo {

enum class SnapSide { left, right };

// How far two frames may differ in each of x, y, width and height and still match.
inline constexpr double kFrameTolerance = 6.0;

// Within the tolerance in x, y, width and height (inclusive).
bool framesMatch(const QRectF& a, const QRectF& b);
// The half of the visible frame the window covers, the left half tested first.
std::optional<SnapSide> snapSide(const QRectF& frame, const QRectF& visible);
// The strip between the screen edge on that side and the outermost panel
// reaching into that half, full visible height; none when there is no room.
std::optional<QRectF> targetFrame(SnapSide side, const QRectF& visible, const QList<QRectF>& panels);
// "(x:12 y:0 w:640 h:1080)".
QString describeFrame(const QRectF& frame);
QString snapSideName(SnapSide side);

} // namespace velmo
