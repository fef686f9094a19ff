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
