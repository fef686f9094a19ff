#pragma once

#include "settings/Geometry.h"

// The one linear mapping between rectangles that every hertz <-> pixel conversion uses,
// so that the marker, drawings, pictures, rulers and grids agree to the pixel.
// Converts point in place from the coordinate rectangle `from` to `to`.
void MapPoint(HzPoint& point, const Rect& from, const Rect& to);

// Canvas pixels of a frequency point for a canvas of w x h pixels showing viewArea.
HzPoint HzToPixel(HzPoint hz, const Rect& viewArea, int w, int h);
// Frequency point of a canvas pixel.
HzPoint PixelToHz(HzPoint pixel, const Rect& viewArea, int w, int h);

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
