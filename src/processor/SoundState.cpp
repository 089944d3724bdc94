/*
 * Holds the fixed band coefficients in Band order and the per-thread pre-drive generator, and
 * clears the state that both sound chains share.
 */
#include "processor/SoundState.h"

const SoundState::BandCoefficients SoundState::bandCoefficients[] = {
    { 1.9152966321, -3.8305932641, 0.5387164389, -0.8628193852, 0.2613069963, -0.2828214615 },
    { -0.5141967433, 1.0283934866, 2.1020162751, -1.9633013869, 1.0195930909, -0.2828214615 },
    { -1.179025779, 2.358051558, 3.5142515802, -4.6638295236, 2.7785843605, -0.6292082828 },
    { -1.9193504547, 3.8387009093, 3.9145559258, -5.7487775603, 3.7538173833, -0.9195964462 },
};

uint32_t& SoundState::preDriveRandomState() noexcept
{
    // Lives per thread across calls. The vectorised chain copies it in at the start of a block and
    // writes it back at the end.
    thread_local uint32_t state = 1;
    return state;
}

void SoundState::reset() noexcept
{
    ditherState = 17;
    useBankA = false;

    for (auto& channel : bands)
        for (auto& bank : channel)
            for (auto& history : bank)
                history = {};

    lastPreDriveNoise[0] = lastPreDriveNoise[1] = 0.0;
}
