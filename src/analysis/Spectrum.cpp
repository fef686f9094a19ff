// The spectrum stage: the frame gathered from the ring, its level, and when the level passes
// the gate its windowed transform, linear spectrum and decibel spectrum.
#include "analysis/VoiceEngine.h"

#include "analysis/Kernels.h"

#include <fftw3.h>

#include <algorithm>

using namespace kernels;

double VoiceEngine::GatherFrame(const int16_t* ring, int ringLength, int frameStart)
{
    // Gather the frame contiguously (two pieces when it wraps) so the loops below need no wrap.
    const int s = ((frameStart % ringLength) + ringLength) % ringLength;
    const int first = std::min(FrameSamples, ringLength - s);
    int16_t low = 0;
    int16_t high = 0;
    Gather(ring + s, first, frame.data(), &low, &high);
    Gather(ring, FrameSamples - first, frame.data() + first, &low, &high);
    const int largest = std::max(-static_cast<int>(low), static_cast<int>(high));
    return static_cast<double>(largest) / 32767.0;
}

bool VoiceEngine::ComputeSpectrum(const int16_t* ring, int ringLength, int frameStart)
{
    if (ringLength < FrameSamples) {
        result.level = 0;
        return true;
    }
    const double peak = GatherFrame(ring, ringLength, frameStart);
    result.level = static_cast<int32_t>(peak * 100.0);
    if (result.level < 3)
        return true;

    // Only a frame that passes the gate is windowed and transformed.
    Fold(frame.data(), risingWindow.data(), fallingWindow.data(), fftIn.data());
    auto* out = reinterpret_cast<fftw_complex*>(fftOut.data());
    if (!plan)
        return true; // no transform available: the level stands, the spectra keep theirs
    fftw_execute_dft_r2c(plan, fftIn.data(), out);

    const float peakF = static_cast<float>(peak);
    const float d = static_cast<float>(static_cast<double>(peakF) * 2048.0 * 0.00015);
    Spectra(fftOut.data(), d, magnitude.data(), spectrumLinear.data());
    // The pitch band now; the rest of the decibel spectrum, which no stage reads, only when
    // someone asks for it.
    dbReference = Decibels(d);
    DecibelBins(magnitude.data(), dbReference, PitchFirstBin, PitchLastBin + 1, spectrumDb.data());
    dbOutsidePitchBandPending = true;
    return true;
}

void VoiceEngine::CompleteSpectrumDb() const
{
    if (!dbOutsidePitchBandPending)
        return;
    dbOutsidePitchBandPending = false;
    DecibelBins(magnitude.data(), dbReference, 0, PitchFirstBin, spectrumDb.data());
    DecibelBins(magnitude.data(), dbReference, PitchLastBin + 1, SpectrumBins, spectrumDb.data());
}
