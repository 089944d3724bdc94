#include "ProcessorFixtures.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <mutex>

// Every call of pthread_mutex_lock by name in this test program, and in the shared
// libraries it loads, comes to this one first, so the test below can count the mutexes
// processBlock locks: a mutex is something another thread can hold, and the audio
// thread would then wait for it. It hands on to the next definition: the sanitizer
// runtime's when that is a shared library (as GCC links it), which so still sees every
// lock, else the C library's. What takes no mutex by that name it cannot see: a lock
// inside a statically linked runtime, or a spin lock (the level slots are asserted
// lock-free at compile time for that).
namespace
{
thread_local bool countingLocks = false;
thread_local long lockCount = 0;

using MutexLock = int (*) (pthread_mutex_t*);
std::atomic<MutexLock> nextMutexLock { nullptr };

// A place for a debugger's breakpoint when the test fails.
[[gnu::noinline]] void countLock()
{
    ++lockCount;
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    if (countingLocks)
        countLock();

    // Looked up on the first call, which comes before main (the C library's lookup
    // takes no lock through this function).
    auto next = nextMutexLock.load (std::memory_order_acquire);

    if (next == nullptr)
    {
        next = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        nextMutexLock.store (next, std::memory_order_release);
    }

    return next (mutex);
}

namespace
{
using namespace kestrelon::test;

/** Counts the mutexes the calling thread locks while it runs the function. */
template <typename Function>
long mutexLocksDuring (Function&& function)  { return countDuring (countingLocks, lockCount, function); }

TEST (NoWaiting, CounterSeesTheFrameworksAndTheLibrarysMutexes)
{
    juce::CriticalSection section;
    std::mutex mutex;

    const auto count = mutexLocksDuring ([&]
    {
        const juce::ScopedLock framework (section);
        const std::lock_guard<std::mutex> library (mutex);
    });

    EXPECT_EQ (count, 2);
}

// The window's two meters read their measurers and the display the analysers while the
// audio plays: the audio thread must never wait for them, nor for the analysers' threads.
TEST (NoWaiting, ProcessBlockLocksNoMutexWhileBothMetersAndBothAnalysersRun)
{
    KestrelonProcessor processor;
    cmn::LevelMeasurer::Client inputMeter, outputMeter;
    processor.inputLevelMeasurer->addClient (inputMeter);
    processor.outputLevelMeasurer->addClient (outputMeter);
    runPendingUpdate (processor);
    processor.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (processor.inputAnalyser.isThreadRunning() && processor.outputAnalyser.isThreadRunning());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Five frames' worth of samples, each frame waking the analysers' threads.
    const auto count = mutexLocksDuring ([&]
    {
        for (int block = 0; block < 5 * FftAnalyser<float>::fftSize / 512; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.3f, 512);

            processor.processBlock (buffer, midi);
        }
    });

    EXPECT_EQ (count, 0);

    // The blocks did reach both meters and both spectra.
    EXPECT_NEAR (inputMeter.readAndResetLevel (1), -10.4576f, 1.0e-3f);
    EXPECT_GT (outputMeter.readAndResetLevel (1), cmn::LevelMeasurer::silenceLevel);
    EXPECT_TRUE (pollUntil ([&] { return processor.inputAnalyser.hasNewData() && processor.outputAnalyser.hasNewData(); }, 20000));

    processor.releaseResources();
    processor.inputLevelMeasurer->removeClient (inputMeter);
    processor.outputLevelMeasurer->removeClient (outputMeter);
}
} // namespace
