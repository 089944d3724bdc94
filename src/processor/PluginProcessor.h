#pragma once

#include "analysis/FftAnalyser.h"
#include "processor/FlaggedAsyncUpdater.h"
#include "processor/LevelMeasurer.h"
#include "processor/SmoothedParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>

namespace cmn
{

/** The maker's audio processor base.

    It owns everything around a product's sound: the parameter tree with the three
    common parameters "in_level", "bypass" and "out_level", the smoothing of every
    parameter, the block processing (input level, bypass decision, the product's
    processAudio hook, output level, metering), the two level measurers, the state
    block and the parameter value sets, and the few members the editor and the
    presets share (editor size, control panel centre, preset identifier, defaults).

    Threads: construction, the asynchronous update, state and value-set operations run
    on the message thread; prepareToPlay, processBlock and releaseResources run with the
    framework's callback lock held (processBlock on the audio thread).
*/
class PluginProcessor  : public juce::AudioProcessor,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public FlaggedAsyncUpdater
{
public:
    using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

    /** Appends a product's parameters to the layout after the base's three. */
    using AddParametersFunction = void (*) (ParameterLayout&);

    /** The IDs of the base's parameters, shared with the status bar. */
    static const juce::String inLevelId;
    static const juce::String bypassId;
    static const juce::String outLevelId;

    static const juce::String productName;      // "Vexmora-Kestrelon"
    static const juce::String defaultPresetUid;  // the built-in default preset

    /** The editor's largest size in either direction, and so the largest a state block
        may restore. */
    static constexpr int maxEditorSize = 10000;

    /** The level law of "in_level", "out_level" and the volume sliders: a value v in
        0..1 means 20 ln (v) + 6 dB; at or below -100 dB the gain is 0. */
    static float levelToDecibels (float value) noexcept;
    static float levelToGain (float value) noexcept;

    /** The base's three parameters followed by the product's. */
    static ParameterLayout createParameterLayout (AddParametersFunction addProductParameters);

    explicit PluginProcessor (AddParametersFunction addProductParameters);
    ~PluginProcessor() override;

    //==============================================================================
    // Hooks for the product.

    /** End of prepareToPlay. */
    virtual void prepareProcessing (double sampleRate, int maximumExpectedSamplesPerBlock) = 0;

    /** Start of releaseResources. */
    virtual void releaseProcessing() = 0;

    /** The product's in-place sound processing of one block (audio thread). */
    virtual void processAudio (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) = 0;

    /** Turns a parameter's raw value into its smoothing target: the level law for the
        two levels, the raw value for everything else. */
    virtual float transformParameterValue (const juce::String& parameterId, float rawValue);

    //==============================================================================
    // juce::AudioProcessor

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The state block: the parameter tree and "otherState" in the framework's XML
        envelope. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores a state block. A block that is not one (too short, another magic
        number, no text, XML the safe reader refuses, root not "state") changes
        nothing at all. The children "params" and "otherState" are found by tag; the
        parameter tree is rebuilt from the known parameter IDs, one value each in
        its range (the default for a value that is missing or no finite number). */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** As setStateInformation(), telling whether the block was taken as a state block. */
    bool restoreStateBlock (const void* data, int sizeInBytes);

    //==============================================================================
    // Parameter value sets: one attribute per parameter ID, its normalised value.

    void writeParameterValues (juce::XmlElement& element) const;
    bool matchesParameterValues (const juce::XmlElement& element) const;
    void applyParameterValues (const juce::XmlElement& element);

    //==============================================================================
    /** The smoothing entry of a parameter, or null; the map never changes after
        construction, so the pointer stays valid as long as the processor. */
    SmoothedParameter* findSmoothedParameter (const juce::String& parameterId) noexcept;

    //==============================================================================
    // Members other subsystems read and write (message thread unless noted).

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterTree;

    /** The editor's last size; -1, -1 while none is known. */
    juce::Point<int> lastEditorSize { -1, -1 };

    /** The control panel's centre as fractions of the editor's free area. */
    juce::Point<float> controlPanelCentre { 0.5f, 0.0f };

    /** The spectrum grid in Hz. Its first and last entries bound the frequency axis, of
        the curves and of the grid and its labels alike. */
    static constexpr std::array<float, 12> spectrumGridFrequencies { 20.0f, 20.0f, 40.0f, 80.0f, 160.0f, 320.0f,
                                                                     640.0f, 1250.0f, 2500.0f, 5000.0f,
                                                                     10000.0f, 20000.0f };

    LevelMeasurer::Ptr inputLevelMeasurer;
    LevelMeasurer::Ptr outputLevelMeasurer;

    /** The current block after the input level (audio thread). */
    juce::AudioBuffer<float> inputCopy;

    /** One entry per parameter, by ID. */
    std::map<juce::String, SmoothedParameter> smoothedParameters;

    /** Every parameter's default normalised value, tagged with the product name. */
    juce::XmlElement defaultParameterValues { productName };

    /** The identifier of the loaded preset. */
    juce::String currentPresetUid { defaultPresetUid };

    /** The full path of the file the loaded preset came from; empty for the built-in
        preset. Copies of a preset file share its uid, so this tells which one it is. */
    juce::String currentPresetFile;

    /** What the program last read from or wrote to that file (an MD5 digest of its
        bytes, hexadecimal), kept over a restart: the presets write over the file only
        while it still holds this. Empty when not known. */
    juce::String currentPresetFileDigest;

    //==============================================================================
    // Spectrum feed.

    /** The level axis of the spectrum curves. */
    static constexpr double spectrumMinDb = -96.0;
    static constexpr double spectrumMaxDb = 12.0;

    /** Whether either analyser computed a frame since the last call (message thread);
        both analysers' flags are cleared. */
    bool spectrumChanged();

    /** Builds both spectrum curves over the area, from the first to the last grid
        frequency and from spectrumMinDb to spectrumMaxDb (message thread). The spectra
        are copied under analyserLock and the curves built after it is released. */
    void createSpectrumPaths (juce::Path& inputPath, juce::Path& outputPath, juce::Rectangle<int> area);

    /** Fed with inputCopy and with the processed block, threads running from
        prepareToPlay to releaseResources. */
    FftAnalyser<float> inputAnalyser;
    FftAnalyser<float> outputAnalyser;

    /** Guards every use of the two analysers. The audio thread only tries it: while the
        display holds it, that block is not fed to the spectra. */
    juce::CriticalSection analyserLock;

protected:
    /** Each parameter of the processor's list that has an ID, in list order. */
    juce::Array<juce::AudioProcessorParameterWithID*> getParametersWithIds() const;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override;

    float smoothingTargetFor (const juce::String& parameterId);

    // The steps of one block, in order.
    void applyPendingTargets() noexcept;
    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const noexcept;
    void copyInput (const juce::AudioBuffer<float>& buffer) noexcept;
    bool isBypassed() const noexcept;
    static void applySmoothedGain (SmoothedParameter* gain, juce::AudioBuffer<float>& buffer) noexcept;
    void measureLevels (const juce::AudioBuffer<float>& buffer) noexcept;
    void feedAnalysers (const juce::AudioBuffer<float>& buffer) noexcept;
    void stopAnalysers();

    void restoreOtherState (const juce::XmlElement& otherState);
    juce::ValueTree buildParameterState (const juce::XmlElement& parameters) const;

    SmoothedParameter* inLevelSmoother = nullptr;
    SmoothedParameter* outLevelSmoother = nullptr;
    std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

} // namespace cmn
