#pragma once

#include <complex>

inline constexpr int MaxRootDegree = 16;

// All degree roots of ascending[0] + ascending[1] x + ... + ascending[degree] x^degree
// (degree at most MaxRootDegree, ascending[degree] != 0), by Laguerre's method with deflation
// and a final polish on the whole polynomial. Allocates nothing.
void PolynomialRoots(const double* ascending, int degree, std::complex<double>* roots);
