#include "core/VoiceTrail.h"

#include <algorithm>

void VoiceTrail::Add(int64_t ms, HzPoint hz)
{
    Prune(ms);
    points.push_back({ms, hz, broken});
    broken = false;
}

void VoiceTrail::Break(int64_t ms)
{
    Prune(ms);
    broken = true;
}

void VoiceTrail::Prune(int64_t nowMs)
{
    // Kept a little past the length, so the oldest run fades out rather than being cut.
    while (!points.empty() && nowMs - points.front().ms > lengthMs)
        points.pop_front();
    if (!points.empty())
        points.front().breaksBefore = true;
}

std::vector<std::vector<VoiceTrail::Point>> VoiceTrail::Runs(int64_t nowMs) const
{
    std::vector<std::vector<Point>> runs;
    for (const Stamped& s : points) {
        const int64_t age = nowMs - s.ms;
        if (age > lengthMs)
            continue;
        if (runs.empty() || s.breaksBefore)
            runs.emplace_back();
        runs.back().push_back({s.hz, std::clamp(static_cast<double>(age) / lengthMs, 0.0, 1.0)});
    }
    return runs;
}
