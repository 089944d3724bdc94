// The window's cost per spectrum frame: what it redraws when the spectra move, drawn
// into an image as the window's software renderer would. "cached": the plot but for the
// control panel's opaque part, the spectrum's background and the panel taken from their
// cached images, as the program draws now; "anew": the whole plot with the control panel
// over it, everything drawn anew, as it drew before. Both in one run.
// The editor has its default size (973 x 600) and curves of a tone with overtones.
//
// scripts/gui-bench.sh prints the two per-frame times and their ratio.

#include "editor/KestrelonEditor.h"
#include "editor/PluginControlPanel.h"
#include "editor/spectrum/SpectrumPanel.h"
#include "processor/KestrelonProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A bass note with two overtones at time t. */
float tone (double t)
{
    const auto phase = 2.0 * M_PI * 55.0 * t;
    return (float) (0.3 * std::sin (phase) + 0.1 * std::sin (3.0 * phase) + 0.03 * std::sin (32.0 * phase));
}

/** Plays a tone through the processor until both analysers have a full history, then
    stops them, so every frame draws the same curves. */
void fillSpectra (KestrelonProcessor& processor)
{
    processor.prepareToPlay (sampleRate, 1 << 18);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::int64 index = 0;

    for (int frames = 0; frames < 8;)
    {
        for (int i = 0; i < blockSize; ++i, ++index)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, tone ((double) index / sampleRate));

        processor.processBlock (block, midi);

        while (processor.inputAnalyser.getNumQueued() >= FftAnalyser<float>::fftSize
               || processor.outputAnalyser.getNumQueued() >= FftAnalyser<float>::fftSize)
            juce::Thread::sleep (1);

        frames += processor.outputAnalyser.testAndClearNewData() ? 1 : 0;
    }

    processor.releaseResources();
}

struct EditorRig
{
    EditorRig()
    {
        fillSpectra (processor);
        editor.reset (dynamic_cast<cmn::PluginEditor*> (processor.createEditor()));
        canvas = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    }

    void setCached (bool cached)
    {
        editor->getControlPanel()->setDrawnFromImage (cached);
        editor->getSpectrumPanel()->cacheBackground = cached;
    }

    /** One spectrum frame: what the display's timer repaints, the plot area but for the
        control panel's opaque part when the images are used, all of it otherwise. */
    void drawFrame (bool cached)
    {
        auto* spectrum = editor->getSpectrumPanel();
        auto area = cached ? spectrum->getPlotAreaInView() : juce::RectangleList<int> (spectrum->getPlotArea());
        area.offsetAll (spectrum->getPosition());

        juce::Graphics g (canvas);
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, true);
    }

    KestrelonProcessor processor;
    std::unique_ptr<cmn::PluginEditor> editor;
    juce::Image canvas;
};

/** Made and destroyed by main, while the framework is up. */
std::unique_ptr<EditorRig>& rigHolder()
{
    static std::unique_ptr<EditorRig> holder;
    return holder;
}

void drawFrames (benchmark::State& state, bool cached)
{
    auto& r = *rigHolder();
    r.setCached (cached);
    r.drawFrame (cached);

    for (auto _ : state)
    {
        r.drawFrame (cached);
        benchmark::ClobberMemory();
    }

    state.counters["frames_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

void drawFramesCached (benchmark::State& state)  { drawFrames (state, true); }
void drawFramesAnew (benchmark::State& state)    { drawFrames (state, false); }
} // namespace

BENCHMARK (drawFramesCached)->Name ("editor_frame_cached")->Unit (benchmark::kMicrosecond);
BENCHMARK (drawFramesAnew)->Name ("editor_frame_anew")->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    rigHolder() = std::make_unique<EditorRig>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rigHolder().reset();
    return 0;
}
