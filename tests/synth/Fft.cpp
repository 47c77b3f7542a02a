/*
 * Transforms complex samples in place, with the forward sign and no scaling by the size: a
 * bit-reversal reorder, then butterfly passes whose length doubles from 2 up to n.
 */
#include "Fft.h"

#include <cmath>
#include <utility>

void fftInPlace (std::vector<std::complex<double>>& data)
{
    constexpr double pi = 3.141592653589793;
    const auto n = data.size();

    // j counts with its bits reversed, carrying from the top bit down: for n = 8 it runs 4, 2, 6,
    // 1, 5, 3, 7.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto angle = -2.0 * pi / static_cast<double> (length);
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}
