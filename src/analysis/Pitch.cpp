// The pitch stage: pitch and pitch score from the pitch band of the decibel spectrum.
#include "analysis/VoiceEngine.h"

#include "analysis/Kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using namespace kernels;

SG_KERNEL void PitchBody(const float* db, const float* harmonicComb, int32_t* pitchHz,
                         int32_t* pitchScore)
{
    constexpr int First = VoiceEngine::PitchFirstBin;
    constexpr int Last = VoiceEngine::PitchLastBin;
    constexpr float Decay = 0.21621622f;

    // 5 dB below a peak-hold envelope decaying away from every peak on both sides. The two
    // passes are independent recursions, run in one loop so that they overlap.
    // Scratch arrays are written over [First, Last] before any read, so they start unset.
    std::array<float, Last + 1> forward;
    std::array<float, Last + 1> backward;
    std::array<float, Last + 1> threshold;
    //
    // Each step is h = hold(d, drop(h)), and drop, a rounded subtraction, is monotone, so it
    // commutes with taking the larger value: four steps on from h give the larger of the
    // four values' own hold from nothing and drop applied four times to h. That leaves five
    // dependent operations on the path from one group of four to the next instead of eight;
    // the values within a group follow off that path. The results are the step-by-step ones
    // exactly.
    auto hold = [](float d, float h) { return d > h ? d : h; }; // a value that is NaN keeps h
    auto drop = [](float h) { return h - Decay; };
    constexpr float None = -std::numeric_limits<float>::infinity();
    // Four steps from h over d[0], d[step], d[2 step], d[3 step]; returns the last state.
    auto four = [&](const float* d, int step, float* out, float h) {
        float alone = hold(d[0], None);
        alone = hold(d[step], drop(alone));
        alone = hold(d[2 * step], drop(alone));
        alone = hold(d[3 * step], drop(alone));
        const float once = drop(h);
        const float h0 = hold(d[0], once);
        const float h1 = hold(d[step], drop(h0));
        const float h2 = hold(d[2 * step], drop(h1));
        const float h3 = hold(alone, drop(drop(drop(once))));
        out[0] = h0 - 5.0f;
        out[step] = h1 - 5.0f;
        out[2 * step] = h2 - 5.0f;
        out[3 * step] = h3 - 5.0f;
        return h3;
    };
    float hf = -10000.0f;
    float hb = -10000.0f;
    int t = 0;
    for (; t + 4 <= Last - First + 1; t += 4) {
        hf = four(db + First + t, 1, forward.data() + First + t, hf);
        hb = four(db + Last - t, -1, backward.data() + Last - t, hb);
    }
    for (; t <= Last - First; ++t) {
        const int j = First + t;
        const int r = Last - t;
        hf = hold(db[j], drop(hf));
        forward[j] = hf - 5.0f;
        hb = hold(db[r], drop(hb));
        backward[r] = hb - 5.0f;
    }
    for (int j = First; j <= Last; ++j)
        threshold[j] = std::max(forward[j], backward[j]);

    // Regions above the threshold; one already open at the first bin has no start.
    struct Region {
        float hz;
        float excess;
    };
    std::array<Region, 5> regions{};
    int regionCount = 0;
    bool inside = true;
    int start = 0;
    float sum = 0.0f;
    for (int j = First; j <= Last; ++j) {
        const float over = db[j] - threshold[j];
        if (!inside) {
            if (db[j] >= threshold[j]) {
                inside = true;
                start = j;
                sum = over;
            }
        } else if (db[j] < threshold[j]) {
            if (start != 0) {
                const float centre = 0.5f * static_cast<float>(start + j - 1) * 11025.0f / 2048.0f;
                regions[regionCount++] = {centre, sum / static_cast<float>(j - start)};
                if (regionCount == 5)
                    break;
            }
            inside = false;
        } else {
            sum = sum + over;
        }
    }

    // Subharmonic summation: the r-th region votes for its own first harmonics' pitches.
    constexpr int HarmonicCount[5] = {1, 3, 5, 6, 6};
    std::array<float, 239> votes{};
    for (int r = 0; r < regionCount; ++r) {
        for (int l = 1; l <= HarmonicCount[r]; ++l) {
            const int cell = static_cast<int>(regions[r].hz / 2.0f / static_cast<float>(l) + 0.5f);
            if (cell >= 32 && cell < 236)
                votes[cell] += regions[r].excess / static_cast<float>(l + 1);
        }
    }
    std::array<float, 236> smoothed;
    for (int k = 32; k <= 235; ++k) {
        smoothed[k] = 0.3012f * votes[k] + 0.2319f * (votes[k - 1] + votes[k + 1])
                      + 0.0934f * (votes[k - 2] + votes[k + 2])
                      + 0.0241f * (votes[k - 3] + votes[k + 3]);
    }

    auto largest = [&]() { return FirstLargest(smoothed.data(), 32, 235); };
    int candidates[3];
    int candidateCount = 0;
    int k = largest();
    if (k >= 0) {
        const float reference = smoothed[k];
        candidates[candidateCount++] = 2 * k;
        while (candidateCount < 3) {
            for (int i = std::max(32, k - 4); i <= std::min(235, k + 4); ++i)
                smoothed[i] = 0.0f;
            k = largest();
            if (k < 0 || smoothed[k] < 0.55f * reference)
                break;
            candidates[candidateCount++] = 2 * k;
        }
    }
    if (candidateCount == 0) { // no vote above zero: no pitch
        *pitchHz = 132;
        *pitchScore = 0;
        return;
    }

    // Score each candidate against a harmonic comb over the whole band. A bin's presence
    // and so their sum do not depend on the candidate; they are worked out once.
    std::array<float, Last + 1> presence;
    for (int l = First; l <= Last; ++l)
        presence[l] = OnePlusTanh(0.17f * (db[l] - threshold[l] - 1.0f));
    // The weighted presences of each candidate, then their sums in bin order, the three
    // candidates' sums side by side. The three candidates go through each loop together, a
    // missing one as a copy of the first, whose sum is never read. Split into loops so that
    // the divisions vectorise around the one table lookup.
    float period[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t candidate = candidates[c < candidateCount ? c : 0];
        period[c] = static_cast<float>(candidate) / 11025.0f * 2048.0f;
    }
    std::array<std::array<float, Last + 1>, 3> weighted;
    std::array<std::array<float, Last + 1>, 3> harmonic;
    std::array<std::array<int, Last + 1>, 3> combIndex;
    std::array<std::array<float, Last + 1>, 3> comb;
    for (int l = First; l <= Last; ++l) {
        for (int c = 0; c < 3; ++c) {
            const float v = static_cast<float>(l) / period[c];
            // v is positive and small, so truncation is the floor.
            const float fraction = v - static_cast<float>(static_cast<int>(v));
            combIndex[c][l] = std::clamp(static_cast<int>(fraction * 100.0f), 0, 100);
            harmonic[c][l] = v;
        }
    }
    for (int l = First; l <= Last; ++l) {
        comb[0][l] = harmonicComb[combIndex[0][l]];
        comb[1][l] = harmonicComb[combIndex[1][l]];
        comb[2][l] = harmonicComb[combIndex[2][l]];
    }
    for (int c = 0; c < 3; ++c) {
        for (int l = First; l <= Last; ++l)
            weighted[c][l] = comb[c][l] / (harmonic[c][l] + 1.5f) * presence[l];
    }
    // The presences' sum runs beside the candidates' sums, each in bin order.
    float a = 0.0f;
    float w[3] = {0.0f, 0.0f, 0.0f};
    for (int l = First; l <= Last; ++l) {
        a = a + presence[l];
        w[0] = w[0] + weighted[0][l];
        w[1] = w[1] + weighted[1][l];
        w[2] = w[2] + weighted[2][l];
    }
    int bestPitch = 0;
    float bestScore = -1.0f;
    for (int c = 0; c < candidateCount; ++c) {
        const float score = 50.0f * (1.0f + std::tanh(1.5f * w[c] / a - 0.2f));
        if (score > bestScore) { // a score that is not a number never wins
            bestScore = score;
            bestPitch = candidates[c];
        }
    }
    if (bestPitch == 0) {
        *pitchHz = 132;
        *pitchScore = 0;
    } else {
        *pitchHz = bestPitch;
        *pitchScore = static_cast<int32_t>(bestScore);
    }
}

SG_DISPATCH(Pitch, (const float* db, const float* harmonicComb, int32_t* pitchHz, int32_t* pitchScore),
            (db, harmonicComb, pitchHz, pitchScore))

} // namespace

void VoiceEngine::EstimatePitch()
{
    Pitch(spectrumDb.data(), harmonicComb.data(), &result.pitchHz, &result.pitchScore);
}
