#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/**
    A fixed delay of at least one sample. Every use is one step: read the sample written
    `length` steps earlier, store the new one in its place and move on.
*/
class DelayBuffer
{
public:
    DelayBuffer() = default;

    /** Allocates `numSamples` zeros (at least one) and rewinds; only while audio is stopped. */
    void setLength (int numSamples);

    /** Fills the samples with zeros and rewinds; never allocates. */
    void clear() noexcept;

    /** The sample written `length` steps ago, the one the next push replaces. */
    float read() const noexcept                 { return data[(size_t) writePos]; }

    /** Stores a sample in place of the one read and advances. */
    void push (float sample) noexcept
    {
        data[(size_t) writePos] = sample;
        if (++writePos >= length)
            writePos = 0;
    }

    /** The sample that the read `ahead` steps from now returns, for ahead below the length:
        a block no longer than the line knows all its reads before its first push. */
    float readAhead (int ahead) const noexcept     { return data[(size_t) wrap (writePos + ahead)]; }

    /** Stores what the push `ahead` steps from now would store; advance then moves on. */
    void writeAhead (int ahead, float sample) noexcept  { data[(size_t) wrap (writePos + ahead)] = sample; }

    /** Moves on by count steps (below the length) after their reads and writes. */
    void advance (int count) noexcept               { writePos = wrap (writePos + count); }

    /** read followed by push. */
    float process (float sample) noexcept
    {
        const auto delayed = read();
        push (sample);
        return delayed;
    }

    int getLength() const noexcept              { return length; }

    /** True when a sample in the line is above the level in magnitude (or not a number). */
    bool holdsAbove (float level) const noexcept;

private:
    int wrap (int position) const noexcept          { return position >= length ? position - length : position; }

    std::vector<float> data;
    /** Delay in samples, at least 1; data holds exactly this many once sized. */
    int length = 1;
    /** 0 .. length - 1. */
    int writePos = 0;
};

/**
    The chain's reverb: the input summed to mono and optionally delayed by 80 ms feeds a
    spring model (three dispersive tanks) or a plate model (four allpass diffusers into a
    four-line feedback delay network); while the type changes both run and are crossfaded.
    The stereo reverb is added to the block, so the dry signal always passes at unity gain.

    Switched off, the input fades out while the tails keep sounding, and processing stops
    only once nothing the networks hold could still be heard, however long the gap before
    it would come out (the spring's first reflection comes 33 ms after its input). The unit
    then empties its lines, so that switching it on again never replays an old tail, and
    the blocks pass untouched. A network that falls out of use keeps its old contents until
    it is needed again, and is then cleared so that it starts from silence.

    The processor writes the six smoothed inputs once per block before process. Signal
    arithmetic is float.

    Threads: audio thread only; prepare while no block is processed.
*/
class ReverbUnit
{
public:
    ReverbUnit() = default;

    /** Sizes and clears every line for the sample rate (Hz), computes the rate-dependent
        coefficients, sets the ramps and snaps every input to its target. Allocates; call
        only while audio is stopped. */
    void prepare (double sampleRate);

    /** Adds the reverb to channel 0 (left) and, when present, channel 1 (right) in place.
        A call before prepare passes the audio unchanged. Never allocates. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Silences both networks, their filters and the measured energy; leaves the inputs
        and the networks' idle flags alone. Never allocates. */
    void reset() noexcept;

    /** One dispersive spring tank: a delay whose recirculated signal passes a chain of
        allpasses, so high frequencies return later than low ones (the spring's chirp). Per
        sample the tank puts out its line's delayed sample y, passes y through the 36
        allpasses (out = in_prev - c in + c out_prev) and stores x + feedback tanh (out) in
        the line. Its line is never shorter than a chunk, so the unit runs a chunk of the
        three tanks stage by stage (see process). */
    struct SpringTank
    {
        static constexpr int numAllpasses = 36;

        /** Clears the line and the allpass memories. */
        void clear() noexcept;

        /** True when the line or an allpass memory holds a sample above the level. */
        bool holdsAbove (float level) const noexcept;

        DelayBuffer line;
        std::array<float, numAllpasses> apIn {};
        std::array<float, numAllpasses> apOut {};
        /** Allpass coefficient, from the sample rate so the chirp sounds alike at any rate. */
        float dispersion = 0.62f;
        /** Recirculation gain, from the decay once per block. */
        float feedback = 0.8f;
        float delaySeconds = 0.04f;
    };

