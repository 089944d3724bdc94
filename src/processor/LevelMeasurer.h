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
    The client list is guarded by a critical section that the message thread only
    holds for a list change, and every client slot by its own spin lock, so the audio
    thread never waits long for a reader.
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
        float levels[maxChannels] = { resetLevel, resetLevel, resetLevel, resetLevel,
                                      resetLevel, resetLevel, resetLevel, resetLevel };
        std::atomic<int> numChannels { 0 };   // read by the meter without the lock
        juce::SpinLock lock;

        /** Sets every level back to -100 dB. */
        void reset() noexcept;

        /** Keeps the level when it is at least as loud as the stored one. */
        void setLevel (int channel, float decibels) noexcept;

        /** Stores the count kept to 0..maxChannels. */
        void setNumChannels (int count) noexcept;

        /** Returns the loudest level since the last read and sets it back to -100 dB. */
        float readAndResetLevel (int channel) noexcept;
    };

    LevelMeasurer();
    ~LevelMeasurer() override;

    void addClient (Client& client);
    void removeClient (Client& client);

    /** Resets every client. */
    void reset();

    /** Measures the first numSamples samples of up to eight channels of the buffer and
        pushes the peaks into every client. Audio thread; does not allocate. */
    void measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

private:
    juce::Array<Client*> clients;
    juce::CriticalSection clientLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeasurer)
};

} // namespace cmn
