/*
 * Helpers that wait on the message thread: the dispatch loop runs in 5 ms slices until a predicate
 * holds or time runs out, while pollUntil waits by sleeping without dispatching.
 */
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

namespace kestrelon::test
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool runMessageLoopUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        // Checks the predicate once more at the deadline, so a condition met during the last slice
        // still counts.
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        runMessageLoopFor (5);
    }

    return true;
}

void runPostedMessages()
{
    // Shared so the callback can still set the flag if it runs after this helper has returned on a
    // failed assertion.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (runMessageLoopUntil ([done] { return *done; }));
}

bool pollUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace kestrelon::test
