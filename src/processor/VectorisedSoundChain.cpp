#include "processor/VectorisedSoundChain.h"

#include "platform/CpuFeatures.h"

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

/** exponentScale on four values: the exponent fields of the values narrowed to float,
    zero as an exponent of 0; lanes of subnormal or non-finite floats go the scalar way. */
KESTRELON_AVX2_FMA inline Vec exponentScales (Vec values)
{
    const auto bits = _mm_castps_si128 (_mm256_cvtpd_ps (values));
    const auto isZero = _mm_cmpeq_epi32 (_mm_and_si128 (bits, _mm_set1_epi32 (0x7fffffff)), _mm_setzero_si128());
    auto field = _mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff));
    field = _mm_blendv_epi8 (field, _mm_set1_epi32 (126), isZero);

    const auto special = _mm_or_si128 (_mm_cmpeq_epi32 (field, _mm_setzero_si128()),
                                       _mm_cmpeq_epi32 (field, _mm_set1_epi32 (0xff)));

    if (! _mm_testz_si128 (special, special))
    {
        double lanes[4];
        _mm256_storeu_pd (lanes, values);

        for (auto& lane : lanes)
            lane = exponentScale (lane);

        return _mm256_loadu_pd (lanes);
    }

    // 2^(field - 126 + 62) as doubles.
    const auto exponents = _mm256_cvtepu32_epi64 (_mm_add_epi32 (field, _mm_set1_epi32 (1023 - 64)));
    return _mm256_castsi256_pd (_mm256_slli_epi64 (exponents, 52));
}

/** Unsigned 32-bit values as doubles, exactly. */
KESTRELON_AVX2_FMA inline Vec toDouble (uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const auto flipped = _mm_xor_si128 (_mm_setr_epi32 ((int) a, (int) b, (int) c, (int) d), _mm_set1_epi32 (INT32_MIN));
    return add (_mm256_cvtepi32_pd (flipped), splat (2147483648.0));
}

/** The band filters' histories and coefficients, lanes = presence, treble, middle, bass.

    Each history is a ring written twice, at its position and one ring length further,
    so that its taps are always consecutive (newest first) and a step stores only the
    new input and output instead of moving the whole history. */
struct Bands
{
    static constexpr int inputTaps = 7, outputTaps = 4;

    Vec inputs[2][2][2 * inputTaps];     // bank (A, B), channel
    Vec outputs[2][2][2 * outputTaps];
    int inputPosition[2] {}, outputPosition[2] {};   // of the newest value, per bank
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
                for (int tap = 0; tap < inputTaps + outputTaps; ++tap)
                {
                    double lanes[4];

                    for (int band = 0; band < 4; ++band)
                    {
                        const auto& h = state.bands[channel][bank][band];
                        lanes[band] = tap < inputTaps ? h.x[tap] : h.y[tap - inputTaps];
                    }

                    const auto value = _mm256_loadu_pd (lanes);

                    if (tap < inputTaps)
                        inputs[bank][channel][tap] = inputs[bank][channel][tap + inputTaps] = value;
                    else
                        outputs[bank][channel][tap - inputTaps] = outputs[bank][channel][tap - inputTaps + outputTaps] = value;
                }
    }

    KESTRELON_AVX2_FMA void storeTo (SoundState& state) const
    {
        for (int bank = 0; bank < 2; ++bank)
            for (int channel = 0; channel < 2; ++channel)
                for (int tap = 0; tap < inputTaps + outputTaps; ++tap)
                {
                    double lanes[4];
                    _mm256_storeu_pd (lanes, tap < inputTaps ? inputs[bank][channel][inputPosition[bank] + tap]
                                                             : outputs[bank][channel][outputPosition[bank] + tap - inputTaps]);

                    for (int band = 0; band < 4; ++band)
                    {
                        auto& h = state.bands[channel][bank][band];
                        (tap < inputTaps ? h.x[tap] : h.y[tap - inputTaps]) = lanes[band];
                    }
                }
    }

    /** One step of the four filters of both channels in one bank, in the scalar order. */
    KESTRELON_AVX2_FMA void step (int bank, const Vec (&input)[2], Vec (&result)[2])
    {
        const auto p = inputPosition[bank] == 0 ? inputTaps - 1 : inputPosition[bank] - 1;
        const auto q = outputPosition[bank];
        const auto next = q == 0 ? outputTaps - 1 : q - 1;

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* x = inputs[bank][channel] + p;
            const auto* y = outputs[bank][channel] + q;
            x[0] = x[inputTaps] = input[channel];

            auto y0 = add (add (sub (add (add (x[0], x[6]), mul (a, add (x[1], x[5]))), add (x[2], x[4])), mul (b, x[3])),
                           mul (c[0], y[0]));
            y0 = add (y0, mul (c[1], y[1]));
            y0 = add (y0, mul (c[2], y[2]));
            y0 = add (y0, mul (c[3], y[3]));

            outputs[bank][channel][next] = outputs[bank][channel][next + outputTaps] = y0;
            result[channel] = y0;
        }

        inputPosition[bank] = p;
        outputPosition[bank] = next;
    }
};

