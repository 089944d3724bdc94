/*
 * Counts heap allocations by replacing every global operator new and delete in the test program.
 * It then checks that processBlock allocates nothing once prepared, on both sound paths, across
 * several block lengths, parameter changes and bypass. The count is per thread and only advances
 * while that thread's flag is set. Setup such as the sound path, the meter client, the update and
 * prepare therefore runs before counting starts.
 */
#include "ProcessorFixtures.h"

#include <cstdlib>
#include <new>

// Every global allocation of this test program goes through these, so the test below
// can count what processBlock allocates. They allocate with malloc and free with free,
// which keeps AddressSanitizer's pairing of allocation and release consistent.
namespace
{
// thread_local, so allocations made on any other thread never reach this count.
thread_local bool countingAllocations = false;
thread_local long allocationCount = 0;

// A place for a debugger's breakpoint when the test fails.
[[gnu::noinline]] void countAllocation()
{
    ++allocationCount;
}

// Every plain and nothrow new comes here. A zero-size request asks malloc for one byte, so it
// still gets a distinct non-null pointer, and a failed malloc throws std::bad_alloc, as operator
// new must.
void* allocate (std::size_t size)
{
    if (countingAllocations)
        countAllocation();

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingAllocations)
        countAllocation();

    // posix_memalign needs an alignment that is a power of two and a multiple of sizeof(void*), so
    // smaller ones are raised: a request for 4 becomes 8 where pointers are 8 bytes.
    const auto align = juce::jmax ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;

    // A non-zero result is an error code, and it is reported as std::bad_alloc.
    if (posix_memalign (&p, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}
} // namespace

void* operator new (std::size_t size)                                          { return allocate (size); }
void* operator new[] (std::size_t size)                                        { return allocate (size); }
// The nothrow forms turn the bad_alloc from allocate into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept          { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept        { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                      { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                    { return allocateAligned (size, a); }
// Memory from both malloc and posix_memalign is released with free, so every delete form, sized or
// aligned, does the same.
void operator delete (void* p) noexcept                                        { std::free (p); }
void operator delete[] (void* p) noexcept                                      { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                           { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                         { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                 { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept               { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                      { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                    { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept         { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept       { std::free (p); }

namespace
{
using namespace kestrelon::test;

/** Counts the allocations the calling thread makes while it runs the function. */
template <typename Function>
long allocationsDuring (Function&& function)
{
    // The flag and counter passed on are the calling thread's own, so only that thread's
    // allocations are seen.
    return countDuring (countingAllocations, allocationCount, function);
}

// Checks the counter itself: make_unique of one int must register exactly one allocation.
TEST (NoAllocation, CounterSeesAnAllocation)
{
    const auto count = allocationsDuring ([] { auto p = std::make_unique<int> (3); (void) p; });
    EXPECT_EQ (count, 1);
}

class NoAllocationOnEitherPath  : public ::testing::TestWithParam<KestrelonProcessor::SoundPath> {};

// Everything that may allocate happens before counting: the sound path, the meter client, the
// update, and prepare at 512.
TEST_P (NoAllocationOnEitherPath, ProcessBlockAllocatesNothingAfterPrepare)
{
    KestrelonProcessor processor;
    processor.setSoundPath (GetParam());
    cmn::LevelMeasurer::Client meter;
    processor.outputLevelMeasurer->addClient (meter);
    runPendingUpdate (processor);
    processor.prepareToPlay (48000.0, 512);

    auto buffer = makeConstantBuffer (2, 512, 0.3f);
    juce::MidiBuffer midi;
    auto* drive = processor.findSmoothedParameter ("drive");
    auto* outLevel = processor.findSmoothedParameter ("out_level");
    auto* bypass = processor.parameterTree.getRawParameterValue ("bypass");

    const auto count = allocationsDuring ([&]
    {
        // The lengths include a single sample and an uneven 300, all within the 512 prepared, each
        // a view of the same buffer.
        for (const auto length : { 512, 64, 1, 300, 512 })   // shorter blocks re-shape, never grow
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, length);
            processor.processBlock (block, midi);
        }

        // Parameter changes reach the audio thread without allocating there either.
        drive->postTarget (90.0f);
        outLevel->postTarget (0.5f);
        processor.processBlock (buffer, midi);   // the sound ramps
        // The last block takes the bypass path, which must not allocate either.
        bypass->store (1.0f);
        processor.processBlock (buffer, midi);
    });

    EXPECT_EQ (count, 0);
    processor.outputLevelMeasurer->removeClient (meter);
}

// The lambda names the two instances scalar and vectorised.
INSTANTIATE_TEST_SUITE_P (SoundPaths, NoAllocationOnEitherPath,
                          ::testing::Values (KestrelonProcessor::SoundPath::scalar, KestrelonProcessor::SoundPath::vectorised),
                          [] (const auto& testInfo) { return testInfo.param == KestrelonProcessor::SoundPath::scalar ? "scalar" : "vectorised"; });
} // namespace
