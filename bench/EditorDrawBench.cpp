// The window's cost per spectrum frame: taking the new curves and redrawing what they
// change, into an image as the window's software renderer would. "strips": only the
// strips where the curves lie, less the control panel's opaque part, the spectrum's
// background and the panel taken from their cached images, as the program draws now;
// "cached": the same but the whole plot less the panel's opaque part; "anew": the whole
// plot with the control panel over it, everything drawn anew, as it drew at first. All
// in one run. The editor has its default size (973 x 600) and curves of a tone with
// overtones.
//
// scripts/gui-bench.sh prints the per-frame times and their ratios.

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

    enum class Frame { strips, cached, anew };

    /** One spectrum frame: new curves, and what the display's timer repaints for them. */
    void drawFrame (Frame frame)
    {
        auto* spectrum = editor->getSpectrumPanel();
        auto area = spectrum->updateCurves();

        if (frame == Frame::strips)
            area.clipTo (spectrum->getPlotAreaInView());
        else
            area = frame == Frame::cached ? spectrum->getPlotAreaInView() : juce::RectangleList<int> (spectrum->getPlotArea());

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

void drawFrames (benchmark::State& state, EditorRig::Frame frame)
{
    auto& r = *rigHolder();
    r.setCached (frame != EditorRig::Frame::anew);
    r.drawFrame (frame);

    for (auto _ : state)
    {
        r.drawFrame (frame);
        benchmark::ClobberMemory();
    }

    state.counters["frames_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

void drawFramesStrips (benchmark::State& state)  { drawFrames (state, EditorRig::Frame::strips); }
void drawFramesCached (benchmark::State& state)  { drawFrames (state, EditorRig::Frame::cached); }
void drawFramesAnew (benchmark::State& state)    { drawFrames (state, EditorRig::Frame::anew); }
} // namespace

BENCHMARK (drawFramesStrips)->Name ("editor_frame_strips")->Unit (benchmark::kMicrosecond);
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
