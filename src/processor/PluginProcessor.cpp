#include "processor/PluginProcessor.h"

#include "platform/NumberText.h"
#include "platform/SafeXmlReader.h"
#include "product/KestrelonProduct.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace cmn
{

const juce::String PluginProcessor::inLevelId { "in_level" };
const juce::String PluginProcessor::bypassId { "bypass" };
const juce::String PluginProcessor::outLevelId { "out_level" };

const juce::String PluginProcessor::productName { KestrelonProduct::applicationName };
const juce::String PluginProcessor::defaultPresetUid { "{04C6D348-F041-D486-003F-DD970C58DE41}" };

namespace
{
const juce::Identifier stateTag { "state" };
const juce::Identifier otherStateTag { "otherState" };
const juce::Identifier parameterTag { "PARAM" };
const juce::Identifier parameterIdAttribute { "id" };
const juce::Identifier parameterValueAttribute { "value" };

/** The envelope copyXmlToBinary writes: a magic number, the text's length, the text. */
constexpr juce::uint32 stateMagicNumber = 0x21324356;
constexpr int stateHeaderSize = 8;
const juce::Identifier presetUidAttribute { "preset_uid" };
const juce::Identifier presetFileAttribute { "preset_file" };
const juce::Identifier presetFileDigestAttribute { "preset_file_md5" };
const juce::Identifier editorWidthAttribute { "wnd.x" };
const juce::Identifier editorHeightAttribute { "wnd.y" };
const juce::Identifier panelCentreXAttribute { "ctrl.x" };
const juce::Identifier panelCentreYAttribute { "ctrl.y" };

/** The level default: e^-0.3 as a float, which the level law turns into 0 dB. */
const float levelDefault = std::exp (-0.3f);

juce::NormalisableRange<float> levelRange()
{
    // The value is its own normalised value: every mapping clamps to 0..1.
    const auto clampToUnit = [] (float, float, float v) { return juce::jlimit (0.0f, 1.0f, v); };
    return { 0.0f, 1.0f, clampToUnit, clampToUnit, clampToUnit };
}

std::unique_ptr<juce::AudioParameterFloat> makeLevelParameter (const juce::String& id,
                                                               const juce::String& name,
                                                               juce::AudioProcessorParameter::Category category)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, levelRange(), levelDefault,
                                                        juce::AudioParameterFloatAttributes().withCategory (category));
}

/** "bypass": on above 0.5, shown as the translated "On" or "Off"; only "On" or "on"
    read back as on. */
class BypassParameter  : public juce::AudioParameterBool
{
public:
    BypassParameter()
        : juce::AudioParameterBool (juce::ParameterID { PluginProcessor::bypassId, 1 }, "Bypass", false,
                                    juce::AudioParameterBoolAttributes().withValueFromStringFunction (
                                        [] (const juce::String& text) { return text == "On" || text == "on"; }))
    {
    }

private:
    // The framework's own text rounds 0.5 up; the processor bypasses only above 0.5.
    juce::String getText (float normalisedValue, int) const override
    {
        return juce::translate (normalisedValue > 0.5f ? "On" : "Off");
    }
};

/** A number from an attribute, or nothing when the attribute is missing or its value
    is not finite (text that is no number reads as 0, as the framework reads it). The
    text may come from a stranger's preset file, so it is read by the safe reader. */
std::optional<double> readFiniteAttribute (const juce::XmlElement& element, const juce::Identifier& name)
{
    if (! element.hasAttribute (name.toString()))
        return std::nullopt;

    return readFiniteNumberText (element.getStringAttribute (name));
}

