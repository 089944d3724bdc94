#pragma once

#include "processor/PluginProcessor.h"
#include "processor/SoundState.h"

#include <array>

/** The product's processor: the bass overdrive.

    It adds the eight sound parameters to the base and the sound itself, a per-sample
    chain on up to two channels: a guard against denormal input, a pre-drive saturator
    with noise shaping, four fixed tone bands (presence, treble, middle, bass) with sine
    soft clipping, a final sine drive stage, dither, then the dry/wet blend and the
    output level. Everything else (buses, levels, bypass, smoothing, metering, state)
    is the base's.
*/
class KestrelonProcessor  : public cmn::PluginProcessor
{
public:
    static const juce::String driveId;
    static const juce::String blendId;
    static const juce::String bassId;
    static const juce::String middleId;
    static const juce::String trebleId;
    static const juce::String presenceId;
    static const juce::String overdriveId;
    static const juce::String levelId;

    /** Appends the eight product parameters (0 to 100 in whole steps) to the layout. */
    static void addParameters (ParameterLayout& layout);

    KestrelonProcessor();
    ~KestrelonProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    /** Resets the sound's state; the rate and block size are not otherwise used. */
    void prepareProcessing (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseProcessing() override;

    /** Hands the block's first two channels to processStereo, in place. */
    void processAudio (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    /** The sound, sample by sample. An input entry may be null (read as silence), an
        output entry may be null (not written); an input and an output entry may be the
        same memory. */
    void processStereo (const std::array<const float*, 2>& inputs,
                        const std::array<float*, 2>& outputs,
                        int numSamples) noexcept;

    /** The pre-drive saturator with its noise shaping, on one sample of each channel. */
    void preDrive (float amount, double& left, double& right) noexcept;

    /** The two implementations of the sound: the scalar chain, and the chain with both
        channels and the four bands side by side on AVX2 and FMA, which gives the same
        output to within 1e-6 (the same bits in nearly every sample). */
    enum class SoundPath { scalar, vectorised };

    /** The vectorised path where the CPU runs it (the default there), else the scalar
        one. Set it while no audio runs. */
    void setSoundPath (SoundPath path) noexcept;
    SoundPath getSoundPath() const noexcept     { return soundPath; }

private:
    using Band = SoundState::Band;
    using Controls = SoundControls;
    using SmoothedValues = std::array<float, 8>;

    SmoothedValues nextSmoothedValues() noexcept;
    static Controls controlsFor (const SmoothedValues& values) noexcept;

    /** controlsFor, reusing the last result while the values are those it was for. */
    const Controls& cachedControlsFor (const SmoothedValues& values) noexcept;
    void processVectorised (const std::array<const float*, 2>& inputs,
                            const std::array<float*, 2>& outputs,
                            int numSamples) noexcept;
    double toneStack (int channel, double x, const Controls& controls) noexcept;
    double band (int channel, Band which, double input) noexcept;
    void dither (double& sample) noexcept;

    // The smoothers of "presence", "treble", "middle", "bass", "drive", "level",
    // "blend" and "overdrive", in that order (the order they advance in).
    std::array<SmoothedParameter*, 8> smoothers {};

    SoundState sound;
    SoundPath soundPath = SoundPath::scalar;

    // The last smoothed values and their controls, reused while the values stand still.
    SmoothedValues lastValues {};
    Controls lastControls {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelonProcessor)
};

// The free factory is the framework's createPluginFilter() (declared by
// juce_audio_processors): it returns a new KestrelonProcessor that the caller owns.
