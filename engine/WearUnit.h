#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/**
    Record wear, driven by one amount w from 0 to 1: a slow wow and a noisy flutter of the
    playback position, a high-frequency roll-off that closes and a low cut that rises as w
    grows, and the surface noise of a worn record (pops, crackle and hiss).

    At w = 0, once the ramp has settled, the audio passes unchanged; the modulation lines and
    the roll-off keep following the input meanwhile, so raising w later starts without a gap.
    The noise generator has a fixed seed and the draws per sample happen in a fixed order
    whatever the channel count, so every instance produces the same noise.

    The processor sets wearAmount once per block before process. All arithmetic is float.

    Threads: audio thread only; prepare while no block is processed.
*/
class WearUnit
{
public:
    WearUnit() = default;

    /** Sizes and clears the modulation lines for the sample rate (Hz), computes the
        rate-dependent coefficients, gives wearAmount its 0.05 s ramp and snaps it to its
        target, and clears every filter. Leaves the wow phase and the generator as they are.
        Allocates; call only while audio is stopped. */
    void prepare (double sampleRate);

    /** Processes the first min (channel count, 2) channels of the buffer in place. A call
        before prepare passes the audio unchanged. Never allocates. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The wear amount w, 0 .. 1; written by the processor once per block. */
    juce::SmoothedValue<float> wearAmount;

private:
    static constexpr int maxChannels = 2;

    /** What the wear amount reached at the block's end sets for the whole block. */
    struct BlockSettings
    {
        float rollOffCoeff = 0.0f, lowCutCoeff = 0.0f, wowIncrement = 0.0f, hissGain = 0.0f;
        float popProbability = 0.0f, wowDepth = 0.0f, flutterDepth = 0.0f;
        float crackleProbability = 0.0f, crackleSize = 0.0f;
    };

    /** The first stage of a chunk: the modulation delay, the clicks and the hiss of each of
        its samples, into chunk. */
    void computeModulationAndNoise (int count, const BlockSettings& settings) noexcept;

    /** The second stage: count samples of the block from start through the lines and the
        filters, in place, with the clicks and hiss added. */
    void runLines (float* const* outputs, int start, int count, int numChannels, const BlockSettings& settings) noexcept;

    /** Passes the block unchanged while keeping the lines and the roll-off on the input. */
    void followInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** Clears filters and lines when a non-finite sample got into them, so one bad input
        sample cannot silence the unit with NaN for good. */
    void recoverFromNonFiniteState() noexcept;

    float sampleRate = 48000.0f;
    /** Samples per modulation line: 10 ms plus a margin for the interpolation. */
    int lineLength = 1;
    /** Shared by both lines, 0 .. lineLength - 1. */
    int writePos = 0;
    /** Modulation lines, left and right; sized by prepare only. */
    std::array<std::vector<float>, maxChannels> lines;

    /** Per channel: the two roll-off low-pass stages and the low-cut stage. */
    struct FilterState
    {
        float rollOffA = 0.0f, rollOffB = 0.0f, lowCut = 0.0f;
    };
    std::array<FilterState, maxChannels> filters;

    /** Wow oscillator phase in cycles, 0 .. 1. */
    float wowPhase = 0.0f;
    /** Flutter: white noise through a 6 Hz low-pass. */
    float flutterState = 0.0f;
    float flutterCoeff = 0.0f;
    /** Brings the low-passed noise back to roughly unit range before it is limited. */
    float flutterNormaliser = 1.0f;
    /** Pole of the click filter that gives each pop and crackle its short tail (1500 Hz). */
    float clickCoeff = 0.0f;
    /** Pole of the hiss low-pass (6000 Hz). */
    float hissCoeff = 0.0f;
    std::array<float, maxChannels> clickState {};
    std::array<float, maxChannels> lastImpulse {};
    std::array<float, maxChannels> hissState {};

    /** Samples per chunk, and what the first stage hands the second for each of them. */
    static constexpr int maxChunkLength = 256;

    struct Chunk
    {
        std::array<float, maxChunkLength> delay {};
        std::array<std::array<float, maxChunkLength>, maxChannels> click {}, hiss {};
    };
    Chunk chunk;

    /** The unit's own generator; seeded once and never reseeded, so every new instance
        produces the same wow, flutter and surface noise. */
    juce::Random random { 45 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WearUnit)
};