/** The XML of a state block, or nothing for a block that is none. The stored length
    is checked against the data: a larger one is cut to what is there, and the text
    ends at its first zero byte, as the framework reads it. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderSize
         || juce::ByteOrder::littleEndianInt (data) != stateMagicNumber)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + stateHeaderSize;
    const auto available = (size_t) juce::jmin (sizeInBytes - stateHeaderSize, storedLength);
    const auto* firstZero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = firstZero != nullptr ? (size_t) (firstZero - text) : available;

    return SafeXmlReader::parse (text, length);
}

/** The first child whose tag is the given one, compared without regard to case. */
const juce::XmlElement* findChild (const juce::XmlElement& parent, const juce::Identifier& tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag.toString()))
            return child;

    return nullptr;
}

/** The first PARAM child with the given ID. */
const juce::XmlElement* findParameterElement (const juce::XmlElement& parameters, const juce::String& parameterId)
{
    for (const auto* param : parameters.getChildWithTagNameIterator (parameterTag.toString()))
        if (param->getStringAttribute (parameterIdAttribute) == parameterId)
            return param;

    return nullptr;
}

/** A stored raw value brought into the parameter's range; the default when the value
    is missing or not a finite number. */
float storedValueOrDefault (const juce::RangedAudioParameter& parameter, const juce::XmlElement* param)
{
    const auto range = parameter.getNormalisableRange().getRange();

    if (param != nullptr)
        if (const auto stored = readFiniteAttribute (*param, parameterValueAttribute))
            return parameter.convertFrom0to1 (parameter.convertTo0to1 ((float) juce::jlimit ((double) range.getStart(),
                                                                                                 (double) range.getEnd(),
                                                                                                 *stored)));

    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

/** The float equality of value sets: relative float epsilon, or below the smallest
    normal float. */
bool nearlyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (b - a);
    return difference <= std::numeric_limits<float>::epsilon() * juce::jmax (a, b)
           || difference < std::numeric_limits<float>::min();
}
} // namespace

//==============================================================================
float PluginProcessor::levelToDecibels (float value) noexcept
{
    if (! (value > 0.0f))
        return -std::numeric_limits<float>::infinity();

    return 20.0f * std::log (value) + 6.0f;
}

float PluginProcessor::levelToGain (float value) noexcept
{
    const auto decibels = levelToDecibels (value);
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

PluginProcessor::ParameterLayout PluginProcessor::createParameterLayout (AddParametersFunction addProductParameters)
{
    ParameterLayout layout;
    layout.add (makeLevelParameter (inLevelId, "Input", juce::AudioProcessorParameter::inputGain));
    layout.add (std::make_unique<BypassParameter>());
    layout.add (makeLevelParameter (outLevelId, "Output", juce::AudioProcessorParameter::outputGain));

    if (addProductParameters != nullptr)
        addProductParameters (layout);

    return layout;
}

//==============================================================================
PluginProcessor::PluginProcessor (AddParametersFunction addProductParameters)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, &undoManager, "params", createParameterLayout (addProductParameters)),
      inputLevelMeasurer (new LevelMeasurer()),
      outputLevelMeasurer (new LevelMeasurer())
{
    const auto parameters = getParametersWithIds();

    for (auto* parameter : parameters)
        smoothedParameters.emplace (std::piecewise_construct,
                                    std::forward_as_tuple (parameter->paramID),
                                    std::forward_as_tuple());

    // Looked up once here, so the audio thread never searches by name.
    inLevelSmoother = findSmoothedParameter (inLevelId);
    outLevelSmoother = findSmoothedParameter (outLevelId);
    bypassValue = parameterTree.getRawParameterValue (bypassId);

    // Flag every entry: the first update on the message thread sets every target.
    for (auto* parameter : parameters)
    {
        parameterTree.addParameterListener (parameter->paramID, this);
        parameterChanged (parameter->paramID, parameterTree.getRawParameterValue (parameter->paramID)->load());
    }

    writeParameterValues (defaultParameterValues);
}

