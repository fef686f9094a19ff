// Cost of one analysed frame, voiced and silent, and the batch analyzer's speed on recordings.

#include "analysis/PreciseAllPole.h"
#include "analysis/PreciseBurg.h"
#include "analysis/PreciseHarmonics.h"
#include "analysis/PrecisePitch.h"
#include "analysis/VoiceEngine.h"
#include "VowelSynth.h"
#include "analysis/VowelSignal.h"
#include "cli/BatchAnalyzer.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times the voice engine on synthetic input at three levels: a whole frame, single stages of a
// voiced frame, and the batch analyser on a 60 s recording. Frame and spectrum runs step the
// buffer index round the ring, so successive iterations read different stretches of samples. The
// later stages start each iteration from one saved voiced result, because they read and overwrite
// state kept in the engine. The batch runs write their own WAV file first and report throughput as
// a counter worked out from CPU clock readings.
void AnalyseFrameOn(benchmark::State& state, const std::vector<int16_t>& ring)
{
    auto engine = std::make_unique<VoiceEngine>();
    int b = 0;
    for (auto _ : state) {
        engine->AnalyseFrame(ring.data(), b, DefaultViewArea);
        benchmark::DoNotOptimize(engine->Result());
        b = (b + 1) % RingBuffers;
    }
}

void BM_AnalyseFrameVoiced(benchmark::State& state)
{
    AnalyseFrameOn(state, SyntheticVowel(RingSamples));
}
BENCHMARK(BM_AnalyseFrameVoiced)->Unit(benchmark::kNanosecond);

void BM_AnalyseFrameSilent(benchmark::State& state)
{
    // All-zero samples give level 0, below the engine's gate of 3, so this measures gathering the
    // frame and finding its peak, without the transform or any later stage.
    AnalyseFrameOn(state, std::vector<int16_t>(RingSamples, 0));
}
BENCHMARK(BM_AnalyseFrameSilent)->Unit(benchmark::kNanosecond);

// The precise method on a synthesised vowel with a real voice's source: a man's open vowel
// at 110 Hz (many harmonics, the highest model order) and a child's at 300 Hz (few).
std::vector<int16_t> SynthesisedRing(VowelSpec spec)
{
    spec.seconds = 1.5;
    auto samples = Synthesise(spec).samples;
    samples.resize(RingSamples);
    return samples;
}

std::vector<int16_t> SynthesisedRing(double f0, double f1, double f2)
{
    return SynthesisedRing(VowelSpec::Steady(f0, f1, f2, 7));
}

void AnalysePreciseOn(benchmark::State& state, const std::vector<int16_t>& ring)
{
    auto engine = std::make_unique<VoiceEngine>();
    engine->SetMethod(AnalysisMethod::Precise);
    int b = 0;
    for (auto _ : state) {
        engine->AnalyseFrame(ring.data(), b, DefaultViewArea);
        benchmark::DoNotOptimize(engine->Result());
        b = (b + 1) % RingBuffers;
    }
}

void BM_AnalyseFramePrecise(benchmark::State& state)
{
    AnalysePreciseOn(state, SynthesisedRing(static_cast<double>(state.range(0)), 700, 1300));
}
BENCHMARK(BM_AnalyseFramePrecise)->Arg(110)->Arg(220)->Arg(300)->Unit(benchmark::kNanosecond);

// The dearest case: a fast glide, so that frame after frame leaves the track and the second
// model setting is tried as well.
void BM_AnalyseFramePreciseGlide(benchmark::State& state)
{
    VowelSpec spec = VowelSpec::Steady(220, 750, 1200, 7);
    spec.f1End = 300;
    spec.f2End = 2300;
    AnalysePreciseOn(state, SynthesisedRing(spec));
}
BENCHMARK(BM_AnalyseFramePreciseGlide)->Unit(benchmark::kNanosecond);

// The precise method's stages: pitch, harmonics, one all-pole fit to the harmonics with its
// roots, and the waveform's all-pole model with its roots.
void BM_PreciseStages(benchmark::State& state)
{
    const auto ring = SynthesisedRing(110, 700, 1300);
    std::vector<float> sound(ring.begin() + 4096 - 512, ring.begin() + 4096);
    const std::vector<float> waveform(ring.begin() + 4096 - PreciseBurg::Window, ring.begin() + 4096);
    PreciseBurg burg;
    PrecisePitch pitch;
    PreciseHarmonics harmonics;
    PreciseAllPole allPole;
    const auto estimate = pitch.Analyse(sound.data() + 512 - PrecisePitch::Span);
    const int count = harmonics.Analyse(sound.data(), estimate.hz);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(pitch.Analyse(sound.data() + 512 - PrecisePitch::Span));
            break;
        case 1:
            benchmark::DoNotOptimize(harmonics.Analyse(sound.data(), estimate.hz));
            break;
        case 2:
            benchmark::DoNotOptimize(allPole.Analyse(harmonics.Hz().data(), harmonics.Power().data(),
                                                     count, 4600.0f, 14, 20));
            break;
        default:
            benchmark::DoNotOptimize(burg.Analyse(waveform.data(), 10));
        }
    }
}
BENCHMARK(BM_PreciseStages)->ArgName("pitch_harmonics_allpole_waveform")->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

