/*
 * Each pass applies one radix, 2 to 5, to every group, reading one buffer through a layout helper
 * and writing another. A driver walks the factors in ifac, finds each factor's twiddles with
 * twiddleOffsets and alternates two work buffers with PassBuffers. Forward real drivers take the
 * factors last to first, so ido grows from 1; backward real and complex drivers take them first to
 * last. Each driver returns the buffer that received the last pass, which the caller reads. When
 * the last two factors are 4, the forward real driver fuses them into one sweep.
 */
#pragma once

#include "analysis/FftVector.h"

/*  The FFT engine's radix passes and their three drivers, as templates on the vector
    type (FftSseVector or FftScalarVector). Each vector lane carries its own transform
    of length n; twiddles are scalars shared by the four lanes.

    Real transforms use the halfcomplex order per lane: Y[0], Re Y[1], Im Y[1], ...,
    Y[n/2]. Complex data is split: the real parts of a group at an even position, the
    imaginary parts at the following odd one.

    Index helpers follow the passes' two layouts:
        forward real:  CC(i, k, j) = cc[i + ido (k + l1 j)],  CH(i, j, k) = ch[i + ido (j + ip k)]
        backward real
        and complex:   CC(i, j, k) = cc[i + ido (j + ip k)],  CH(i, k, j) = ch[i + ido (k + l1 j)]
*/

namespace fft_detail
{
// cos and sin of 120 degrees, for the radix-3 butterflies.
constexpr float taur = -0.5f;
constexpr float taui = 0.8660254f;
// cos and sin of 72 degrees (tr11, ti11) and of 144 degrees (tr12, ti12), for radix 5.
constexpr float tr11 = 0.309017f;
constexpr float ti11 = 0.95105654f;
constexpr float tr12 = -0.809017f;
constexpr float ti12 = 0.58778524f;
// Used only at the middle position of an even radix-4 group: -√2/2 in the forward pass, -√2 in the
// backward one.
constexpr float minusHalfSqrt2 = -0.70710677f;
constexpr float minusSqrt2 = -1.4142135f;

/** A complex number of two vectors. */
template <typename V>
struct CVec
{
    V re, im;
};

template <typename V> inline CVec<V> operator+ (CVec<V> a, CVec<V> b)  { return { vAdd (a.re, b.re), vAdd (a.im, b.im) }; }
template <typename V> inline CVec<V> operator- (CVec<V> a, CVec<V> b)  { return { vSub (a.re, b.re), vSub (a.im, b.im) }; }
template <typename V> inline CVec<V> scale (CVec<V> a, float s)        { return { vMul (a.re, s), vMul (a.im, s) }; }

/** i times a. */
template <typename V> inline CVec<V> timesI (CVec<V> a)                { return { vSub (vZero (a.re), a.im), a.re }; }

/** a times the scalar twiddle (wr, wi). */
template <typename V>
inline CVec<V> twiddle (CVec<V> a, float wr, float wi)
{
    // The scalar twiddle is broadcast to all four lanes, since every lane's transform uses the
    // same one.
    const V r = vSplat (a.re, wr), i = vSplat (a.re, wi);
    return { vMulSub (a.re, r, vMul (a.im, i)), vMulAdd (a.re, i, vMul (a.im, r)) };
}

/** a times the conjugate of the scalar twiddle (wr, wi). */
template <typename V>
inline CVec<V> twiddleConj (CVec<V> a, float wr, float wi)
{
    // Same as twiddle with wi negated: (re wr + im wi, im wr - re wi).
    const V r = vSplat (a.re, wr), i = vSplat (a.re, wi);
    return { vMulAdd (a.re, r, vMul (a.im, i)), vMulSub (a.im, r, vMul (a.re, i)) };
}

/** The forward radix-4 butterfly on the first value of a group, which has no twiddles:
    the sum, Re and Im of the quarter bin, and the alternating sum. */
template <typename V>
inline void forwardRadix4First (V a0, V a1, V a2, V a3, V& sum, V& re, V& im, V& alternating)
{
    // Example: a = (1, 2, 3, 4) gives sum 10, re -2, im 2 and alternating -2, which are X[0] = 10,
    // X[1] = -2 + 2i and X[2] = -2 of the four values.
    const V tr1 = vAdd (a1, a3), tr2 = vAdd (a0, a2);
    sum = vAdd (tr1, tr2);
    alternating = vSub (tr2, tr1);
    re = vSub (a0, a2);
    im = vSub (a3, a1);
}

/** Layout of the forward real passes: input (i, k, j), output (i, j, k). */
template <typename V>
struct ForwardLayout
{
    // ido is the length of each group, l1 the number of groups per input stream, ip the radix; cc
    // is only read and ch only written.
    int ido, l1, ip;
    const V* cc;
    V* ch;

    // The ip inputs of a butterfly lie l1 groups apart: with ido = 4, l1 = 2, in (1, 1, 2) is cc[1
    // + 4 (1 + 4)] = cc[21]. A butterfly's outputs fill adjacent groups: with ip = 4, out (1, 2,
    // 1) is ch[1 + 4 (2 + 4)] = ch[25].
    const V& in (int i, int k, int j) const  { return cc[i + ido * (k + l1 * j)]; }
    V& out (int i, int j, int k) const       { return ch[i + ido * (j + ip * k)]; }

    // Position 0 of a group holds a real value, so complex pairs sit at (1, 2), (3, 4), and so on;
    // i names the Im position of the pair.
    CVec<V> inPair (int i, int k, int j) const                  { return { in (i - 1, k, j), in (i, k, j) }; }
    void outPair (int i, int j, int k, CVec<V> v) const         { out (i - 1, j, k) = v.re; out (i, j, k) = v.im; }