/** The band inputs of one channel: presenceGain x, then soft (gain, x) for the others. */
KESTRELON_AVX2_FMA inline Vec bandInputs (double x, Vec gains)
{
    const auto value = splat (x);
    const auto shaped = mul (mul (gains, signOf (value)), sineOfQuarterTurn (atMostHalfPi (mul (gains, abs (value)))));
    return _mm256_blend_pd (shaped, mul (gains, value), 0x1);
}

/** Both channels' tone stack sums, after their band filters:
    (clip (presence) + clip (treble)) + middle + bass, in that order, in lanes 0 (left)
    and 2 (right). */
KESTRELON_AVX2_FMA inline Vec toneSums (Vec left, Vec right)
{
    const auto clipped = clip (_mm256_permute2f128_pd (left, right, 0x20));
    const auto unclipped = _mm256_permute2f128_pd (left, right, 0x31);
    auto s = add (clipped, _mm256_permute_pd (clipped, 0x5));
    s = add (s, unclipped);
    return add (s, _mm256_permute_pd (unclipped, 0x5));
}

/** The drive on the sums of two samples (lanes 0 and 2 of each), their drive gains in
    lanes 0, 2 and 1, 3: results in the order left, left, right, right. */
KESTRELON_AVX2_FMA inline Vec drive (Vec first, Vec second, Vec driveGains)
{
    const auto s = _mm256_blend_pd (first, _mm256_permute_pd (second, 0x0), 0xa);
    const auto negative = _mm256_cmp_pd (s, _mm256_setzero_pd(), _CMP_LT_OQ);
    const auto driveSign = _mm256_blendv_pd (splat (1.0), splat (-1.0), negative);
    return mul (driveSign, sineOfQuarterTurn (atMostHalfPi (mul (driveGains, abs (s)))));
}

/** The limiting stage of the pre-drive: x - x (k |x|)^2. */
KESTRELON_AVX2_FMA inline Vec bend (Vec x, Vec k)
{
    const auto bent = mul (k, abs (x));
    return sub (x, mul (x, mul (bent, bent)));
}

/** The saturating part of the pre-drive on four values, each lane with its own m =
    (2 amount)^2: the 0.6 stage while m > 0.6, lane by lane, then the last stage. */
KESTRELON_AVX2_FMA inline Vec saturate (Vec x, Vec m)
{
    x = _mm256_min_pd (_mm256_max_pd (x, splat (-1.0)), splat (1.0));

    for (;;)
    {
        const auto more = _mm256_cmp_pd (m, splat (0.6), _CMP_GT_OQ);

        if (_mm256_testz_pd (more, more))
            break;

        m = _mm256_blendv_pd (m, sub (m, splat (0.6)), more);
        x = _mm256_blendv_pd (x, mul (bend (x, splat (0.6)), splat (1.6)), more);
    }

    return mul (bend (x, m), add (m, splat (1.0)));
}

