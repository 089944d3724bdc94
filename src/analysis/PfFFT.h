#pragma once

#include "analysis/FftImpl.h"

struct FftSetup;

/** The packed-format fast Fourier transform: the FftImpl engine on our vectorised FFT.
    It owns the set-up and three 64-byte-aligned buffers, and converts between the
    engine's packed spectrum and split re/im arrays.

    Empty (size 0, or a size the engine can't do) it leaves every output untouched.
*/
class PfFFT  : public FftImpl::FFTCalc
{
public:
    PfFFT() = default;
    ~PfFFT() override;

    void init (size_t N) override;
    void forward (const float* in, float* re, float* im) override;
    void inverse (const float* re, const float* im, float* out, bool scale) override;

    /** True when a set-up exists for the current size. */
    bool isReady() const noexcept   { return setup != nullptr; }

private:
    void release();

    bool isComplex = false;     // the analyser only ever asks for real transforms
    size_t size = 0;
    FftSetup* setup = nullptr;
    float* input = nullptr;
    float* work = nullptr;
    float* output = nullptr;

    PfFFT (const PfFFT&) = delete;
    PfFFT& operator= (const PfFFT&) = delete;
};
