/*
 * Implements the bass overdrive: registers eight 0 to 100 parameters, turns their smoothed values
 * into sound controls, and runs the sound on up to two channels in place. processAudio hands the
 * block to processStereo, which either passes it to processVectorised and VectorisedSoundChain or
 * runs the scalar loop: silence guard, preDrive, toneStack per channel, bank toggle, dither, then
 * blend and level. Both paths share the SoundState `sound` (filter histories, dither and noise
 * state) and the lastValues/lastControls cache. Each path advances every smoother once per sample.
 * prepareProcessing resets `sound` before playback.
 */
#include "processor/KestrelonProcessor.h"

#include "editor/KestrelonEditor.h"
#include "platform/NumberText.h"
#include "processor/VectorisedSoundChain.h"

#include <cmath>

// The parameter ids; the constructor looks up each parameter's smoother by them.
const juce::String KestrelonProcessor::driveId { "drive" };
const juce::String KestrelonProcessor::blendId { "blend" };
const juce::String KestrelonProcessor::bassId { "bass" };
const juce::String KestrelonProcessor::middleId { "middle" };
const juce::String KestrelonProcessor::trebleId { "treble" };
const juce::String KestrelonProcessor::presenceId { "presence" };
const juce::String KestrelonProcessor::overdriveId { "overdrive" };
const juce::String KestrelonProcessor::levelId { "level" };

namespace
{
/** A knob's value typed into its text box: read without the framework's overflow on a
    long exponent, and kept within the knob's 0..100 (no text at all reads as 0). */
float readTypedKnobValue (const juce::String& text)
{
    const auto value = cmn::readNumberText (text);

    // jlimit would let a NaN through, since every comparison with it is false, so NaN is turned
    // into 0 first.
    if (std::isnan (value))
        return 0.0f;

    // For example, 250 becomes 100 and -3 becomes 0.
    return (float) juce::jlimit (0.0, 100.0, value);
}

constexpr double halfPi = juce::MathConstants<double>::halfPi;

// Zero counts as negative here, so clip(0) is -0. clip follows the sine up to |v| = pi/2 and stays
// at ±1 beyond it: clip(0.5) is about 0.479 and clip(3) is 1.
double sign (double v) noexcept                { return v > 0.0 ? 1.0 : -1.0; }
double clip (double v) noexcept                { return sign (v) * std::sin (std::min (std::abs (v), halfPi)); }
// The output is bounded by gain. For example, gain 4 and v 0.1 give 4 sin(0.4), about 1.558.
double soft (double gain, double v) noexcept   { return gain * sign (v) * std::sin (std::min (gain * std::abs (v), halfPi)); }

/** 2 to the power of the value's exponent (as a float, 0.5 <= |f| < 1) plus 62. */
double exponentScale (double value) noexcept
{
    // The exponent is that of the value rounded to float. For example, 0.3 is 0.6 × 2^-1, so the
    // exponent is -1 and the scale is 2^61; zero gives exponent 0 and a scale of 2^62.
    int exponent = 0;
    std::frexp ((float) value, &exponent);
    return std::ldexp (1.0, exponent + 62);
}

int nextPreDriveRandom() noexcept
{
    return SoundState::nextRandom (SoundState::preDriveRandomState());
}

/** The limiting stage of the pre-drive: x - x (k |x|)^2. */
double bend (double x, double k) noexcept
{
    // This equals x(1 - k²x²). With |x| <= 1 and k <= 0.6 the factor stays at 0.64 or above, so
    // the sign is kept. For example, x 0.5 and k 0.6 give 0.455.
    const auto bent = k * std::abs (x);
    return x - x * (bent * bent);
}

std::unique_ptr<juce::AudioParameterFloat> makeProductParameter (const juce::String& id,
                                                                 const juce::String& name,
                                                                 float defaultValue)
{
    // Values are shown rounded to whole numbers, and typed text goes through readTypedKnobValue.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (name)
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction ([] (float value, int) { return juce::String ((double) value, 0); })
                          .withValueFromStringFunction (readTypedKnobValue);

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f, 1.0f),
                                                        defaultValue, attributes);
}
} // namespace

