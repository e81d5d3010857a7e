#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/**
    The tape echo: a stereo pair of delay lines read through a gliding delay time that wow
    and flutter modulate, with a four-point cubic read. Each repeat is darkened (two low-pass
    stages at 2800 Hz), thinned (a high-pass at 160 Hz) and softly saturated on its way back
    into the lines. Three stereo modes: 0 Classic (the right echo 2.1 ms after the left),
    1 Wide (left 7 ms earlier, right 7 ms later) and 2 Ping-Pong (the repeats cross between
    the lines). Hold freezes the loop: no new input enters and the repeats circulate.

    The echoes are added to the signal in place; the dry signal passes at unity gain. The
    on switch only gates what enters the lines, so switching the echo off lets everything
    the lines hold die away, however far apart the repeats are: the unit goes idle only once
    nothing written into the lines for a whole line length has been audible. It then empties
    the lines, so that switching it on again never replays old audio, and passes the blocks
    unchanged.

    The flutter generator has a fixed seed and one draw per sample whatever the channel
    count, so every instance produces the same modulation.

    Threads: setParameters and process run on the audio thread inside the processor's block;
    prepare runs while audio is stopped.
*/
class EchoUnit
{
public:
    EchoUnit() = default;

    /** Sizes and clears both lines for the sample rate (Hz) to hold 2.5 s of delay plus the
        stereo offsets and the modulation, computes the rate-dependent coefficients, gives each
        smoothed value its ramp and snaps it to its target, and clears the filters. Leaves the
        wow phase, the generator, the delay and the energy as they are. Allocates. */
    void prepare (double sampleRate);

    /** Once per block, before process. timeMs is the delay in milliseconds (anything: values
        below one sample give one sample, longer than 2.5 s or infinite give 2.5 s, NaN gives
        one sample); repeats and mix 0 .. 1; stereoMode 0 .. 2 (see the class comment). With
        reset true (the first block after prepare) every value and the delay jump to the new
        setting instead of gliding. Never allocates. */
    void setParameters (bool on, float timeMs, float repeats, float mix, int stereoMode, bool hold, bool reset) noexcept;

    /** Adds the echo to the first min (channel count, 2) channels of the buffer in place.
        A call before prepare, or with no channels, leaves the buffer unchanged. Never allocates. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    static constexpr int maxChannels = 2;

    /** Per channel: the two low-pass stages and the high-pass stage of the feedback filter. */
    struct FilterState
    {
        float lowPassA = 0.0f, lowPassB = 0.0f, highPass = 0.0f;
    };

    /** Sums over a processed block: the echo's energy, the input (only to notice a
        non-finite sample) and the last sample that wrote something audible into a line. */
    struct BlockTotals
    {
        float energySum = 0.0f, inputSum = 0.0f;
        int lastAudibleWrite = -1;
    };

    /** The first stage of a chunk: the modulated delay (glide, wow and flutter) and the
        smoothed settings of each of its samples, into chunk. */
    void computeModulation (int count, int numChannels) noexcept;

    /** The second stage: count samples of the block from start through the lines, in place,
        span by span. */
    void runLines (float* const* channelData, int start, int count, int numChannels, BlockTotals& totals) noexcept;

    /** Reads and filters the echo of chunk samples first .. up to count into chunk, as long
        as none of them reads what an earlier one of them will write; returns how many (at
        least one). The delay is far longer than a chunk except at the shortest times. */
    int readSpan (float* const* channelData, int start, int first, int count, int numChannels) noexcept;

    /** The saturation of a span's echo, channel by channel, into chunk. */
    void saturateSpan (int first, int span, int numChannels) noexcept;

    /** Writes a span's repeats and input into the lines and its output into the block. */
    void writeSpan (float* const* channelData, int start, int first, int span, int numChannels, BlockTotals& totals) noexcept;

    /** Passes the block unchanged while the echo is off and silent; the ramps move on. The
        first idle block empties the lines of what quiet remains in them. */
    void skipIdleBlock (int numSamples) noexcept;

    /** The line's four-point cubic interpolation at readPoint (0 .. lineLength), the taps
        taken modulo the line. */
    float readCubic (const std::vector<float>& line, float readPoint) const noexcept;

    /** Zeroes both lines and the filters. */
    void clearLines() noexcept;

    /** Empties the lines and the filters after a block in which a non-finite sample came in
        or came out, so that one bad input sample cannot make every later repeat NaN. */
    void recoverFromNonFiniteState() noexcept;

    float sampleRate = 48000.0f;
    /** Samples per delay line; set by prepare. */
    int lineLength = 1;
    /** Shared by both lines, 0 .. lineLength - 1. */
    int writePos = 0;
    /** Left and right delay lines; sized by prepare only. */
    std::array<std::vector<float>, maxChannels> lines;
    std::array<FilterState, maxChannels> filters;

    /** Delay in samples that the current delay glides toward; set once per block. */
    float targetDelay = 0.0f;
    /** The delay heard now, in samples; moves every sample with a 0.22 s time constant. */
    float currentDelay = 0.0f;
    float glideCoeff = 0.0f;
    float highPassCoeff = 0.0f;
    float lowPassCoeff = 0.0f;

    /** Wow oscillator phase in cycles, 0 .. 1, and its step for a 0.7 Hz wow. */
    float wowPhase = 0.0f;
    float wowIncrement = 0.0f;
    /** Flutter: white noise through a 9 Hz low-pass, scaled back toward unit range. */
    float flutterState = 0.0f;
    float flutterCoeff = 0.0f;
    float flutterNormaliser = 1.0f;

    /** Mean square of the echo signal over the last processed block; a non-finite value
        shows that a NaN or infinity got into the loop. */
    float energy = 0.0f;

    /** How many of the latest samples written into the lines were inaudible, counted up to
        the line length: at the line length the lines hold nothing that could still be heard. */
    int quietWrites = 1;
    /** The lines have been written since they were last cleared. */
    bool linesWritten = false;

    /** Samples per chunk, and what the first stage hands the second for each of them. */
    static constexpr int maxChunkLength = 256;

    struct Chunk
    {
        std::array<float, maxChunkLength> delay {}, feedbackGain {}, inputGain {}, mix {}, pingPong {};
        std::array<std::array<float, maxChunkLength>, maxChannels> offsets {}, wet {}, dry {}, saturated {};
    };
    Chunk chunk;

    /** The unit's own generator; seeded once and never reseeded. */
    juce::Random random { 1962 };

    juce::SmoothedValue<float> feedback, mix, on, pingPong, offsetA, offsetB, hold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EchoUnit)
};
