#include "core/ViewRanges.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Step = 50;
constexpr int Lowest = 50;
constexpr int Highest = 9999;

// [low, high] widened by the margin, to multiples of Step and to at least minSpan.
std::array<int, 2> Widen(double low, double high, int minSpan)
{
    const double margin = (high - low) / 10 + 30;
    int lo = static_cast<int>(std::floor((low - margin) / Step)) * Step;
    int hi = static_cast<int>(std::ceil((high + margin) / Step)) * Step;
    if (hi - lo < minSpan) {
        const int grow = (minSpan - (hi - lo) + 2 * Step - 1) / (2 * Step) * Step;
        lo -= grow;
        hi += grow;
    }
    if (lo < Lowest) {
        hi += Lowest - lo;
        lo = Lowest;
    }
    hi = std::min(hi, Highest);
    return {lo, hi};
}

} // namespace

FormantRanges PresetRanges(VoicePreset preset)
{
    switch (preset) {
    case VoicePreset::Man:
        return {200, 800, 600, 2600};
    case VoicePreset::Woman:
        return {250, 1000, 700, 3000};
    case VoicePreset::Child:
        return {300, 1250, 800, 3500};
    }
    return {};
}

std::optional<Rect> ViewAreaFor(const FormantRanges& r, const Rect& current)
{
    const bool f1Vertical = F1IsVertical(current);
    // Each axis keeps its direction: the edge that held the higher frequency holds it again.
    const auto axis = [](int low, int high, int32_t& first, int32_t& second, bool falling) {
        first = falling ? high : low;
        second = falling ? low : high;
    };
    Rect area;
    const bool horizontalFalls = current.left > current.right;
    const bool verticalFalls = current.top > current.bottom;
    if (f1Vertical) {
        axis(r.f1Low, r.f1High, area.top, area.bottom, verticalFalls);
        axis(r.f2Low, r.f2High, area.left, area.right, horizontalFalls);
    } else {
        axis(r.f1Low, r.f1High, area.left, area.right, horizontalFalls);
        axis(r.f2Low, r.f2High, area.top, area.bottom, verticalFalls);
    }
    if (F1IsVertical(area) != f1Vertical)
        return std::nullopt;
    return area;
}

std::optional<FormantRanges> FitRanges(const std::vector<std::array<double, 2>>& points, double trim)
{
    if (points.empty())
        return std::nullopt;
    std::vector<double> f1, f2;
    for (const auto& p : points) {
        f1.push_back(p[0]);
        f2.push_back(p[1]);
    }
    std::sort(f1.begin(), f1.end());
    std::sort(f2.begin(), f2.end());
    const size_t cut = static_cast<size_t>(std::clamp(trim, 0.0, 0.25) * points.size());
    const size_t last = points.size() - 1 - cut;
    const auto r1 = Widen(f1[cut], f1[last], 200);
    const auto r2 = Widen(f2[cut], f2[last], 400);
    return FormantRanges{r1[0], r1[1], r2[0], r2[1]};
}
