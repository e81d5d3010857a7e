#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/**
    The record deck, last in the chain before the tone tilt.

    It plays the signal faster or slower by the record speed and pitch ratio through a
    pitch shifter with two crossfaded read heads, and it stops and restarts the record:
    while stopping the platter slows down, the sound is read from the brake ring at a
    growing lag so it slows down with it, and it fades out over the last 30 % of the speed;
    on a restart the sound speeds up from standstill, then crossfades back to the live
    signal once the motor is at full speed.

    The processor writes `targetRatio` and `engaged` once per block before process, and on
    its reset also `currentRatio`, `shifterMix`, `motorSpeed`, `brakeLag` and `restartFade`;
    after process it reads `engaged` and `motorSpeed` to decide when to cross to the dry
    signal.

    Threads: audio thread only; prepare while no block is processed.
*/
class TurntableUnit
{
public:
    TurntableUnit() = default;

    /** Sets the sample rate (Hz; anything but a positive number gives the engine's fallback of 48000), sizes and
        clears the four rings and sets the ramp and smoothing coefficients. Leaves the deck
        state (ratios, shifter mix, engaged, motor, lag and restart fade) for the processor's
        reset. Allocates. */
    void prepare (double sampleRate);

    /** Processes channel 0 and, if present, channel 1 of the buffer in place over all its
        samples. A buffer without channels still advances the motor and the rings' time.
        Before prepare the audio is left untouched. Never allocates. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Sample rate in Hz, set by prepare. */
    float rate = 44100.0f;
    /** The shifter's rings, one per channel; their length is `pitchSize`. */
    std::array<std::vector<float>, 2> pitchBuffers;
    /** Length of each pitch ring, a power of two so indices are masked; 0 before prepare. */
    int pitchSize = 0;
    /** Where the next input sample goes in the pitch rings. */
    int pitchWrite = 0;
    /** The shifter's window in samples (0.06 s): the two heads sweep across it. */
    float window = 2646.0f;
    /** How far head A is behind the write index, in (0, window]; kept while the shifter is off. */
    float readOffset = 2646.0f;
    /** Playback speed ratio, smoothed toward `targetRatio` with a 0.12 s time constant. */
    float currentRatio = 1.0f;
    /** Playback speed ratio asked for by the processor (record speed times pitch). */
    float targetRatio = 1.0f;
    /** One-pole coefficient of the ratio smoothing, set by prepare. */
    float ratioCoef = 0.001f;
    /** Share of the shifted signal, 0..1; fades in while the ratio differs from 1. */
    float shifterMix = 0.0f;
    /** Change of `shifterMix` per sample (a 0.04 s fade), set by prepare. */
    float mixStep = 0.001f;
    /** The brake's rings, one per channel, holding at least 2.8 s; length `brakeSize`. */
    std::array<std::vector<float>, 2> brakeBuffers;
    /** Length of each brake ring, a power of two so indices are masked; 0 before prepare. */
    int brakeSize = 0;
    /** Where the next sample goes in the brake rings. */
    int brakeWrite = 0;
    /** The deck is running; false while the host's "bypass" is on. Written by the processor. */
    bool engaged = true;
    /** Platter speed, 0 (stopped) to 1 (full speed); read by the processor. */
    float motorSpeed = 1.0f;
    /** Rise of `motorSpeed` per sample while starting (full speed in 0.6 s). */
    float motorUpStep = 0.0f;
    /** Fall of `motorSpeed` per sample while stopping (standstill in 1.2 s). */
    float motorDownStep = 0.0f;
    /** Distance in samples of the brake read head behind `brakeWrite`, 0..brakeSize - 8.
        Double, because it grows by tiny steps over more than a second. */
    double brakeLag = 0.0;
    /** Crossfade from the lagged signal back to the live one after a restart, 1 down to 0;
        0 when no crossfade runs. */
    float restartFade = 0.0f;
    /** Fall of `restartFade` per sample (a 0.08 s crossfade), set by prepare. */
    float restartStep = 0.001f;

private:
    /** Catmull-Rom read of a ring at a fractional position; indices are masked, so any
        position (negative included) stays inside the ring. */
    static float cubicRead (const float* ring, int mask, float position) noexcept;

    /** Straight-line read between the two samples around the position; masked as above. */
    static float linearRead (const float* ring, int mask, float position) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableUnit)
};
