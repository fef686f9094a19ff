#pragma once

#include "analysis/VoiceResult.h"
#include "core/AnalysisMethod.h"
#include "core/Geometry.h"

#include <cstdint>
#include <vector>

// The results of the frames of a stretch of converted samples (mono, SampleRate per second),
// exactly as the batch analyser gives them at the live hop: the samples pass through a
// zero-filled ring from the start, a frame after every buffer, and a frame belongs to the
// stretch when the time at its end lies from startSeconds to endSeconds. The analysis of a
// frame follows the one before, so the frames before the stretch are analysed too. Any thread.
std::vector<VoiceResult> StretchResults(const std::vector<int16_t>& samples, double startSeconds, double endSeconds,
                                        const Rect& viewArea, AnalysisMethod method);