    /** Stores the conjugate of v at (i, j, k), as halfcomplex mirrors are stored. */
    void outPairConj (int i, int j, int k, CVec<V> v) const
    {
        // Values for the upper half of a group go to the mirror index ic as conjugates, the form
        // in which halfcomplex holds them.
        out (i - 1, j, k) = v.re;
        out (i, j, k) = vSub (vZero (v.im), v.im);
    }
};

/** Layout of the backward real and the complex passes: input (i, j, k), output (i, k, j). */
template <typename V>
struct BackwardLayout
{
    int ido, l1, ip;
    const V* cc;
    V* ch;

    // The forward indexing with input and output swapped, so a backward pass reads from the places
    // the forward pass wrote.
    const V& in (int i, int j, int k) const  { return cc[i + ido * (j + ip * k)]; }
    V& out (int i, int k, int j) const       { return ch[i + ido * (k + l1 * j)]; }
};
} // namespace fft_detail

//==============================================================================
// Real forward passes

template <typename V>
void fft_real_forward_pass2 (int ido, int l1, const V* cc, V* ch, const float* wa1)
{
    using namespace fft_detail;
    // Radix 2: each output pair is a ± t, t being the twiddled second input; group 0 stores the
    // sum, group 1 the conjugate of the difference at the mirror.
    const ForwardLayout<V> p { ido, l1, 2, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        // The first value of a group has twiddle 1: a = 3, b = 1 store 4 at the start of group 0
        // and the real value 2 at the end of group 1.
        const V a = p.in (0, k, 0), b = p.in (0, k, 1);
        p.out (0, 0, k) = vAdd (a, b);
        p.out (ido - 1, 1, k) = vSub (a, b);
    }

    // ido = 1: the groups hold only their first value.
    if (ido < 2)
        return;

    if (ido > 2)
    {
        for (int k = 0; k < l1; ++k)
        {
            for (int i = 2; i < ido; i += 2)
            {
                // Mirror position: with ido = 8 and i = 2, the pair (1, 2) of group 0 matches the
                // pair (5, 6) of group 1.
                const int ic = ido - i;
                // Forward direction: the second input is turned by the conjugate of the stored
                // twiddle.
                const auto t2 = twiddleConj (p.inPair (i, k, 1), wa1[i - 2], wa1[i - 1]);
                const V a = p.in (i, k, 0), b = p.in (i - 1, k, 0);
                // Group 0 gets a + t2; group 1 gets conj (a - t2) at the mirror, hence Im = t2.im
                // - a there.
                p.out (i, 0, k) = vAdd (a, t2.im);
                p.out (ic, 1, k) = vSub (t2.im, a);
                p.out (i - 1, 0, k) = vAdd (b, t2.re);
                p.out (ic - 1, 1, k) = vSub (b, t2.re);
            }
        }

        // Odd ido has no middle position; even ido leaves position ido - 1 to the loop below,
        // which is also where ido = 2 goes directly.
        if (ido % 2 == 1)
            return;
    }

    // Position ido - 1 of an even group is its middle frequency, where the twiddle is -i: the
    // result u - i a (u the first input, a the second) puts u at the end of group 0 and -a at the
    // start of group 1.
    for (int k = 0; k < l1; ++k)
    {
        const V a = p.in (ido - 1, k, 1);
        p.out (0, 1, k) = vSub (vZero (a), a);
        p.out (ido - 1, 0, k) = p.in (ido - 1, k, 0);
    }
}

template <typename V>
void fft_real_forward_pass3 (int ido, int l1, const V* cc, V* ch, const float* wa1, const float* wa2)
{
    using namespace fft_detail;
    const ForwardLayout<V> p { ido, l1, 3, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        // Example a = (1, 2, 3): sum 6 at the start of group 0, Re X[1] = 1 - 0.5 · 5 = -1.5 at
        // the end of group 1, Im X[1] = 0.866 · (3 - 2) = 0.866 at the start of group 2; X[2] is
        // the conjugate of X[1] and is not stored.
        const V a0 = p.in (0, k, 0), a1 = p.in (0, k, 1), a2 = p.in (0, k, 2);
        const V cr2 = vAdd (a1, a2);
        p.out (0, 0, k) = vAdd (a0, cr2);
        p.out (ido - 1, 1, k) = vAdd (a0, vMul (cr2, taur));
        p.out (0, 2, k) = vMul (vSub (a2, a1), taui);
    }

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            const auto z0 = p.inPair (i, k, 0);
            // The conjugated twiddles turn inputs 1 and 2 by the forward angle of position i.
            const auto z1 = twiddleConj (p.inPair (i, k, 1), wa1[i - 2], wa1[i - 1]);
            const auto z2 = twiddleConj (p.inPair (i, k, 2), wa2[i - 2], wa2[i - 1]);

            const auto sum = z1 + z2;
            p.outPair (i, 0, k, z0 + sum);

            // X[t + ido] = z0 + taur (z1 + z2) - i taui (z1 - z2); X[t + 2 ido] is its mirror.
            const auto mid = z0 + scale (sum, taur);
            const auto rot = scale (timesI (z1 - z2), taui);
            p.outPair (i, 2, k, mid - rot);
            p.outPairConj (ic, 1, k, mid + rot);
        }
    }
}