//==============================================================================
void KestrelonProcessor::addParameters (ParameterLayout& layout)
{
    // Presence defaults to 0 and Blend to 100, which is fully wet and has no dry signal.
    layout.add (makeProductParameter (driveId, "Drive", 50.0f),
                makeProductParameter (blendId, "Blend", 100.0f),
                makeProductParameter (bassId, "Bass", 50.0f),
                makeProductParameter (middleId, "Middle", 50.0f),
                makeProductParameter (trebleId, "Treble", 50.0f),
                makeProductParameter (presenceId, "Presence", 0.0f),
                makeProductParameter (overdriveId, "Overdrive", 50.0f),
                makeProductParameter (levelId, "Level", 50.0f));
}

KestrelonProcessor::KestrelonProcessor()
    : cmn::PluginProcessor (&KestrelonProcessor::addParameters)
{
    // This order must match the smoothers array and the structured binding in controlsFor, which
    // reads the values by position.
    const juce::String* ids[] = { &presenceId, &trebleId, &middleId, &bassId,
                                  &driveId, &levelId, &blendId, &overdriveId };

    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        // The assertion catches a missing id only in debug builds.
        smoothers[i] = findSmoothedParameter (*ids[i]);
        jassert (smoothers[i] != nullptr);
    }

    // Without the NaNs, all-zero parameter values would match a zero-filled lastValues and return
    // the zero-initialised lastControls, whose dry is 0 rather than the 1 that controlsFor gives.
    lastValues.fill (std::numeric_limits<float>::quiet_NaN());   // equal to nothing
    // On a CPU without support this falls back to scalar.
    setSoundPath (SoundPath::vectorised);
}

KestrelonProcessor::~KestrelonProcessor() = default;

juce::AudioProcessorEditor* KestrelonProcessor::createEditor()
{
    auto editor = std::make_unique<KestrelonEditor> (*this);

    // The stored size (or the default) replaces the constructor's; the set-up step
    // then raises it to the minimum without recording it.
    const auto size = lastEditorSize == juce::Point<int> (-1, -1) ? editor->getDefaultSize() : lastEditorSize;
    editor->setSize (size.x, size.y);
    editor->initialise();
    // The host takes ownership of the released editor.
    return editor.release();
}

void KestrelonProcessor::prepareProcessing (double, int)
{
    // Clears filter histories and noise state left from earlier playback.
    sound.reset();
}

void KestrelonProcessor::releaseProcessing()
{
}

void KestrelonProcessor::setSoundPath (SoundPath path) noexcept
{
    soundPath = VectorisedSoundChain::isSupported() ? path : SoundPath::scalar;
}

void KestrelonProcessor::processAudio (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The arrays are zero-initialised, so a missing channel stays null: in mono, entry 1 is read
    // as silence and never written. Channels beyond the second are left untouched.
    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};

    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        outputs[(size_t) channel] = buffer.getWritePointer (channel);
        // Input and output share memory; the scalar loop reads both inputs of a sample before
        // writing its outputs.
        inputs[(size_t) channel] = outputs[(size_t) channel];
    }

    processStereo (inputs, outputs, buffer.getNumSamples());
}

//==============================================================================
KestrelonProcessor::SmoothedValues KestrelonProcessor::nextSmoothedValues() noexcept
{
    SmoothedValues values;

    // Each call advances every smoother by one step, so it must be called once per sample for the
    // smoothing to keep audio-rate timing.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = smoothers[i]->value.getNextValue();

    return values;
}

KestrelonProcessor::Controls KestrelonProcessor::controlsFor (const SmoothedValues& values) noexcept
{
    const auto [presence, treble, middle, bass, drive, level, blend, overdrive] = values;

    // Divisions by 100 and the powers are float, as the sound was tuned with them.
    const auto middleFraction = middle / 100.0f;
    const auto wet = blend / 100.0f;

    Controls controls;
    // At 50, presence gives 8 × 0.5^5 = 0.25, treble gives 4 × 0.125 = 0.5, middle gives 0.25,
    // bass gives 0.125, and drive and level each give 1.0. Blend 100 gives wet 1 and dry 0.
    controls.presenceGain = 8.0 * (double) std::pow (presence / 100.0f, 5.0f);
    controls.trebleGain = 4.0 * (double) std::pow (treble / 100.0f, 3.0f);
    controls.middleGain = (double) (middleFraction * middleFraction);
    controls.bassGain = (double) (0.25f * bass / 100.0f);
    controls.driveGain = (double) (2.0f * drive / 100.0f);
    controls.outputGain = (double) (level * 2.0f / 100.0f);
    controls.wet = (double) wet;
    controls.dry = (double) (1.0f - wet);
    controls.amount = overdrive / 100.0f;
    return controls;
}

