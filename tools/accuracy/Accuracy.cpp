#include "Accuracy.h"

#include "analysis/VoiceEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, so that the figure is one of the measured errors.
    const size_t rank = size_t(std::ceil(p * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double Share(int count, int total)
{
    return total > 0 ? double(count) / total : 0;
}

std::string Format(const char* format, auto... values)
{
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

} // namespace

std::vector<EngineSetup> DefaultSetups()
{
    return {{"precise", AnalysisMethod::Precise, DefaultViewArea},
            {"standard", AnalysisMethod::Standard, DefaultViewArea},
            {"standard-wide", AnalysisMethod::Standard, WideViewArea}};
}

std::vector<TestVowel> SteadyVowels(int perBand, uint32_t seed)
{
    // mt19937 and plain arithmetic on its output, so the sample is the same everywhere.
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) {
        return low + (high - low) * (random() / 4294967296.0);
    };
    std::vector<TestVowel> vowels;
    for (int band : F0Bands) {
        for (int i = 0; i < perBand; ++i) {
            const double f1 = std::round(uniform(250, 1000));
            const double f2 = std::round(uniform(std::max(700.0, f1 + 400), 3000));
            const double f0 = band * uniform(0.96, 1.04);
            vowels.push_back({band, {}, VowelSpec::Steady(f0, f1, f2, random())});
        }
    }
    return vowels;
}

std::vector<TestVowel> QuickVowels()
{
    // Corners and middle of the vowel space, from /i/ and /u/ to /a/ and the open front vowels.
    static constexpr double pairs[15][2] = {
        {300, 2300}, {300, 800}, {350, 2900}, {400, 2000}, {400, 1000},
        {500, 1500}, {500, 2500}, {600, 1000}, {600, 1800}, {700, 1200},
        {700, 2200}, {800, 1300}, {800, 1700}, {900, 1400}, {1000, 1500}};
    static constexpr double f0Offsets[3] = {0.97, 1.0, 1.03};
    std::vector<TestVowel> vowels;
    uint32_t seed = 1;
    for (int band : F0Bands) {
        for (int i = 0; i < 15; ++i) {
            vowels.push_back({band, {},
                              VowelSpec::Steady(band * f0Offsets[i % 3], pairs[i][0], pairs[i][1],
                                                seed++)});
        }
    }
    return vowels;
}

std::vector<TestVowel> Glides()
{
    struct Glide {
        const char* name;
        double f1From, f2From, f1To, f2To;
    };
    static constexpr Glide glides[] = {{"/ai/", 750, 1200, 300, 2300},
                                       {"/au/", 750, 1300, 350, 800},
                                       {"/ia/", 300, 2300, 750, 1200},
                                       {"/ui/", 320, 800, 300, 2300}};
    std::vector<TestVowel> vowels;
    uint32_t seed = 101;
    for (double f0 : {120.0, 220.0}) {
        for (const Glide& g : glides) {
            VowelSpec s;
            s.f0Hz = f0;
            s.f1Start = g.f1From;
            s.f2Start = g.f2From;
            s.f1End = g.f1To;
            s.f2End = g.f2To;
            s.seconds = 1.2;
            s.moveStartSeconds = 0.35;
            s.moveEndSeconds = 0.85;
            s.seed = seed++;
            vowels.push_back({int(f0), g.name, s});
        }
    }
    return vowels;
}

bool FrameRecord::Hit() const
{
    return HasMarker() && std::fabs(f1 - f1True) <= FormantTolerance * f1True
           && std::fabs(f2 - f2True) <= FormantTolerance * f2True;
}

bool FrameRecord::PitchHit() const
{
    return pitchTrue > 0 && std::fabs(pitchHz - pitchTrue) <= PitchTolerance * pitchTrue + 0.5;
}

bool FrameRecord::Swapped() const
{
    return HasMarker()
           && (std::fabs(f1 - f2True) < std::fabs(f1 - f1True)
               || std::fabs(f2 - f1True) < std::fabs(f2 - f2True));
}

std::vector<FrameRecord> Evaluate(const std::vector<TestVowel>& vowels,
                                  const std::vector<EngineSetup>& setups,
                                  const EvaluationOptions& options)
{
    if (options.hop < 1)
        throw std::invalid_argument("the hop must be at least 1 sample");
    if (options.pitchWindow < 1 || options.pitchWindow > FrameSamples)
        throw std::invalid_argument("the pitch window must be from 1 to "
                                    + std::to_string(FrameSamples) + " samples");
    std::vector<FrameRecord> frames;
    for (int v = 0; v < int(vowels.size()); ++v) {
        const SynthesisedVowel sound = Synthesise(vowels[v].spec);
        const int length = int(sound.samples.size());
        for (int s = 0; s < int(setups.size()); ++s) {
            // A fresh engine per vowel, so that no track carries over from the previous one.
            auto engine = std::make_unique<VoiceEngine>();
            engine->SetMethod(setups[s].method);
            const bool f1Vertical = F1IsVertical(setups[s].viewArea);
            for (int end = FrameSamples; end <= length; end += options.hop) {
                engine->AnalyseFrameAt(sound.samples.data(), length, end - FrameSamples,
                                       setups[s].viewArea);
                const VoiceResult& r = engine->Result();
                FrameRecord f;
                f.setup = s;
                f.vowel = v;
                f.frameEnd = end;
                f.f1True = sound.f1[end - 1];
                f.f2True = sound.f2[end - 1];
                f.pitchTrue = MeanF0(sound, end, options.pitchWindow);
                const HzPoint p = r.candidates[0].point;
                f.f1 = f1Vertical ? p.y : p.x;
                f.f2 = f1Vertical ? p.x : p.y;
                f.confidence = r.candidates[0].confidence;
                f.pitchHz = r.pitchHz;
                frames.push_back(f);
            }
        }
    }
    return frames;
}

std::vector<BandFigures> SummariseBands(const std::vector<FrameRecord>& frames,
                                        const std::vector<TestVowel>& vowels,
                                        const std::vector<EngineSetup>& setups)
{
    std::vector<BandFigures> out;
    for (int s = 0; s < int(setups.size()); ++s) {
        std::vector<int> bands(std::begin(F0Bands), std::end(F0Bands));
        bands.push_back(0);
        for (int band : bands) {
            int count = 0, hits = 0, markers = 0, pitchHits = 0;
            std::vector<double> e1, e2, ep;
            for (const FrameRecord& f : frames) {
                if (f.setup != s || (band != 0 && vowels[f.vowel].band != band))
                    continue;
                ++count;
                hits += f.Hit();
                pitchHits += f.PitchHit();
                if (f.HasMarker()) {
                    ++markers;
                    e1.push_back(std::fabs(f.f1 - f.f1True));
                    e2.push_back(std::fabs(f.f2 - f.f2True));
                }
                if (f.pitchTrue > 0)
                    ep.push_back(f.pitchHz > 0 ? 100 * std::fabs(f.pitchHz - f.pitchTrue) / f.pitchTrue
                                               : 100.0);
            }
            if (count == 0)
                continue;
            BandFigures b;
            b.setup = setups[s].name;
            b.band = band;
            b.frames = count;
            b.hitShare = Share(hits, count);
            b.markerShare = Share(markers, count);
            b.f1Median = Percentile(e1, 0.5);
            b.f1P90 = Percentile(e1, 0.9);
            b.f2Median = Percentile(e2, 0.5);
            b.f2P90 = Percentile(e2, 0.9);
            b.pitchShare = Share(pitchHits, count);
            b.pitchMedianErrorPercent = Percentile(ep, 0.5);
            out.push_back(b);
        }
    }
    return out;
}

std::vector<BandFigures> SteadyFigures(bool quick, const EvaluationOptions& options, int perBand,
                                       uint32_t seed)
{
    const auto vowels = quick ? QuickVowels() : SteadyVowels(perBand, seed);
    const auto setups = DefaultSetups();
    return SummariseBands(Evaluate(vowels, setups, options), vowels, setups);
}

std::vector<GlideFigures> SummariseGlides(const std::vector<FrameRecord>& frames,
                                          const std::vector<TestVowel>& vowels,
                                          const std::vector<EngineSetup>& setups)
{
    std::vector<GlideFigures> out;
    for (int v = 0; v < int(vowels.size()); ++v) {
        for (int s = 0; s < int(setups.size()); ++s) {
            GlideFigures g;
            g.setup = setups[s].name;
            g.glide = vowels[v].name;
            g.f0Hz = vowels[v].spec.f0Hz;
            int hits = 0, markers = 0;
            const FrameRecord* previous = nullptr;
            for (const FrameRecord& f : frames) {
                if (f.vowel != v || f.setup != s)
                    continue;
                ++g.frames;
                hits += f.Hit();
                g.swaps += f.Swapped();
                if (f.HasMarker()) {
                    ++markers;
                    if (previous) {
                        g.largestF1Jump = std::max(g.largestF1Jump, std::abs(f.f1 - previous->f1));
                        g.largestF2Jump = std::max(g.largestF2Jump, std::abs(f.f2 - previous->f2));
                    }
                }
                previous = f.HasMarker() ? &f : nullptr;
            }
            g.hitShare = Share(hits, g.frames);
            g.markerShare = Share(markers, g.frames);
            out.push_back(g);
        }
    }
    return out;
}

std::string FormatBandTable(const std::vector<BandFigures>& figures)
{
    std::string t = "method          band  frames   hits  marker  F1 med  F1 p90  F2 med  F2 p90"
                    "  pitch  pitch med\n";
    t += "                 Hz              %       %      Hz      Hz      Hz      Hz"
         "      %          %\n";
    for (const BandFigures& b : figures) {
        const std::string band = b.band == 0 ? "all" : std::to_string(b.band);
        t += Format("%-14s %5s %7d %6.1f %7.1f %7.0f %7.0f %7.0f %7.0f %6.1f %10.2f\n",
                    b.setup.c_str(), band.c_str(), b.frames, 100 * b.hitShare,
                    100 * b.markerShare, b.f1Median, b.f1P90, b.f2Median, b.f2P90,
                    100 * b.pitchShare, b.pitchMedianErrorPercent);
    }
    return t;
}

std::string FormatGlideTable(const std::vector<GlideFigures>& figures)
{
    std::string t = "method          glide   F0  frames  within  marker  swaps  F1 jump  F2 jump\n";
    t += "                        Hz               %       %               Hz       Hz\n";
    for (const GlideFigures& g : figures) {
        t += Format("%-14s %6s %4.0f %7d %7.1f %7.1f %6d %8d %8d\n", g.setup.c_str(),
                    g.glide.c_str(), g.f0Hz, g.frames, 100 * g.hitShare, 100 * g.markerShare,
                    g.swaps, g.largestF1Jump, g.largestF2Jump);
    }
    return t;
}

std::string CsvHeader()
{
    return "set,method,band,f0,frame_end,f1_true,f2_true,f1,f2,confidence,pitch_true,pitch\n";
}

std::string CsvLine(const FrameRecord& f, const std::vector<TestVowel>& vowels,
                    const std::vector<EngineSetup>& setups)
{
    const TestVowel& v = vowels[f.vowel];
    const std::string set = v.name.empty() ? "steady" : v.name;
    return Format("%s,%s,%d,%.2f,%d,%.1f,%.1f,%d,%d,%d,%.2f,%d\n", set.c_str(),
                  setups[f.setup].name.c_str(), v.band, v.spec.f0Hz, f.frameEnd, f.f1True,
                  f.f2True, f.f1, f.f2, f.confidence, f.pitchTrue, f.pitchHz);
}
