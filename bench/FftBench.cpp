// Our real forward FFT (the path it chooses, and its 4-wide SSE path) against FFTW (single
// precision, planned with FFTW_MEASURE before any timing) and against juce::dsp::FFT, in
// the same run. After the timings it prints the time ratios to FFTW and JUCE per size,
// and each engine's largest error against a double-precision DFT of the same input.

#include "analysis/FftEngine.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const int powerOfTwoSizes[] = { 256, 1024, 4096, 16384 };
const int mixedSizes[] = { 96, 480, 3072 };

std::vector<float> randomSignal (int N)
{
    std::mt19937 rng ((unsigned) N);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x ((size_t) N);

    for (auto& v : x)
        v = dist (rng);

    return x;
}

//==============================================================================
/** Our engine: set-up and aligned buffers made once, the transform timed. */
struct OursEngine
{
    explicit OursEngine (int n)
        : N (n), setup (fft_new_setup (n, fftReal)),
          input (alloc (n)), output (alloc (n)), work (alloc (n)) {}

    ~OursEngine()
    {
        fft_destroy_setup (setup);
        fft_aligned_free (input);
        fft_aligned_free (output);
        fft_aligned_free (work);
    }

    static float* alloc (int n) { return static_cast<float*> (fft_aligned_malloc ((size_t) n * sizeof (float))); }

    void load (const std::vector<float>& x)  { std::copy (x.begin(), x.end(), input); }
    void run()                                { fft_transform_ordered (setup, input, output, work, fftForward); }

    std::complex<double> bin (int k) const
    {
        if (k == 0)      return output[0];
        if (k == N / 2)  return output[1];
        return { output[2 * k], output[2 * k + 1] };
    }

    int N;
    FftSetup* setup;
    float* input;
    float* output;
    float* work;
};

/** Our engine held to its 4-wide SSE path, beside the chosen one (8-wide AVX2 and FMA where
    the size and the CPU allow it). */
struct OursFourWideEngine  : OursEngine
{
    using OursEngine::OursEngine;
    void run()   { fft_transform_ordered_sse (setup, input, output, work, fftForward); }
};

/** FFTW's real-to-complex plan, measured once before any timing. */
struct FftwEngine
{
    explicit FftwEngine (int n)
        : N (n),
          input (fftwf_alloc_real ((size_t) n)),
          output (fftwf_alloc_complex ((size_t) n / 2 + 1)),
          plan (fftwf_plan_dft_r2c_1d (n, input, output, FFTW_MEASURE)) {}

    ~FftwEngine()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (input);
        fftwf_free (output);
    }

    void load (const std::vector<float>& x)  { std::copy (x.begin(), x.end(), input); }
    void run()                                { fftwf_execute (plan); }
    std::complex<double> bin (int k) const    { return { output[k][0], output[k][1] }; }

    int N;
    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
};

/** JUCE's FFT (its built-in engine on this platform), real-only forward in place. */
struct JuceEngine
{
    explicit JuceEngine (int n) : N (n), fft (juce::roundToInt (std::log2 (n))), data ((size_t) (2 * n)) {}

    void load (const std::vector<float>& x)
    {
        std::copy (x.begin(), x.end(), data.begin());
        source = x;
    }

    // The transform works in place: give it its input back before every run.
    void run()
    {
        std::copy (source.begin(), source.end(), data.begin());
        fft.performRealOnlyForwardTransform (data.data(), true);
    }

    std::complex<double> bin (int k) const    { return { data[(size_t) (2 * k)], data[(size_t) (2 * k + 1)] }; }

    int N;
    juce::dsp::FFT fft;
    std::vector<float> data;
    std::vector<float> source;
};

//==============================================================================
template <typename Engine>
void benchTransform (benchmark::State& state)
{
    const int N = (int) state.range (0);
    Engine engine (N);
    engine.load (randomSignal (N));

    for (auto _ : state)
    {
        engine.run();
        benchmark::ClobberMemory();
    }
}

/** The input copy that JUCE's in-place transform needs, timed alone to take it out again. */
void benchJuceInputCopy (benchmark::State& state)
{
    const int N = (int) state.range (0);
    const auto source = randomSignal (N);
    std::vector<float> data ((size_t) (2 * N));

    for (auto _ : state)
    {
        std::copy (source.begin(), source.end(), data.begin());
        benchmark::DoNotOptimize (data.data());
        benchmark::ClobberMemory();
    }
}