template <typename V>
void fft_real_forward_pass4 (int ido, int l1, const V* cc, V* ch, const float* wa1, const float* wa2, const float* wa3)
{
    using namespace fft_detail;
    // Radix 4 follows radix 2's pattern: groups 0 and 2 take values at i, groups 1 and 3 take
    // conjugates at the mirror ic.
    const ForwardLayout<V> p { ido, l1, 4, cc, ch };

    // First values: the sum goes to the start of group 0, Re X[1] to the end of group 1, Im X[1]
    // to the start of group 2, the alternating sum X[2] to the end of group 3.
    for (int k = 0; k < l1; ++k)
        forwardRadix4First (p.in (0, k, 0), p.in (0, k, 1), p.in (0, k, 2), p.in (0, k, 3),
                            p.out (0, 0, k), p.out (ido - 1, 1, k), p.out (0, 2, k), p.out (ido - 1, 3, k));

    if (ido < 2)
        return;

    if (ido > 2)
    {
        for (int k = 0; k < l1; ++k)
        {
            for (int i = 2; i < ido; i += 2)
            {
                const int ic = ido - i;
                const auto c2 = twiddleConj (p.inPair (i, k, 1), wa1[i - 2], wa1[i - 1]);
                const auto c3 = twiddleConj (p.inPair (i, k, 2), wa2[i - 2], wa2[i - 1]);
                const auto c4 = twiddleConj (p.inPair (i, k, 3), wa3[i - 2], wa3[i - 1]);
                const V a0r = p.in (i - 1, k, 0), a0i = p.in (i, k, 0);

                // (ti4, tr4) is -i (c2 - c4): the ±i rotation of the quarter-turn bins.
                const V tr1 = vAdd (c2.re, c4.re), tr4 = vSub (c4.re, c2.re);
                const V tr2 = vAdd (a0r, c3.re),   tr3 = vSub (a0r, c3.re);
                const V ti1 = vAdd (c2.im, c4.im), ti4 = vSub (c2.im, c4.im);
                const V ti2 = vAdd (a0i, c3.im),   ti3 = vSub (a0i, c3.im);

                // Group 0 gets the sum of all four; group 2 gets (a0 - c3) - i (c2 - c4); group
                // 1's mirror the conjugate of (a0 - c3) + i (c2 - c4); group 3's mirror the
                // conjugate of a0 - c2 + c3 - c4.
                p.out (i - 1, 0, k)  = vAdd (tr1, tr2);
                p.out (ic - 1, 3, k) = vSub (tr2, tr1);
                p.out (i - 1, 2, k)  = vAdd (ti4, tr3);
                p.out (ic - 1, 1, k) = vSub (tr3, ti4);
                p.out (i, 0, k)      = vAdd (ti1, ti2);
                p.out (ic, 3, k)     = vSub (ti1, ti2);
                p.out (i, 2, k)      = vAdd (tr4, ti3);
                p.out (ic, 1, k)     = vSub (tr4, ti3);
            }
        }

        if (ido % 2 == 1)
            return;
    }

    // Middle position: input j is turned by e^(-i pi j / 4), so inputs 1 and 3 pick up factors of
    // ±√2/2 and input 2 a factor -i; u is input 0.
    for (int k = 0; k < l1; ++k)
    {
        const V a = p.in (ido - 1, k, 1), b = p.in (ido - 1, k, 3);
        const V u = p.in (ido - 1, k, 0), v = p.in (ido - 1, k, 2);
        const V ti1 = vMul (vAdd (a, b), minusHalfSqrt2);
        const V tr1 = vMul (vSub (b, a), minusHalfSqrt2);
        p.out (ido - 1, 0, k) = vAdd (tr1, u);
        p.out (ido - 1, 2, k) = vSub (u, tr1);
        p.out (0, 1, k) = vSub (ti1, v);
        p.out (0, 3, k) = vAdd (ti1, v);
    }
}

template <typename V>
void fft_real_forward_pass5 (int ido, int l1, const V* cc, V* ch,
                             const float* wa1, const float* wa2, const float* wa3, const float* wa4)
{
    using namespace fft_detail;
    const ForwardLayout<V> p { ido, l1, 5, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        // First values: Re X[1] at the end of group 1, Im X[1] at the start of group 2, Re X[2] at
        // the end of group 3, Im X[2] at the start of group 4.
        const V a0 = p.in (0, k, 0), a1 = p.in (0, k, 1), a2 = p.in (0, k, 2);
        const V a3 = p.in (0, k, 3), a4 = p.in (0, k, 4);
        const V cr2 = vAdd (a4, a1), ci5 = vSub (a4, a1);
        const V cr3 = vAdd (a3, a2), ci4 = vSub (a3, a2);
        p.out (0, 0, k)       = vAdd (a0, vAdd (cr2, cr3));
        p.out (ido - 1, 1, k) = vAdd (a0, vAdd (vMul (cr2, tr11), vMul (cr3, tr12)));
        p.out (0, 2, k)       = vAdd (vMul (ci5, ti11), vMul (ci4, ti12));
        p.out (ido - 1, 3, k) = vAdd (a0, vAdd (vMul (cr2, tr12), vMul (cr3, tr11)));
        p.out (0, 4, k)       = vSub (vMul (ci5, ti12), vMul (ci4, ti11));
    }

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            const auto z0 = p.inPair (i, k, 0);
            const auto z1 = twiddleConj (p.inPair (i, k, 1), wa1[i - 2], wa1[i - 1]);
            const auto z2 = twiddleConj (p.inPair (i, k, 2), wa2[i - 2], wa2[i - 1]);
            const auto z3 = twiddleConj (p.inPair (i, k, 3), wa3[i - 2], wa3[i - 1]);
            const auto z4 = twiddleConj (p.inPair (i, k, 4), wa4[i - 2], wa4[i - 1]);

            // Sums and differences of the inputs the 72 and 144 degree rotations treat alike: 1
            // with 4, 2 with 3.
            const auto s14 = z1 + z4, d14 = z1 - z4;
            const auto s23 = z2 + z3, d23 = z2 - z3;

            // X[t + q ido] = p_q -+ i q_q for the rotations of 72 and 144 degrees.
            const auto p1 = z0 + scale (s14, tr11) + scale (s23, tr12);
            const auto q1 = timesI (scale (d14, ti11) + scale (d23, ti12));
            const auto p2 = z0 + scale (s14, tr12) + scale (s23, tr11);
            const auto q2 = timesI (scale (d14, ti12) - scale (d23, ti11));

            // Only groups 0, 2 and 4 take values at i; groups 3 and 1 take conjugates at the
            // mirror, pairing X[t + 2 ido] with X[t + 3 ido] and X[t + ido] with X[t + 4 ido].
            p.outPair (i, 0, k, z0 + s14 + s23);
            p.outPair (i, 2, k, p1 - q1);
            p.outPair (i, 4, k, p2 - q2);
            p.outPairConj (ic, 3, k, p2 + q2);
            p.outPairConj (ic, 1, k, p1 + q1);
        }
    }
}

