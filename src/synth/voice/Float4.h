#pragma once

#include <xmmintrin.h>

/** Four single-precision lanes processed together. Every operation is the plain IEEE
    single-precision operation on each lane, so a lane computes exactly what the same
    scalar code computes. */
struct Float4
{
    __m128 v;

    Float4() noexcept : v (_mm_setzero_ps()) {}
    Float4 (__m128 value) noexcept : v (value) {}

    static Float4 fill (float x) noexcept                              { return _mm_set1_ps (x); }
    static Float4 lanes (float a, float b, float c, float d) noexcept  { return _mm_setr_ps (a, b, c, d); }

    float operator[] (int lane) const noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, v);
        return values[lane];
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept  { return _mm_add_ps (a.v, b.v); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept  { return _mm_sub_ps (a.v, b.v); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept  { return _mm_mul_ps (a.v, b.v); }
};