const KestrelonProcessor::Controls& KestrelonProcessor::cachedControlsFor (const SmoothedValues& values) noexcept
{
    // The comparison is element by element, so a NaN anywhere always forces a recomputation.
    if (values != lastValues)
    {
        lastValues = values;
        lastControls = controlsFor (values);
    }

    return lastControls;
}

void KestrelonProcessor::processVectorised (const std::array<const float*, 2>& inputs,
                                            const std::array<float*, 2>& outputs,
                                            int numSamples) noexcept
{
    const auto standingStill = std::none_of (smoothers.begin(), smoothers.end(),
                                             [] (auto* smoother) { return smoother->value.isSmoothing(); });

    if (standingStill)
    {
        // Every value stays at its target for the whole block: one set of controls, the
        // same as the last block's unless a value moved.
        VectorisedSoundChain::process (sound, &cachedControlsFor (nextSmoothedValues()), true, inputs, outputs, numSamples);
        return;
    }

    // Per-sample controls go into a stack array at most 64 long. For example, 150 samples run as
    // chunks of 64, 64 and 22.
    constexpr int chunk = 64;
    Controls controls[chunk];

    for (auto start = 0; start < numSamples; start += chunk)
    {
        const auto length = juce::jmin (chunk, numSamples - start);

        // One smoother step per sample, as in the scalar path, so both paths see the same sequence
        // of values.
        for (auto i = 0; i < length; ++i)
            controls[i] = cachedControlsFor (nextSmoothedValues());

        // Null channels stay null instead of being offset.
        const auto offset = [start] (auto* channel) { return channel != nullptr ? channel + start : nullptr; };
        VectorisedSoundChain::process (sound, controls, false, { offset (inputs[0]), offset (inputs[1]) },
                                       { offset (outputs[0]), offset (outputs[1]) }, length);
    }
}

void KestrelonProcessor::processStereo (const std::array<const float*, 2>& inputs,
                                        const std::array<float*, 2>& outputs,
                                        int numSamples) noexcept
{
    if (soundPath == SoundPath::vectorised)
    {
        processVectorised (inputs, outputs, numSamples);
        return;
    }

    for (auto n = 0; n < numSamples; ++n)
    {
        double x[2];
        double dry[2];

        // Silence never reaches the saturator and the filters: it becomes a tiny value
        // that follows the dither generator.
        const auto guardValue = (double) sound.ditherState * SoundState::guardThreshold;

        for (size_t c = 0; c < 2; ++c)
        {
            x[c] = inputs[c] != nullptr ? (double) inputs[c][n] : 0.0;

            // dry[c] takes the guard value too. ditherState changes with each dither call, so the
            // guard value differs from sample to sample.
            if (SoundState::isSilent (x[c]))
                x[c] = guardValue;

            dry[c] = x[c];
        }

        const auto controls = cachedControlsFor (nextSmoothedValues());
        preDrive (controls.amount, x[0], x[1]);

        double driven[2];

        for (auto c = 0; c < 2; ++c)
            driven[c] = toneStack (c, x[c], controls);

        // The toggle comes after both tone stacks, so each sample's bands run on the other history
        // bank from the previous sample's, and each bank sees every other sample.
        sound.useBankA = ! sound.useBankA;

        for (size_t c = 0; c < 2; ++c)
            dither (driven[c]);

        for (size_t c = 0; c < 2; ++c)
            if (outputs[c] != nullptr)
                outputs[c][n] = (float) ((controls.wet * driven[c] + controls.dry * dry[c]) * controls.outputGain);
    }
}

