#pragma once

// Frame geometry shared by capture and analysis.
inline constexpr int SampleRate = 11025;
inline constexpr int BufferSamples = 1212;
inline constexpr int RingBuffers = 12;
inline constexpr int RingSamples = BufferSamples * RingBuffers; // 14544
inline constexpr int FrameSamples = 4096;