//==============================================================================
// Real backward passes

template <typename V>
void fft_real_backward_pass2 (int ido, int l1, const V* cc, V* ch, const float* wa1)
{
    using namespace fft_detail;
    // Undoes the radix-2 forward pass without dividing by 2, so every output comes out doubled.
    const BackwardLayout<V> p { ido, l1, 2, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        // a is the group's real first value, b the real value the forward pass stored at the end
        // of group 1: forward's 4 and 2 give 6 and 2, twice the original 3 and 1.
        const V a = p.in (0, 0, k), b = p.in (ido - 1, 1, k);
        p.out (0, k, 0) = vAdd (a, b);
        p.out (0, k, 1) = vSub (a, b);
    }

    if (ido < 2)
        return;

    if (ido > 2)
    {
        for (int k = 0; k < l1; ++k)
        {
            for (int i = 2; i < ido; i += 2)
            {
                const int ic = ido - i;
                // The mirrored entry in group 1 is a conjugate, so its Im is subtracted in the sum
                // and added in the difference.
                const V ar = p.in (i - 1, 0, k), br = p.in (ic - 1, 1, k);
                const V ai = p.in (i, 0, k), bi = p.in (ic, 1, k);
                p.out (i - 1, k, 0) = vAdd (ar, br);
                p.out (i, k, 0) = vSub (ai, bi);
                // Plain twiddle: the backward direction turns by the stored pair, the forward one
                // by its conjugate.
                const auto d = twiddle (CVec<V> { vSub (ar, br), vAdd (ai, bi) }, wa1[i - 2], wa1[i - 1]);
                p.out (i - 1, k, 1) = d.re;
                p.out (i, k, 1) = d.im;
            }
        }

        if (ido % 2 == 1)
            return;
    }

    // Middle position: forward stored u at the end of group 0 and -a at the start of group 1;
    // doubling and the factor -2 return 2u and 2a. Example: 3 and -5 give 6 and 10.
    for (int k = 0; k < l1; ++k)
    {
        const V a = p.in (ido - 1, 0, k);
        p.out (ido - 1, k, 0) = vAdd (a, a);
        p.out (ido - 1, k, 1) = vMul (p.in (0, 1, k), -2.0f);
    }
}

template <typename V>
void fft_real_backward_pass3 (int ido, int l1, const V* cc, V* ch, const float* wa1, const float* wa2)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 3, cc, ch };

    // Example: forward output 6, -1.5, 0.866 of (1, 2, 3) gives r = 7.5 and s = 1.5, so outputs 3,
    // 6, 9, three times the input.
    for (int k = 0; k < l1; ++k)
    {
        const V x0 = p.in (0, 0, k), x1r = p.in (ido - 1, 1, k), x1i = p.in (0, 2, k);
        const V r = vAdd (x0, vMul (x1r, 2.0f * taur));
        const V s = vMul (x1i, 2.0f * taui);
        p.out (0, k, 0) = vAdd (x0, vAdd (x1r, x1r));
        p.out (0, k, 1) = vSub (r, s);
        p.out (0, k, 2) = vAdd (r, s);
    }

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            // x2 is rebuilt from group 1's mirror by negating the stored Im, undoing the forward
            // pass's conjugate store.
            const CVec<V> x0 { p.in (i - 1, 0, k), p.in (i, 0, k) };
            const CVec<V> x1 { p.in (i - 1, 2, k), p.in (i, 2, k) };
            const V m = p.in (ic, 1, k);
            const CVec<V> x2 { p.in (ic - 1, 1, k), vSub (vZero (m), m) };

            const auto sum = x1 + x2;
            const auto mid = x0 + scale (sum, taur);
            const auto rot = scale (timesI (x1 - x2), taui);
            const auto u0 = x0 + sum;
            const auto u1 = twiddle (mid + rot, wa1[i - 2], wa1[i - 1]);
            const auto u2 = twiddle (mid - rot, wa2[i - 2], wa2[i - 1]);

            p.out (i - 1, k, 0) = u0.re;  p.out (i, k, 0) = u0.im;
            p.out (i - 1, k, 1) = u1.re;  p.out (i, k, 1) = u1.im;
            p.out (i - 1, k, 2) = u2.re;  p.out (i, k, 2) = u2.im;
        }
    }
}