template <typename Engine>
double maxErrorAgainstDft (int N)
{
    const auto x = randomSignal (N);
    Engine engine (N);
    engine.load (x);
    engine.run();

    std::vector<double> cosTable ((size_t) N), sinTable ((size_t) N);

    for (int m = 0; m < N; ++m)
    {
        cosTable[(size_t) m] = std::cos (2.0 * M_PI * m / N);
        sinTable[(size_t) m] = -std::sin (2.0 * M_PI * m / N);
    }

    double worst = 0.0;

    for (int k = 0; k <= N / 2; ++k)
    {
        double re = 0.0, im = 0.0;

        for (int n = 0; n < N; ++n)
        {
            const auto m = (size_t) (((long long) k * n) % N);
            re += x[(size_t) n] * cosTable[m];
            im += x[(size_t) n] * sinTable[m];
        }

        worst = std::max (worst, std::abs (engine.bin (k) - std::complex<double> (re, im)));
    }

    return worst;
}

//==============================================================================
/** Prints the usual table, collects the mean time per run, and closes with the ratios. */
class RatioReporter  : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        // With repetitions, the fastest one stands for the engine: on a shared machine the
        // others only add other programs' noise. Without, the single run does.
        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;

            const auto name = run.run_name.str();

            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                nanoseconds[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && nanoseconds.count (name) == 0)
                nanoseconds[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-7s %10s %10s %10s %10s %11s %11s %11s %10s %10s %10s %10s\n",
                     "N", "ours ns", "4-wide ns", "FFTW ns", "JUCE ns", "ours/FFTW", "4-wide/FFTW", "ours/JUCE",
                     "err ours", "err 4-wide", "err FFTW", "err JUCE");
        std::printf ("(ns per forward transform; ours = the path the engine chooses here, 8-wide AVX2\n"
                     " and FMA for real N a multiple of 128 on a CPU with both; 4-wide = its SSE path;\n"
                     " JUCE without its input copy; errors: largest |X - DFT| / |x|)\n");

        for (int N : powerOfTwoSizes)
            printRow (N, true);

        for (int N : mixedSizes)
            printRow (N, false);
    }

private:
    double timeOf (const std::string& name, int N) const
    {
        const auto it = nanoseconds.find (name + "/" + std::to_string (N));
        return it == nanoseconds.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }

    void printRow (int N, bool withJuce) const
    {
        const double ours = timeOf ("Ours", N);
        const double fourWide = timeOf ("OursFourWide", N);
        const double fftw = timeOf ("FFTW", N);
        const double juceTime = withJuce ? timeOf ("JUCE", N) - timeOf ("JuceInputCopy", N) : 0.0;
        const double scale = std::sqrt ((double) N / 3.0);   // the random input's norm, to read errors relatively

        std::printf ("%-7d %10.1f %10.1f %10.1f ", N, ours, fourWide, fftw);

        if (withJuce)
            std::printf ("%10.1f %11.3f %11.3f %11.3f ", juceTime, ours / fftw, fourWide / fftw, ours / juceTime);
        else
            std::printf ("%10s %11.3f %11.3f %11s ", "-", ours / fftw, fourWide / fftw, "-");

        std::printf ("%10.2e %10.2e %10.2e ", maxErrorAgainstDft<OursEngine> (N) / scale,
                     maxErrorAgainstDft<OursFourWideEngine> (N) / scale, maxErrorAgainstDft<FftwEngine> (N) / scale);

        if (withJuce)
            std::printf ("%10.2e\n", maxErrorAgainstDft<JuceEngine> (N) / scale);
        else
            std::printf ("%10s\n", "-");
    }

    std::map<std::string, double> nanoseconds;
};

double fastest (const std::vector<double>& times)
{
    return *std::min_element (times.begin(), times.end());
}

void registerBenchmarks()
{
    for (int N : powerOfTwoSizes)
    {
        benchmark::RegisterBenchmark ("Ours", benchTransform<OursEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
        benchmark::RegisterBenchmark ("OursFourWide", benchTransform<OursFourWideEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
        benchmark::RegisterBenchmark ("FFTW", benchTransform<FftwEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
        benchmark::RegisterBenchmark ("JUCE", benchTransform<JuceEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
        benchmark::RegisterBenchmark ("JuceInputCopy", benchJuceInputCopy)->Arg (N)->ComputeStatistics ("min", fastest);
    }

    for (int N : mixedSizes)
    {
        benchmark::RegisterBenchmark ("Ours", benchTransform<OursEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
        benchmark::RegisterBenchmark ("OursFourWide", benchTransform<OursFourWideEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
        benchmark::RegisterBenchmark ("FFTW", benchTransform<FftwEngine>)->Arg (N)->ComputeStatistics ("min", fastest);
    }
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    registerBenchmarks();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
