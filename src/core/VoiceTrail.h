#pragma once

#include "core/Geometry.h"

#include <cstdint>
#include <deque>
#include <vector>

// The path of the voice over the last seconds, for drawing as a line that fades with age.
// Points are kept in the chart's axis hertz with the time they came; a frame without a marker
// breaks the line, so separate vowels are not joined across a consonant or a pause.
class VoiceTrail {
public:
    struct Point {
        HzPoint hz;
        double age = 0;   // 0 newest to 1 oldest, of the trail's length
    };

    explicit VoiceTrail(int64_t lengthMs = 2000) : lengthMs(lengthMs) {}

    void SetLength(int64_t ms) { lengthMs = ms > 0 ? ms : 1; }
    int64_t Length() const { return lengthMs; }
    // A frame with a marker at `hz`, at time `ms` (a steady clock).
    void Add(int64_t ms, HzPoint hz);
    // A frame without a marker.
    void Break(int64_t ms);
    void Clear() { points.clear(); }
    bool Empty() const { return points.empty(); }

    // The connected runs of points younger than the length at `nowMs`, oldest first; a run
    // of one point is a dot.
    std::vector<std::vector<Point>> Runs(int64_t nowMs) const;

private:
    struct Stamped {
        int64_t ms;
        HzPoint hz;
        bool breaksBefore;
    };
    void Prune(int64_t nowMs);

    int64_t lengthMs;
    std::deque<Stamped> points;
    bool broken = true;
};