    /** One plate diffuser (a Schroeder allpass). */
    struct Allpass
    {
        DelayBuffer line;
        float gain = 0.7f;
    };

private:
    static constexpr int numSprings = 3;
    static constexpr int numPlateLines = 4;

    /** Sets the spring output low-pass and the plate line damping from a tone of 0 .. 1. */
    void setTone (float tone) noexcept;

    void clearSpring() noexcept;
    void clearPlate() noexcept;

    // The stages of a chunk, in order. The first fills chunk.input, type and mix; the spring
    // and the plate fill chunk.wetA and wetB; the last adds them to the block and returns the
    // energy sum carried on.
    void feedNetworkInput (const float* left, const float* right, int count) noexcept;
    void runSpringWhereSelected (int count) noexcept;
    void runSpring (int first, int count) noexcept;
    void filterSpringOutput (int first, int count) noexcept;
    void runPlateWhereSelected (int count) noexcept;
    float addReverb (float* left, float* right, int count, float energy) noexcept;

    /** Replaces an input that is NaN or infinite, so it cannot poison the networks. */
    void sanitiseInputs() noexcept;

    /** True when a line, allpass memory or output filter of the pre-delay or of a network
        in use holds a sample above the level. */
    bool holdsAbove (float level) const noexcept;

    /** Passes the block unchanged while the reverb is off and rung out; the inputs move on.
        The first idle block empties the lines of what quiet remains in them. */
    void skipIdleBlock (int numSamples) noexcept;

    float sampleRate = 48000.0f;
    std::array<SpringTank, numSprings> springTanks;
    std::array<Allpass, 4> allpasses;
    /** The plate's feedback delay lines, their feedback gains (from the decay) and the
        memories of their damping low-passes. */
    std::array<DelayBuffer, numPlateLines> combLines;
    std::array<float, numPlateLines> combGains {};
    std::array<float, numPlateLines> combDamp {};
    DelayBuffer plateInputLine;
    DelayBuffer preDelayLine;

    float springToneCoeff = 0.0f;
    float springLowCutCoeff = 0.0f;
    float plateDampCoeff = 0.0f;
    float plateLowCutCoeff = 0.0f;

    // Output filter memories: spring tone low-pass and low cut, plate low cut; A left, B right.
    float springToneA = 0.0f, springLowA = 0.0f, springToneB = 0.0f, springLowB = 0.0f;
    float plateLowA = 0.0f, plateLowB = 0.0f;

    /** Mean square of the reverb over the last processed block; a non-finite value shows
        that a NaN or infinity got into the networks. */
    float lastEnergy = 0.0f;
    /** Measured at the end of each processed block: false only when the reverb is switched
        off, its fade has ended and nothing it holds could still be heard. */
    bool holdsSound = false;
    /** The lines have been written since they were last cleared. */
    bool linesWritten = false;
    /** A network not used in the last processed block holds a stale tail and is cleared
        before its next use. */
    bool springIdle = false;
    bool plateIdle = true;

    bool prepared = false;

    /** Samples per chunk: at most the shortest tank and the scratch below. */
    static constexpr int maxChunkLength = 256;
    int chunkLength = 1;

    /** Per-sample values of the chunk in progress, handed from stage to stage. */
    struct Chunk
    {
        std::array<float, maxChunkLength> input {}, type {}, mix {}, wetA {}, wetB {};
        /** Four floats per sample, tank i in lane i: first the tanks' outputs, then the same
            after the dispersion allpasses. */
        alignas (16) std::array<float, 4 * maxChunkLength> tankLanes {};
    };
    Chunk chunk;

public:
    // Inputs written by the processor once per block (declared after the state they drive).
    juce::SmoothedValue<float> decaySmooth;                 // 0 .. 1
    juce::SmoothedValue<float> mixSmooth;                   // 0 .. 1, level of the reverb added
    juce::SmoothedValue<float> onSmooth;                    // 0 off, 1 on
    juce::SmoothedValue<float> typeSmooth;                  // 0 spring, 1 plate
    juce::SmoothedValue<float> toneSmooth { 0.5f };         // 0 dark .. 1 bright
    juce::SmoothedValue<float> preDelaySmooth;              // 0 none, 1 80 ms

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbUnit)
};
