#pragma once

#include "analysis/FftEngine.h"
#include "analysis/FftPasses.h"

#include <alloca.h>
#include <cstdint>
#include <cstring>

/*  The ordered transform: the four lanes' sub-transforms of length M = N/4 are combined
    by one radix-4 step across the lanes (the "finalize" step, with the twiddles
    e_l(k) = e^(-2 pi i l k / N)), then permuted into the canonical spectrum.

    Internal layout after finalize, real kind: blocks of 8 vectors, lane j of block b
    belonging to k = 4b + j, holding Re/Im of X[k], X[M - k], X[M + k], X[2M - k]. Lane 0
    of block 0 instead holds X[0] and X[N/2], then X[N/8], X[N/4], X[3N/8].
    Complex kind: vector pair q of block b holds X[4b + j + q M] in lane j.
*/

namespace fft_detail
{
template <typename V>
inline V* vectors (float* p)               { return reinterpret_cast<V*> (p); }

template <typename V>
inline const V* vectors (const float* p)   { return reinterpret_cast<const V*> (p); }

/** (a.re, a.im) times e, or times the conjugate of e, with e given as cos and sin vectors. */
template <typename V>
inline CVec<V> timesVector (CVec<V> a, V c, V s)
{
    return { vSub (vMul (a.re, c), vMul (a.im, s)), vAdd (vMul (a.re, s), vMul (a.im, c)) };
}

template <typename V>
inline CVec<V> timesVectorConj (CVec<V> a, V c, V s)
{
    return { vAdd (vMul (a.re, c), vMul (a.im, s)), vSub (vMul (a.im, c), vMul (a.re, s)) };
}

/** Turns four bins' vectors (lanes = the four sub-transforms) into one vector per
    sub-transform (lanes = the four bins), then applies the finalize twiddles w of
    sub-transforms 1 to 3. */
template <typename V>
inline void twiddledLanes (V r0, V r1, V r2, V r3, V i0, V i1, V i2, V i3, const V* w, CVec<V> (&z)[4])
{
    vTranspose (r0, r1, r2, r3);
    vTranspose (i0, i1, i2, i3);
    z[0] = { r0, i0 };
    z[1] = timesVector (CVec<V> { r1, i1 }, w[0], w[1]);
    z[2] = timesVector (CVec<V> { r2, i2 }, w[2], w[3]);
    z[3] = timesVector (CVec<V> { r3, i3 }, w[4], w[5]);
}
} // namespace fft_detail

//==============================================================================
/** One block of the real finalize: gathers the Re/Im vectors of bins 4b .. 4b+3, turns
    them so each vector holds one lane's results, applies the twiddles and the butterfly,
    and leaves the block's eight internal-layout vectors in o. */
template <typename V>
inline void fft_real_finalize_block (const V* in, V (&o)[8], const V* e, int b)
{
    using namespace fft_detail;
    const V* x = in + 8 * b;
    CVec<V> z[4];
    twiddledLanes (b == 0 ? vZero (x[0]) : x[-1], x[1], x[3], x[5], x[0], x[2], x[4], x[6], e + 6 * b, z);
    const auto &z0 = z[0], &z1 = z[1], &z2 = z[2], &z3 = z[3];

    const V sr0 = vAdd (z0.re, z2.re), dr0 = vSub (z0.re, z2.re);
    const V sr1 = vAdd (z1.re, z3.re), dr1 = vSub (z3.re, z1.re);
    const V si0 = vAdd (z0.im, z2.im), di0 = vSub (z0.im, z2.im);
    const V si1 = vAdd (z1.im, z3.im), di1 = vSub (z3.im, z1.im);

    o[0] = vAdd (sr0, sr1);
    o[1] = vAdd (si0, si1);
    o[2] = vAdd (dr0, di1);
    o[3] = vSub (dr1, di0);
    o[4] = vSub (dr0, di1);
    o[5] = vAdd (dr1, di0);
    o[6] = vSub (sr0, sr1);
    o[7] = vSub (si1, si0);
}

