#include "chart/FrequencyMapping.h"

namespace {

// low + trunc( float(p - low) * float(toSpan) / float(fromSpan) ), with the product and the
// quotient in double and the quotient rounded to float before truncation.
int32_t MapCoordinate(int32_t p, int32_t fromLow, int32_t fromHigh, int32_t toLow, int32_t toHigh)
{
    const double offset = static_cast<float>(p - fromLow);
    const double toSpan = static_cast<float>(toHigh - toLow);
    const double fromSpan = static_cast<float>(fromHigh - fromLow);
    const float quotient = static_cast<float>(offset * toSpan / fromSpan);
    return toLow + static_cast<int32_t>(quotient);
}

} // namespace

void MapPoint(HzPoint& point, const Rect& from, const Rect& to)
{
    point.x = MapCoordinate(point.x, from.left, from.right, to.left, to.right);
    point.y = MapCoordinate(point.y, from.top, from.bottom, to.top, to.bottom);
}

HzPoint HzToPixel(HzPoint hz, const Rect& viewArea, int w, int h)
{
    MapPoint(hz, viewArea, Rect{0, 0, w, h});
    return hz;
}

HzPoint PixelToHz(HzPoint pixel, const Rect& viewArea, int w, int h)
{
    MapPoint(pixel, Rect{0, 0, w, h}, viewArea);
    return pixel;
}
