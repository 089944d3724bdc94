/*
 * Wraps the engine's ordered transform for real signals. init must run first: it allocates three
 * zeroed buffers and a set-up. forward copies the input in, transforms it, and unpacks the packed
 * spectrum into re and im arrays of size/2 + 1 bins. inverse packs those arrays back and runs the
 * backward transform.
 */
#include "analysis/PfFFT.h"

#include "analysis/FftEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <climits>
#include <cstring>

namespace
{
float* allocateZeroed (size_t floats)
{
    auto* p = static_cast<float*> (fft_aligned_malloc (floats * sizeof (float)));

    if (p != nullptr)
        std::memset (p, 0, floats * sizeof (float));

    return p;
}
} // namespace

PfFFT::~PfFFT()
{
    release();
}

void PfFFT::release()
{
    fft_destroy_setup (setup);
    fft_aligned_free (input);
    fft_aligned_free (work);
    fft_aligned_free (output);
    setup = nullptr;
    input = work = output = nullptr;
}

void PfFFT::init (size_t N)
{
    // Asking again for the current size keeps the existing buffers and set-up.
    if (N == size)
        return;

    release();
    size = N;

    if (N == 0)
        return;

    const size_t floats = isComplex ? 2 * N : N;
    input = allocateZeroed (floats);
    work = allocateZeroed (floats);
    output = allocateZeroed (floats);

    // The set-up is made only when all three buffers exist and N fits an int. Otherwise it stays
    // null, and forward and inverse return without writing.
    if (input != nullptr && work != nullptr && output != nullptr && N <= (size_t) INT_MAX)
        setup = fft_new_setup ((int) N, isComplex ? fftComplex : fftReal);
}

void PfFFT::forward (const float* in, float* re, float* im)
{
    if (setup == nullptr)
        return;

    std::memcpy (input, in, size * sizeof (float));
    fft_transform_ordered (setup, input, output, work, fftForward);

    const size_t half = size / 2;

    for (size_t k = 0; k < half; ++k)
    {
        re[k] = output[2 * k];
        im[k] = output[2 * k + 1];
    }

    // The packed spectrum keeps the Nyquist value where DC's imaginary part would be.
    re[half] = im[0];
    // This must follow the copy of im[0] into re[half].
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void PfFFT::inverse (const float* re, const float* im, float* out, bool scale)
{
    if (setup == nullptr)
        return;

    const size_t half = size / 2;

    for (size_t k = 0; k < half; ++k)
    {
        input[2 * k] = re[k];
        input[2 * k + 1] = im[k];
    }

    // This overwrites the im[0] the loop wrote. For N = 8, half is 4 and input[1] takes re[4].
    input[1] = re[half];
    fft_transform_ordered (setup, input, output, work, fftBackward);

    // This multiplies every output sample by 1/size, for example 0.125 when N = 8.
    if (scale)
        juce::FloatVectorOperations::multiply (output, 1.0f / (float) size, (int) size);

    std::memcpy (out, output, size * sizeof (float));
}
