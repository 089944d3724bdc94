#include "analysis/FftEngine.h"
#include "analysis/FftOrdered.h"

void fft_transform_ordered (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_in_layout<FftSseVector> (s, input, output, work, direction, true);
}

void fft_transform_ordered_scalar (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_in_layout<FftScalarVector> (s, input, output, work, direction, true);
}

void fft_transform (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_in_layout<FftSseVector> (s, input, output, work, direction, false);
}

void fft_zreorder (const FftSetup* s, const float* input, float* output, int direction)
{
    fft_zreorder<FftSseVector> (s, input, output, direction);
}
