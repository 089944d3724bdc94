#include "processor/VectorisedSoundChain.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

// Only the functions marked with this use AVX2 and FMA; the rest of the program, and
// every inline function from a header, stays plain x86-64.
#define KESTRELON_AVX2_FMA __attribute__ ((target ("avx2,fma")))

namespace
{
using Vec = __m256d;

constexpr double halfPi = 1.57079632679489661923;

KESTRELON_AVX2_FMA inline Vec splat (double v)          { return _mm256_set1_pd (v); }
KESTRELON_AVX2_FMA inline Vec add (Vec a, Vec b)        { return _mm256_add_pd (a, b); }
KESTRELON_AVX2_FMA inline Vec sub (Vec a, Vec b)        { return _mm256_sub_pd (a, b); }
KESTRELON_AVX2_FMA inline Vec mul (Vec a, Vec b)        { return _mm256_mul_pd (a, b); }
KESTRELON_AVX2_FMA inline Vec fma (Vec a, Vec b, Vec c) { return _mm256_fmadd_pd (a, b, c); }
KESTRELON_AVX2_FMA inline Vec abs (Vec v)               { return _mm256_andnot_pd (splat (-0.0), v); }

/** std::min (v, pi/2): pi/2 only where it is smaller, so a NaN stays. */
KESTRELON_AVX2_FMA inline Vec atMostHalfPi (Vec v)      { return _mm256_min_pd (splat (halfPi), v); }

/** +1 where v > 0, -1 elsewhere (zero and NaN included), as the scalar shapers. */
KESTRELON_AVX2_FMA inline Vec signOf (Vec v)
{
    return _mm256_blendv_pd (splat (-1.0), splat (1.0), _mm256_cmp_pd (v, _mm256_setzero_pd(), _CMP_GT_OQ));
}

/** sin (x) for |x| <= pi/4: x + x^3 P(x^2), the classic minimax kernel (< 1 ulp). */
KESTRELON_AVX2_FMA inline Vec sineKernel (Vec x)
{
    const auto z = mul (x, x);
    const auto v = mul (z, x);
    auto r = fma (z, splat (1.58969099521155010221e-10), splat (-2.50507602534068634195e-08));
    r = fma (z, r, splat (2.75573137070700676789e-06));
    r = fma (z, r, splat (-1.98412698298579493134e-04));
    r = fma (z, r, splat (8.33333333332248946124e-03));
    return fma (v, fma (z, r, splat (-1.66666666666666324348e-01)), x);
}

/** cos (x + tail) for |x| <= pi/4, tail a correction far below an ulp of x (< 1 ulp). */
KESTRELON_AVX2_FMA inline Vec cosineKernel (Vec x, Vec tail)
{
    const auto z = mul (x, x);
    const auto w = mul (z, z);
    const auto low = fma (z, fma (z, splat (2.48015872894767294178e-05), splat (-1.38888888888741095749e-03)),
                          splat (4.16666666666666019037e-02));
    const auto high = fma (z, fma (z, splat (-1.13596475577881948265e-11), splat (2.08757232129817482790e-09)),
                           splat (-2.75573143513906633035e-07));
    const auto r = fma (mul (w, w), high, mul (z, low));
    const auto halfZ = mul (splat (0.5), z);
    const auto one = splat (1.0);
    const auto head = sub (one, halfZ);
    return add (head, add (sub (sub (one, head), halfZ), _mm256_fmsub_pd (z, r, mul (x, tail))));
}

/** sin (x) for x in 0 to pi/2 (or NaN), within 1 ulp: the sine kernel up to pi/4, the
    cosine of pi/2 - x above, with pi/2 split in two so that the difference is exact. */
KESTRELON_AVX2_FMA inline Vec sineOfQuarterTurn (Vec x)
{
    const auto halfPiHead = splat (1.57079632673412561417e+00);   // 33 bits
    const auto halfPiTail = splat (6.07710050650619224932e-11);
    const auto difference = sub (halfPiHead, x);                   // exact above pi/4
    const auto reduced = add (difference, halfPiTail);
    const auto tail = add (sub (difference, reduced), halfPiTail);

    const auto upper = _mm256_cmp_pd (x, splat (0.78539816339744830962), _CMP_GT_OQ);
    return _mm256_blendv_pd (sineKernel (x), cosineKernel (reduced, tail), upper);
}

/** sgn (v) sin (min (|v|, pi/2)) */
KESTRELON_AVX2_FMA inline Vec clip (Vec v)
{
    return mul (signOf (v), sineOfQuarterTurn (atMostHalfPi (abs (v))));
}

/** 2 to the power of the value's exponent (as a float, 0.5 <= |f| < 1) plus 62: the
    float's exponent field read directly, std::frexp for zero, subnormals and infinities. */
inline double exponentScale (double value) noexcept
{
    const auto narrowed = (float) value;
    uint32_t bits;
    std::memcpy (&bits, &narrowed, sizeof (bits));
    const auto field = (bits >> 23) & 0xffu;

    if (field == 0 || field == 0xffu)
    {
        int exponent = 0;
        std::frexp (narrowed, &exponent);
        return std::ldexp (1.0, exponent + 62);
    }

    // 2^(field - 126 + 62) as a double.
    const auto scaleBits = (uint64_t) (field - 64 + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return scale;
}

inline bool isSilent (double sample) noexcept
{
    return ! (std::abs (sample) >= SoundState::guardThreshold) || ! std::isfinite (sample);
}

/** The limiting stage of the pre-drive on both channels: x - x (k |x|)^2. */
KESTRELON_AVX2_FMA inline __m128d bend (__m128d x, __m128d k)
{
    const auto bent = _mm_mul_pd (k, _mm_andnot_pd (_mm_set1_pd (-0.0), x));
    return _mm_sub_pd (x, _mm_mul_pd (x, _mm_mul_pd (bent, bent)));
}

/** The band filters' histories and coefficients, lanes = presence, treble, middle, bass. */
struct Bands
{
    // bank (A, B), channel, then x0..x6 and y1..y4
    Vec history[2][2][11];
    Vec a, b, c[4];

    KESTRELON_AVX2_FMA Bands (const SoundState& state)
    {
        const auto& k = SoundState::bandCoefficients;
        a = _mm256_setr_pd (k[0].a, k[1].a, k[2].a, k[3].a);
        b = _mm256_setr_pd (k[0].b, k[1].b, k[2].b, k[3].b);
        c[0] = _mm256_setr_pd (k[0].c1, k[1].c1, k[2].c1, k[3].c1);
        c[1] = _mm256_setr_pd (k[0].c2, k[1].c2, k[2].c2, k[3].c2);
        c[2] = _mm256_setr_pd (k[0].c3, k[1].c3, k[2].c3, k[3].c3);
        c[3] = _mm256_setr_pd (k[0].c4, k[1].c4, k[2].c4, k[3].c4);

        for (int bank = 0; bank < 2; ++bank)
            for (int channel = 0; channel < 2; ++channel)
                for (int tap = 0; tap < 11; ++tap)
                {
                    double lanes[4];

                    for (int band = 0; band < 4; ++band)
                    {
                        const auto& h = state.bands[channel][bank][band];
                        lanes[band] = tap < 7 ? h.x[tap] : h.y[tap - 7];
                    }

                    history[bank][channel][tap] = _mm256_loadu_pd (lanes);
                }
    }

    KESTRELON_AVX2_FMA void storeTo (SoundState& state) const
    {
        for (int bank = 0; bank < 2; ++bank)
            for (int channel = 0; channel < 2; ++channel)
                for (int tap = 0; tap < 11; ++tap)
                {
                    double lanes[4];
                    _mm256_storeu_pd (lanes, history[bank][channel][tap]);

                    for (int band = 0; band < 4; ++band)
                    {
                        auto& h = state.bands[channel][bank][band];
                        (tap < 7 ? h.x[tap] : h.y[tap - 7]) = lanes[band];
                    }
                }
    }

    /** One step of the four filters of one channel in one bank, in the scalar order. */
    KESTRELON_AVX2_FMA Vec step (int bank, int channel, Vec input)
    {
        auto* h = history[bank][channel];

        for (int i = 6; i > 0; --i)
            h[i] = h[i - 1];

        h[0] = input;

        auto y = add (add (sub (add (add (h[0], h[6]), mul (a, add (h[1], h[5]))), add (h[2], h[4])), mul (b, h[3])),
                      mul (c[0], h[7]));
        y = add (y, mul (c[1], h[8]));
        y = add (y, mul (c[2], h[9]));
        y = add (y, mul (c[3], h[10]));

        h[10] = h[9];
        h[9] = h[8];
        h[8] = h[7];
        h[7] = y;
        return y;
    }
};

/** The band inputs of one channel: presenceGain x, then soft (gain, x) for the others. */
KESTRELON_AVX2_FMA inline Vec bandInputs (double x, Vec gains)
{
    const auto value = splat (x);
    const auto shaped = mul (mul (gains, signOf (value)), sineOfQuarterTurn (atMostHalfPi (mul (gains, abs (value)))));
    return _mm256_blend_pd (shaped, mul (gains, value), 0x1);
}

/** Both channels' tone stacks and drive, after their band filters: the results are in
    lanes 0 (left) and 2 (right). */
KESTRELON_AVX2_FMA inline Vec driveStage (Vec left, Vec right, double driveGain)
{
    // (clip (presence) + clip (treble)) + middle + bass, per channel, in that order.
    const auto clipped = clip (_mm256_permute2f128_pd (left, right, 0x20));
    const auto unclipped = _mm256_permute2f128_pd (left, right, 0x31);
    auto s = add (clipped, _mm256_permute_pd (clipped, 0x5));
    s = add (s, unclipped);
    s = add (s, _mm256_permute_pd (unclipped, 0x5));

    const auto negative = _mm256_cmp_pd (s, _mm256_setzero_pd(), _CMP_LT_OQ);
    const auto driveSign = _mm256_blendv_pd (splat (1.0), splat (-1.0), negative);
    return mul (driveSign, sineOfQuarterTurn (atMostHalfPi (mul (splat (driveGain), abs (s)))));
}

/** The pre-drive on both channels, then its noise shaping, left then right. */
KESTRELON_AVX2_FMA inline void preDrive (float amount, double (&x)[2], double (&lastNoise)[2], uint32_t& random)
{
    auto v = _mm_min_pd (_mm_max_pd (_mm_loadu_pd (x), _mm_set1_pd (-1.0)), _mm_set1_pd (1.0));

    const auto twice = 2.0 * (double) amount;
    auto m = twice * twice;

    while (m > 0.6)
    {
        m -= 0.6;
        v = _mm_mul_pd (bend (v, _mm_set1_pd (0.6)), _mm_set1_pd (1.6));
    }

    v = _mm_mul_pd (bend (v, _mm_set1_pd (m)), _mm_set1_pd (m + 1.0));
    _mm_storeu_pd (x, v);

    for (int c = 0; c < 2; ++c)
    {
        const auto scale = exponentScale (x[c]);
        const auto noise = (double) SoundState::nextRandom (random) / (32767.0 * 0x1p86) * scale;
        x[c] = x[c] + noise - lastNoise[c];
        lastNoise[c] = noise;
    }
}

inline double dither (double sample, uint32_t& state) noexcept
{
    const auto scale = exponentScale (sample);
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return sample + ((double) state - 2147483647.0) * 5.5e-36 * scale;
}

KESTRELON_AVX2_FMA void processOnAvx2 (SoundState& state,
                                       const SoundControls* controls,
                                       const std::array<const float*, 2>& inputs,
                                       const std::array<float*, 2>& outputs,
                                       int numSamples)
{
    Bands bands (state);
    auto& randomState = SoundState::preDriveRandomState();
    auto random = randomState;
    auto ditherState = state.ditherState;
    auto bank = state.useBankA ? 0 : 1;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto& k = controls[n];
        const auto guardValue = (double) ditherState * SoundState::guardThreshold;
        double x[2], dry[2];

        for (size_t c = 0; c < 2; ++c)
        {
            x[c] = inputs[c] != nullptr ? (double) inputs[c][n] : 0.0;

            if (isSilent (x[c]))
                x[c] = guardValue;

            dry[c] = x[c];
        }

        preDrive (k.amount, x, state.lastPreDriveNoise, random);

        const auto gains = _mm256_setr_pd (k.presenceGain, k.trebleGain, k.middleGain, k.bassGain);
        const auto left = bands.step (bank, 0, bandInputs (x[0], gains));
        const auto right = bands.step (bank, 1, bandInputs (x[1], gains));

        double driven[4];
        _mm256_storeu_pd (driven, driveStage (left, right, k.driveGain));
        bank = 1 - bank;

        const double wet[2] = { dither (driven[0], ditherState), dither (driven[2], ditherState) };

        for (size_t c = 0; c < 2; ++c)
            if (outputs[c] != nullptr)
                outputs[c][n] = (float) ((k.wet * wet[c] + k.dry * dry[c]) * k.outputGain);
    }

    bands.storeTo (state);
    randomState = random;
    state.ditherState = ditherState;
    state.useBankA = bank == 0;
}

KESTRELON_AVX2_FMA void sineOnAvx2 (const double (&arguments)[4], double (&results)[4])
{
    _mm256_storeu_pd (results, sineOfQuarterTurn (_mm256_loadu_pd (arguments)));
}
} // namespace

//==============================================================================
bool VectorisedSoundChain::isSupported() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

void VectorisedSoundChain::process (SoundState& state,
                                    const SoundControls* controls,
                                    const std::array<const float*, 2>& inputs,
                                    const std::array<float*, 2>& outputs,
                                    int numSamples) noexcept
{
    processOnAvx2 (state, controls, inputs, outputs, numSamples);
}

void VectorisedSoundChain::sine (const double (&arguments)[4], double (&results)[4]) noexcept
{
    sineOnAvx2 (arguments, results);
}
