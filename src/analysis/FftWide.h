#pragma once

#include "analysis/FftEngine.h"
#include "analysis/FftPasses.h"

#include <alloca.h>
#include <cstdint>
#include <cstring>

/*  The 8-wide real forward transform, for real N a multiple of 128.

    The signal is split into eight interleaved lanes (x[8s + l]); the radix passes run
    the eight sub-transforms Y_l of length L = N/8 side by side, and one radix-8 step
    across the lanes combines them, for each bin k of the lanes (k < L/2):

        Z_l = Y_l[k] e^(-2 pi i l k / N),   F[q] = sum over l of Z_l e^(-2 pi i l q / 8)
        X[k + qL] = F[q] (q = 0 .. 3),      X[qL - k] = conj (F[8 - q]) (q = 1 .. 4)

    Eight bins k = 8b .. 8b+7 at a time: their Re and Im vectors (lanes = the eight
    sub-transforms) are transposed so that lanes are bins, and the results go straight
    to their canonical places. Bins 0 and L/2 of the lanes (real in every lane) give the
    bins qL and qL + L/2 and are worked out one lane at a time afterwards.

    Templates on the 8-lane vector type: the AVX2 build and its scalar twin (which does
    every operation with the same rounding) both come from here.
*/

namespace fft_wide_detail
{
template <typename V>
struct Complex8
{
    V re, im;
};

template <typename V>
inline Complex8<V> add (Complex8<V> a, Complex8<V> b)   { return { vAdd (a.re, b.re), vAdd (a.im, b.im) }; }

template <typename V>
inline Complex8<V> sub (Complex8<V> a, Complex8<V> b)   { return { vSub (a.re, b.re), vSub (a.im, b.im) }; }

template <typename V>
inline Complex8<V> times (Complex8<V> a, V c, V s)
{
    return { vMulSub (a.re, c, vMul (a.im, s)), vMulAdd (a.re, s, vMul (a.im, c)) };
}

/** a e^(-i pi / 4), a e^(-i pi / 2) and a e^(-3 i pi / 4). */
template <typename V>
inline Complex8<V> timesEighth (Complex8<V> a)
{
    constexpr float h = 0.70710677f;
    return { vMul (vAdd (a.re, a.im), h), vMul (vSub (a.im, a.re), h) };
}

template <typename V>
inline Complex8<V> timesQuarter (Complex8<V> a)   { return { a.im, vSub (vZero (a.re), a.re) }; }

template <typename V>
inline Complex8<V> timesThreeEighths (Complex8<V> a)
{
    constexpr float h = 0.70710677f;
    return { vMul (vSub (a.im, a.re), h), vMul (vSub (vZero (a.re), vAdd (a.re, a.im)), h) };
}

/** The forward 4-point DFT of a, b, c, d. */
template <typename V>
inline void dft4 (Complex8<V> a, Complex8<V> b, Complex8<V> c, Complex8<V> d, Complex8<V> (&out)[4])
{
    const auto t0 = add (a, c), t1 = sub (a, c), t2 = add (b, d), t3 = sub (b, d);
    out[0] = add (t0, t2);
    out[2] = sub (t0, t2);
    out[1] = { vAdd (t1.re, t3.im), vSub (t1.im, t3.re) };
    out[3] = { vSub (t1.re, t3.im), vAdd (t1.im, t3.re) };
}

/** The forward 8-point DFT of z[0..7] into f[0..7]. */
template <typename V>
inline void dft8 (const Complex8<V> (&z)[8], Complex8<V> (&f)[8])
{
    Complex8<V> even[4], odd[4];
    dft4 (z[0], z[2], z[4], z[6], even);
    dft4 (z[1], z[3], z[5], z[7], odd);

    const Complex8<V> turned[4] = { odd[0], timesEighth (odd[1]), timesQuarter (odd[2]), timesThreeEighths (odd[3]) };

    for (int q = 0; q < 4; ++q)
    {
        f[q] = add (even[q], turned[q]);
        f[q + 4] = sub (even[q], turned[q]);
    }
}

// The vector types' operations stay visible beside the ones for Lane below.
using ::vAdd;
using ::vSub;
using ::vMul;
using ::vZero;
using ::vMulAdd;
using ::vMulSub;

/** One float, for the 8-point DFT on single values. */
struct Lane
{
    float v;
};

inline Lane vZero (Lane)                 { return { 0.0f }; }
inline Lane vAdd (Lane a, Lane b)        { return { a.v + b.v }; }
inline Lane vSub (Lane a, Lane b)        { return { a.v - b.v }; }
inline Lane vMul (Lane a, float s)       { return { a.v * s }; }

/** The same 8-point DFT on one value per lane. */
inline void dft8OfLanes (const float (&re)[8], const float (&im)[8], float (&fRe)[8], float (&fIm)[8])
{
    Complex8<Lane> z[8], f[8];

    for (int l = 0; l < 8; ++l)
        z[l] = { { re[l] }, { im[l] } };

    dft8 (z, f);

    for (int q = 0; q < 8; ++q)
    {
        fRe[q] = f[q].re.v;
        fIm[q] = f[q].im.v;
    }
}

/** The bins from lane bins 0 and L/2, which are real in every lane. */
template <typename V>
inline void wideSpecialBins (const FftWideSetup& w, int L, const V* r, float* out)
{
    const auto* first = reinterpret_cast<const float*> (r);
    const auto* last = reinterpret_cast<const float*> (r + L - 1);
    float re[8], im[8], fRe[8], fIm[8];

    for (int l = 0; l < 8; ++l)
    {
        re[l] = first[l];
        im[l] = 0.0f;
    }

    dft8OfLanes (re, im, fRe, fIm);
    out[0] = fRe[0];
    out[1] = fRe[4];       // X[N/2], packed where Im X[0] would be

    for (int q = 1; q < 4; ++q)
    {
        out[2 * q * L] = fRe[q];
        out[2 * q * L + 1] = fIm[q];
    }

    // Lane bin L/2 turned by e^(-2 pi i l / 16).
    for (int l = 0; l < 8; ++l)
    {
        re[l] = last[l] * w.middle[2 * l];
        im[l] = last[l] * w.middle[2 * l + 1];
    }

    dft8OfLanes (re, im, fRe, fIm);

    for (int q = 0; q < 4; ++q)
    {
        out[2 * (q * L + L / 2)] = fRe[q];
        out[2 * (q * L + L / 2) + 1] = fIm[q];
    }
}

/** One block of eight lane bins to the ordered spectrum. */
template <typename V>
inline void wideFinalizeBlock (const V* r, const V* e, int L, int b, float* out)
{
    const V* x = r + 16 * b;
    V re[8], im[8];

    for (int j = 0; j < 8; ++j)
    {
        re[j] = (b == 0 && j == 0) ? vZero (x[0]) : x[2 * j - 1];
        im[j] = x[2 * j];
    }

    vTranspose8 (re);
    vTranspose8 (im);

    const V* w = e + 14 * b;
    Complex8<V> z[8], f[8];
    z[0] = { re[0], im[0] };

    for (int l = 1; l < 8; ++l)
        z[l] = times (Complex8<V> { re[l], im[l] }, w[2 * (l - 1)], w[2 * (l - 1) + 1]);

    dft8 (z, f);

    for (int q = 0; q < 4; ++q)
        vStoreInterleaved (out + 2 * (8 * b + q * L), f[q].re, f[q].im);

    for (int q = 1; q <= 4; ++q)
    {
        const auto& g = f[8 - q];
        const V mirroredRe = vReverse (g.re);
        const V mirroredIm = vReverse (vSub (vZero (g.im), g.im));
        auto* target = out + 2 * (q * L - 8 * b - 7);

        if (q == 4 && b == 0)
        {
            // Its lane 0 would be X[N/2], past the end; that bin is packed at float 1.
            float block[16];
            vStoreInterleaved (block, mirroredRe, mirroredIm);
            std::memcpy (target, block, 14 * sizeof (float));
        }
        else
        {
            vStoreInterleaved (target, mirroredRe, mirroredIm);
        }
    }
}
} // namespace fft_wide_detail