/** Lane results (halfcomplex per lane) to the internal layout of the real spectrum. */
namespace fft_detail
{
/** Lane 0 of block 0: X[0], X[N/2], X[N/8], X[N/4], X[3N/8] as Re/Im pairs, from the DC
    (first vector) and middle (last vector) values of the four lane transforms. */
template <typename V>
inline void realSpecialLane (int Ncvec, const V* in, float (&x)[8])
{
    const auto* first = reinterpret_cast<const float*> (in);
    const auto* last = reinterpret_cast<const float*> (in + 2 * Ncvec - 1);
    const float c0 = first[0], c1 = first[1], c2 = first[2], c3 = first[3];
    const float d0 = last[0], d1 = last[1], d2 = last[2], d3 = last[3];
    constexpr float s = 0.70710677f;

    x[0] = (c0 + c2) + (c1 + c3);
    x[1] = (c0 + c2) - (c1 + c3);
    x[2] = d0 + s * (d1 - d3);
    x[3] = -d2 - s * (d1 + d3);
    x[4] = c0 - c2;
    x[5] = c3 - c1;
    x[6] = d0 - s * (d1 - d3);
    x[7] = d2 - s * (d1 + d3);
}
} // namespace fft_detail

template <typename V>
void fft_real_finalize (int Ncvec, const V* in, V* out, const V* e)
{
    float special[8];
    fft_detail::realSpecialLane (Ncvec, in, special);

    for (int b = 0; b < Ncvec / 4; ++b)
    {
        V o[8];
        fft_real_finalize_block (in, o, e, b);

        for (int v = 0; v < 8; ++v)
            out[8 * b + v] = o[v];
    }

    auto* lane0 = reinterpret_cast<float*> (out);

    for (int v = 0; v < 8; ++v)
        lane0[4 * v] = special[v];
}

/** fft_real_finalize and the forward fft_zreorder in one sweep: each block goes straight
    from the lane results to its canonical places, the mirrored quarters joined across
    neighbouring blocks as fft_reversed_copy does. */
template <typename V>
void fft_real_finalize_ordered (int Ncvec, const V* in, V* out, const V* e)
{
    float special[8];
    fft_detail::realSpecialLane (Ncvec, in, special);

    const int blocks = Ncvec / 4;
    const int half = Ncvec;         // vectors in half the canonical spectrum
    V firstG0[2], previousG1[2];

    for (int b = 0; b < blocks; ++b)
    {
        V o[8];
        fft_real_finalize_block (in, o, e, b);
        vInterleave (o[0], o[1], out[2 * b], out[2 * b + 1]);
        vInterleave (o[4], o[5], out[half + 2 * b], out[half + 2 * b + 1]);

        for (int q = 0; q < 2; ++q)
        {
            const int top = (q + 1) * half;
            V g0, g1;
            vInterleave (o[2 + 4 * q], o[3 + 4 * q], g0, g1);
            out[top - 1 - 2 * b] = vJoinHalves (g1, g0);

            if (b == 0)
                firstG0[q] = g0;
            else
                out[top - 2 * b] = vJoinHalves (g0, previousG1[q]);

            previousG1[q] = g1;
        }
    }

    for (int q = 0; q < 2; ++q)
        out[(q + 1) * half - 2 * blocks] = vJoinHalves (firstG0[q], previousG1[q]);

    // Lane 0 of block 0 landed where its special bins belong; give them their values.
    auto* f = reinterpret_cast<float*> (out);
    const int M = 2 * Ncvec;        // N/4
    f[0] = special[0];          f[1] = special[1];
    f[M] = special[2];          f[M + 1] = special[3];
    f[2 * M] = special[4];      f[2 * M + 1] = special[5];
    f[3 * M] = special[6];      f[3 * M + 1] = special[7];
}

