#pragma once

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace kestrelon::bench
{
/** Runs the registered benchmarks with the framework up and a message manager on this
    thread, as the program has them; the exit status of main. */
inline int runBenchmarksWithJuce (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace kestrelon::bench