/** The 8-wide real forward transform to the ordered spectrum, on vectors of type V:
    buffers as fft_transform_ordered's, but 32-byte aligned. */
template <typename V>
void fft_wide_forward (const FftSetup* s, const float* input, float* output, float* work)
{
    using namespace fft_wide_detail;
    const auto& w = *s->wide;
    const int L = s->N / 8;

    if (work == nullptr)
    {
        auto* raw = static_cast<char*> (alloca ((size_t) s->N * sizeof (float) + 32));
        work = reinterpret_cast<float*> ((reinterpret_cast<uintptr_t> (raw) + 31) & ~(uintptr_t) 31);
    }

    V* buffers[2] = { reinterpret_cast<V*> (output), reinterpret_cast<V*> (work) };
    const bool oddPasses = fft_detail::realForwardSweeps (w.ifac) % 2 == 1;
    V* r = fft_real_forward_passes (L, reinterpret_cast<const V*> (input), buffers[oddPasses ? 0 : 1],
                                    buffers[oddPasses ? 1 : 0], w.twiddle, w.ifac);

    // The result must not overwrite the lanes it reads.
    float* target = r == buffers[0] ? work : output;

    for (int b = 0; b < L / 16; ++b)
        wideFinalizeBlock (r, reinterpret_cast<const V*> (w.e), L, b, target);

    wideSpecialBins (w, L, r, target);

    if (target != output)
        std::memcpy (output, target, (size_t) s->N * sizeof (float));
}
