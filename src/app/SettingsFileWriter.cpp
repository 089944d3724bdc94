/*
 * Writes settings snapshots to disk on a thread of its own, taking file I/O off the message
 * thread. write() copies the values into the single pending slot and wakes run(), which writes
 * them through SettingsFileGuard with the lock released. finishWriting() blocks until nothing is
 * pending or being written. One mutex and one condition variable guard all state shared by the
 * threads. A failed write is stored and reported later on the message thread by
 * handleAsyncUpdate().
 */
#include "app/SettingsFileWriter.h"

#include "app/SettingsFileGuard.h"

namespace cmn
{
SettingsFileWriter::SettingsFileWriter (juce::File settingsFile, std::function<void()> afterEachWrite)
    : juce::Thread ("Settings writer"),
      file (std::move (settingsFile)),
      afterWrite (std::move (afterEachWrite))
{
    startThread();
}

SettingsFileWriter::~SettingsFileWriter()
{
    {
        const std::scoped_lock sl (lock);
        // run() returns only once pending is empty, so values handed over before destruction are
        // still written.
        stopping = true;
    }

    changed.notify_all();
    stopThread (-1);
    // Drops any failure report not yet delivered, since its handler would run on this object after
    // it is gone.
    cancelPendingUpdate();
}

void SettingsFileWriter::write (juce::PropertiesFile& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto values = [&]
    {
        const juce::ScopedLock sl (settings.getLock());
        // The flag is cleared in the same locked step as the copy, so what counts as saved is
        // exactly the copy taken.
        settings.setNeedsToBeSaved (false);
        return settings.getAllProperties();
    }();

    {
        const std::scoped_lock sl (lock);
        // This replaces any earlier copy the thread has not taken yet, so only the newest waits.
        pending = std::move (values);
    }

    changed.notify_all();
}

juce::Result SettingsFileWriter::finishWriting()
{
    std::unique_lock ul (lock);
    // Skipped duplicates notify too, so this wakes even when nothing reaches the disk.
    changed.wait (ul, [this] { return ! pending.has_value() && ! writing; });
    return lastResult;
}

void SettingsFileWriter::setFailureHandler (std::function<void (const juce::Result&)> handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    failureHandler = std::move (handler);
}

void SettingsFileWriter::run()
{
    std::unique_lock ul (lock);

    for (;;)
    {
        changed.wait (ul, [this] { return pending.has_value() || stopping; });

        // Woken with nothing pending means only that stopping is set.
        if (! pending.has_value())
            return;

        auto values = std::move (*pending);
        pending.reset();

        // These values match the last successful write, so lastResult stays as it was.
        if (lastWritten.has_value() && *lastWritten == values)
        {
            changed.notify_all();
            continue;
        }

        writing = true;
        // With the lock released during disk I/O, write() can queue newer values meanwhile.
        ul.unlock();
        const auto result = SettingsFileGuard::write (file, values);

        if (afterWrite != nullptr)
            afterWrite();

        ul.lock();
        writing = false;
        lastResult = result;

        if (result.wasOk())
            lastWritten = std::move (values);
        else
            lastWritten.reset();

        if (result.failed())
        {
            // Only the newest unreported failure is kept.
            untoldFailure = result;
            triggerAsyncUpdate();
        }

        changed.notify_all();
    }
}

void SettingsFileWriter::handleAsyncUpdate()
{
    const auto failure = [this]
    {
        const std::scoped_lock sl (lock);
        return std::exchange (untoldFailure, std::nullopt);
    }();

    if (failure.has_value() && failureHandler != nullptr)
        failureHandler (*failure);
}
} // namespace cmn
