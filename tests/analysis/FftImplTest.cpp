/*
 * Tests FftImpl, which wraps the PfFFT engine for a fixed size of 4096 and splits its output into
 * separate real and imaginary arrays of N/2+1 bins. Pure tones on known bins check where energy
 * lands and which sign convention applies. Further tests check the round trip through inverse,
 * with and without scaling, and that getMagnitudes writes no more than its bins. A last test shows
 * that PfFFT, given a size it cannot set up, leaves its outputs untouched.
 */
#include "analysis/FftImpl.h"
#include "analysis/PfFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr size_t N = 4096;

struct FftImplTest  : public testing::Test
{
    // Every test starts from an FFT already sized to 4096, so the fixture's re and im arrays of
    // N/2+1 entries match its bin count.
    FftImplTest() { fft.setSize (N); }

    std::vector<float> signal (float (*f) (double phase), int bin)
    {
        std::vector<float> x (N);

        for (size_t n = 0; n < N; ++n)
            x[n] = f (2.0 * M_PI * bin * (double) n / N);

        return x;
    }

    FftImpl fft;
    std::vector<float> re = std::vector<float> (N / 2 + 1), im = std::vector<float> (N / 2 + 1);
};

float cosine (double phase) { return (float) std::cos (phase); }
float sine (double phase)   { return (float) std::sin (phase); }

TEST_F (FftImplTest, SetSizeGivesBinsAndZeroedArrays)
{
    EXPECT_EQ (fft.getSize(), N);
    EXPECT_EQ (fft.getNumBins(), N / 2 + 1);
    // After setSize the internal real and imaginary arrays are N long and all zero, even though
    // only N/2+1 bins are used.
    EXPECT_EQ (fft.getRealParts(), std::vector<float> (N, 0.0f));
    EXPECT_EQ (fft.getImaginaryParts(), std::vector<float> (N, 0.0f));
}

TEST_F (FftImplTest, SplitsTheSpectrumWithZeroImaginaryAtDcAndNyquist)
{
    std::vector<float> alternating (N);

    for (size_t n = 0; n < N; ++n)
        alternating[n] = (n % 2 == 0) ? 1.0f : -1.0f;

    fft.forward (alternating.data(), re.data(), im.data());

    // Alternating ±1 is a cosine at the Nyquist frequency, so all N samples add in phase in bin
    // N/2 and give exactly N.
    EXPECT_FLOAT_EQ (re[N / 2], (float) N);
    EXPECT_EQ (im[0], 0.0f);
    EXPECT_EQ (im[N / 2], 0.0f);

    for (size_t k = 0; k < N / 2; ++k)
        EXPECT_NEAR (re[k], 0.0f, 1e-3f) << k;
}

TEST_F (FftImplTest, CosineAndSineLandOnTheirBin)
{
    fft.forward (signal (cosine, 5).data(), re.data(), im.data());
    EXPECT_NEAR (re[5], N / 2.0f, 1e-2f);
    EXPECT_NEAR (im[5], 0.0f, 1e-2f);

    fft.forward (signal (sine, 5).data(), re.data(), im.data());
    EXPECT_NEAR (re[5], 0.0f, 1e-2f);
    // A sine on bin 5 gives an imaginary part of -N/2, which shows that the forward transform uses
    // the e^(-iωn) sign.
    EXPECT_NEAR (im[5], -(N / 2.0f), 1e-2f);
}

TEST_F (FftImplTest, InverseUndoesForwardScaledOrTimesN)
{
    auto x = signal (cosine, 37);
    x[3] += 0.25f;
    fft.forward (x.data(), re.data(), im.data());

    std::vector<float> back (N);

    for (bool scale : { false, true })
    {
        fft.getEngine().inverse (re.data(), im.data(), back.data(), scale);
        // Without scaling the inverse returns N times the input; with scaling it returns the input
        // itself, and the tolerance grows by the same factor.
        const float factor = scale ? 1.0f : (float) N;

        for (size_t n = 0; n < N; ++n)
            ASSERT_NEAR (back[n], x[n] * factor, 1e-5f * factor) << n;
    }
}

TEST_F (FftImplTest, MagnitudesWriteOnlyTheBins)
{
    std::vector<float> magnitudes (N, -1.0f);
    fft.getMagnitudes (signal (sine, 100).data(), magnitudes.data());

    EXPECT_NEAR (magnitudes[100], N / 2.0f, 1e-2f);
    EXPECT_NEAR (magnitudes[99], 0.0f, 1e-2f);
    // Only bins 0 to N/2 are written, so index N/2+1 still holds the -1 it was filled with.
    EXPECT_EQ (magnitudes[N / 2 + 1], -1.0f);
}

TEST (PfFFT, WithoutASetUpLeavesTheOutputsAlone)
{
    // Sizes 0, 100 and 224 all fail to set up (224 because N/4 has a factor of 7); forward and
    // inverse must then return without writing anything.
    for (size_t size : { (size_t) 0, (size_t) 100, (size_t) 224 })
    {
        PfFFT engine;
        engine.init (size);
        EXPECT_FALSE (engine.isReady());

        std::vector<float> in (256, 1.0f), re (129, 7.0f), im (129, 7.0f), out (256, 7.0f);
        engine.forward (in.data(), re.data(), im.data());
        engine.inverse (re.data(), im.data(), out.data(), true);

        EXPECT_EQ (re, std::vector<float> (129, 7.0f));
        EXPECT_EQ (out, std::vector<float> (256, 7.0f));
    }
}
} // namespace