/** One block of the real preprocess: the inverse of the finalize block, times 4. */
template <typename V>
void fft_real_preprocess_block (const V* in, V* out, const V* e, int b)
{
    using namespace fft_detail;
    const V* x = in + 8 * b;
    const V r0 = x[0], i0 = x[1], r1 = x[2], i1 = x[3], r2 = x[4], i2 = x[5], r3 = x[6], i3 = x[7];

    const V sr0 = vAdd (r0, r3), dr0 = vSub (r0, r3), sr1 = vAdd (r1, r2), dr1 = vSub (r1, r2);
    const V si0 = vAdd (i0, i3), di0 = vSub (i0, i3), si1 = vAdd (i1, i2), di1 = vSub (i1, i2);

    const V* w = e + 6 * b;
    CVec<V> v0 { vAdd (sr0, sr1), vSub (di0, di1) };
    auto v1 = timesVectorConj (CVec<V> { vSub (dr0, si1), vSub (si0, dr1) }, w[0], w[1]);
    auto v2 = timesVectorConj (CVec<V> { vSub (sr0, sr1), vAdd (di0, di1) }, w[2], w[3]);
    auto v3 = timesVectorConj (CVec<V> { vAdd (dr0, si1), vAdd (si0, dr1) }, w[4], w[5]);

    vTranspose (v0.re, v1.re, v2.re, v3.re);
    vTranspose (v0.im, v1.im, v2.im, v3.im);

    // Halfcomplex positions: Re of bin k at vector 2k - 1, Im at 2k; block 0 has no bin 0 here.
    if (b > 0)
    {
        out[8 * b - 1] = v0.re;
        out[8 * b] = v0.im;
    }

    out[8 * b + 1] = v1.re;  out[8 * b + 2] = v1.im;
    out[8 * b + 3] = v2.re;  out[8 * b + 4] = v2.im;
    out[8 * b + 5] = v3.re;  out[8 * b + 6] = v3.im;
}

/** Internal layout of the real spectrum to the lane inputs of the backward passes (times 4). */
template <typename V>
void fft_real_preprocess (int Ncvec, const V* in, V* out, const V* e)
{
    const auto* f = reinterpret_cast<const float*> (in);
    const float R0 = f[0 * 4], I0 = f[1 * 4], R1 = f[2 * 4], I1 = f[3 * 4];
    const float R2 = f[4 * 4], I2 = f[5 * 4], R3 = f[6 * 4], I3 = f[7 * 4];

    for (int b = 0; b < Ncvec / 4; ++b)
        fft_real_preprocess_block (in, out, e, b);

    constexpr float s = 1.4142135f;
    auto* first = reinterpret_cast<float*> (out);
    first[0] = (R0 + I0) + 2 * R2;
    first[1] = (R0 - I0) - 2 * I2;
    first[2] = (R0 + I0) - 2 * R2;
    first[3] = (R0 - I0) + 2 * I2;

    auto* last = reinterpret_cast<float*> (out + 2 * Ncvec - 1);
    last[0] = 2 * (R1 + R3);
    last[1] = s * (R1 - R3) - s * (I1 + I3);
    last[2] = 2 * (I3 - I1);
    last[3] = -s * (R1 - R3) - s * (I1 + I3);
}

/** Lane results of the complex passes to the internal layout of the complex spectrum. */
template <typename V>
void fft_complex_finalize (int Ncvec, const V* in, V* out, const V* e)
{
    using namespace fft_detail;

    for (int b = 0; b < Ncvec / 4; ++b)
    {
        const V* x = in + 8 * b;
        CVec<V> z[4];
        twiddledLanes (x[0], x[2], x[4], x[6], x[1], x[3], x[5], x[7], e + 6 * b, z);
        const auto &z0 = z[0], &z1 = z[1], &z2 = z[2], &z3 = z[3];

        const V sr0 = vAdd (z0.re, z2.re), dr0 = vSub (z0.re, z2.re);
        const V sr1 = vAdd (z1.re, z3.re), dr1 = vSub (z1.re, z3.re);
        const V si0 = vAdd (z0.im, z2.im), di0 = vSub (z0.im, z2.im);
        const V si1 = vAdd (z1.im, z3.im), di1 = vSub (z1.im, z3.im);

        V* o = out + 8 * b;
        o[0] = vAdd (sr0, sr1);  o[1] = vAdd (si0, si1);
        o[2] = vAdd (dr0, di1);  o[3] = vSub (di0, dr1);
        o[4] = vSub (sr0, sr1);  o[5] = vSub (si0, si1);
        o[6] = vSub (dr0, di1);  o[7] = vAdd (di0, dr1);
    }
}

