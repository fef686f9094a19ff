#pragma once

// The analysis of one frame, as AnalyseFrameAt runs it for each method:
//
//   Standard: frame -> spectrum -> pitch -> envelope -> formants
//     ComputeSpectrum   Spectrum.cpp   gathers the frame and measures its level; past the
//                                      level gate, windows and transforms it
//     EstimatePitch     Pitch.cpp      pitch and score from the decibel spectrum
//     ComputeEnvelope   Envelope.cpp   filter settings from the pitch, the smoothed spectrum
//     EstimateFormants  Formants.cpp   three ranked F1/F2 candidates from the envelope
//   Precise: frame -> PreciseAnalyzer (PreciseAnalyzer.h and its files)
//
// VoiceEngine.cpp holds the engine and the frame driver. The vector kernels the stages share
// are in Kernels.h/.cpp and StepMajor.h (the envelope filters'); Dispatch.h/.cpp choose the
// processor's copy of each.

#include "analysis/PreciseAnalyzer.h"
#include "analysis/VoiceResult.h"
#include "core/AnalysisMethod.h"
#include "core/Geometry.h"

#include <array>
#include <cstdint>

struct fftw_plan_s;

// Settings of the envelope filter chain chosen from the pitch of a frame.
struct EnvelopeParameters {
    float smoothing = 0;
    float stiffness = 0;
    float damping = 0;
    int lag = 0;
    float combSpacing = 0;   // 0 = no comb average
    float blendedPitch = 0;  // pitch in bins blended toward 130 Hz; sets the low ramp
};

// The Qt-free signal chain from ring samples to one VoiceResult. Interface agreed between
// capture and analysis; the analysis side may add members but keeps these.
//
// One engine belongs to one thread at a time, reading its spectra included (the decibel
// spectrum is completed on first read). Construction may run on any thread (the shared
// transform plan is made once under a lock); AnalyseFrame allocates nothing.
class VoiceEngine {
public:
    static constexpr int SpectrumBins = 1024;
    static constexpr int TransformLength = 2048;
    static constexpr int CombEntries = 101;
    // The bins of the decibel spectrum that the pitch stage reads.
    static constexpr int PitchFirstBin = 12;
    static constexpr int PitchLastBin = 184;

    VoiceEngine();
    ~VoiceEngine();
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    // Analyses the FrameSamples samples of `ring` (RingSamples long) that end with the last
    // sample of ring buffer bufferIndex (0 to 11), wrapping at the ring's end. viewArea
    // decides which chart axis carries F1. Updates Result(); always returns true.
    bool AnalyseFrame(const int16_t* ring, int bufferIndex, const Rect& viewArea);

    // The same chain for a frame of FrameSamples samples starting at ring sample frameStart
    // of a ring of ringLength samples (at least FrameSamples), wrapping at its end. Lets the
    // batch analyzer end frames anywhere. An out-of-range start is taken modulo ringLength.
    bool AnalyseFrameAt(const int16_t* ring, int ringLength, int frameStart, const Rect& viewArea);

    // Standard unless set otherwise. Changing the method starts from an empty record and
    // forgets the precise method's tracks.
    void SetMethod(AnalysisMethod value);
    AnalysisMethod Method() const { return method; }

    // The record of the latest frame; it carries over from frame to frame.
    const VoiceResult& Result() const;
    // Replaces the record, e.g. to start a test from a known previous frame.
    void SetResult(const VoiceResult& value) { result = value; }

    // The stages, public so that each can be checked on its own.

    // Level of the frame and, when the level passes the gate, both spectra.
    bool ComputeSpectrum(const int16_t* ring, int ringLength, int frameStart);
    // Pitch and pitch score from spectrumDb.
    void EstimatePitch();
    // The driver's parameter choice, SmoothEnvelope over spectrumLinear into envelope, and
    // the low-frequency ramp; reads the pitch of Result().
    void ComputeEnvelope();
    // The three formant candidates from an envelope of SpectrumBins values.
    void EstimateFormants(const float* smoothed, const Rect& viewArea);

    // The driver's choice of filter settings for a pitch and its score.
    static EnvelopeParameters ChooseEnvelopeParameters(int32_t pitchHz, int32_t pitchScore);

    // The recursive envelope filter chain. scratch holds at least n floats; its contents are
    // rebuilt on every call. out may not alias in or scratch. Allocates nothing for n up to
    // SpectrumBins.
    static void SmoothEnvelope(float* out, const float* in, int n, float smoothing,
                               float stiffness, float damping, int lag, float baselineRate,
                               float baselineMix, float combSpacing, bool toDecibels,
                               float* scratch);

    const std::array<double, TransformLength>& HalfWindow() const { return halfWindow; }
    const std::array<float, CombEntries>& HarmonicComb() const { return harmonicComb; }
    // The whole decibel spectrum of the latest analysed frame. Only the pitch band is worked
    // out with the frame; the other bins are filled in here on first use.
    const std::array<float, SpectrumBins>& SpectrumDb() const
    {
        CompleteSpectrumDb();
        return spectrumDb;
    }
    const std::array<float, SpectrumBins>& SpectrumLinear() const { return spectrumLinear; }
    const std::array<float, SpectrumBins>& Envelope() const { return envelope; }
    // Lets a stage be fed a hand-made spectrum.
    std::array<float, SpectrumBins>& SpectrumDb()
    {
        CompleteSpectrumDb();
        return spectrumDb;
    }
    std::array<float, SpectrumBins>& SpectrumLinear() { return spectrumLinear; }

    // The vectorised loops exist in a base copy and, where the processor has them, a copy for
    // 256-bit vectors, which give identical results. Lets a test run the base copy on any
    // processor (true) or go back to the processor's choice (false). Affects every engine.
    static void UseBaseCopyForTesting(bool base);

    // Frame start in the standard ring for the frame ending with buffer bufferIndex.
    static int FrameStart(int bufferIndex);

private:
    void CompleteSpectrumDb() const;
    bool AnalysePrecise(const int16_t* ring, int ringLength, int frameStart, const Rect& viewArea);
    // Copies the frame out of the ring (ringLength at least FrameSamples) into frame and
    // returns its largest magnitude as a fraction of full scale.
    double GatherFrame(const int16_t* ring, int ringLength, int frameStart);
    // No pitch and no formant: the record of a frame below the level gate.
    void ClearVoice();

    std::array<double, TransformLength> halfWindow{};
    // The two halves of the window as the fold applies them, divided by full scale.
    std::array<double, TransformLength> risingWindow{};  // halfWindow
    std::array<double, TransformLength> fallingWindow{}; // halfWindow read backwards
    std::array<float, CombEntries> harmonicComb{};
    // Filled in by CompleteSpectrumDb from the magnitudes and the reference level.
    mutable std::array<float, SpectrumBins> spectrumDb{};
    mutable bool dbOutsidePitchBandPending = false;
    std::array<float, SpectrumBins> magnitude{};
    float dbReference = 0.0f;
    std::array<float, SpectrumBins> spectrumLinear{};
    std::array<float, SpectrumBins> envelope{};
    std::array<float, 2 * SpectrumBins> scratch{};
    fftw_plan_s* plan = nullptr;  // the process-wide real transform plan
    std::array<int16_t, FrameSamples> frame{};
    VoiceResult result{};
    AnalysisMethod method = AnalysisMethod::Standard;
    PreciseAnalyzer precise;
    // Transform buffers, aligned as the shared plan expects; complex values as re, im pairs.
    alignas(64) std::array<double, TransformLength> fftIn{};
    alignas(64) std::array<double, TransformLength + 2> fftOut{};
};
