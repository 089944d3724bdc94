#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

/** libFuzzer's entry point, one per target. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

namespace kestrelon::fuzz
{
/** JUCE set up once for the whole run and never shut down, with a message manager on
    this thread as the program has (timers and async updates are posted, never
    delivered). */
void initialiseJuce();

/** Stops the run as a finding: libFuzzer keeps the input that led here. */
[[noreturn]] void fail (const char* what);

/** The product processor with everything a state block carries, and a way back to
    the state it had when it was made. One per target: a new processor per input
    would make the run about a hundred times slower. */
class StateProbe
{
public:
    StateProbe();
    ~StateProbe();

    /** Puts the processor back to its first state. */
    void reset();

    void setState (const void* data, size_t size);
    juce::MemoryBlock getState();

    /** Everything a state block restores, as comparable bytes. */
    std::vector<std::uint8_t> snapshot();

    /** Restores the block, writes the state, restores that into the reset processor:
        both must give the same snapshot, or the run stops. */
    void checkRoundTrip (const void* data, size_t size);

private:
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::MemoryBlock defaultBlock;
};
} // namespace kestrelon::fuzz
