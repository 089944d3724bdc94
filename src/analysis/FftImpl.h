#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/** A real FFT of one size that delivers the spectrum as separate real and imaginary
    arrays, and magnitude spectra from it.

    For k = 0 .. N/2 the arrays hold X[k] = sum of x[n] e^(-2 pi i k n / N), unscaled;
    the imaginary parts of DC and Nyquist are always 0. One thread at a time.
*/
class FftImpl
{
public:
    /** The engine behind the transform. */
    class FFTCalc
    {
    public:
        virtual ~FFTCalc() = default;

        /** Prepares transforms of N real samples. */
        virtual void init (size_t N) = 0;

        /** N samples to N/2 + 1 bins. */
        virtual void forward (const float* in, float* re, float* im) = 0;

        /** N/2 + 1 bins to N samples: N times the signal, or the signal itself when scaled. */
        virtual void inverse (const float* re, const float* im, float* out, bool scale) = 0;
    };

    FftImpl();
    virtual ~FftImpl();

    /** The engine every FftImpl uses, in its empty state. */
    static std::unique_ptr<FFTCalc> createEngine();

    /** Sizes the transform to N samples and the arrays to N zeros. */
    void setSize (size_t N);

    /** Forward transform of N samples into re and im (N/2 + 1 values each). */
    void forward (const float* in, float* re, float* im);

    /** Forward transform into the object's own arrays, then out[k] = |X[k]| for the
        N/2 + 1 bins; nothing beyond them is written. */
    void getMagnitudes (const float* in, float* out);

    FFTCalc& getEngine() noexcept                          { return *engine; }
    size_t getSize() const noexcept                        { return size; }
    size_t getNumBins() const noexcept                     { return bins; }
    const std::vector<float>& getRealParts() const noexcept       { return realParts; }
    const std::vector<float>& getImaginaryParts() const noexcept  { return imaginaryParts; }

private:
    std::unique_ptr<FFTCalc> engine;
    size_t size = 0;
    size_t bins = 0;
    std::vector<float> realParts;
    std::vector<float> imaginaryParts;
};
