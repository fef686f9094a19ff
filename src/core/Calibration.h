#pragma once

#include "core/Geometry.h"

#include <cstdint>

// Calibrating a user picture along one axis: two points clicked on it and the frequencies
// typed for them give the frequencies at the picture's edges. Single precision, as the
// stored calibrations expect.

// The axis being calibrated, and with it the pair of edges set.
enum class CalibrationAxis : uint8_t {
    Horizontal = 0, // left and right edges
    Vertical = 1,   // top and bottom edges
};

// The five steps of the calibration, in order.
enum class CalibrationStep : int {
    FirstPoint = 1,
    FirstFrequency,
    SecondPoint,
    SecondFrequency,
    Confirm,
};

// What the calibration is asked to do and what the user gave it so far.
struct RescaleRequest {
    CalibrationAxis axis = CalibrationAxis::Horizontal;
    float r1 = 0.0f;    // relative positions of the two points along the axis, 0 at the near edge
    float r2 = 0.0f;
    int32_t f1 = 0;     // frequencies typed for them, in Hz
    int32_t f2 = 0;
    int32_t index = 0;  // user picture 0 to 2
};

// Relative position of a click: pos / size.
float RescaleRelative(int pos, int size);
// The frequency proposed for a click at r between the picture's current edges, limited to
// 100..5000 Hz. It only fills the field; the user may type any value.
int32_t RescaleEstimate(float r, int32_t nearEdge, int32_t farEdge);
// The lowest value RescaleEstimate proposes.
inline constexpr int32_t LowestRescaleEstimate = 100;
// The two points must lie at least 0.02 of the canvas apart along the axis.
bool RescalePointsTooClose(float r1, float r2);
// The two frequencies must differ by at least 10 Hz.
bool RescaleFrequenciesTooClose(int32_t f1, int32_t f2);

struct RescaleEdges {
    int32_t nearEdge = 0;
    int32_t farEdge = 0;
};
// Extrapolates the frequencies at the picture's two edges from the two reference points.
RescaleEdges ComputeRescaleEdges(const RescaleRequest& request);
// The rectangle with axis set to edges; the other two edges are kept.
Rect ApplyRescaleEdges(Rect scale, CalibrationAxis axis, RescaleEdges edges);