void KestrelonProcessor::preDrive (float amount, double& left, double& right) noexcept
{
    // Clamping first keeps bend's factor positive for k up to 0.6.
    left = juce::jlimit (-1.0, 1.0, left);
    right = juce::jlimit (-1.0, 1.0, right);

    // Whole stages use k 0.6 and gain 1.6, and the remainder makes the last stage. For example, m
    // 1.5 gives two full stages and then k 0.3 with gain 1.3; m 0 leaves the samples unchanged.
    auto m = SoundState::preDriveStages (amount);

    while (m > 0.6)
    {
        m -= 0.6;
        left = bend (left, 0.6) * 1.6;
        right = bend (right, 0.6) * 1.6;
    }

    left = bend (left, m) * (m + 1.0);
    right = bend (right, m) * (m + 1.0);

    // Noise shaping: add this sample's noise at the sample's own scale and take back
    // the previous sample's.
    double* samples[] = { &left, &right };

    for (size_t c = 0; c < 2; ++c)
    {
        auto& sample = *samples[c];
        const auto scale = exponentScale (sample);
        // With a scale of 2^(e+62), this equals random/32767 × 2^(e-24): that fraction of one
        // float step at the sample's exponent.
        const auto noise = (double) nextPreDriveRandom() / (32767.0 * 0x1p86) * scale;
        // Subtracting the previous sample's noise shapes it towards high frequencies.
        // lastPreDriveNoise persists per channel across blocks.
        sample = sample + noise - sound.lastPreDriveNoise[c];
        sound.lastPreDriveNoise[c] = noise;
    }
}

double KestrelonProcessor::toneStack (int channel, double x, const Controls& controls) noexcept
{
    // Presence takes x linearly and treble goes through soft; both are then clipped. Middle and
    // bass pass through soft and are left unclipped.
    auto s = clip (band (channel, SoundState::presenceBand, controls.presenceGain * x));
    s = s + clip (band (channel, SoundState::trebleBand, soft (controls.trebleGain, x)));
    s = s + band (channel, SoundState::middleBand, soft (controls.middleGain, x));
    s = s + band (channel, SoundState::bassBand, soft (controls.bassGain, x));

    const auto driveSign = s < 0.0 ? -1.0 : 1.0;
    // Unlike sign(), a zero sum counts as positive here. Once driveGain × |s| reaches pi/2, the
    // output is ±1.
    return driveSign * std::sin (std::min (controls.driveGain * std::abs (s), halfPi));
}

double KestrelonProcessor::band (int channel, Band which, double input) noexcept
{
    // Each channel has its own history per bank and per band.
    auto& history = sound.bands[channel][sound.useBankA ? 0 : 1][which];
    const auto& k = SoundState::bandCoefficients[which];
    auto* x = history.x;
    auto* y = history.y;

    // The inputs shift before the output is computed and the outputs shift after it, so y[0] to
    // y[3] hold the four previous outputs.
    for (auto i = 6; i > 0; --i)
        x[i] = x[i - 1];

    x[0] = input;

    // The feed-forward taps are symmetric: 1, a, -1, b, -1, a, 1 over x[0] to x[6].
    const auto output = (x[0] + x[6]) + k.a * (x[1] + x[5]) - (x[2] + x[4]) + k.b * x[3]
                        + k.c1 * y[0] + k.c2 * y[1] + k.c3 * y[2] + k.c4 * y[3];

    for (auto i = 3; i > 0; --i)
        y[i] = y[i - 1];

    y[0] = output;
    return output;
}

void KestrelonProcessor::dither (double& sample) noexcept
{
    // The scale comes from the undithered sample, before the state advances.
    const auto scale = exponentScale (sample);

    sound.ditherState = SoundState::nextDither (sound.ditherState);
    // With ditherState d and exponent e, the offset is (d - 2147483647) × 5.5e-36 × 2^(e+62). For
    // d = 0 that is about -5.45e-8 × 2^e.
    sample = sample + ((double) sound.ditherState - 2147483647.0) * 5.5e-36 * scale;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the returned processor.
    return new KestrelonProcessor();
}
