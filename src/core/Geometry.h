#pragma once

#include <cstdint>

// A rectangle of four signed 32-bit integers, in the order left, top, right, bottom.
// In hertz for the view area, picture calibrations and formant rectangles; the edges may
// run in either direction (left > right is a falling axis).
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// A frequency point of the chart: x on the horizontal axis, y on the vertical axis, in hertz.
// The same type carries pixel points when it is mapped onto the canvas.
struct HzPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const HzPoint&, const HzPoint&) = default;
};

// The chart's view area when nothing else is set, and the area the built-in pictures are
// drawn for, in hertz.
inline constexpr Rect DefaultViewArea{2500, 200, 700, 750};
inline constexpr Rect BuiltinPictureArea{2300, 100, 700, 1000};

// Which axis carries the first formant: the axis whose edges sum lower (sums taken wide, so
// no edge values can overflow them). The analysis and everything that stores formants by
// name rather than by axis decide it this one way.
inline bool F1IsVertical(const Rect& viewArea)
{
    return static_cast<long long>(viewArea.top) + viewArea.bottom <
           static_cast<long long>(viewArea.left) + viewArea.right;
}