/** The chain's running state while a block is processed. */
struct Chain
{
    Bands bands;
    uint32_t random, ditherState;
    int bank;   // the bank of the next sample: 0 = A, 1 = B
    double lastNoise[2];
};

/** S consecutive samples, each step for all of them before the next step: samples next
    to each other use different banks, so only their pre-drive noise and their dither
    run one after the other, and the sines and filters of the group overlap. */
template <int S>
KESTRELON_AVX2_FMA inline void processGroup (Chain& chain,
                                             const SoundControls* controls,
                                             int stride,
                                             const std::array<const float*, 2>& inputs,
                                             const std::array<float*, 2>& outputs,
                                             int n)
{
    double x[(size_t) S][2], dry[(size_t) S][2];
    uint32_t dither[(size_t) S][2];

    for (int s = 0; s < S; ++s)
    {
        // The guard follows the dither state as it is before the sample's own dither.
        const auto guardValue = (double) chain.ditherState * SoundState::guardThreshold;
        dither[s][0] = chain.ditherState = SoundState::nextDither (chain.ditherState);
        dither[s][1] = chain.ditherState = SoundState::nextDither (chain.ditherState);

        for (size_t c = 0; c < 2; ++c)
        {
            const auto value = inputs[c] != nullptr ? (double) inputs[c][n + s] : 0.0;
            x[s][c] = dry[s][c] = SoundState::isSilent (value) ? guardValue : value;
        }
    }

    // The saturation of two samples at a time (left, right, left, right), then the
    // noise, one value after the other.
    for (int s = 0; s < S; s += 2)
    {
        const auto second = s + 1 < S ? s + 1 : s;
        const auto m0 = SoundState::preDriveStages (controls[s * stride].amount), m1 = SoundState::preDriveStages (controls[second * stride].amount);
        const auto values = saturate (_mm256_setr_pd (x[s][0], x[s][1], x[second][0], x[second][1]),
                                      _mm256_setr_pd (m0, m0, m1, m1));

        // This sample's noise at each value's own scale in, the previous sample's out.
        uint32_t draws[4] {};

        for (size_t i = 0; i < (second > s ? 4u : 2u); ++i)
            draws[i] = (uint32_t) SoundState::nextRandom (chain.random);

        const auto noise = mul (_mm256_div_pd (toDouble (draws[0], draws[1], draws[2], draws[3]), splat (32767.0 * 0x1p86)),
                                exponentScales (values));
        const auto lastNoise = _mm_loadu_pd (chain.lastNoise);
        const auto previous = _mm256_insertf128_pd (_mm256_castpd128_pd256 (lastNoise), _mm256_castpd256_pd128 (noise), 1);
        double shaped[4];
        _mm256_storeu_pd (shaped, sub (add (values, noise), previous));
        _mm_storeu_pd (chain.lastNoise, second > s ? _mm256_extractf128_pd (noise, 1) : _mm256_castpd256_pd128 (noise));

        for (int t = s; t <= second; ++t)
            for (size_t c = 0; c < 2; ++c)
                x[t][c] = shaped[2 * (size_t) (t - s) + c];
    }

    Vec bandInput[(size_t) S][2];

    for (int s = 0; s < S; ++s)
    {
        const auto& k = controls[s * stride];
        const auto gains = _mm256_setr_pd (k.presenceGain, k.trebleGain, k.middleGain, k.bassGain);

        for (int c = 0; c < 2; ++c)
            bandInput[s][c] = bandInputs (x[s][c], gains);
    }

    Vec sums[(size_t) S];

    for (int s = 0; s < S; ++s)
    {
        const auto bank = (chain.bank + s) & 1;
        Vec filtered[2];
        chain.bands.step (bank, bandInput[s], filtered);
        sums[s] = toneSums (filtered[0], filtered[1]);
    }

    chain.bank = (chain.bank + S) & 1;

    for (int s = 0; s < S; s += 2)
    {
        const auto second = s + 1 < S ? s + 1 : s;
        const auto g0 = controls[s * stride].driveGain, g1 = controls[second * stride].driveGain;
        const auto driven = drive (sums[s], sums[second], _mm256_setr_pd (g0, g1, g0, g1));

        // Lanes: left of both samples, then right of both.
        const auto ditherValues = sub (toDouble (dither[s][0], dither[second][0], dither[s][1], dither[second][1]),
                                       splat (2147483647.0));
        const auto wet = add (driven, mul (mul (ditherValues, splat (5.5e-36)), exponentScales (driven)));

        const auto& k0 = controls[s * stride];
        const auto& k1 = controls[second * stride];
        const auto wetGains = _mm256_setr_pd (k0.wet, k1.wet, k0.wet, k1.wet);
        const auto dryGains = _mm256_setr_pd (k0.dry, k1.dry, k0.dry, k1.dry);
        const auto outputGains = _mm256_setr_pd (k0.outputGain, k1.outputGain, k0.outputGain, k1.outputGain);
        const auto dryValues = _mm256_setr_pd (dry[s][0], dry[second][0], dry[s][1], dry[second][1]);
        float results[4];
        _mm_storeu_ps (results, _mm256_cvtpd_ps (mul (add (mul (wetGains, wet), mul (dryGains, dryValues)), outputGains)));

        for (int t = s; t <= second; ++t)
            for (size_t c = 0; c < 2; ++c)
                if (outputs[c] != nullptr)
                    outputs[c][n + t] = results[2 * c + (size_t) (t - s)];
    }
}

