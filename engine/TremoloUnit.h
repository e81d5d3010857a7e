#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

/**
    The second effect of the chain: an amplitude tremolo whose oscillator blends from a
    sine to a soft-edged square. The right channel can run up to half a cycle ahead of the
    left, and in harmonic mode the signal is split at 650 Hz and the two bands are
    modulated in opposite phase.

    The processor writes the smoothed inputs once per block (and, in tempo sync with a
    playing host, the oscillator phase) before calling process. All arithmetic is float.

    Threads: audio thread only; prepare while no block is processed.
*/
class TremoloUnit
{
public:
    TremoloUnit() = default;

    /** Sets the sample rate (Hz) and the ramp lengths, snaps every smoothed input to its
        target, clears the crossover and restarts the oscillator at phase 0. */
    void prepare (double sampleRate) noexcept;

    /** Processes channel 0 and, if present, channel 1 of the buffer in place. While the
        tremolo is off and its fade has ended the audio is untouched and the oscillator
        still advances by the block's length. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Sample rate in Hz, set by prepare. */
    float rate = 48000.0f;
    /** Oscillator phase in cycles, 0 <= phase < 1; runs freely, or is written by the
        processor at the start of a block when locked to a playing host. */
    float lfoPhase = 0.0f;
    /** Pole of the crossover's one-pole low-passes, set by prepare. */
    float crossoverCoef = 0.0f;
    /** Crossover states: channel 0 first and second pole, then channel 1's. */
    std::array<float, 4> crossState {};

    // Inputs written by the processor once per block.
    juce::SmoothedValue<float> smoothRate;       // oscillator rate, Hz
    juce::SmoothedValue<float> smoothDepth;      // 0 .. 1
    juce::SmoothedValue<float> smoothShape;      // 0 sine .. 1 square
    juce::SmoothedValue<float> smoothOn;         // 0 off .. 1 on
    juce::SmoothedValue<float> smoothStereo;     // right channel's phase lead, 1 = half a cycle
    juce::SmoothedValue<float> smoothHarmonic;   // 0 plain .. 1 two-band

private:
    static constexpr int maxChunkLength = 256;
    using Samples = std::array<float, maxChunkLength>;

    /** Per-sample values of the chunk in progress, handed from stage to stage. */
    struct Chunk
    {
        Samples shape {}, depth {}, harmonic {}, sineLeft {}, sineRight {}, lfoLeft {}, lfoRight {};
    };

    /** What the oscillator stage found over a chunk. */
    struct ChunkSines
    {
        bool allSine = true;        // the shape stood at the sine throughout
        bool rightIsLeft = true;    // no stereo offset throughout
    };

    /** The first stage of a chunk: the smoothed inputs (depth as on x depth) and the sine of
        each channel's phase, into chunk; advances the phase. */
    ChunkSines runOscillator (int count) noexcept;

    /** The second stage, per channel: the oscillator values from the sines and the shape, a
        sine of amplitude 0.5 at shape 0 and the soft-edged square at 1. */
    void shapeOscillator (const Samples& sine, Samples& lfo, int count, bool allSine) noexcept;

    /** The last stage: the crossover and the gains on count samples of each channel present. */
    void applyGains (float* left, float* right, int count) noexcept;

    /** One output sample of one channel for oscillator value lfo, running that channel's
        crossover poles; effective depth g (on x depth), harmonic blend hm. */
    float processSample (float x, float lfo, float& firstPole, float& secondPole,
                         float g, float hm) const noexcept;

    Chunk chunk;
};