/** The inverse of fft_complex_finalize, times 4. */
template <typename V>
void fft_complex_preprocess (int Ncvec, const V* in, V* out, const V* e)
{
    using namespace fft_detail;

    for (int b = 0; b < Ncvec / 4; ++b)
    {
        const V* x = in + 8 * b;
        const V r0 = x[0], i0 = x[1], r1 = x[2], i1 = x[3], r2 = x[4], i2 = x[5], r3 = x[6], i3 = x[7];

        const V sr0 = vAdd (r0, r2), dr0 = vSub (r0, r2), sr1 = vAdd (r1, r3), dr1 = vSub (r1, r3);
        const V si0 = vAdd (i0, i2), di0 = vSub (i0, i2), si1 = vAdd (i1, i3), di1 = vSub (i1, i3);

        const V* w = e + 6 * b;
        CVec<V> w0 { vAdd (sr0, sr1), vAdd (si0, si1) };
        auto w1 = timesVectorConj (CVec<V> { vSub (dr0, di1), vAdd (di0, dr1) }, w[0], w[1]);
        auto w2 = timesVectorConj (CVec<V> { vSub (sr0, sr1), vSub (si0, si1) }, w[2], w[3]);
        auto w3 = timesVectorConj (CVec<V> { vAdd (dr0, di1), vSub (di0, dr1) }, w[4], w[5]);

        vTranspose (w0.re, w1.re, w2.re, w3.re);
        vTranspose (w0.im, w1.im, w2.im, w3.im);

        V* o = out + 8 * b;
        o[0] = w0.re;  o[1] = w0.im;
        o[2] = w1.re;  o[3] = w1.im;
        o[4] = w2.re;  o[5] = w2.im;
        o[6] = w3.re;  o[7] = w3.im;
    }
}

//==============================================================================
/** Writes one of the mirrored quarters of the real spectrum (the Re/Im vectors at
    offset `pair` of every block) downward from vector `top` of the output: lane j of
    block b is X[m - 4b - j] for the quarter's mirror point m. Lane 0 of block 0 holds
    the quarter's middle bin, which lands right below the block written last; so each
    4-float store joins the pair of one block with the pair of the next. */
template <typename V>
void fft_reversed_copy (int blocks, const V* in, int pair, V* out, int top)
{
    V g0First, g1;
    vInterleave (in[pair], in[pair + 1], g0First, g1);
    V g0 = g0First;

    for (int b = 0; b < blocks; ++b)
    {
        V nextG0 = g0First, nextG1 = g1;

        if (b + 1 < blocks)
            vInterleave (in[8 * (b + 1) + pair], in[8 * (b + 1) + pair + 1], nextG0, nextG1);

        out[top - 1 - 2 * b] = vJoinHalves (g1, g0);
        out[top - 2 - 2 * b] = vJoinHalves (nextG0, g1);
        g0 = nextG0;
        g1 = nextG1;
    }
}

/** The inverse of fft_reversed_copy. */
template <typename V>
void fft_unreversed_copy (int blocks, const V* in, int top, V* out, int pair)
{
    for (int b = 0; b < blocks; ++b)
    {
        const V a = in[top - 1 - 2 * b];
        const V c = in[top - 2 - 2 * b];
        const V previous = in[b == 0 ? top - 2 * blocks : top - 2 * b];
        const V g1 = vJoinHalves (a, c);
        const V g0 = vJoinHalves (previous, a);
        vUninterleave (g0, g1, out[8 * b + pair], out[8 * b + pair + 1]);
    }
}

/** Internal layout to the canonical spectrum (forward) or back; in and out distinct. */
template <typename V>
void fft_zreorder (const FftSetup* s, const float* input, float* output, int direction)
{
    using namespace fft_detail;
    const V* in = vectors<V> (input);
    V* out = vectors<V> (output);

    if (s->kind == fftReal)
    {
        const int blocks = s->N / 32;
        const int half = s->N / 8;      // vectors in half the canonical spectrum

        if (direction == fftForward)
        {
            for (int b = 0; b < blocks; ++b)
            {
                vInterleave (in[8 * b], in[8 * b + 1], out[2 * b], out[2 * b + 1]);
                vInterleave (in[8 * b + 4], in[8 * b + 5], out[half + 2 * b], out[half + 2 * b + 1]);
            }

            fft_reversed_copy (blocks, in, 2, out, half);
            fft_reversed_copy (blocks, in, 6, out, 2 * half);
        }
        else
        {
            for (int b = 0; b < blocks; ++b)
            {
                vUninterleave (in[2 * b], in[2 * b + 1], out[8 * b], out[8 * b + 1]);
                vUninterleave (in[half + 2 * b], in[half + 2 * b + 1], out[8 * b + 4], out[8 * b + 5]);
            }

            fft_unreversed_copy (blocks, in, half, out, 2);
            fft_unreversed_copy (blocks, in, 2 * half, out, 6);
        }

        return;
    }

    const int quarter = s->Ncvec / 4;

    for (int k = 0; k < s->Ncvec; ++k)
    {
        const int kk = (k / 4) + (k % 4) * quarter;

        if (direction == fftForward)
            vInterleave (in[2 * k], in[2 * k + 1], out[2 * kk], out[2 * kk + 1]);
        else
            vUninterleave (in[2 * kk], in[2 * kk + 1], out[2 * k], out[2 * k + 1]);
    }
}

