/*
 * Builds a vowel whose pitch and formants are known at each output sample, as 16-bit sound plus
 * per-sample tracks of F0, F1 and F2. Synthesise checks the spec, then runs one loop at the inner
 * rate in which glottal flow and noise pass through the same cascade of resonators with separate
 * states. Both signals are decimated, the noise is levelled against the voice, and the sum is
 * scaled to a fixed peak. One generator seeded from the spec supplies the drift phase, the jitter
 * and the noise, so adding or reordering a draw changes the sound for a given seed.
 */
#include "VowelSynth.h"

#include "core/Frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Oversampling = 4;
constexpr double InnerRate = double(SampleRate) * Oversampling;
constexpr double OutputNyquist = SampleRate / 2.0;
constexpr double PeakLevel = 16384; // -6 dBFS
constexpr double AspirationBelowVoiceDb = 37;
// Blackman-windowed sinc at the inner rate: flat to about 4.4 kHz, -74 dB from 5.4 kHz.
constexpr int DecimatorHalfTaps = 128;
// The response has dropped to half here, midway between the two band edges above. The number of
// taps sets how far apart those edges lie, so change the two constants together.
constexpr double DecimatorCutoffHz = 4900;

// A seeded generator whose draws do not depend on the standard library's distributions, so
// the same seed gives the same sound everywhere.
class Random {
public:
    explicit Random(uint32_t seed) : engine(seed) {}
    // The half-step offset keeps the result strictly between 0 and 1, so the logarithm in Gaussian
    // never sees 0.
    double Uniform() { return (engine() + 0.5) / 4294967296.0; }
    // Box-Muller: two uniform draws give two independent normal values, and the second waits in
    // spare for the next call. The engine therefore advances by two draws on every other call.
    double Gaussian()
    {
        if (spare) {
            const double v = *spare;
            spare.reset();
            return v;
        }
        // Radius and angle are drawn in separate statements, which fixes the order of the two
        // draws.
        const double r = std::sqrt(-2.0 * std::log(Uniform()));
        const double a = 2 * Pi * Uniform();
        spare = r * std::sin(a);
        return r * std::cos(a);
    }

private:
    std::mt19937 engine;
    std::optional<double> spare;
};

// Rosenberg pulse over one period of length 1: a raised-cosine opening over two thirds of the
// open quotient (0.4 at the usual 0.6), a quarter-cosine closing over the last third, closed
// for the rest. The closure's break of slope is the
// main excitation. FlowIntegral is its integral from the start of the period; flow averaged
// over each sample (a box filter before sampling) takes the alias of that break of slope a
// further 15-25 dB down.
double FlowIntegral(double phase, double openQuotient)
{
    const double Opening = openQuotient * 2 / 3;
    const double Closing = openQuotient / 3;
    // A phase before the period gives 0 and one after it gives the full integral, so a sample that
    // straddles a boundary counts only the part inside this period.
    phase = std::clamp(phase, 0.0, 1.0);
    if (phase < Opening)
        return 0.5 * (phase - Opening / Pi * std::sin(Pi * phase / Opening));
    const double opened = 0.5 * Opening;
    if (phase < Opening + Closing)
        return opened + 2 * Closing / Pi * std::sin(0.5 * Pi * (phase - Opening) / Closing);
    // With an open quotient of 0.6 the opening lasts 0.4 and the closing 0.2, so this total is 0.2
    // + 0.4 / Pi, about 0.327.
    return opened + 2 * Closing / Pi;
}

void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::invalid_argument("vowel synthesis: " + what);
}