template <typename V>
void fft_real_backward_pass4 (int ido, int l1, const V* cc, V* ch, const float* wa1, const float* wa2, const float* wa3)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 4, cc, ch };

    // Example: 10, -2, 2, -2 from forwardRadix4First on (1, 2, 3, 4) give tr1 = 12, tr2 = 8, tr3 =
    // -4, tr4 = 4 and outputs 4, 8, 12, 16, four times the input.
    for (int k = 0; k < l1; ++k)
    {
        const V a = p.in (0, 0, k), b = p.in (ido - 1, 3, k);
        const V u = p.in (0, 2, k), v = p.in (ido - 1, 1, k);
        const V tr3 = vAdd (v, v), tr2 = vAdd (a, b), tr1 = vSub (a, b), tr4 = vAdd (u, u);
        p.out (0, k, 0) = vAdd (tr2, tr3);
        p.out (0, k, 2) = vSub (tr2, tr3);
        p.out (0, k, 1) = vSub (tr1, tr4);
        p.out (0, k, 3) = vAdd (tr1, tr4);
    }

    if (ido < 2)
        return;

    if (ido > 2)
    {
        for (int k = 0; k < l1; ++k)
        {
            for (int i = 2; i < ido; i += 2)
            {
                const int ic = ido - i;
                // Mirrored entries at ic in groups 1 and 3 enter with their Im negated, undoing
                // the forward conjugate stores, before the three differences are twiddled.
                const V tr1 = vSub (p.in (i - 1, 0, k), p.in (ic - 1, 3, k));
                const V tr2 = vAdd (p.in (i - 1, 0, k), p.in (ic - 1, 3, k));
                const V ti4 = vSub (p.in (i - 1, 2, k), p.in (ic - 1, 1, k));
                const V tr3 = vAdd (p.in (i - 1, 2, k), p.in (ic - 1, 1, k));
                p.out (i - 1, k, 0) = vAdd (tr2, tr3);
                const V cr3 = vSub (tr2, tr3);
                const V ti3 = vSub (p.in (i, 2, k), p.in (ic, 1, k));
                const V tr4 = vAdd (p.in (i, 2, k), p.in (ic, 1, k));
                const V cr2 = vSub (tr1, tr4);
                const V cr4 = vAdd (tr1, tr4);
                const V ti1 = vAdd (p.in (i, 0, k), p.in (ic, 3, k));
                const V ti2 = vSub (p.in (i, 0, k), p.in (ic, 3, k));
                p.out (i, k, 0) = vAdd (ti2, ti3);
                const V ci3 = vSub (ti2, ti3);
                const V ci2 = vAdd (ti1, ti4);
                const V ci4 = vSub (ti1, ti4);

                const auto c2 = twiddle (CVec<V> { cr2, ci2 }, wa1[i - 2], wa1[i - 1]);
                const auto c3 = twiddle (CVec<V> { cr3, ci3 }, wa2[i - 2], wa2[i - 1]);
                const auto c4 = twiddle (CVec<V> { cr4, ci4 }, wa3[i - 2], wa3[i - 1]);
                p.out (i - 1, k, 1) = c2.re;  p.out (i, k, 1) = c2.im;
                p.out (i - 1, k, 2) = c3.re;  p.out (i, k, 2) = c3.im;
                p.out (i - 1, k, 3) = c4.re;  p.out (i, k, 3) = c4.im;
            }
        }

        if (ido % 2 == 1)
            return;
    }

    for (int k = 0; k < l1; ++k)
    {
        // Middle position, the inverse of the forward one: -√2 stands where the forward pass had
        // -√2/2, and the outputs come out four times the input.
        const V u = p.in (ido - 1, 0, k), v = p.in (ido - 1, 2, k);
        const V a = p.in (0, 1, k), b = p.in (0, 3, k);
        const V tr1 = vSub (u, v), tr2 = vAdd (u, v);
        const V ti1 = vAdd (b, a), ti2 = vSub (b, a);
        p.out (ido - 1, k, 0) = vAdd (tr2, tr2);
        p.out (ido - 1, k, 1) = vMul (vSub (ti1, tr1), minusSqrt2);
        p.out (ido - 1, k, 2) = vAdd (ti2, ti2);
        p.out (ido - 1, k, 3) = vMul (vAdd (ti1, tr1), minusSqrt2);
    }
}

