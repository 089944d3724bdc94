/*
 * Tests the FFT engine's C interface, with the engine's own aligned buffers and setups. Every
 * forward path is checked against a double-precision DFT. The tests then require identical bits
 * across the 4-wide, scalar, 8-wide and dispatched builds, in place or not, with or without a work
 * buffer, and between the ordered and unordered transforms. Parameterised suites run over every
 * size the engine accepts up to 1024 plus real 2048 and 4096. Further tests pin down the factor
 * record, which sizes are refused, the wide tables, the first twiddles and the allocator's
 * alignment.
 */
#include "analysis/FftEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** An engine buffer: aligned, released on scope exit. */
struct AlignedFloats
{
    // Memory comes from fft_aligned_malloc and goes back through fft_aligned_free, the pair the
    // engine's aligned loads expect; copying is deleted so no buffer is freed twice.
    explicit AlignedFloats (size_t n) : size (n), data (static_cast<float*> (fft_aligned_malloc (n * sizeof (float)))) {}
    ~AlignedFloats() { fft_aligned_free (data); }
    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;

    float& operator[] (size_t i) { return data[i]; }
    // Comparison is bytewise, so two results match only when every bit agrees, not merely within
    // rounding.
    bool operator== (const AlignedFloats& other) const { return std::memcmp (data, other.data, size * sizeof (float)) == 0; }

    size_t size;
    float* data;
};

// Lets a unique_ptr own an FftSetup, so a failed ASSERT in a test still destroys it.
struct SetupDeleter { void operator() (FftSetup* s) const { fft_destroy_setup (s); } };
using SetupPtr = std::unique_ptr<FftSetup, SetupDeleter>;

struct SizeCase
{
    int kind;
    int N;
};

std::string caseName (const testing::TestParamInfo<SizeCase>& info)
{
    // Gives each instance a readable name such as real96 or complex1024 in the test output.
    return (info.param.kind == fftReal ? "real" : "complex") + std::to_string (info.param.N);
}

class FftSizes  : public testing::TestWithParam<SizeCase>
{
protected:
    void SetUp() override
    {
        // A size this suite is given must be accepted; a null setup fails the case before any
        // transform runs.
        setup.reset (fft_new_setup (N, kind));
        ASSERT_NE (setup, nullptr);

        // Seeding with N makes each size's input repeatable from run to run, while sizes still
        // differ from one another.
        std::mt19937 rng ((unsigned) N);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

        for (size_t i = 0; i < length; ++i)
            input[i] = dist (rng);
    }

    /** Bin k of the ordered output as a complex number. */
    std::complex<double> bin (AlignedFloats& out, int k)
    {
        // Complex output is plain interleaved pairs; real output packs bin 0 into out[0] and bin
        // N/2 into out[1], since both are purely real, with bins 1 to N/2-1 as pairs from index 2
        // on.
        if (kind == fftComplex)
            return { out[2 * (size_t) k], out[2 * (size_t) k + 1] };

        if (k == 0)      return { out[0], 0.0 };
        if (k == N / 2)  return { out[1], 0.0 };
        return { out[2 * (size_t) k], out[2 * (size_t) k + 1] };
    }

    std::complex<double> sample (int n)
    {
        if (kind == fftComplex)
            return { input[2 * (size_t) n], input[2 * (size_t) n + 1] };

        // A real input sample has no imaginary part; complex input interleaves re and im like the
        // output.
        return { input[(size_t) n], 0.0 };
    }

    double inputNorm()
    {
        double sum = 0;

        for (size_t i = 0; i < length; ++i)
            sum += (double) input[i] * input[i];

        return std::sqrt (sum);
    }

    /** The error a float FFT of this size may make: log2(N) roundings on the input's energy. */
    double bound()
    {
        // For N = 1024 the bound is 2 · 10 · ε · ‖input‖, so it grows with the log of the size and
        // with the input's energy.
        return 2.0 * std::log2 ((double) N) * std::numeric_limits<float>::epsilon() * inputNorm();
    }

    int kind = GetParam().kind;
    int N = GetParam().N;
    // A complex transform of N points needs 2N floats, a real one N.
    size_t length = (size_t) (kind == fftReal ? N : 2 * N);
    SetupPtr setup;
    AlignedFloats input { length }, output { length }, work { length };
};

using ForwardTransform = void (*) (const FftSetup*, const float*, float*, float*);

void sseForward (const FftSetup* s, const float* in, float* out, float* work)        { fft_transform_ordered_sse (s, in, out, work, fftForward); }
void dispatchedForward (const FftSetup* s, const float* in, float* out, float* work) { fft_transform_ordered (s, in, out, work, fftForward); }

