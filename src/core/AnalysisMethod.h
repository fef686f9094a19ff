#pragma once

#include <optional>
#include <string_view>

// How a frame is analysed. Standard reads the formants from a smoothed harmonic spectrum
// within the view area; Precise fits an all-pole model to the harmonics of the newest sound
// and does not depend on the view area.
enum class AnalysisMethod { Standard, Precise };

// The word used for a method in the settings file and on the batch analyzer's command line.
constexpr std::string_view AnalysisMethodName(AnalysisMethod method)
{
    return method == AnalysisMethod::Precise ? "precise" : "standard";
}

constexpr std::optional<AnalysisMethod> ParseAnalysisMethod(std::string_view word)
{
    if (word == "standard")
        return AnalysisMethod::Standard;
    if (word == "precise")
        return AnalysisMethod::Precise;
    return std::nullopt;
}