//==============================================================================
/** The engine's transform on vectors of type V: see fft_transform_ordered and
    fft_transform in FftEngine.h. Unordered, the spectrum stays in the internal layout. */
template <typename V>
void fft_transform_in_layout (const FftSetup* s, const float* input, float* output, float* work, int direction,
                              bool ordered)
{
    using namespace fft_detail;
    const int Ncvec = s->Ncvec;
    const int vectorCount = 2 * Ncvec;

    if (work == nullptr)
    {
        // No work buffer from the caller: scratch on the stack, aligned by hand.
        auto* raw = static_cast<char*> (alloca ((size_t) vectorCount * sizeof (V) + 16));
        work = reinterpret_cast<float*> ((reinterpret_cast<uintptr_t> (raw) + 15) & ~(uintptr_t) 15);
    }

    V* buff[2] = { vectors<V> (output), vectors<V> (work) };
    const V* vin = vectors<V> (input);
    const V* e = vectors<V> (s->e);
    const bool isReal = s->kind == fftReal;

    // Starting from this buffer makes the last step land in the output.
    int ib = (s->ifac[1] % 2 == 1) ? 0 : 1;

    if (direction == fftForward)
    {
        ib = 1 - ib;

        if (isReal)
        {
            // The passes end in the work buffer so the fused last sweep writes the output;
            // only in place with an even sweep count does a copy follow.
            const bool oddPasses = realForwardSweeps (s->ifac) % 2 == 1;
            V* r = fft_real_forward_passes (vectorCount, vin, buff[oddPasses ? 0 : 1], buff[oddPasses ? 1 : 0],
                                            s->twiddle, s->ifac);
            ib = (r == buff[0] ? 1 : 0);

            if (ordered)
                fft_real_finalize_ordered (Ncvec, r, buff[ib], e);
            else
                fft_real_finalize (Ncvec, r, buff[ib], e);
        }
        else
        {
            V* split = buff[ib];

            for (int k = 0; k < Ncvec; ++k)
                vUninterleave (vin[2 * k], vin[2 * k + 1], split[2 * k], split[2 * k + 1]);

            V* r = fft_complex_passes (Ncvec, split, buff[1 - ib], split, s->twiddle, s->ifac, -1);
            ib = (r == buff[0] ? 0 : 1);
            fft_complex_finalize (Ncvec, buff[ib], buff[1 - ib], e);

            if (ordered)
                fft_zreorder<V> (s, reinterpret_cast<const float*> (buff[1 - ib]), reinterpret_cast<float*> (buff[ib]), fftForward);
            else
                ib = 1 - ib;
        }
    }
    else
    {
        if (vin == buff[ib])
            ib = 1 - ib;

        if (ordered)
        {
            fft_zreorder<V> (s, input, reinterpret_cast<float*> (buff[ib]), fftBackward);
            vin = buff[ib];
            ib = 1 - ib;
        }

        if (isReal)
        {
            fft_real_preprocess (Ncvec, vin, buff[ib], e);
            V* r = fft_real_backward_passes (vectorCount, buff[ib], buff[0], buff[1], s->twiddle, s->ifac);
            ib = (r == buff[0] ? 0 : 1);
        }
        else
        {
            fft_complex_preprocess (Ncvec, vin, buff[ib], e);
            V* r = fft_complex_passes (Ncvec, buff[ib], buff[0], buff[1], s->twiddle, s->ifac, +1);
            ib = (r == buff[0] ? 0 : 1);

            for (int k = 0; k < Ncvec; ++k)
                vInterleave (buff[ib][2 * k], buff[ib][2 * k + 1], buff[ib][2 * k], buff[ib][2 * k + 1]);
        }
    }

    if (buff[ib] != vectors<V> (output))
        std::memcpy (output, buff[ib], (size_t) vectorCount * sizeof (V));
}