TEST_P (FftSizes, EveryForwardPathMatchesADoublePrecisionDft)
{
    // The dispatched path is included so that whatever build it picks on this CPU is also held to
    // the DFT.
    std::vector<std::pair<const char*, ForwardTransform>> paths { { "4-wide", sseForward }, { "chosen", dispatchedForward } };

    // The 8-wide scalar twin exists only for setups with wide tables, so it joins the list only
    // then.
    if (setup->wide != nullptr)
        paths.push_back ({ "8-wide scalar twin", fft_wide_forward_scalar });

    // A real input of N points has N/2+1 distinct bins (0 to N/2 inclusive); a complex one has N.
    const int bins = kind == fftReal ? N / 2 + 1 : N;
    std::vector<std::complex<double>> expected ((size_t) bins);

    // A direct O(N · bins) sum in double precision serves as the reference the float paths are
    // measured against.
    for (int k = 0; k < bins; ++k)
        for (int n = 0; n < N; ++n)
            expected[(size_t) k] += sample (n) * std::polar (1.0, -2.0 * M_PI * (double) k * n / N);

    for (const auto& [name, transform] : paths)
    {
        transform (setup.get(), input.data, output.data, work.data);
        double worst = 0;

        for (int k = 0; k < bins; ++k)
            worst = std::max (worst, std::abs (bin (output, k) - expected[(size_t) k]));

        // The largest error over all bins must stay under bound(), and the path's name tells which
        // one failed.
        EXPECT_LT (worst, bound()) << name;
    }
}

class FftWideSizes  : public FftSizes {};

TEST_P (FftWideSizes, WidePathMatchesItsScalarTwinBitForBit)
{
    // Every size in this suite comes from wideSizes(), so missing wide tables fail the case rather
    // than skip it.
    ASSERT_NE (setup->wide, nullptr);

    AlignedFloats twin { length };
    // The scalar twin is computed and checked in place before the CPU check, so that part runs
    // even on machines without AVX2.
    fft_wide_forward_scalar (setup.get(), input.data, twin.data, work.data);

    AlignedFloats inPlaceTwin { length };
    std::memcpy (inPlaceTwin.data, input.data, length * sizeof (float));
    fft_wide_forward_scalar (setup.get(), inPlaceTwin.data, inPlaceTwin.data, nullptr);
    EXPECT_TRUE (inPlaceTwin == twin) << "scalar twin in place without work";

    // Only the AVX2 parts depend on the CPU; without it the remaining steps are skipped, not
    // failed.
    if (! fft_has_wide_forward (setup.get()))
        GTEST_SKIP() << "no AVX2 on this CPU";

    fft_wide_forward_avx2 (setup.get(), input.data, output.data, work.data);
    EXPECT_TRUE (output == twin);

    AlignedFloats inPlace { length };
    std::memcpy (inPlace.data, input.data, length * sizeof (float));
    // The dispatched path, run in place with a null work buffer, must give the twin's bits on a
    // machine that has the wide forward.
    fft_transform_ordered (setup.get(), inPlace.data, inPlace.data, nullptr, fftForward);
    EXPECT_TRUE (inPlace == twin) << "chosen path, in place without work";
}

TEST_P (FftSizes, BackwardAfterForwardGivesNTimesTheInput)
{
    AlignedFloats back { length };
    fft_transform_ordered (setup.get(), input.data, output.data, work.data, fftForward);
    fft_transform_ordered (setup.get(), output.data, back.data, work.data, fftBackward);

    double worst = 0;

    for (size_t i = 0; i < length; ++i)
        worst = std::max (worst, std::abs ((double) back[i] / N - input[i]));

    // The worst single error times √length is at least the error's overall norm, so comparing it
    // with bound() is a conservative test on the round trip, which returns N times the input.
    EXPECT_LT (worst * std::sqrt ((double) length), bound());
}

TEST_P (FftSizes, InPlaceNullWorkAndScalarBuildsGiveTheSameBits)
{
    for (int direction : { fftForward, fftBackward })
    {
        // The 4-wide ordered result serves as the reference the other three variants must match
        // exactly.
        fft_transform_ordered_sse (setup.get(), input.data, output.data, work.data, direction);

        AlignedFloats inPlace { length };
        std::memcpy (inPlace.data, input.data, length * sizeof (float));
        fft_transform_ordered_sse (setup.get(), inPlace.data, inPlace.data, work.data, direction);
        EXPECT_TRUE (inPlace == output) << "in place, direction " << direction;

        AlignedFloats noWork { length };
        fft_transform_ordered_sse (setup.get(), input.data, noWork.data, nullptr, direction);
        EXPECT_TRUE (noWork == output) << "null work, direction " << direction;

        AlignedFloats scalar { length };
        // The scalar build must give the same bits as the 4-wide one, so the two builds can stand
        // in for each other.
        fft_transform_ordered_scalar (setup.get(), input.data, scalar.data, work.data, direction);
        EXPECT_TRUE (scalar == output) << "scalar build, direction " << direction;
    }
}

