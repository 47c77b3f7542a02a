#pragma once

#include <complex>
#include <vector>

/** An in-place radix-2 FFT; the size must be a power of two. */
void fftInPlace (std::vector<std::complex<double>>& data);
