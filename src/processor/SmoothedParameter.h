#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** One parameter's smoothing: a change flag, a linear ramp, and the hand-over of new
    targets from the message thread to the audio thread.

    The message thread never touches the ramp itself. It publishes a new target with
    postTarget (an atomic value with a pending flag); the audio thread picks it up with
    applyPendingTarget at the start of its next block, so a change starts a new ramp
    from the current value without the two threads sharing the ramp's state.
*/
class SmoothedParameter
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** Ramps last this long (floor (0.05 x sample rate) samples). */
    static constexpr double rampSeconds = 0.05;

    SmoothedParameter() = default;

    /** Set when the parameter changed and its target has not been recomputed yet.
        Set from any thread, tested and cleared on the message thread. */
    std::atomic<bool> changed { false };

    /** The ramp; read and advanced on the audio thread only. */
    Ramp value;

    /** Message thread: publishes a new smoothing target. */
    void postTarget (float newTarget) noexcept;

    /** Audio thread: starts a ramp to the last published target, if there is one.
        An equal target does nothing; with no ramp length the value jumps. */
    void applyPendingTarget() noexcept;

    /** Audio thread (or while no audio runs): takes the published target, sets the ramp
        length for the sample rate and jumps to the target. */
    void prepare (double sampleRate) noexcept;

private:
    std::atomic<float> pendingTarget { 0.0f };
    std::atomic<bool> targetPending { false };

    JUCE_DECLARE_NON_COPYABLE (SmoothedParameter)
};