TEST_P (FftSizes, UnorderedTransformAndReorderGiveTheOrderedBits)
{
    AlignedFloats ordered { length }, internal { length }, reordered { length };
    fft_transform_ordered_sse (setup.get(), input.data, ordered.data, work.data, fftForward);
    // fft_transform leaves the spectrum in the engine's internal layout; fft_zreorder converts
    // between that and the ordered one.
    fft_transform (setup.get(), input.data, internal.data, work.data, fftForward);

    fft_zreorder (setup.get(), internal.data, reordered.data, fftForward);
    EXPECT_TRUE (reordered == ordered) << "internal layout reordered";

    // Reordering backward takes the ordered spectrum back to the internal layout bit for bit, so
    // the two layouts carry the same values, only arranged differently.
    fft_zreorder (setup.get(), ordered.data, reordered.data, fftBackward);
    EXPECT_TRUE (reordered == internal) << "ordered spectrum back to the internal layout";

    AlignedFloats inPlace { length };
    std::memcpy (inPlace.data, input.data, length * sizeof (float));
    fft_transform (setup.get(), inPlace.data, inPlace.data, nullptr, fftForward);
    EXPECT_TRUE (inPlace == internal) << "in place without work";

    AlignedFloats backOrdered { length }, backUnordered { length };
    // A backward transform from the ordered spectrum and one from the internal layout must produce
    // the same time-domain bits.
    fft_transform_ordered (setup.get(), ordered.data, backOrdered.data, work.data, fftBackward);
    fft_transform (setup.get(), internal.data, backUnordered.data, work.data, fftBackward);
    EXPECT_TRUE (backUnordered == backOrdered) << "backward";

    // inPlace still holds the internal spectrum from the forward step above, so transforming it
    // backward in place must give the same result again.
    fft_transform (setup.get(), inPlace.data, inPlace.data, work.data, fftBackward);
    EXPECT_TRUE (inPlace == backOrdered) << "backward in place";
}

TEST_P (FftSizes, OutOfPlaceLeavesTheInputAlone)
{
    AlignedFloats copy { length };
    std::memcpy (copy.data, input.data, length * sizeof (float));

    // Both directions run from the same input buffer; any write into it would show up in the
    // comparison with the copy.
    fft_transform_ordered (setup.get(), input.data, output.data, work.data, fftForward);
    fft_transform_ordered (setup.get(), input.data, output.data, work.data, fftBackward);

    EXPECT_TRUE (copy == input);
}

/** Every size the engine takes up to 1024, and the two larger real sizes whose first
    passes no smaller size reaches in the same order. */
std::vector<SizeCase> supportedSizes()
{
    // Every multiple of 16 from 16 to 1024 is tried for each kind, and only those the engine
    // accepts are kept; the trial setup is destroyed as soon as the if ends.
    std::vector<SizeCase> sizes;

    for (int kind : { fftReal, fftComplex })
        for (int N = 16; N <= 1024; N += 16)
            if (SetupPtr s { fft_new_setup (N, kind) })
                sizes.push_back ({ kind, N });

    // These two larger real sizes are added by hand; the loop above stops at 1024.
    sizes.push_back ({ fftReal, 2048 });
    sizes.push_back ({ fftReal, 4096 });
    return sizes;
}

INSTANTIATE_TEST_SUITE_P (Engine, FftSizes, testing::ValuesIn (supportedSizes()), caseName);

/** The sizes with an 8-wide layout: real N a multiple of 128. */
std::vector<SizeCase> wideSizes()
{
    auto sizes = supportedSizes();
    // Only real sizes that are multiples of 128 remain, for example 640 and 4096 but not 96 or
    // 800.
    sizes.erase (std::remove_if (sizes.begin(), sizes.end(),
                                 [] (const SizeCase& c) { return c.kind != fftReal || c.N % 128 != 0; }),
                 sizes.end());
    return sizes;
}

INSTANTIATE_TEST_SUITE_P (Engine, FftWideSizes, testing::ValuesIn (wideSizes()), caseName);