template <typename V>
void fft_real_backward_pass5 (int ido, int l1, const V* cc, V* ch,
                              const float* wa1, const float* wa2, const float* wa3, const float* wa4)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 5, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        // Twice the real parts of X[1] and X[2] rotated by the five angles.
        const V x0 = p.in (0, 0, k);
        const V x1r = vAdd (p.in (ido - 1, 1, k), p.in (ido - 1, 1, k));
        const V x1i = vAdd (p.in (0, 2, k), p.in (0, 2, k));
        const V x2r = vAdd (p.in (ido - 1, 3, k), p.in (ido - 1, 3, k));
        const V x2i = vAdd (p.in (0, 4, k), p.in (0, 4, k));

        const V c1 = vAdd (x0, vAdd (vMul (x1r, tr11), vMul (x2r, tr12)));
        const V s1 = vAdd (vMul (x1i, ti11), vMul (x2i, ti12));
        const V c2 = vAdd (x0, vAdd (vMul (x1r, tr12), vMul (x2r, tr11)));
        const V s2 = vSub (vMul (x1i, ti12), vMul (x2i, ti11));

        // Outputs 1 and 4, like 2 and 3, share the cosine part and differ in the sign of the sine
        // part.
        p.out (0, k, 0) = vAdd (x0, vAdd (x1r, x2r));
        p.out (0, k, 1) = vSub (c1, s1);
        p.out (0, k, 4) = vAdd (c1, s1);
        p.out (0, k, 2) = vSub (c2, s2);
        p.out (0, k, 3) = vAdd (c2, s2);
    }

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            const CVec<V> x0 { p.in (i - 1, 0, k), p.in (i, 0, k) };
            const CVec<V> x1 { p.in (i - 1, 2, k), p.in (i, 2, k) };
            const CVec<V> x2 { p.in (i - 1, 4, k), p.in (i, 4, k) };
            // Inputs 3 and 4 are the conjugates stored at the mirrors of groups 3 and 1; their Im
            // is negated back.
            const V m3 = p.in (ic, 3, k), m4 = p.in (ic, 1, k);
            const CVec<V> x3 { p.in (ic - 1, 3, k), vSub (vZero (m3), m3) };
            const CVec<V> x4 { p.in (ic - 1, 1, k), vSub (vZero (m4), m4) };

            const auto s14 = x1 + x4, d14 = x1 - x4;
            const auto s23 = x2 + x3, d23 = x2 - x3;
            const auto p1 = x0 + scale (s14, tr11) + scale (s23, tr12);
            const auto q1 = timesI (scale (d14, ti11) + scale (d23, ti12));
            const auto p2 = x0 + scale (s14, tr12) + scale (s23, tr11);
            const auto q2 = timesI (scale (d14, ti12) - scale (d23, ti11));

            const auto u0 = x0 + s14 + s23;
            const auto u1 = twiddle (p1 + q1, wa1[i - 2], wa1[i - 1]);
            const auto u2 = twiddle (p2 + q2, wa2[i - 2], wa2[i - 1]);
            const auto u3 = twiddle (p2 - q2, wa3[i - 2], wa3[i - 1]);
            const auto u4 = twiddle (p1 - q1, wa4[i - 2], wa4[i - 1]);

            p.out (i - 1, k, 0) = u0.re;  p.out (i, k, 0) = u0.im;
            p.out (i - 1, k, 1) = u1.re;  p.out (i, k, 1) = u1.im;
            p.out (i - 1, k, 2) = u2.re;  p.out (i, k, 2) = u2.im;
            p.out (i - 1, k, 3) = u3.re;  p.out (i, k, 3) = u3.im;
            p.out (i - 1, k, 4) = u4.re;  p.out (i, k, 4) = u4.im;
        }
    }
}

//==============================================================================
// Complex passes (ido counted in positions: two per complex value)

namespace fft_detail
{
template <typename V>
inline CVec<V> complexIn (const BackwardLayout<V>& p, int i, int j, int k)
{
    // Re at position i, Im at i + 1 of the same group.
    return { p.in (i, j, k), p.in (i + 1, j, k) };
}

/** Stores v at (i, k, j), turned by twiddle pair t of wa unless the group has one value. */
template <typename V>
inline void complexOut (const BackwardLayout<V>& p, int i, int k, int j, CVec<V> v, const float* wa, float fsign)
{
    // With ido = 2 each group holds one value, whose twiddle is 1; fsign -1 multiplies by the
    // conjugate of the stored pair, +1 by the pair itself.
    if (p.ido != 2)
        v = twiddle (v, wa[i], fsign * wa[i + 1]);

    p.out (i, k, j) = v.re;
    p.out (i + 1, k, j) = v.im;
}
} // namespace fft_detail

template <typename V>
void fft_complex_pass2 (int ido, int l1, const V* cc, V* ch, const float* wa1, float fsign)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 2, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        // i steps over the complex values of a group, two positions each.
        for (int i = 0; i < ido - 1; i += 2)
        {
            const auto a = complexIn (p, i, 0, k), b = complexIn (p, i, 1, k);
            p.out (i, k, 0) = vAdd (a.re, b.re);
            p.out (i + 1, k, 0) = vAdd (a.im, b.im);
            // Group 0 takes a + b untwiddled; a - b goes to output 1 through complexOut's twiddle.
            complexOut (p, i, k, 1, a - b, wa1, fsign);
        }
    }
}

template <typename V>
void fft_complex_pass3 (int ido, int l1, const V* cc, V* ch, const float* wa1, const float* wa2, float fsign)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 3, cc, ch };
    // The rotation's sign follows the direction: the forward pass uses -taui.
    const float ti = fsign * taui;

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 0; i < ido - 1; i += 2)
        {
            const auto c0 = complexIn (p, i, 0, k), c1 = complexIn (p, i, 1, k), c2 = complexIn (p, i, 2, k);
            const auto sum = c1 + c2;
            const auto mid = c0 + scale (sum, taur);
            const auto rot = scale (timesI (c1 - c2), ti);
            p.out (i, k, 0) = vAdd (c0.re, sum.re);
            p.out (i + 1, k, 0) = vAdd (c0.im, sum.im);
            complexOut (p, i, k, 1, mid + rot, wa1, fsign);
            complexOut (p, i, k, 2, mid - rot, wa2, fsign);
        }
    }
}

template <typename V>
void fft_complex_pass4 (int ido, int l1, const V* cc, V* ch,
                        const float* wa1, const float* wa2, const float* wa3, float fsign)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 4, cc, ch };

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 0; i < ido - 1; i += 2)
        {
            const V tr1 = vSub (p.in (i, 0, k), p.in (i, 2, k));
            const V tr2 = vAdd (p.in (i, 0, k), p.in (i, 2, k));
            const V ti1 = vSub (p.in (i + 1, 0, k), p.in (i + 1, 2, k));
            const V ti2 = vAdd (p.in (i + 1, 0, k), p.in (i + 1, 2, k));
            // (tr4, ti4) is fsign · i · (c1 - c3): -i (c1 - c3) forward, +i (c1 - c3) backward.
            const V tr4 = vMul (vSub (p.in (i + 1, 3, k), p.in (i + 1, 1, k)), fsign);
            const V ti4 = vMul (vSub (p.in (i, 1, k), p.in (i, 3, k)), fsign);
            const V tr3 = vAdd (p.in (i, 1, k), p.in (i, 3, k));
            const V ti3 = vAdd (p.in (i + 1, 1, k), p.in (i + 1, 3, k));

            p.out (i, k, 0) = vAdd (tr2, tr3);
            p.out (i + 1, k, 0) = vAdd (ti2, ti3);
            complexOut (p, i, k, 1, CVec<V> { vAdd (tr1, tr4), vAdd (ti1, ti4) }, wa1, fsign);
            complexOut (p, i, k, 2, CVec<V> { vSub (tr2, tr3), vSub (ti2, ti3) }, wa2, fsign);
            complexOut (p, i, k, 3, CVec<V> { vSub (tr1, tr4), vSub (ti1, ti4) }, wa3, fsign);
        }
    }
}

