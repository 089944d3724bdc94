/*
 * Routes each transform request to a vector implementation chosen from the setup, the CPU and the
 * buffer alignment. A forward ordered transform takes the AVX2 8-wide path only if wide tables
 * exist, the CPU reports AVX2 and FMA, and every buffer is 32-byte aligned. Everything else uses
 * the SSE layout code. The suffixed entry points pin a specific vector type without these checks.
 */
#include "analysis/FftEngine.h"
#include "analysis/FftOrdered.h"
#include "analysis/FftWide.h"
#include "platform/CpuFeatures.h"

namespace
{
bool isWideAligned (const float* p)
{
    // A null pointer counts as aligned, so an absent buffer never blocks the wide path by itself.
    return p == nullptr || reinterpret_cast<uintptr_t> (p) % 32 == 0;
}
} // namespace

bool fft_has_wide_forward (const FftSetup* s)
{
    // s->wide exists only for real N that are multiples of 128.
    return s->wide != nullptr && cmn::cpuHasAvx2AndFma();
}

void fft_transform_ordered (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    // Inverse transforms always take the SSE path, whatever the tables or CPU offer.
    if (direction == fftForward && fft_has_wide_forward (s)
         && isWideAligned (input) && isWideAligned (output) && isWideAligned (work))
    {
        fft_wide_forward_avx2 (s, input, output, work);
        return;
    }

    fft_transform_in_layout<FftSseVector> (s, input, output, work, direction, true);
}

void fft_transform_ordered_sse (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_in_layout<FftSseVector> (s, input, output, work, direction, true);
}

void fft_wide_forward_scalar (const FftSetup* s, const float* input, float* output, float* work)
{
    // The same wide tables run with a scalar vector type here, and fft_has_wide_forward is not
    // consulted.
    fft_wide_forward<FftScalarVector8> (s, input, output, work);
}

void fft_transform_ordered_scalar (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_in_layout<FftScalarVector> (s, input, output, work, direction, true);
}

void fft_transform (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    // This differs from fft_transform_ordered_sse only in passing false as the last argument.
    fft_transform_in_layout<FftSseVector> (s, input, output, work, direction, false);
}

void fft_zreorder (const FftSetup* s, const float* input, float* output, int direction)
{
    fft_zreorder<FftSseVector> (s, input, output, direction);
}
