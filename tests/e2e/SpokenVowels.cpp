/*
 * Renders each vowel once into a sample loop, which the generator repeats into the pipe and the
 * analysis can read directly for the expected result.
 */
#include "e2e/SpokenVowels.h"

#include "analysis/VoiceEngine.h"
#include "support/PrivatePulse.h"

#include <algorithm>
#include <cmath>

std::vector<int16_t> VowelLoop(const VowelFormants& vowel, double pitchHz, double peak)
{
    return VowelSecond(SampleRate, pitchHz, peak, {vowel.f1, vowel.f2, vowel.f3}, {80.0, 100.0, 150.0});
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
    // The lambda shares ownership of the state, so it stays valid after the Speaker is gone.
    auto s = state;
    return [s](int16_t* out, size_t frames) {
        // Read once per call, so a new choice takes effect with the next buffer.
        const int current = s->current.load();
        for (size_t f = 0; f < frames; ++f) {
            if (current < 0 || static_cast<size_t>(current) >= s->loops.size()) {
                out[f] = 0;
                continue;
            }
            const auto& loop = s->loops[static_cast<size_t>(current)];
            // The position carries over between vowels and stands still in silence; in a
            // 100-sample loop, position 250 plays sample 50.
            out[f] = loop[s->position % loop.size()];
            ++s->position;
        }
    };
}
