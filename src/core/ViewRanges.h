#pragma once

#include "core/Geometry.h"

#include <array>
#include <optional>
#include <vector>

// The chart's frequency ranges by formant, apart from which axis shows which.
struct FormantRanges {
    int f1Low = 0, f1High = 0;
    int f2Low = 0, f2High = 0;

    friend bool operator==(const FormantRanges&, const FormantRanges&) = default;
};

// Ranges that hold most vowels of a typical adult man's, woman's or child's voice.
enum class VoicePreset { Man, Woman, Child };
FormantRanges PresetRanges(VoicePreset preset);

// The view area that shows `ranges` with the axes of `current`: the same axis carries F1
// and each axis keeps its direction. None when the ranges would swap the axes (F1's edges
// would not sum lower than F2's).
std::optional<Rect> ViewAreaFor(const FormantRanges& ranges, const Rect& current);

// The ranges that hold the (F1, F2) points with a margin (a tenth of each span and 30 Hz),
// widened outwards to multiples of 50 Hz and to spans of at least 200 Hz (F1) and 400 Hz
// (F2), within 50 to 9999 Hz. `trim` leaves out that fraction of the points at each end of
// each formant (stray frames of a long stretch of voice); 0 holds every point. None without
// points.
std::optional<FormantRanges> FitRanges(const std::vector<std::array<double, 2>>& points, double trim = 0);