// The stages of a voiced frame on their own, to show where a frame's time goes.
void BM_StageSpectrum(benchmark::State& state)
{
    const auto ring = SyntheticVowel(RingSamples);
    auto engine = std::make_unique<VoiceEngine>();
    int b = 0;
    for (auto _ : state) {
        // ComputeSpectrum converts only the pitch band to decibels and leaves the other bins
        // pending, so their conversion is not part of this stage's time.
        engine->ComputeSpectrum(ring.data(), RingSamples, VoiceEngine::FrameStart(b));
        benchmark::DoNotOptimize(engine->SpectrumLinear().data());
        b = (b + 1) % RingBuffers;
    }
}
BENCHMARK(BM_StageSpectrum)->Unit(benchmark::kNanosecond);

// Runs one stage repeatedly on the state a voiced frame left behind.
template <class Stage>
void AfterVoicedFrame(benchmark::State& state, Stage stage)
{
    const auto ring = SyntheticVowel(RingSamples);
    auto engine = std::make_unique<VoiceEngine>();
    engine->AnalyseFrame(ring.data(), 3, DefaultViewArea);
    const VoiceResult voiced = engine->Result();
    for (auto _ : state) {
        // The envelope's filters are chosen from the pitch and score, and the formant slots keep
        // earlier points until a pair reaches them, so each call must begin from the same result.
        // Putting it back is inside the measured time.
        engine->SetResult(voiced);
        stage(*engine);
        benchmark::DoNotOptimize(engine->Result());
    }
}

void BM_StagePitch(benchmark::State& state)
{
    AfterVoicedFrame(state, [](VoiceEngine& e) { e.EstimatePitch(); });
}
BENCHMARK(BM_StagePitch)->Unit(benchmark::kNanosecond);

void BM_StageEnvelope(benchmark::State& state)
{
    AfterVoicedFrame(state, [](VoiceEngine& e) { e.ComputeEnvelope(); });
}
BENCHMARK(BM_StageEnvelope)->Unit(benchmark::kNanosecond);

void BM_StageFormants(benchmark::State& state)
{
    AfterVoicedFrame(state, [](VoiceEngine& e) {
        e.EstimateFormants(e.Envelope().data(), DefaultViewArea);
    });
}
BENCHMARK(BM_StageFormants)->Unit(benchmark::kNanosecond);

// Seconds of audio analysed per second of CPU, from a 16-bit WAV file at 11025 Hz and from a
// 44.1 kHz stereo file that needs mixing and resampling.
void BatchThroughput(benchmark::State& state, int rate, int channels, const char* name)
{
    const double seconds = 60.0;
    const auto mono = SyntheticVowel(static_cast<int>(seconds * rate), 120.0, 16384, 700, 1200,
                                     2500, rate);
    std::vector<int16_t> frames(mono.size() * channels);
    for (std::size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < channels; ++c)
            frames[i * channels + c] = mono[i];
    const std::string path = (std::filesystem::temp_directory_path()
                              / (std::string(name) + "-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    // The count is in frames, not single samples: one per mono sample, whatever the number of
    // channels.
    sf_writef_short(f, frames.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(f);

    std::FILE* sink = std::fopen("/dev/null", "w");
    double cpu = 0;
    for (auto _ : state) {
        // The clock counts processor time, so waiting on the disk adds nothing to the figure.
        const std::clock_t start = std::clock();
        FrameWriter writer(sink, OutputFormat::Csv, false);
        std::string error;
        if (AnalyseFile(path, AnalyseOptions{}, writer, error) != FileOutcome::Complete)
            state.SkipWithError(error.c_str());
        cpu += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    std::fclose(sink);
    std::filesystem::remove(path);
    // The file is analysed once per iteration: 10 iterations taking 5 s of CPU give 60 * 10 / 5 =
    // 120.
    state.counters["audio_s_per_cpu_s"] = seconds * state.iterations() / cpu;
}

void BM_BatchMono11025(benchmark::State& state) { BatchThroughput(state, 11025, 1, "mono"); }
BENCHMARK(BM_BatchMono11025)->Unit(benchmark::kMillisecond);

void BM_BatchStereo44100(benchmark::State& state) { BatchThroughput(state, 44100, 2, "stereo"); }
BENCHMARK(BM_BatchStereo44100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