PluginProcessor::~PluginProcessor()
{
    stopAnalysers();
    cancelPendingUpdate();

    for (auto& entry : smoothedParameters)
        parameterTree.removeParameterListener (entry.first, this);

    // A meter that still holds a reference keeps its measurer alive.
    inputLevelMeasurer = nullptr;
    outputLevelMeasurer = nullptr;
}

juce::Array<juce::AudioProcessorParameterWithID*> PluginProcessor::getParametersWithIds() const
{
    juce::Array<juce::AudioProcessorParameterWithID*> result;

    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            result.add (withId);

    return result;
}

SmoothedParameter* PluginProcessor::findSmoothedParameter (const juce::String& parameterId) noexcept
{
    const auto found = smoothedParameters.find (parameterId);
    return found != smoothedParameters.end() ? &found->second : nullptr;
}

//==============================================================================
float PluginProcessor::transformParameterValue (const juce::String& parameterId, float rawValue)
{
    if (parameterId == inLevelId || parameterId == outLevelId)
        return levelToGain (rawValue);

    return rawValue;
}

void PluginProcessor::parameterChanged (const juce::String& parameterId, float)
{
    if (auto* entry = findSmoothedParameter (parameterId))
        markAndUpdate (entry->changed);
}

void PluginProcessor::handleAsyncUpdate()
{
    for (auto& [parameterId, entry] : smoothedParameters)
        if (isFlagSet (entry.changed))
            entry.postTarget (smoothingTargetFor (parameterId));
}

float PluginProcessor::smoothingTargetFor (const juce::String& parameterId)
{
    const auto* raw = parameterTree.getRawParameterValue (parameterId);
    const auto target = transformParameterValue (parameterId, raw->load());

    if (std::isfinite (target))
        return target;

    // NaN must never reach the sound: fall back to the parameter's default.
    const auto* parameter = parameterTree.getParameter (parameterId);
    const auto fallback = transformParameterValue (parameterId,
                                                   parameter->convertFrom0to1 (parameter->getDefaultValue()));
    return std::isfinite (fallback) ? fallback : 0.0f;
}

//==============================================================================
const juce::String PluginProcessor::getName() const                   { return productName; }
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == output;
}

double PluginProcessor::getTailLengthSeconds() const                  { return 0.0; }
bool PluginProcessor::acceptsMidi() const                             { return false; }
bool PluginProcessor::producesMidi() const                            { return false; }
bool PluginProcessor::isMidiEffect() const                            { return false; }
bool PluginProcessor::hasEditor() const                               { return true; }
int PluginProcessor::getNumPrograms()                                 { return 1; }
int PluginProcessor::getCurrentProgram()                              { return 0; }
void PluginProcessor::setCurrentProgram (int)                         {}
const juce::String PluginProcessor::getProgramName (int)              { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&)    {}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return parameterTree.getParameter (bypassId);
}

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    {
        // Held so that no feed reaches the analysers while they resize.
        const juce::ScopedLock sl (analyserLock);
        inputAnalyser.prepare (sampleRate, maximumExpectedSamplesPerBlock);
        outputAnalyser.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    }

    for (auto& entry : smoothedParameters)
        entry.second.prepare (sampleRate);

    // Sized once for the largest block, so the audio thread only re-shapes it.
    const auto numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    inputCopy.setSize (numChannels, juce::jmax (0, maximumExpectedSamplesPerBlock), false, true, false);

    prepareProcessing (sampleRate, maximumExpectedSamplesPerBlock);
}

void PluginProcessor::releaseResources()
{
    releaseProcessing();
    stopAnalysers();
}

void PluginProcessor::stopAnalysers()
{
    inputAnalyser.stopThread (1000);
    outputAnalyser.stopThread (1000);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;

    applyPendingTargets();
    clearUnusedOutputs (buffer);
    applySmoothedGain (inLevelSmoother, buffer);
    copyInput (buffer);

    if (! isBypassed())
        processAudio (buffer, midiMessages);

    applySmoothedGain (outLevelSmoother, buffer);
    measureLevels (buffer);
    feedAnalysers (buffer);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The "bypass" parameter is the only bypass.
    processBlock (buffer, midiMessages);
}

