#include "e2e/SpokenVowels.h"

#include "analysis/VoiceEngine.h"

#include <algorithm>
#include <cmath>

std::vector<int16_t> VowelLoop(const VowelFormants& vowel, double pitchHz, double peak)
{
    // Resonators in cascade excited once per pitch period; of two seconds the second is kept,
    // by when the filters have settled.
    const double formants[3] = {vowel.f1, vowel.f2, vowel.f3};
    const double bandwidths[3] = {80.0, 100.0, 150.0};
    const size_t n = static_cast<size_t>(SampleRate);
    std::vector<double> signal(2 * n, 0.0);
    double phase = 1.0;
    for (double& s : signal) {
        phase += pitchHz / SampleRate;
        if (phase >= 1.0) {
            phase -= 1.0;
            s = 1.0;
        }
    }
    for (int f = 0; f < 3; ++f) {
        const double r = std::exp(-M_PI * bandwidths[f] / SampleRate);
        const double a1 = 2.0 * r * std::cos(2.0 * M_PI * formants[f] / SampleRate);
        const double a2 = -r * r;
        double y1 = 0.0, y2 = 0.0;
        for (double& x : signal) {
            const double y = x + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            x = y;
        }
    }
    double top = 0.0;
    for (size_t i = n; i < 2 * n; ++i)
        top = std::max(top, std::fabs(signal[i]));
    std::vector<int16_t> loop(n);
    const double scale = top > 0.0 ? peak * 32767.0 / top : 0.0;
    for (size_t i = 0; i < n; ++i)
        loop[i] = static_cast<int16_t>(std::lround(signal[n + i] * scale));
    return loop;
}

VoiceResult AnalyseLoop(const std::vector<int16_t>& loop, const Rect& viewArea)
{
    VoiceEngine engine;
    for (int frame = 0; frame < 8; ++frame)
        engine.AnalyseFrameAt(loop.data(), static_cast<int>(loop.size()), frame * BufferSamples, viewArea);
    return engine.Result();
}

Speaker::Speaker(const std::vector<VowelFormants>& vowels) : state(std::make_shared<State>())
{
    for (const VowelFormants& v : vowels)
        state->loops.push_back(VowelLoop(v));
}

PipeFeeder::Generator Speaker::Generator() const
{
    auto s = state;
    return [s](int16_t* out, size_t frames) {
        const int current = s->current.load();
        for (size_t f = 0; f < frames; ++f) {
            if (current < 0 || static_cast<size_t>(current) >= s->loops.size()) {
                out[f] = 0;
                continue;
            }
            const auto& loop = s->loops[static_cast<size_t>(current)];
            out[f] = loop[s->position % loop.size()];
            ++s->position;
        }
    };
}
