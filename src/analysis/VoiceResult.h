#pragma once

#include "core/Frame.h"
#include "core/Geometry.h"

#include <cstdint>

struct FormantCandidate {
    HzPoint point;          // x on the chart's horizontal axis, y on its vertical axis
    int32_t confidence = 0; // percent; 0 means the point carries no information

    friend bool operator==(const FormantCandidate&, const FormantCandidate&) = default;
};

// What one analysed frame tells: twelve signed 32-bit integers in this order.
struct VoiceResult {
    int32_t pitchHz = 0;
    int32_t pitchScore = 0;
    int32_t level = 0;
    FormantCandidate candidates[3];

    friend bool operator==(const VoiceResult&, const VoiceResult&) = default;
};
static_assert(sizeof(VoiceResult) == 12 * sizeof(int32_t));

// The voice's marker: candidate 0 shows it from this confidence (percent) on. The one rule for
// everything that follows the marker: the read-out, the trail, the voice's drawings and the
// frames a vowel capture counts.
inline constexpr int32_t MarkerConfidence = 20;
inline bool ShowsMarker(const FormantCandidate& voice) { return voice.confidence >= MarkerConfidence; }
inline bool ShowsMarker(const VoiceResult& result) { return ShowsMarker(result.candidates[0]); }

// A pitch with a higher score than this is trusted: the chart shows it and lights its key.
inline constexpr int32_t ShownPitchScore = 50;

