#pragma once

#include "analysis/VoiceResult.h"
#include "settings/Geometry.h"

#include <cstdint>

// The Qt-free signal chain from ring samples to one VoiceResult. Interface agreed between
// capture and analysis; the analysis side may add members but keeps these.
class VoiceEngine {
public:
    VoiceEngine();
    ~VoiceEngine();
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    // Analyses the FrameSamples samples of `ring` (RingSamples long) that end with the last
    // sample of ring buffer bufferIndex (0 to 11), wrapping at the ring's end. viewArea
    // decides which chart axis carries F1. Updates Result(); always returns true.
    bool AnalyseFrame(const int16_t* ring, int bufferIndex, const Rect& viewArea);

    // The record of the latest frame; it carries over from frame to frame.
    const VoiceResult& Result() const;
};
