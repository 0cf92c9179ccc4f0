#pragma once
// What a grab of a web view shows. The engine draws each frame opaque over
// the whole view (the browser's view keeps its opaque default background: a
// see-through one would fail every screenshot of a page with see-through
// colours), so see-through pixels mean the view still shows an older
// frame drawn at a smaller size; one colour all over means the page's content
// has not reached the view yet (or the page has none).
#include <QImage>

namespace velmo {

enum class FrameLook { partial, oneColour, content };

FrameLook frameLookOf(const QImage& image);

} // namespace velmo
