/*
 * Runs a forward real FFT through the engine from createEngine. setSize must come first, since it
 * prepares the engine and the two scratch arrays that getMagnitudes transforms into.
 */
#include "analysis/FftImpl.h"

#include "analysis/PfFFT.h"

#include <cmath>

FftImpl::FftImpl()
    : engine (createEngine())
{
}

FftImpl::~FftImpl() = default;

std::unique_ptr<FftImpl::FFTCalc> FftImpl::createEngine()
{
    return std::make_unique<PfFFT>();
}

void FftImpl::setSize (size_t N)
{
    size = N;
    engine->init (N);
    // N/2 + 1 bins: N = 8 gives bins 0 to 4.
    bins = N / 2 + 1;
    realParts.resize (N, 0.0f);
    imaginaryParts.resize (N, 0.0f);
}

void FftImpl::forward (const float* in, float* re, float* im)
{
    engine->forward (in, re, im);
}

void FftImpl::getMagnitudes (const float* in, float* out)
{
    forward (in, realParts.data(), imaginaryParts.data());

    for (size_t k = 0; k < bins; ++k)
        out[k] = std::sqrt (imaginaryParts[k] * imaginaryParts[k] + realParts[k] * realParts[k]);
}
