#pragma once
// Qt's raster engine hands a fill of 96 spans or more (a span: a run of pixels in one
// row, or one pixel of a line) to its thread pool and waits until the pool has done it.
// A scroll bar's gradients and the lines along its length are such fills, some two
// dozen in the panes' first frame, and the waits for the pool's threads took more of
// that frame than anything else the program draws. A scroll bar drawn in bands of
// fewer pixels along its length keeps every fill on the painting thread, with the same
// pixels. Only at a device pixel ratio of 1: elsewhere a style's
// lines are filled as outlines, more spans to a row, and every band would lay the whole outline out
// again.

class QAbstractScrollArea;

namespace vexlora::ui {

// Pixels along a scroll bar in one band: fewer than the 96 spans that go to the pool.
inline constexpr int kScrollBarBandPixels = 64;

// Gives both scroll bars of `area` a style, owned by `area`, that draws them in bands,
// when the application's style is Fusion.
void drawScrollBarsInBands(QAbstractScrollArea& area);

} // namespace vexlora::ui