void PluginProcessor::applyPendingTargets() noexcept
{
    for (auto& entry : smoothedParameters)
        entry.second.applyPendingTarget();
}

void PluginProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto end = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < end; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void PluginProcessor::copyInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (inputCopy.getNumChannels() != numChannels || inputCopy.getNumSamples() != numSamples)
        inputCopy.setSize (numChannels, numSamples, false, false, true);

    const auto numInputs = juce::jmin (getTotalNumInputChannels(), numChannels);

    for (auto channel = 0; channel < numInputs; ++channel)
        inputCopy.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    // Channels the input does not feed hold no old samples.
    for (auto channel = numInputs; channel < numChannels; ++channel)
        inputCopy.clear (channel, 0, numSamples);
}

bool PluginProcessor::isBypassed() const noexcept
{
    return bypassValue != nullptr && bypassValue->load() > 0.5f;
}

void PluginProcessor::applySmoothedGain (SmoothedParameter* gain, juce::AudioBuffer<float>& buffer) noexcept
{
    if (gain != nullptr)
        gain->value.applyGain (buffer, buffer.getNumSamples());
}

void PluginProcessor::measureLevels (const juce::AudioBuffer<float>& buffer) noexcept
{
    inputLevelMeasurer->measureBlock (inputCopy, inputCopy.getNumSamples());
    outputLevelMeasurer->measureBlock (buffer, buffer.getNumSamples());
}

void PluginProcessor::feedAnalysers (const juce::AudioBuffer<float>& buffer) noexcept
{
    // The audio thread never waits for the display: while it holds the lock, this block
    // is simply not part of the spectra.
    const juce::ScopedTryLock sl (analyserLock);

    if (! sl.isLocked())
        return;

    inputAnalyser.pushSamples (inputCopy, inputCopy.getNumChannels());
    outputAnalyser.pushSamples (buffer, buffer.getNumChannels());
}

bool PluginProcessor::spectrumChanged()
{
    // Both flags are taken at once: the analysers finish their frames out of step, and
    // one repaint shows whatever either brought since the last.
    const auto inputChanged = inputAnalyser.testAndClearNewData();
    const auto outputChanged = outputAnalyser.testAndClearNewData();
    return inputChanged || outputChanged;
}

void PluginProcessor::createSpectrumPaths (juce::Path& inputPath, juce::Path& outputPath, juce::Rectangle<int> area)
{
    {
        const juce::ScopedLock sl (analyserLock);
        inputAnalyser.takeSnapshot();
        outputAnalyser.takeSnapshot();
    }

    const auto plot = area.toFloat();
    const auto minFrequency = spectrumGridFrequencies.front();
    const auto maxFrequency = spectrumGridFrequencies.back();
    inputAnalyser.createPathFromSnapshot (inputPath, plot, minFrequency, maxFrequency, spectrumMinDb, spectrumMaxDb);
    outputAnalyser.createPathFromSnapshot (outputPath, plot, minFrequency, maxFrequency, spectrumMinDb, spectrumMaxDb);
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);
    state.addChildElement (parameterTree.copyState().createXml().release());

    auto* other = state.createNewChildElement (otherStateTag);
    other->setAttribute (presetUidAttribute, currentPresetUid);
    other->setAttribute (editorWidthAttribute, lastEditorSize.x);
    other->setAttribute (editorHeightAttribute, lastEditorSize.y);
    other->setAttribute (panelCentreXAttribute, (double) controlPanelCentre.x);
    other->setAttribute (panelCentreYAttribute, (double) controlPanelCentre.y);

    // After the attributes that were always there, so older readers see what they know.
    if (currentPresetFile.isNotEmpty())
        other->setAttribute (presetFileAttribute, currentPresetFile);

    if (currentPresetFileDigest.isNotEmpty())
        other->setAttribute (presetFileDigestAttribute, currentPresetFileDigest);

    copyXmlToBinary (state, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateBlock (data, sizeInBytes);
}

