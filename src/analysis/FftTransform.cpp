#include "analysis/FftEngine.h"
#include "analysis/FftOrdered.h"

void fft_transform_ordered (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_ordered<FftSseVector> (s, input, output, work, direction);
}

void fft_transform_ordered_scalar (const FftSetup* s, const float* input, float* output, float* work, int direction)
{
    fft_transform_ordered<FftScalarVector> (s, input, output, work, direction);
}
