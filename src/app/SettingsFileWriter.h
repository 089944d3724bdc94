#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace cmn
{
/**
    Writes the settings file on a thread of its own, so the message thread never waits
    on the disk: a slow or busy disk (a network home, a USB stick) can take hundreds of
    milliseconds to sync a file.

    The message thread only hands over a copy of the values; the writer turns them into
    the file's document and replaces the file through SettingsFileGuard (written aside,
    synced, renamed). Copies handed over while a write runs are coalesced: the newest
    replaces any that has not been begun, so at most one write runs and one waits. Values
    the same as those last written are not written again.

    There is one writer per file: the application owns it and lends it to whoever saves
    during the run. A failed write is told on the message thread, through the failure
    handler.
*/
class SettingsFileWriter  : private juce::Thread,
                            private juce::AsyncUpdater
{
public:
    /** @param afterEachWrite  called on the writer's thread after each write that reached
                               the disk (or failed to); for tests that watch the writer */
    explicit SettingsFileWriter (juce::File settingsFile, std::function<void()> afterEachWrite = {});

    /** Writes what was handed over and not yet written, then ends the thread. */
    ~SettingsFileWriter() override;

    const juce::File& getFile() const noexcept  { return file; }

    /** Takes a copy of the settings' values and hands it to the writer; returns at once.
        The settings count as saved from then on (their "needs to be saved" flag is
        cleared before anything is written): whether the write reached the disk is told
        by the failure handler, and by finishWriting(). Message thread only. */
    void write (juce::PropertiesFile& settings);

    /** Waits until everything handed over is written; the result of the last write. For
        the end of the program, where waiting on the disk is what must happen. */
    juce::Result finishWriting();

    /** What to do, on the message thread, when a write failed. Message thread only. */
    void setFailureHandler (std::function<void (const juce::Result&)> handler);

private:
    void run() override;
    void handleAsyncUpdate() override;

    const juce::File file;
    const std::function<void()> afterWrite;
    std::function<void (const juce::Result&)> failureHandler;

    std::mutex lock;
    std::condition_variable changed;
    std::optional<juce::StringPairArray> pending;
    std::optional<juce::StringPairArray> lastWritten;
    bool writing = false, stopping = false;
    juce::Result lastResult = juce::Result::ok();
    std::optional<juce::Result> untoldFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFileWriter)
};
} // namespace cmn
