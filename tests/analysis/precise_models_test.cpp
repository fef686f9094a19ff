// The models under the precise method on sounds whose answers are known: the polynomial roots
// the all-pole models are read from, and the waveform's model on a sound made by one.

#include "analysis/PolynomialRoots.h"
#include "analysis/PreciseBurg.h"
#include "core/Frame.h"
#include "analysis/VowelSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
using Complex = std::complex<double>;

// The ascending coefficients of the monic polynomial with these roots.
std::vector<double> FromRoots(const std::vector<Complex>& roots)
{
    std::vector<Complex> c{1.0};
    for (const Complex& r : roots) {
        std::vector<Complex> next(c.size() + 1, 0.0);
        for (size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= r * c[i];
        }
        c = next;
    }
    std::vector<double> real;
    for (const Complex& v : c)
        real.push_back(v.real());
    return real;
}

TEST(PolynomialRoots, FindsEveryRoot)
{
    auto pair = [](double radius, double hz) {
        const Complex z = std::polar(radius, 2 * Pi * hz / SampleRate);
        return std::vector<Complex>{z, std::conj(z)};
    };
    struct Case {
        const char* name;
        std::vector<Complex> roots;
    };
    std::vector<Case> cases = {
        {"two real", {0.5, -0.25}},
        {"one pair", pair(0.97, 500)},
        {"close pairs", {}},
        {"a vowel's five pairs and two real", {}},
    };
    for (const auto& p : {pair(0.98, 300), pair(0.98, 340)})
        cases[2].roots.insert(cases[2].roots.end(), p.begin(), p.end());
    for (const double hz : {350.0, 850.0, 2700.0, 3500.0, 4300.0}) {
        const auto p = pair(0.95, hz);
        cases[3].roots.insert(cases[3].roots.end(), p.begin(), p.end());
    }
    cases[3].roots.push_back(0.9);
    cases[3].roots.push_back(-0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> poly = FromRoots(c.roots);
        const int degree = static_cast<int>(c.roots.size());
        std::vector<Complex> found(degree);
        PolynomialRoots(poly.data(), degree, found.data());
        for (const Complex& r : c.roots) {
            double nearest = HUGE_VAL;
            for (const Complex& f : found)
                nearest = std::min(nearest, std::abs(f - r));
            EXPECT_LT(nearest, 1e-6) << r;
        }
    }
}

// A low voice's pulses through resonances: a sound whose poles the model should return, to
// within the pull of the pulses and the pre-emphasis on a window of a few periods.
std::vector<float> AllPoleVoice(const std::vector<std::pair<double, double>>& formants)
{
    std::vector<double> x(4 * PreciseBurg::Window, 0.0);
    for (double t = 0; t < x.size(); t += SampleRate / 100.0)
        x[static_cast<size_t>(t)] = 1000;
    for (const auto& [hz, bandwidth] : formants)
        Resonate(x, hz, bandwidth);
    return std::vector<float>(x.end() - PreciseBurg::Window, x.end());
}

TEST(PreciseBurg, ReturnsTheResonancesOfAnAllPoleSound)
{
    const std::vector<std::pair<double, double>> formants = {{500, 80}, {1500, 100}, {2500, 120}};
    PreciseBurg model;
    const auto fit = model.Analyse(AllPoleVoice(formants).data(), 10);
    ASSERT_TRUE(fit.ok);
    for (const auto& [hz, bandwidth] : formants) {
        SCOPED_TRACE(hz);
        bool found = false;
        for (int i = 0; i < fit.count; ++i)
            found = found || (std::fabs(fit.resonances[i].hz - hz) < 0.1 * hz && fit.resonances[i].bandwidth < 3 * bandwidth);
        EXPECT_TRUE(found);
    }
    for (int i = 1; i < fit.count; ++i)
        EXPECT_LT(fit.resonances[i - 1].hz, fit.resonances[i].hz);
}

TEST(PreciseBurg, SilenceGivesNoFit)
{
    PreciseBurg model;
    const std::vector<float> silence(PreciseBurg::Window, 0.0f);
    EXPECT_FALSE(model.Analyse(silence.data(), 10).ok);
}

} // namespace
