#pragma once

namespace cmn
{
/** Whether this CPU runs AVX2 and FMA instructions: what the vectorised sound and the
    8-wide FFT need. Asked of the CPU once. */
bool cpuHasAvx2AndFma() noexcept;
} // namespace cmn