void Validate(const VowelSpec& s)
{
    // Infinity would pass a plain comparison with 0, so finiteness is tested as well.
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    Check(positive(s.f0Hz) && s.f0Hz < OutputNyquist, "F0 must be above 0 and below Nyquist");
    Check(positive(s.seconds) && s.seconds <= 60, "the duration must be above 0 and at most 60 s");
    Check(std::isfinite(s.driftFraction) && s.driftFraction >= 0 && s.driftFraction < 0.5,
          "the drift must be from 0 to below 0.5");
    Check(positive(s.driftPeriodSeconds), "the drift period must be above 0");
    // The lower bound keeps the opening and closing lengths, both divisors in FlowIntegral, well
    // above 0; the upper one leaves at least a tenth of the period closed.
    Check(std::isfinite(s.openQuotient) && s.openQuotient >= 0.3 && s.openQuotient <= 0.9,
          "the open quotient must be from 0.3 to 0.9");
    // Jitter is later clipped at three deviations, so its factor stays above 0.7 and the drift
    // factor above 0.5. Their product cannot reach 0, which keeps every period positive and
    // finite.
    Check(std::isfinite(s.jitterFraction) && s.jitterFraction >= 0 && s.jitterFraction < 0.1,
          "the jitter must be from 0 to below 0.1");
    for (double f : {s.f1Start, s.f2Start, s.f1End, s.f2End})
        Check(positive(f), "F1 and F2 must be above 0 Hz");
    for (const auto& f : {s.f3, s.f4, s.f5})
        Check(!f || positive(*f), "F3, F4 and F5 must be above 0 Hz when given");
    Check(!s.speakerScale || (positive(*s.speakerScale) && *s.speakerScale < 4),
          "the speaker scale must be above 0 and below 4");
    Check(std::isfinite(s.moveStartSeconds) && s.moveStartSeconds >= 0,
          "the start of the movement must be at or after 0 s");
    Check(!s.moveEndSeconds || (std::isfinite(*s.moveEndSeconds)
                                && *s.moveEndSeconds >= s.moveStartSeconds),
          "the movement must end at or after its start");
}

// One set of coefficients with two independent histories, so voice and noise go through an
// identical tract yet can still be levelled against each other afterwards.
struct Resonator {
    double a = 1, b = 0, c = 0;
    // No valid formant is negative, so the first call to Tune always computes the coefficients.
    double lastHz = -1;
    double y1 = 0, y2 = 0;   // voice state
    double n1 = 0, n2 = 0;   // aspiration state

    // Only the frequency is compared. That suffices while each resonator's bandwidth depends on
    // its frequency alone, as FormantBandwidth ensures; a bandwidth that varied separately would
    // be ignored here.
    void Tune(double hz, double bandwidth)
    {
        if (hz == lastHz)
            return;
        lastHz = hz;
        // The pole radius is below 1 for any positive bandwidth, so the filter decays.
        const double r = std::exp(-Pi * bandwidth / InnerRate);
        b = 2 * r * std::cos(2 * Pi * hz / InnerRate);
        c = -r * r;
        // For a constant input the output settles at a / (1 - b - c) times it, so this choice
        // gives a gain of 1 at 0 Hz.
        a = 1 - b - c;
    }
    double Voice(double x)
    {
        const double y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
    double Noise(double x)
    {
        const double y = a * x + b * n1 + c * n2;
        n2 = n1;
        n1 = y;
        return y;
    }
};

std::vector<double> DecimatorTaps()
{
    std::vector<double> h(2 * DecimatorHalfTaps + 1);
    const double fc = DecimatorCutoffHz / InnerRate;
    const int n = int(h.size());
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const int k = i - DecimatorHalfTaps;
        // At k = 0 the quotient would be 0 / 0; its limit is 2 * fc.
        const double sinc = k == 0 ? 2 * fc : std::sin(2 * Pi * fc * k) / (Pi * k);
        const double w = 0.42 - 0.5 * std::cos(2 * Pi * i / (n - 1))
                         + 0.08 * std::cos(4 * Pi * i / (n - 1));
        h[i] = sinc * w;
        sum += h[i];
    }
    // Dividing by the sum gives the filter a gain of exactly 1 at 0 Hz, up to rounding.
    for (double& v : h)
        v /= sum;
    return h;
}

// Zero-phase low-pass and keep every Oversampling-th sample, so output m lines up with inner
// sample Oversampling * m.
std::vector<double> Decimate(const std::vector<double>& x, int outputLength)
{
    static const std::vector<double> taps = DecimatorTaps();
    std::vector<double> out(outputLength);
    const int n = int(x.size());
    for (int m = 0; m < outputLength; ++m) {
        const int centre = m * Oversampling;
        // Near the ends, input beyond the sound counts as silence. For m = 0 only taps 128 to 256
        // are used, on inner samples 0 to 128.
        const int first = std::max(0, centre - DecimatorHalfTaps);
        const int last = std::min(n - 1, centre + DecimatorHalfTaps);
        double acc = 0;
        for (int i = first; i <= last; ++i)
            acc += taps[i - centre + DecimatorHalfTaps] * x[i];
        out[m] = acc;
    }
    return out;
}

