#include "analysis/PolynomialRoots.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Complex = std::complex<double>;

// A cheap size: within a factor of the square root of 2 of the magnitude, enough to stop by.
double Size(const Complex& z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

// One root of the polynomial c[0] + c[1] x + ... + c[degree] x^degree by Laguerre's method,
// starting from x. Converges from almost any start, cubically near a simple root.
void Laguerre(const Complex* c, int degree, Complex& x)
{
    constexpr int MaxSteps = 80;
    constexpr double Epsilon = 1e-14;
    // Steps of a less than full length now and then break the rare limit cycle.
    constexpr double Fractions[] = {0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
    for (int step = 1; step <= MaxSteps; ++step) {
        Complex b = c[degree];
        double error = Size(b);
        Complex d = 0;
        Complex f = 0;
        const double size = Size(x);
        for (int j = degree - 1; j >= 0; --j) {
            f = x * f + d;
            d = x * d + b;
            b = x * b + c[j];
            error = Size(b) + size * error;
        }
        if (Size(b) <= error * Epsilon)
            return;
        // Division by b as a multiplication by its reciprocal: the library's division guards
        // against infinities that cannot arise here, at several times the cost.
        const Complex over = std::conj(b) / std::norm(b);
        const Complex g = d * over;
        const Complex g2 = g * g;
        const Complex h = g2 - 2.0 * f * over;
        const Complex root = std::sqrt(static_cast<double>(degree - 1) * (static_cast<double>(degree) * h - g2));
        Complex plus = g + root;
        const Complex minus = g - root;
        const double largest = std::max(std::norm(plus), std::norm(minus));
        if (std::norm(plus) < std::norm(minus))
            plus = minus;
        const Complex dx = largest > 0 ? static_cast<double>(degree) * std::conj(plus) / std::norm(plus)
                                       : std::polar(1.0 + size, static_cast<double>(step));
        const Complex next = x - dx;
        if (next == x)
            return;
        if (step % 10 != 0)
            x = next;
        else
            x -= Fractions[(step / 10) % 8] * dx;
    }
}

} // namespace

// All roots of a polynomial of degree at most MaxRootDegree: each found on what is left after
// dividing out the ones before, then polished on the whole polynomial.
void PolynomialRoots(const double* ascending, int degree, Complex* roots)
{
    std::array<Complex, MaxRootDegree + 1> c{};
    std::array<Complex, MaxRootDegree + 1> left{};
    for (int i = 0; i <= degree; ++i)
        c[i] = left[i] = ascending[i];
    for (int j = degree; j >= 1; --j) {
        Complex x = 0;
        Laguerre(left.data(), j, x);
        roots[j - 1] = x;
        Complex b = left[j];
        for (int k = j - 1; k >= 0; --k) {
            const Complex held = left[k];
            left[k] = b;
            b = x * b + held;
        }
    }
    for (int j = 0; j < degree; ++j)
        Laguerre(c.data(), degree, roots[j]);
}

