#pragma once

#include "processor/SoundState.h"

#include <array>

/** The sound chain of KestrelonProcessor with both channels and the four bands of each
    side by side in AVX2 registers: the eight band filters, the shapers and the drive
    run as vectors, the sines through a vectorised sine (FMA) within 1 ulp.

    The steps, their order and their roundings are the scalar chain's; only the sine
    differs, by at most an ulp, so the output stays within 1e-6 of the scalar chain's
    and has the same bits in nearly every sample. Only for CPUs with AVX2 and FMA.
*/
class VectorisedSoundChain
{
public:
    /** True when this CPU runs AVX2 and FMA. */
    static bool isSupported() noexcept;

    /** Processes numSamples samples with one control set per sample (or the first one
        for all of them), continuing the state; the channel entries behave as in
        KestrelonProcessor::processStereo. */
    static void process (SoundState& state,
                         const SoundControls* controls,
                         bool sameControlsThroughout,
                         const std::array<const float*, 2>& inputs,
                         const std::array<float*, 2>& outputs,
                         int numSamples) noexcept;

    /** The vectorised sine on four arguments in 0 to pi/2 (or NaN). */
    static void sine (const double (&arguments)[4], double (&results)[4]) noexcept;
};