template <typename V>
void fft_complex_pass5 (int ido, int l1, const V* cc, V* ch,
                        const float* wa1, const float* wa2, const float* wa3, const float* wa4, float fsign)
{
    using namespace fft_detail;
    const BackwardLayout<V> p { ido, l1, 5, cc, ch };
    // The sine weights take the direction's sign, as taui does in radix 3.
    const float si1 = fsign * ti11, si2 = fsign * ti12;

    for (int k = 0; k < l1; ++k)
    {
        for (int i = 0; i < ido - 1; i += 2)
        {
            const auto c0 = complexIn (p, i, 0, k), c1 = complexIn (p, i, 1, k), c2 = complexIn (p, i, 2, k);
            const auto c3 = complexIn (p, i, 3, k), c4 = complexIn (p, i, 4, k);

            const auto s14 = c1 + c4, d14 = c1 - c4;
            const auto s23 = c2 + c3, d23 = c2 - c3;
            const auto p1 = c0 + scale (s14, tr11) + scale (s23, tr12);
            const auto q1 = timesI (scale (d14, si1) + scale (d23, si2));
            const auto p2 = c0 + scale (s14, tr12) + scale (s23, tr11);
            const auto q2 = timesI (scale (d14, si2) - scale (d23, si1));

            const auto sum = c0 + s14 + s23;
            p.out (i, k, 0) = sum.re;
            p.out (i + 1, k, 0) = sum.im;
            complexOut (p, i, k, 1, p1 + q1, wa1, fsign);
            complexOut (p, i, k, 2, p2 + q2, wa2, fsign);
            complexOut (p, i, k, 3, p2 - q2, wa3, fsign);
            complexOut (p, i, k, 4, p1 - q1, wa4, fsign);
        }
    }
}

//==============================================================================
// Drivers

namespace fft_detail
{
/** Float offsets of each factor's twiddle blocks: T(q) for q = 1 .. nf (index q - 1). */
inline void twiddleOffsets (int n, const int* ifac, int floatsPerPosition, int* offsets)
{
    // Example, real (one float per position), n = 16 with factors 4, 4: factor 1 has ido = 4 and
    // offset 0 and uses 3 · 4 = 12 floats, so factor 2 (ido = 1) starts at 12.
    int offset = 0, l1 = 1;

    for (int q = 1; q <= ifac[1]; ++q)
    {
        const int ip = ifac[q + 1];
        const int ido = n / (l1 * ip);
        offsets[q - 1] = offset;
        offset += (ip - 1) * ido * floatsPerPosition;
        l1 *= ip;
    }
}

/** The driver's buffer alternation: the first output is work1 if the input is work2. */
template <typename V>
struct PassBuffers
{
    // in is the buffer the next pass reads, out the one it writes; work1 and work2 are the two
    // that outputs alternate between.
    const V* in;
    V* out;
    V* work1;
    V* work2;

    // The first pass never writes over its input: input work2 sends the output to work1, any other
    // input (work1 or the caller's buffer) to work2.
    PassBuffers (const V* input, V* w1, V* w2)
        : in (input), out (input == w2 ? w1 : w2), work1 (w1), work2 (w2) {}

    void next()
    {
        in = out;
        out = (out == work1 ? work2 : work1);
    }

    // After next(), in is the buffer just written; with no factors it is still the input.
    V* lastWritten() const   { return const_cast<V*> (in); }
};

template <typename V>
inline void realForwardPass (int ip, int ido, int l1, const V* in, V* out, const float* wa)
{
    switch (ip)
    {
        case 2:  fft_real_forward_pass2 (ido, l1, in, out, wa); break;
        // A factor's twiddle blocks for inputs 1 to ip - 1 lie ido floats apart.
        case 3:  fft_real_forward_pass3 (ido, l1, in, out, wa, wa + ido); break;
        case 4:  fft_real_forward_pass4 (ido, l1, in, out, wa, wa + ido, wa + 2 * ido); break;
        case 5:  fft_real_forward_pass5 (ido, l1, in, out, wa, wa + ido, wa + 2 * ido, wa + 3 * ido); break;
        default: break;
    }
}

template <typename V>
inline void realBackwardPass (int ip, int ido, int l1, const V* in, V* out, const float* wa)
{
    switch (ip)
    {
        case 2:  fft_real_backward_pass2 (ido, l1, in, out, wa); break;
        case 3:  fft_real_backward_pass3 (ido, l1, in, out, wa, wa + ido); break;
        case 4:  fft_real_backward_pass4 (ido, l1, in, out, wa, wa + ido, wa + 2 * ido); break;
        case 5:  fft_real_backward_pass5 (ido, l1, in, out, wa, wa + ido, wa + 2 * ido, wa + 3 * ido); break;
        default: break;
    }
}

template <typename V>
inline void complexPass (int ip, int ido, int l1, const V* in, V* out, const float* wa, float fsign)
{
    switch (ip)
    {
        case 2:  fft_complex_pass2 (ido, l1, in, out, wa, fsign); break;
        case 3:  fft_complex_pass3 (ido, l1, in, out, wa, wa + ido, fsign); break;
        case 4:  fft_complex_pass4 (ido, l1, in, out, wa, wa + ido, wa + 2 * ido, fsign); break;
        case 5:  fft_complex_pass5 (ido, l1, in, out, wa, wa + ido, wa + 2 * ido, wa + 3 * ido, fsign); break;
        default: break;
    }
}
} // namespace fft_detail

