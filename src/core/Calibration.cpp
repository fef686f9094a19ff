/*
 * Pure functions that take a calibration from click to rectangle: a click becomes a relative
 * position, and two positions with their frequencies become edge values that are then written into
 * one axis. ComputeRescaleEdges divides by the distance between the points without calling the
 * closeness tests, so they must pass first.
 */
#include "core/Calibration.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t HighestEstimate = 5000;
constexpr float MinimumPointDistance = 0.02f;
constexpr int32_t MinimumFrequencyDistance = 10;

// Truncates toward zero; values beyond the 32-bit range saturate instead of being undefined.
int32_t TruncateToInt32(float v)
{
    if (std::isnan(v))
        return 0;
    // The largest float below 2^31, so whatever passes both range checks fits the cast.
    if (v >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

float RescaleRelative(int pos, int size)
{
    if (size <= 0)
        return 0.0f;
    return static_cast<float>(pos) / static_cast<float>(size);
}

int32_t RescaleEstimate(float r, int32_t nearEdge, int32_t farEdge)
{
    const float span = static_cast<float>(static_cast<int64_t>(farEdge) - nearEdge);
    // Edges may descend: r 0.25 between 2500 and 700 gives -450, hence 2050.
    const int64_t e = static_cast<int64_t>(TruncateToInt32(r * span)) + nearEdge;
    if (e <= LowestRescaleEstimate)
        return LowestRescaleEstimate;
    if (e >= HighestEstimate)
        return HighestEstimate;
    return static_cast<int32_t>(e);
}

bool RescalePointsTooClose(float r1, float r2)
{
    return std::fabs(r1 - r2) < MinimumPointDistance;
}

bool RescaleFrequenciesTooClose(int32_t f1, int32_t f2)
{
    return std::llabs(static_cast<int64_t>(f2) - f1) < MinimumFrequencyDistance;
}

RescaleEdges ComputeRescaleEdges(const RescaleRequest& request)
{
    const float d = static_cast<float>(static_cast<int64_t>(request.f2) - request.f1);
    const float q = request.r2 - request.r1;
    // Points 0.25 and 0.75 at 1000 and 2000 Hz give q 0.5 and d 1000, so the edges are 500 and
    // 2500.
    const float nearEdge = static_cast<float>(request.f1) - (request.r1 / q) * d;
    const float farEdge = static_cast<float>(request.f2) + ((1.0f - request.r2) / q) * d;
    return {TruncateToInt32(nearEdge), TruncateToInt32(farEdge)};
}

Rect ApplyRescaleEdges(Rect scale, CalibrationAxis axis, RescaleEdges edges)
{
    if (axis == CalibrationAxis::Horizontal) {
        scale.left = edges.nearEdge;
        scale.right = edges.farEdge;
    } else {
        scale.top = edges.nearEdge;
        scale.bottom = edges.farEdge;
    }
    return scale;
}