bool PluginProcessor::restoreStateBlock (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateTag.toString()))
        return false;

    undoManager.clearUndoHistory();

    if (const auto* parameters = findChild (*xml, parameterTree.state.getType()))
        parameterTree.replaceState (buildParameterState (*parameters));

    if (const auto* otherState = findChild (*xml, otherStateTag))
    {
        restoreOtherState (*otherState);
        undoManager.clearUndoHistory();
    }

    return true;
}

juce::ValueTree PluginProcessor::buildParameterState (const juce::XmlElement& parameters) const
{
    // Only the known parameters, each once, with one value in its range: nothing
    // else of the stored tree is kept.
    juce::ValueTree state (parameterTree.state.getType());

    for (auto* withId : getParametersWithIds())
    {
        const auto* parameter = parameterTree.getParameter (withId->paramID);

        if (parameter == nullptr)
            continue;

        juce::ValueTree param (parameterTag);
        param.setProperty (parameterIdAttribute, withId->paramID, nullptr);
        param.setProperty (parameterValueAttribute,
                           storedValueOrDefault (*parameter, findParameterElement (parameters, withId->paramID)),
                           nullptr);
        state.appendChild (param, nullptr);
    }

    return state;
}

void PluginProcessor::restoreOtherState (const juce::XmlElement& otherState)
{
    currentPresetUid = otherState.getStringAttribute (presetUidAttribute);
    currentPresetFile = otherState.getStringAttribute (presetFileAttribute);
    currentPresetFileDigest = otherState.getStringAttribute (presetFileDigestAttribute);

    // An editor size only counts as a pair of known sizes; the editor raises it to its
    // minimum, and it never exceeds the editor's maximum. Read as numbers of any size:
    // the framework's integer reading overflows on long digit strings.
    const auto readSize = [&otherState] (const juce::Identifier& name)
    {
        const auto value = readFiniteAttribute (otherState, name);
        return value.has_value() ? std::trunc (*value) : -1.0;
    };

    const auto width = readSize (editorWidthAttribute);
    const auto height = readSize (editorHeightAttribute);

    if (width < 0 || height < 0)
        lastEditorSize = { -1, -1 };
    else
        lastEditorSize = { (int) juce::jlimit (1.0, (double) maxEditorSize, width),
                           (int) juce::jlimit (1.0, (double) maxEditorSize, height) };

    if (const auto x = readFiniteAttribute (otherState, panelCentreXAttribute))
        controlPanelCentre.x = (float) juce::jlimit (0.0, 1.0, *x);

    if (const auto y = readFiniteAttribute (otherState, panelCentreYAttribute))
        controlPanelCentre.y = (float) juce::jlimit (0.0, 1.0, *y);
}

//==============================================================================
void PluginProcessor::writeParameterValues (juce::XmlElement& element) const
{
    for (auto* parameter : getParametersWithIds())
        element.setAttribute (parameter->paramID, (double) parameter->getValue());
}

bool PluginProcessor::matchesParameterValues (const juce::XmlElement& element) const
{
    for (auto* parameter : getParametersWithIds())
    {
        const auto stored = readFiniteAttribute (element, parameter->paramID);

        if (! stored.has_value() || ! nearlyEqual ((float) *stored, parameter->getValue()))
            return false;
    }

    return true;
}

void PluginProcessor::applyParameterValues (const juce::XmlElement& element)
{
    for (auto* parameter : getParametersWithIds())
    {
        const auto stored = readFiniteAttribute (element, parameter->paramID);
        const auto value = stored.has_value() ? (float) juce::jlimit (0.0, 1.0, *stored) : parameter->getValue();

        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}

} // namespace cmn
