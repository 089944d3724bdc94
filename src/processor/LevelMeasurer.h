#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace cmn
{

/** Turns audio blocks into per-channel peak levels in dB and pushes them into its
    clients.

    The measurer keeps no levels itself: each Client holds the loudest level pushed
    since its reader last took it. measureBlock runs on the audio thread; adding,
    removing and resetting clients, and reading them, happen on the message thread.

    The audio thread never waits for the message thread. A client's level slots are
    atomics: the audio thread raises a slot with a compare-and-swap, the reader takes
    it and puts back -100 dB with one exchange. The client list is guarded by a
    critical section that the message thread holds only to change the list or reset
    the clients, and that measureBlock only tries: a block that finds it held is not
    measured, and the readers simply get the next one.
*/
class LevelMeasurer  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LevelMeasurer>;

    static constexpr int maxChannels = 8;
    static constexpr float silenceLevel = -96.0f;  // what a block without signal measures
    static constexpr float resetLevel = -100.0f;   // a slot nobody has written since it was read

    /** The level slots of one reader (a level meter derives from it). */
    struct Client
    {
        std::atomic<float> levels[maxChannels] = { resetLevel, resetLevel, resetLevel, resetLevel,
                                                   resetLevel, resetLevel, resetLevel, resetLevel };
        std::atomic<int> numChannels { 0 };

        /** Sets every level back to -100 dB. */
        void reset() noexcept;

        /** Keeps the level when it is louder than the stored one. Never waits. */
        void setLevel (int channel, float decibels) noexcept;

        /** Stores the count kept to 0..maxChannels. */
        void setNumChannels (int count) noexcept;

        /** Returns the loudest level since the last read and sets it back to -100 dB,
            in one step. */
        float readAndResetLevel (int channel) noexcept;
    };

    // The audio thread must never wait: an atomic that is not lock-free hides a lock
    // (a spin lock that no mutex count sees).
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                   "the level slots must be lock-free");

    LevelMeasurer();
    ~LevelMeasurer() override;

    void addClient (Client& client);
    void removeClient (Client& client);

    /** Resets every client. */
    void reset();

    /** Measures the first numSamples samples of up to eight channels of the buffer and
        pushes the peaks into every client. Audio thread; neither allocates nor waits
        (a block that comes while the client list is being changed is skipped). */
    void measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

private:
    juce::Array<Client*> clients;
    juce::CriticalSection clientLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeasurer)
};

} // namespace cmn
