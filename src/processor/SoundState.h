#pragma once

#include <cmath>
#include <cstdint>

/** The per-sample values the sound derives from the eight smoothed parameters. */
struct SoundControls
{
    double presenceGain, trebleGain, middleGain, bassGain, driveGain, outputGain, wet, dry;
    float amount;
};

/** Everything the sound carries from one sample to the next, shared by its scalar and
    its vectorised chain so that either can continue where the other stopped.

    Also home to the chain's fixed numbers, which both chains use.
*/
struct SoundState
{
    enum Band { presenceBand, trebleBand, middleBand, bassBand, numBands };

    /** One band filter's history: inputs newest first (x0..x6), outputs y1..y4. */
    struct BandHistory
    {
        double x[7] {};
        double y[4] {};
    };

    /** y0 = (x0 + x6) + a (x1 + x5) - (x2 + x4) + b x3 + c1 y1 + c2 y2 + c3 y3 + c4 y4 */
    struct BandCoefficients
    {
        double a, b, c1, c2, c3, c4;
    };

    /** Fixed, whatever the sample rate; in Band order. */
    static const BandCoefficients bandCoefficients[numBands];

    /** Below this magnitude an input counts as silence and is replaced by the guard value. */
    static constexpr double guardThreshold = 1.18e-37;

    /** The pre-drive's random source: a linear congruential generator per audio thread,
        starting at 1 in each thread. This is the calling thread's generator state. */
    static uint32_t& preDriveRandomState() noexcept;

    /** Advances a generator state and returns its next value, 0..32767. */
    static int nextRandom (uint32_t& state) noexcept
    {
        state = state * 214013u + 2531011u;
        return (int) ((state >> 16) & 32767u);
    }

    /** Whether an input sample counts as silence: below the guard threshold, or not
        finite (a NaN in the filters would never leave them). */
    static bool isSilent (double sample) noexcept
    {
        return ! (std::abs (sample) >= guardThreshold) || ! std::isfinite (sample);
    }

    /** The number of pre-drive stages' worth, m = (2 amount)^2. */
    static double preDriveStages (float amount) noexcept
    {
        const auto twice = 2.0 * (double) amount;
        return twice * twice;
    }

    /** Advances the dither generator (a 32-bit xorshift) and returns its new state. */
    static uint32_t nextDither (uint32_t state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    /** Back to the state after a reset: silence in every filter, dither at 17, bank B next. */
    void reset() noexcept;

    uint32_t ditherState = 17;
    bool useBankA = false;
    BandHistory bands[2][2][numBands];  // channel, bank (A, B), band
    double lastPreDriveNoise[2] {};
};
