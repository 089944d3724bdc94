#pragma once

#include <xmmintrin.h>

#include <cmath>

/*  The two vector types the FFT engine's templates are built with.

    FftSseVector is a 4-wide SSE register; FftScalarVector is the same four lanes
    as plain floats, operated on one lane at a time. Both do every operation with the
    same single-precision rounding, so the scalar build computes bit for bit what the
    SSE build computes and serves to cross-check it on any machine.

    Every engine buffer is seen as an array of these vectors; both types may alias
    the floats they are laid over.
*/
using FftSseVector = __m128;

struct alignas (16) FftScalarVector
{
    float lane[4];
} __attribute__ ((may_alias));

//==============================================================================
// SSE
inline FftSseVector vZero (FftSseVector)                               { return _mm_setzero_ps(); }
inline FftSseVector vSplat (FftSseVector, float x)                     { return _mm_set1_ps (x); }
inline FftSseVector vAdd (FftSseVector a, FftSseVector b)              { return _mm_add_ps (a, b); }
inline FftSseVector vSub (FftSseVector a, FftSseVector b)              { return _mm_sub_ps (a, b); }
inline FftSseVector vMul (FftSseVector a, FftSseVector b)              { return _mm_mul_ps (a, b); }
inline FftSseVector vMul (FftSseVector a, float s)                     { return _mm_mul_ps (a, _mm_set1_ps (s)); }

/** a b + c and a b - c: two roundings here, one where a vector type fuses them. */
inline FftSseVector vMulAdd (FftSseVector a, FftSseVector b, FftSseVector c)  { return vAdd (vMul (a, b), c); }
inline FftSseVector vMulSub (FftSseVector a, FftSseVector b, FftSseVector c)  { return vSub (vMul (a, b), c); }

/** (a0 b0 a1 b1), (a2 b2 a3 b3). */
inline void vInterleave (FftSseVector a, FftSseVector b, FftSseVector& lo, FftSseVector& hi)
{
    lo = _mm_unpacklo_ps (a, b);
    hi = _mm_unpackhi_ps (a, b);
}

/** The inverse of vInterleave: (a0 b0 a1 b1), (a2 b2 a3 b3) -> (a0 a1 a2 a3), (b0 b1 b2 b3). */
inline void vUninterleave (FftSseVector lo, FftSseVector hi, FftSseVector& a, FftSseVector& b)
{
    a = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
    b = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
}

inline void vTranspose (FftSseVector& a, FftSseVector& b, FftSseVector& c, FftSseVector& d)
{
    _MM_TRANSPOSE4_PS (a, b, c, d);
}

/** (a0 a1 b2 b3): the low half of one vector joined to the high half of another. */
inline FftSseVector vJoinHalves (FftSseVector a, FftSseVector b)
{
    return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0));
}

//==============================================================================
// Scalar
inline FftScalarVector vZero (FftScalarVector)                         { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
inline FftScalarVector vSplat (FftScalarVector, float x)               { return { { x, x, x, x } }; }

inline FftScalarVector vAdd (FftScalarVector a, FftScalarVector b)
{
    return { { a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3] } };
}

inline FftScalarVector vSub (FftScalarVector a, FftScalarVector b)
{
    return { { a.lane[0] - b.lane[0], a.lane[1] - b.lane[1], a.lane[2] - b.lane[2], a.lane[3] - b.lane[3] } };
}

inline FftScalarVector vMul (FftScalarVector a, FftScalarVector b)
{
    return { { a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2], a.lane[3] * b.lane[3] } };
}

inline FftScalarVector vMul (FftScalarVector a, float s)
{
    return { { a.lane[0] * s, a.lane[1] * s, a.lane[2] * s, a.lane[3] * s } };
}

inline FftScalarVector vMulAdd (FftScalarVector a, FftScalarVector b, FftScalarVector c)  { return vAdd (vMul (a, b), c); }
inline FftScalarVector vMulSub (FftScalarVector a, FftScalarVector b, FftScalarVector c)  { return vSub (vMul (a, b), c); }

