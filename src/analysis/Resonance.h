#pragma once

// One resonance of an all-pole model: its frequency and its bandwidth, in Hz.
struct Resonance {
    float hz = 0;
    float bandwidth = 0;
};
