/*
 * Asks the CPU once whether it has both AVX2 and FMA, and keeps the answer in a function-local
 * static.
 */
#include "platform/CpuFeatures.h"

namespace cmn
{
bool cpuHasAvx2AndFma() noexcept
{
    static const bool hasBoth = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();

    return hasBoth;
}
} // namespace cmn
