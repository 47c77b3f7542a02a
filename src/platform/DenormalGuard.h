#pragma once

#if defined (__SSE__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 1)
 #include <xmmintrin.h>
 #define QUORVANE_SSE_CONTROL 1
#endif

namespace platform
{
    /** While it exists, the calling thread's SSE unit flushes denormal results to zero
        and reads denormal inputs as zero, so decaying filter and envelope states never
        fall onto the slow denormal path. The previous setting comes back when it ends.
        On processors without SSE it does nothing. */
    class DenormalGuard
    {
    public:
        DenormalGuard() noexcept
        {
           #if QUORVANE_SSE_CONTROL
            savedControl = _mm_getcsr();
            _mm_setcsr (savedControl | flushToZero | denormalsAreZero);
           #endif
        }

        ~DenormalGuard()
        {
           #if QUORVANE_SSE_CONTROL
            _mm_setcsr (savedControl);
           #endif
        }

        DenormalGuard (const DenormalGuard&) = delete;
        DenormalGuard& operator= (const DenormalGuard&) = delete;

        /** Whether the calling thread flushes denormals to zero in both directions. */
        static bool isActive() noexcept
        {
           #if QUORVANE_SSE_CONTROL
            const auto both = flushToZero | denormalsAreZero;
            return (_mm_getcsr() & both) == both;
           #else
            return false;
           #endif
        }

    private:
        static constexpr unsigned int flushToZero = 0x8000;       // MXCSR bit 15
        static constexpr unsigned int denormalsAreZero = 0x0040;  // MXCSR bit 6

        unsigned int savedControl = 0;
    };
}