//==============================================================================
TEST (FftSetup, FactorisesAsTheEngineNeeds)
{
    // The record begins with N/4, then the count of factors, then the factors themselves, whose
    // product is N/4: for real 96 that is 24, 3, then 2 · 4 · 3 = 24.
    struct Case { int kind, N; std::vector<int> record; };
    const Case cases[] = {
        { fftReal,    4096, { 1024, 5, 4, 4, 4, 4, 4 } },
        { fftReal,      96, { 24, 3, 2, 4, 3 } },
        { fftReal,      32, { 8, 2, 2, 4 } },
        { fftReal,     160, { 40, 3, 2, 4, 5 } },
        { fftComplex, 4096, { 1024, 5, 4, 4, 4, 4, 4 } },
        { fftComplex,   48, { 12, 2, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        SetupPtr s (fft_new_setup (c.N, c.kind));
        ASSERT_NE (s, nullptr) << c.N;
        // Ncvec is a quarter of the complex length: N/2 for a real transform, N for a complex one,
        // so real 4096 gives 512.
        EXPECT_EQ (s->Ncvec, (c.kind == fftReal ? c.N / 2 : c.N) / 4);
        EXPECT_EQ (std::vector<int> (s->ifac, s->ifac + 2 + s->ifac[1]), c.record) << c.N;
    }
}

TEST (FftSetup, RefusesSizesItCannotTransform)
{
    // Each entry names one rule that makes the setup return null instead of a setup.
    const SizeCase refused[] = {
        { fftReal, 224 },            // N/4 = 56 has a factor 7
        { fftReal, 48 },             // not a multiple of 32
        { fftReal, 0 },
        { fftReal, -32 },
        { fftComplex, 8 },           // not a multiple of 16
        { fftComplex, 112 },         // N/4 = 28 has a factor 7
        { fftReal, 1 << 29 },        // more factors than the record holds
        { 7, 4096 },                 // no such kind
    };

    for (const auto& c : refused)
        EXPECT_EQ (fft_new_setup (c.N, c.kind), nullptr) << c.kind << " " << c.N;
}

TEST (FftSetup, HasTheWideTablesForRealMultiplesOf128Only)
{
    // The cases pair a size with whether wide tables are expected: real 4096 and 640 have them,
    // while real 96 and 800 (not multiples of 128) and complex 4096 do not.
    const std::pair<SizeCase, bool> cases[] = { { { fftReal, 4096 }, true }, { { fftReal, 640 }, true },
                                                { { fftReal, 96 }, false }, { { fftReal, 800 }, false },
                                                { { fftComplex, 4096 }, false } };

    for (const auto& [c, wide] : cases)
    {
        SetupPtr s (fft_new_setup (c.N, c.kind));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->wide != nullptr, wide) << c.kind << " " << c.N;
    }
}

TEST (FftSetup, FinalizeTwiddlesStartAtOne)
{
    SetupPtr s (fft_new_setup (4096, fftReal));

    for (int m = 0; m < 3; ++m)
    {
        // Entries 0, 8 and 16 must be exactly 1 and entries 4, 12 and 20 exactly 0, the values of
        // a unit twiddle at angle zero.
        EXPECT_EQ (s->e[(2 * m) * 4], 1.0f);
        EXPECT_EQ (s->e[(2 * m + 1) * 4], 0.0f);
    }
}

TEST (FftAlignedMalloc, GivesSixtyFourByteBoundariesStrictlyAboveTheBlock)
{
    for (size_t bytes : { (size_t) 1, (size_t) 63, (size_t) 64, (size_t) 4096, (size_t) 100000 })
    {
        auto* p = static_cast<unsigned char*> (fft_aligned_malloc (bytes));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (reinterpret_cast<uintptr_t> (p) % 64, 0u);

        void* start = nullptr;
        // The allocator keeps the start of the underlying block in the pointer-sized slot just
        // below the returned address; the pointer is read with memcpy because that slot need not
        // be aligned for a pointer.
        std::memcpy (&start, p - sizeof (void*), sizeof (void*));
        // Strictly above the block's start leaves room for the stored pointer, and at most 64
        // bytes above it bounds the padding that alignment can need.
        EXPECT_GT (p, static_cast<unsigned char*> (start));
        EXPECT_LE (p, static_cast<unsigned char*> (start) + 64);

        std::memset (p, 0xab, bytes);   // the whole request is usable
        fft_aligned_free (p);
    }

    // Freeing null must be accepted and do nothing.
    fft_aligned_free (nullptr);
}
} // namespace