double Rms(const std::vector<double>& x)
{
    double sum = 0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

} // namespace

VowelSpec VowelSpec::Steady(double f0Hz, double f1, double f2, uint32_t seed)
{
    VowelSpec s;
    s.f0Hz = f0Hz;
    s.f1Start = s.f1End = f1;
    s.f2Start = s.f2End = f2;
    s.seed = seed;
    return s;
}

double DefaultSpeakerScale(double f0Hz)
{
    return 1 + 0.2 * std::clamp((f0Hz - 120) / 150, 0.0, 1.0);
}

// The F2 term takes over once F2 passes 2200 * scale, which keeps F3 clear of a high F2. With F2
// at 3000 and a scale of 1.2, F3 is 3360, F4 4320 and F5 5160.
HigherFormants DefaultHigherFormants(double f2, double scale)
{
    HigherFormants h{};
    h.f3 = std::max(2500 * scale, f2 + 300 * scale);
    h.f4 = h.f3 + 800 * scale;
    h.f5 = h.f4 + 700 * scale;
    return h;
}

double FormantBandwidth(int index, double hz)
{
    switch (index) {
    case 1: return 55 + 0.035 * hz;
    case 2: return 75 + 0.015 * hz;
    case 3: return 100 + 0.03 * hz;
    case 4: return 150 + 0.03 * hz;
    default: return 250 + 0.025 * hz;
    }
}