KESTRELON_AVX2_FMA void processOnAvx2 (SoundState& state,
                                       const SoundControls* controls,
                                       int stride,
                                       const std::array<const float*, 2>& inputs,
                                       const std::array<float*, 2>& outputs,
                                       int numSamples)
{
    auto& randomState = SoundState::preDriveRandomState();
    Chain chain { Bands (state), randomState, state.ditherState, state.useBankA ? 0 : 1,
                  { state.lastPreDriveNoise[0], state.lastPreDriveNoise[1] } };

    constexpr int groupSize = 8;
    auto n = 0;

    for (; n + groupSize <= numSamples; n += groupSize)
        processGroup<groupSize> (chain, controls + n * stride, stride, inputs, outputs, n);

    for (; n < numSamples; ++n)
        processGroup<1> (chain, controls + n * stride, stride, inputs, outputs, n);

    chain.bands.storeTo (state);
    randomState = chain.random;
    state.ditherState = chain.ditherState;
    state.useBankA = chain.bank == 0;
    state.lastPreDriveNoise[0] = chain.lastNoise[0];
    state.lastPreDriveNoise[1] = chain.lastNoise[1];
}

KESTRELON_AVX2_FMA void sineOnAvx2 (const double (&arguments)[4], double (&results)[4])
{
    _mm256_storeu_pd (results, sineOfQuarterTurn (_mm256_loadu_pd (arguments)));
}
} // namespace

//==============================================================================
bool VectorisedSoundChain::isSupported() noexcept
{
    return cmn::cpuHasAvx2AndFma();
}

void VectorisedSoundChain::process (SoundState& state,
                                    const SoundControls* controls,
                                    bool sameControlsThroughout,
                                    const std::array<const float*, 2>& inputs,
                                    const std::array<float*, 2>& outputs,
                                    int numSamples) noexcept
{
    processOnAvx2 (state, controls, sameControlsThroughout ? 0 : 1, inputs, outputs, numSamples);
}

void VectorisedSoundChain::sine (const double (&arguments)[4], double (&results)[4]) noexcept
{
    sineOnAvx2 (arguments, results);
}