namespace fft_detail
{
/** True when the forward real passes start with two radix-4 passes, which then run as
    one sweep (see fusedFirstPasses). */
inline bool fusesFirstPasses (const int* ifac)
{
    // The forward driver runs factors from last to first, so the last two are its first two
    // passes.
    const int nf = ifac[1];
    return nf >= 2 && ifac[nf + 1] == 4 && ifac[nf] == 4;
}

/** How many times the forward real passes sweep the data, which decides the buffer
    they end in. */
inline int realForwardSweeps (const int* ifac)
{
    // The fused pair counts as one sweep: factors 2, 4, 4 take two sweeps, not three.
    return fusesFirstPasses (ifac) ? ifac[1] - 1 : ifac[1];
}

/** The first two radix-4 passes (group sizes 1 and 4) of a length-n transform in one
    sweep: the 16 values the second pass combines for each k are made by the first pass
    in a small block that stays in registers and L1, instead of a trip through a whole
    buffer. Same operations in the same order as the two separate passes. */
template <typename V>
void fusedFirstPasses (int n, const V* in, V* out, const float* wa)
{
    // quarter is the first pass's input stride (its l1, with ido = 1); l1 is the second pass's
    // group count.
    const int quarter = n / 4, l1 = n / 16;

    for (int k = 0; k < l1; ++k)
    {
        // The first pass's k' = k + l1 j is the second pass's input (i, k, j) = block[i + 4 j].
        V block[16];

        for (int j = 0; j < 4; ++j)
        {
            const V* x = in + k + l1 * j;
            V* y = block + 4 * j;
            // Each call is the first pass on its own k' with ido = 1, so only the twiddle-free
            // butterfly applies.
            forwardRadix4First (x[0], x[quarter], x[2 * quarter], x[3 * quarter], y[0], y[1], y[2], y[3]);
        }

        // The second pass has ido = 4; called with l1 = 1 at out + 16 k, its (i, j, 0) indexing
        // writes exactly the places (i, j, k) of the unfused pass.
        fft_real_forward_pass4 (4, 1, block, out + 16 * k, wa, wa + 4, wa + 8);
    }
}
} // namespace fft_detail

/** Real forward transforms of length n in every lane, halfcomplex results, unscaled.
    Returns the buffer holding the result (work1 or work2). */
template <typename V>
V* fft_real_forward_passes (int n, const V* input, V* work1, V* work2, const float* wa, const int* ifac)
{
    using namespace fft_detail;
    // offsets holds at most 15 factors, so ifac[1] must not exceed 15.
    int offsets[15];
    twiddleOffsets (n, ifac, 1, offsets);
    PassBuffers<V> b (input, work1, work2);
    int l2 = n;
    int q = ifac[1];

    // wa + offsets[q - 2] holds the second-to-last factor's twiddles; the last factor, with ido =
    // 1, needs none.
    if (fusesFirstPasses (ifac))
    {
        fusedFirstPasses (n, b.in, b.out, wa + offsets[q - 2]);
        b.next();
        // Product of the factors left: for n = 32 with factors 2, 4, 4 it is 2, so the loop runs
        // factor 1 with l1 = 1 and ido = 16.
        l2 = n / 16;
        q -= 2;
    }

    // ido = n / l2 grows as factors are used from the last: 1 for the last factor, n / ip for the
    // first.
    for (; q >= 1; --q)
    {
        const int ip = ifac[q + 1];
        const int l1 = l2 / ip;
        realForwardPass (ip, n / l2, l1, b.in, b.out, wa + offsets[q - 1]);
        b.next();
        l2 = l1;
    }

    return b.lastWritten();
}

/** Real backward transforms of halfcomplex lanes: n times the inverse. */
template <typename V>
V* fft_real_backward_passes (int n, const V* input, V* work1, V* work2, const float* wa, const int* ifac)
{
    using namespace fft_detail;
    int offsets[15];
    twiddleOffsets (n, ifac, 1, offsets);
    PassBuffers<V> b (input, work1, work2);
    int l1 = 1;

    // The backward order is the reverse: n = 16 with factors 4, 4 runs ido = 4, l1 = 1, then ido =
    // 1, l1 = 4.
    for (int q = 1; q <= ifac[1]; ++q)
    {
        const int ip = ifac[q + 1];
        const int l2 = ip * l1;
        realBackwardPass (ip, n / l2, l1, b.in, b.out, wa + offsets[q - 1]);
        b.next();
        l1 = l2;
    }

    return b.lastWritten();
}

/** Complex transforms of n split values per lane; sign -1 forward, +1 backward, unscaled. */
template <typename V>
V* fft_complex_passes (int n, const V* input, V* work1, V* work2, const float* wa, const int* ifac, int sign)
{
    using namespace fft_detail;
    int offsets[15];
    twiddleOffsets (n, ifac, 2, offsets);
    PassBuffers<V> b (input, work1, work2);
    int l1 = 1;

    for (int q = 1; q <= ifac[1]; ++q)
    {
        const int ip = ifac[q + 1];
        const int l2 = ip * l1;
        // Complex ido counts positions, two per value, matching twiddleOffsets with two floats per
        // position.
        complexPass (ip, 2 * (n / l2), l1, b.in, b.out, wa + offsets[q - 1], (float) sign);
        b.next();
        l1 = l2;
    }

    return b.lastWritten();
}