SynthesisedVowel Synthesise(const VowelSpec& spec)
{
    Validate(spec);
    Random random(spec.seed);
    // A duration under half a sample rounds to 0; the loops below then do nothing and the result
    // is empty.
    const int outputLength = int(std::lround(spec.seconds * SampleRate));
    const int innerLength = outputLength * Oversampling;
    const double scale = spec.speakerScale.value_or(DefaultSpeakerScale(spec.f0Hz));
    const double moveStart = spec.moveStartSeconds;
    const double moveEnd = spec.moveEndSeconds.value_or(spec.seconds);

    auto formantsAt = [&](double t) {
        // A span of no length becomes a step at moveStart instead of a division by zero. Otherwise
        // u is the share of the movement done: from 0.35 s to 0.85 s, t = 0.6 gives 0.5.
        double u = moveEnd > moveStart ? (t - moveStart) / (moveEnd - moveStart)
                                       : (t >= moveStart ? 1.0 : 0.0);
        u = std::clamp(u, 0.0, 1.0);
        std::array<double, 5> f{};
        f[0] = spec.f1Start + u * (spec.f1End - spec.f1Start);
        f[1] = spec.f2Start + u * (spec.f2End - spec.f2Start);
        const HigherFormants h = DefaultHigherFormants(f[1], scale);
        f[2] = spec.f3.value_or(h.f3);
        f[3] = spec.f4.value_or(h.f4);
        f[4] = spec.f5.value_or(h.f5);
        return f;
    };

    // A resonator that would reach the output's Nyquist frequency anywhere is left out as a
    // whole, so that the spectrum never jumps mid-sound. Formants move linearly, so the ends
    // of the movement bound them.
    std::array<bool, 5> used{};
    {
        // Unset F3 to F5 are the larger of a constant and a rising line in F2, plus fixed offsets,
        // so they too are highest at one of the two ends.
        const auto a = formantsAt(0);
        const auto b = formantsAt(spec.seconds);
        for (int i = 0; i < 5; ++i)
            used[i] = std::max(a[i], b[i]) < OutputNyquist;
    }

    SynthesisedVowel out;
    out.f0.resize(outputLength);
    out.f1.resize(outputLength);
    out.f2.resize(outputLength);

    std::vector<double> voice(innerLength);
    std::vector<double> aspiration(innerLength);
    std::array<Resonator, 5> tract{};

    const double driftPhase = 2 * Pi * random.Uniform();
    double periodStart = 0;   // seconds
    double period = 0;
    double previousFlow = 0;
    for (int n = 0; n < innerLength; ++n) {
        const double t = n / InnerRate;
        // A period of 0 marks the start, where the first period is drawn without moving
        // periodStart. Later starts add up the actual periods, so pulses join without gaps or
        // overlaps as F0 varies.
        while (period == 0 || t >= periodStart + period) {
            if (period != 0)
                periodStart += period;
            // Drift is read at the start of the period and then held, so F0 is constant within
            // each period.
            const double drift = 1 + spec.driftFraction
                                         * std::sin(2 * Pi * periodStart / spec.driftPeriodSeconds
                                                    + driftPhase);
            const double jitter = 1 + spec.jitterFraction
                                          * std::clamp(random.Gaussian(), -3.0, 3.0);
            period = 1 / (spec.f0Hz * drift * jitter);
        }
        // The mean flow over this sample. The previous period's end is closed and the next
        // one opens with zero slope, so the parts of the sample outside this period add
        // nothing worth counting.
        const double halfSample = 0.5 / InnerRate;
        // The difference of integrals is in periods; multiplying by the period gives seconds, and
        // by InnerRate the mean over one sample.
        const double flow = (FlowIntegral((t + halfSample - periodStart) / period, spec.openQuotient)
                             - FlowIntegral((t - halfSample - periodStart) / period, spec.openQuotient))
                            * period * InnerRate;
        const double source = flow - previousFlow; // lip radiation
        previousFlow = flow;
        // Turbulence at the glottis is strongest while it is open.
        const double noise = random.Gaussian() * (0.25 + 0.75 * flow);

        const auto f = formantsAt(t);
        double v = source;
        double w = noise;
        for (int i = 0; i < 5; ++i) {
            // A skipped resonator hands the signal on unchanged to the next one.
            if (!used[i])
                continue;
            tract[i].Tune(f[i], FormantBandwidth(i + 1, f[i]));
            v = tract[i].Voice(v);
            w = tract[i].Noise(w);
        }
        voice[n] = v;
        aspiration[n] = w;
        // The truth is taken at the inner sample on which Decimate centres output m, which keeps
        // the tracks aligned with the sound.
        if (n % Oversampling == 0) {
            const int m = n / Oversampling;
            out.f0[m] = float(1 / period);
            out.f1[m] = float(f[0]);
            out.f2[m] = float(f[1]);
        }
    }

    // Levels are measured after decimation, so the ratio of noise to voice holds within the output
    // band.
    std::vector<double> mixed = Decimate(voice, outputLength);
    const std::vector<double> breath = Decimate(aspiration, outputLength);
    const double voiceRms = Rms(mixed);
    const double breathRms = Rms(breath);
    if (breathRms > 0) {
        // 37 dB down is a factor of about 0.0141 on the voice's RMS.
        const double gain = voiceRms * std::pow(10.0, -AspirationBelowVoiceDb / 20) / breathRms;
        for (int m = 0; m < outputLength; ++m)
            mixed[m] += gain * breath[m];
    }
    double peak = 0;
    for (double v : mixed)
        peak = std::max(peak, std::fabs(v));
    out.samples.resize(outputLength);
    // Scaling follows the mixing, so it leaves the noise ratio alone, and no sample exceeds 16384,
    // which fits int16_t. A silent sound keeps a gain of 0.
    const double gain = peak > 0 ? PeakLevel / peak : 0;
    for (int m = 0; m < outputLength; ++m)
        out.samples[m] = int16_t(std::lround(mixed[m] * gain));
    return out;
}

double MeanF0(const SynthesisedVowel& vowel, int endSample, int length)
{
    const int end = std::clamp(endSample, 0, int(vowel.f0.size()));
    // Begin is taken from the unclipped endSample, so a window running past the sound shrinks
    // instead of sliding back: with 1000 samples, an end of 1200 and a length of 441, samples 759
    // to 999 are averaged.
    const int begin = std::clamp(endSample - length, 0, end);
    if (end <= begin)
        return 0;
    double sum = 0;
    for (int i = begin; i < end; ++i)
        sum += vowel.f0[i];
    return sum / (end - begin);
}