inline void vInterleave (FftScalarVector a, FftScalarVector b, FftScalarVector& lo, FftScalarVector& hi)
{
    lo = { { a.lane[0], b.lane[0], a.lane[1], b.lane[1] } };
    hi = { { a.lane[2], b.lane[2], a.lane[3], b.lane[3] } };
}

inline void vUninterleave (FftScalarVector lo, FftScalarVector hi, FftScalarVector& a, FftScalarVector& b)
{
    a = { { lo.lane[0], lo.lane[2], hi.lane[0], hi.lane[2] } };
    b = { { lo.lane[1], lo.lane[3], hi.lane[1], hi.lane[3] } };
}

inline void vTranspose (FftScalarVector& a, FftScalarVector& b, FftScalarVector& c, FftScalarVector& d)
{
    const FftScalarVector r[4] = { a, b, c, d };
    FftScalarVector* out[4] = { &a, &b, &c, &d };

    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[row]->lane[col] = r[col].lane[row];
}

inline FftScalarVector vJoinHalves (FftScalarVector a, FftScalarVector b)
{
    return { { a.lane[0], a.lane[1], b.lane[2], b.lane[3] } };
}

//==============================================================================
// Eight lanes as plain floats: the scalar twin of the 8-wide AVX2 vector (whose
// operations live with the AVX2 build of the transform, FftTransformAvx2.cpp).
struct alignas (32) FftScalarVector8
{
    float lane[8];
} __attribute__ ((may_alias));

template <typename Op>
inline FftScalarVector8 lanewise (FftScalarVector8 a, FftScalarVector8 b, Op op)
{
    FftScalarVector8 r;

    for (int i = 0; i < 8; ++i)
        r.lane[i] = op (a.lane[i], b.lane[i]);

    return r;
}

inline FftScalarVector8 vZero (FftScalarVector8)                        { return {}; }
inline FftScalarVector8 vSplat (FftScalarVector8, float x)              { return { { x, x, x, x, x, x, x, x } }; }
inline FftScalarVector8 vAdd (FftScalarVector8 a, FftScalarVector8 b)   { return lanewise (a, b, [] (float x, float y) { return x + y; }); }
inline FftScalarVector8 vSub (FftScalarVector8 a, FftScalarVector8 b)   { return lanewise (a, b, [] (float x, float y) { return x - y; }); }
inline FftScalarVector8 vMul (FftScalarVector8 a, FftScalarVector8 b)   { return lanewise (a, b, [] (float x, float y) { return x * y; }); }
inline FftScalarVector8 vMul (FftScalarVector8 a, float s)              { return vMul (a, vSplat (a, s)); }

/** Fused, with one rounding, as the AVX2 build's FMA. */
inline FftScalarVector8 vMulAdd (FftScalarVector8 a, FftScalarVector8 b, FftScalarVector8 c)
{
    FftScalarVector8 r;

    for (int i = 0; i < 8; ++i)
        r.lane[i] = std::fma (a.lane[i], b.lane[i], c.lane[i]);

    return r;
}

inline FftScalarVector8 vMulSub (FftScalarVector8 a, FftScalarVector8 b, FftScalarVector8 c)
{
    FftScalarVector8 r;

    for (int i = 0; i < 8; ++i)
        r.lane[i] = std::fma (a.lane[i], b.lane[i], -c.lane[i]);

    return r;
}

/** Rows to columns: lane j of vector i becomes lane i of vector j. */
inline void vTranspose8 (FftScalarVector8 (&v)[8])
{
    FftScalarVector8 r[8];

    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            r[j].lane[i] = v[i].lane[j];

    for (int i = 0; i < 8; ++i)
        v[i] = r[i];
}

/** The lanes in reverse order. */
inline FftScalarVector8 vReverse (FftScalarVector8 a)
{
    FftScalarVector8 r;

    for (int i = 0; i < 8; ++i)
        r.lane[i] = a.lane[7 - i];

    return r;
}

/** Stores (a0 b0 a1 b1 ... a7 b7) at any float address. */
inline void vStoreInterleaved (float* out, FftScalarVector8 a, FftScalarVector8 b)
{
    for (int i = 0; i < 8; ++i)
    {
        out[2 * i] = a.lane[i];
        out[2 * i + 1] = b.lane[i];
    }
}

