#include "processor/SmoothedParameter.h"

void SmoothedParameter::postTarget (float newTarget) noexcept
{
    pendingTarget.store (newTarget, std::memory_order_relaxed);
    targetPending.store (true, std::memory_order_release);
}

void SmoothedParameter::applyPendingTarget() noexcept
{
    // A plain load first: most blocks find nothing pending, and the exchange, a locked
    // read-modify-write, costs more than the rest of this function for every parameter.
    if (targetPending.load (std::memory_order_relaxed) && targetPending.exchange (false, std::memory_order_acquire))
        value.setTargetValue (pendingTarget.load (std::memory_order_relaxed));
}

void SmoothedParameter::prepare (double sampleRate) noexcept
{
    applyPendingTarget();
    value.reset (sampleRate, rampSeconds);
}
