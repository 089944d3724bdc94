// The 8-wide transform built for AVX2 and FMA (this file alone is compiled with -mavx2
// -mfma, and without contraction: it fuses only the multiply-adds the templates ask for,
// as its scalar twin does).
//
// Every inline function this file takes from a header would be compiled for AVX2 too,
// and the linker may keep any one copy of an inline function for the whole program. So
// the engine's templates are included into a namespace of their own here: their AVX2
// instances get names of their own and never stand in for the plain x86-64 ones.

#include "analysis/FftEngine.h"
#include "analysis/FftVector.h"

#include <immintrin.h>

// Not used here: these are the standard headers that FftWide.h includes, taken in first
// at global scope, so that inside the namespace below their include guards keep them
// out (the standard library declared inside fft_avx2 would not be the standard library).
#include <alloca.h>
#include <cstdint>
#include <cstring>

using FftAvxVector = __m256;

inline FftAvxVector vZero (FftAvxVector)                            { return _mm256_setzero_ps(); }
inline FftAvxVector vSplat (FftAvxVector, float x)                  { return _mm256_set1_ps (x); }
inline FftAvxVector vAdd (FftAvxVector a, FftAvxVector b)           { return _mm256_add_ps (a, b); }
inline FftAvxVector vSub (FftAvxVector a, FftAvxVector b)           { return _mm256_sub_ps (a, b); }
inline FftAvxVector vMul (FftAvxVector a, FftAvxVector b)           { return _mm256_mul_ps (a, b); }
inline FftAvxVector vMul (FftAvxVector a, float s)                  { return _mm256_mul_ps (a, _mm256_set1_ps (s)); }
inline FftAvxVector vMulAdd (FftAvxVector a, FftAvxVector b, FftAvxVector c)  { return _mm256_fmadd_ps (a, b, c); }
inline FftAvxVector vMulSub (FftAvxVector a, FftAvxVector b, FftAvxVector c)  { return _mm256_fmsub_ps (a, b, c); }

inline void vTranspose8 (FftAvxVector (&v)[8])
{
    const auto t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
    const auto t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
    const auto t4 = _mm256_unpacklo_ps (v[4], v[5]), t5 = _mm256_unpackhi_ps (v[4], v[5]);
    const auto t6 = _mm256_unpacklo_ps (v[6], v[7]), t7 = _mm256_unpackhi_ps (v[6], v[7]);

    const auto s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));

    v[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    v[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    v[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    v[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    v[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    v[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    v[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    v[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}

inline FftAvxVector vReverse (FftAvxVector a)
{
    return _mm256_permutevar8x32_ps (a, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
}

inline void vStoreInterleaved (float* out, FftAvxVector a, FftAvxVector b)
{
    const auto lo = _mm256_unpacklo_ps (a, b);   // a0 b0 a1 b1 | a4 b4 a5 b5
    const auto hi = _mm256_unpackhi_ps (a, b);   // a2 b2 a3 b3 | a6 b6 a7 b7
    _mm256_storeu_ps (out, _mm256_permute2f128_ps (lo, hi, 0x20));
    _mm256_storeu_ps (out + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
}

namespace fft_avx2
{
#include "analysis/FftPasses.h"
#include "analysis/FftWide.h"
} // namespace fft_avx2

void fft_wide_forward_avx2 (const FftSetup* s, const float* input, float* output, float* work)
{
    fft_avx2::fft_wide_forward<FftAvxVector> (s, input, output, work);
}
