#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** An asynchronous updater driven by flags that its user owns.

    The user sets one of its flags and triggers the update (markAndUpdate); on the
    message thread, handleAsyncUpdate tests and clears each flag (isFlagSet) and does
    the flagged work. Triggers that arrive before the update has run coalesce into one
    update; destroying the updater cancels a pending one.

    Flags that may be set from another thread than the message thread must be atomics.
*/
class FlaggedAsyncUpdater  : public juce::AsyncUpdater
{
public:
    FlaggedAsyncUpdater() = default;
    ~FlaggedAsyncUpdater() override = default;

    /** Sets the flag and posts the update. */
    void markAndUpdate (bool& flag) noexcept
    {
        flag = true;
        triggerAsyncUpdate();
    }

    void markAndUpdate (std::atomic<bool>& flag) noexcept
    {
        flag.store (true, std::memory_order_release);
        triggerAsyncUpdate();
    }

    /** Returns whether the flag was set, clearing it in the same step. */
    static bool isFlagSet (bool& flag) noexcept
    {
        if (! flag)
            return false;

        flag = false;
        return true;
    }

    static bool isFlagSet (std::atomic<bool>& flag) noexcept
    {
        return flag.exchange (false, std::memory_order_acq_rel);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (FlaggedAsyncUpdater)
};
