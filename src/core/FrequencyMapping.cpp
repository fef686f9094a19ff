#include "core/FrequencyMapping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

// low + trunc( float(p - low) * float(toSpan) / float(fromSpan) ), with the product and the
// quotient in double and the quotient rounded to float before truncation.
int32_t MapCoordinate(int32_t p, int32_t fromLow, int32_t fromHigh, int32_t toLow, int32_t toHigh)
{
    // Differences in 64 bits: a far-off calibration rectangle must not overflow.
    const double offset = static_cast<float>(int64_t{p} - fromLow);
    const double toSpan = static_cast<float>(int64_t{toHigh} - toLow);
    const double fromSpan = static_cast<float>(int64_t{fromHigh} - fromLow);
    const float quotient = static_cast<float>(offset * toSpan / fromSpan);
    // Results far outside any canvas saturate, leaving room for callers to subtract two
    // of them without overflow; within that range the value is exact.
    constexpr double Limit = 1 << 30;
    const double mapped = std::clamp(static_cast<double>(toLow) + std::trunc(static_cast<double>(quotient)), -Limit, Limit);
    return static_cast<int32_t>(mapped);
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

PointF MapPointF(PointF point, const RectF& from, const RectF& to)
{
    return {to.left + (point.x - from.left) * (to.right - to.left) / (from.right - from.left),
            to.top + (point.y - from.top) * (to.bottom - to.top) / (from.bottom - from.top)};
}

ScaleSpec MakeScaleSpec(float s)
{
    // A zero or non-finite zoom (a degenerate canvas) would never reach 0.8; stop m at 10^9
    // so the loop ends and the steps stay inside 32 bits.
    int32_t m = 1;
    if (std::fabs(s) < 0.8f) {
        while (std::fabs(static_cast<float>(s * static_cast<float>(m))) < 0.8f && m < 1000000000)
            m *= 10;
    }
    const float v = std::fabs(static_cast<float>(s * static_cast<float>(m)));

    ScaleSpec spec;
    if (v < 1.9f) {
        spec.tickStep = 5; spec.midStep = 10; spec.labelStep = 50;
    } else if (v < 4.0f) {
        spec.tickStep = 2; spec.midStep = 10; spec.labelStep = 20;
    } else {
        spec.tickStep = 1; spec.midStep = 5; spec.labelStep = 10;
    }
    if (v < 1.2f) {
        spec.gridStep = 200; spec.fineGridStep = 50;
    } else if (v < 2.8f) {
        spec.gridStep = 100; spec.fineGridStep = 20;
    } else if (v < 5.7f) {
        spec.gridStep = 50; spec.fineGridStep = 10;
    } else {
        spec.gridStep = 20; spec.fineGridStep = 5;
    }
    const int64_t factor = static_cast<int64_t>(m) * (s < 0 ? -1 : 1);
    for (int32_t* step : {&spec.tickStep, &spec.midStep, &spec.labelStep, &spec.gridStep, &spec.fineGridStep})
        *step = static_cast<int32_t>(std::clamp<int64_t>(*step * factor, INT32_MIN, INT32_MAX));
    spec.pixelsPerHz = s;
    return spec;
}

ScaleSpec MakeXScale(const Rect& viewArea, int w)
{
    return MakeScaleSpec(static_cast<float>(w) / static_cast<float>(viewArea.right - viewArea.left));
}

ScaleSpec MakeYScale(const Rect& viewArea, int h)
{
    return MakeScaleSpec(static_cast<float>(h) / static_cast<float>(viewArea.bottom - viewArea.top));
}

std::vector<RulerTick> RulerTicks(int32_t low, int32_t high, const ScaleSpec& scale)
{
    std::vector<RulerTick> ticks;
    const float s = scale.pixelsPerHz;
    const int32_t t = scale.tickStep;
    if (t == 0 || scale.midStep == 0 || scale.labelStep == 0 || !std::isfinite(s))
        return ticks;
    const bool rising = s >= 0;
    // A step whose sign disagrees with the axis direction would never reach the far edge.
    if ((t > 0) != (high > low) && high != low)
        return ticks;
    const int32_t label = std::abs(scale.labelStep);
    const int32_t mid = std::abs(scale.midStep);
    // 64-bit so that stepping past an edge near the 32-bit limits cannot wrap.
    for (int64_t f = static_cast<int64_t>(t) * (low / t + (rising ? 1 : 0));
         rising ? f < high : f > high; f += t) {
        RulerTick tick;
        tick.hz = static_cast<int32_t>(f);
        tick.position = static_cast<int32_t>(static_cast<float>(s * static_cast<float>(f - low)));
        if (f % label == 0) {
            tick.length = 12;
            tick.labelled = true;
        } else if (f % mid == 0) {
            tick.length = 10;
        } else {
            tick.length = 6;
        }
        ticks.push_back(tick);
    }
    return ticks;
}

int32_t LongestTick(const std::vector<RulerTick>& ticks)
{
    int32_t longest = 0;
    for (const RulerTick& tick : ticks)
        longest = std::max(longest, tick.length);
    return longest;
}
