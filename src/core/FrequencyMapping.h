#pragma once

#include "core/Geometry.h"

#include <cstdint>
#include <vector>

// The one linear mapping between rectangles that every hertz <-> pixel conversion uses,
// so that the marker, drawings, pictures, rulers and grids agree to the pixel.
// Converts point in place from the coordinate rectangle `from` to `to`.
void MapPoint(HzPoint& point, const Rect& from, const Rect& to);

// Canvas pixels of a frequency point for a canvas of w x h pixels showing viewArea.
HzPoint HzToPixel(HzPoint hz, const Rect& viewArea, int w, int h);
// Frequency point of a canvas pixel.
HzPoint PixelToHz(HzPoint pixel, const Rect& viewArea, int w, int h);

// The same linear mapping without its truncation, for what is drawn smooth (the targets'
// ellipses) or placed from a picture's own pixels: to.low + (p - from.low) * toSpan / fromSpan
// along each axis, in double.
struct PointF {
    double x = 0;
    double y = 0;
};
struct RectF {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
constexpr RectF ToRectF(const Rect& r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }
PointF MapPointF(PointF point, const RectF& from, const RectF& to);

// Tick and grid spacings of one axis, derived from the zoom. Every step carries the sign
// of pixelsPerHz.
struct ScaleSpec {
    float pixelsPerHz = 0.0f;
    int32_t labelStep = 0;
    int32_t midStep = 0;
    int32_t tickStep = 0;
    int32_t fineGridStep = 0;
    int32_t gridStep = 0;
};

ScaleSpec MakeScaleSpec(float pixelsPerHz);

// Specs of the two axes of a w x h canvas showing viewArea.
ScaleSpec MakeXScale(const Rect& viewArea, int w);
ScaleSpec MakeYScale(const Rect& viewArea, int h);

// One tick of a ruler: its pixel offset from the canvas edge at `low`, its length and
// whether it carries the label "%d" of hz.
struct RulerTick {
    int32_t hz = 0;
    int32_t position = 0;
    int32_t length = 0;
    bool labelled = false;

    friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

// Ticks along one axis from the edge frequency `low` (left or top of the view area) towards
// `high`, spaced by scale.tickStep. On a falling axis a tick on the `low` edge is drawn, on a
// rising one it is not; the far edge never gets one.
std::vector<RulerTick> RulerTicks(int32_t low, int32_t high, const ScaleSpec& scale);

// How far the longest of the ticks reaches into its ruler; 0 without ticks.
int32_t LongestTick(const std::vector<RulerTick>& ticks);
