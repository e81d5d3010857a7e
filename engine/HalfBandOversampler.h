#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

/**
    A 4x up/down sampler of two 2x half-band FIR stages, sample for sample the same as the
    framework's juce::dsp::Oversampling with two stages of filterHalfBandFIREquiripple at
    maximum quality and integer latency, at a fraction of its cost.

    It takes the framework's own filter design at those settings and runs it in polyphase
    form: of each symmetric half-band filter only the distinct non-zero side taps are
    multiplied (once per mirrored pair of inputs) and the centre tap is a plain delay. The
    history of each filter is a linear run of past inputs in front of the block, moved once
    per block instead of shifting per sample, and four consecutive outputs are computed per
    vector, each lane with exactly the framework's sequence of float operations. The
    fractional delay that rounds the latency up to a whole number of samples is the
    framework's Thiran allpass with the framework's delay formula.

    Threads: prepare allocates and runs while no block is processed; the rest is audio-thread
    safe (no allocation, no locks).
*/
class HalfBandOversampler
{
public:
    HalfBandOversampler() = default;

    /** Designs the filters and sizes every buffer for up to numChannels channels of at most
        maxBlockSize host samples, then clears the state. Allocates. */
    void prepare (size_t numChannels, size_t maxBlockSize);

    /** Clears every filter's history and the fractional delay; keeps the filters. */
    void reset() noexcept;

    /** False until prepare has run; an unprepared sampler yields no samples. */
    bool isPrepared() const noexcept                  { return prepared; }

    /** The total latency in host samples, a whole number (61 at these settings); 0 before prepare. */
    float getLatencyInSamples() const noexcept        { return prepared ? latency : 0.0f; }

    static constexpr size_t factor = 4;

    /** Up-samples the block (at most the prepared channels and block size) and returns a
        view of the 4x signal, valid until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Down-samples the 4x signal of the last processSamplesUp (as modified since) into
        the block, which must have the same channels and length as the block up-sampled. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    /** One direction of one 2x stage: a symmetric half-band FIR of 2 halfOrder + 1 taps. */
    struct HalfBand
    {
        /** Takes the taps of the framework's design; only the even ones off centre are non-zero. */
        void setTaps (const float* taps, size_t numTaps);

        std::vector<float> sideTaps;    // tap 2j for j = 0 .. (halfOrder - 1) / 2
        float centreTap = 0.0f;         // tap halfOrder
        size_t halfOrder = 0;
    };

    /** One 2x stage's filters and per-channel histories. */
    struct Stage
    {
        void prepare (size_t numChannels, size_t maxInputSamples, float transitionUp, float stopbandUp,
                      float transitionDown, float stopbandDown);
        void reset() noexcept;

        /** 2n output samples per channel from n input samples. */
        void up (const float* input, size_t n, size_t channel) noexcept;
        /** n output samples from the 2n samples of `input`. */
        void down (const float* input, float* output, size_t n, size_t channel) noexcept;

        HalfBand upFilter, downFilter;
        size_t oddDelay = 0;                            // the down filter's centre-tap delay, in samples
        float latency = 0.0f;                           // in samples at this stage's output rate
        std::vector<std::vector<float>> upHistory;      // per channel: halfOrder past inputs, then the block
        std::vector<std::vector<float>> evenHistory;    // per channel, the down filter's even inputs
        std::vector<std::vector<float>> oddHistory;     // per channel, its odd inputs (centre tap)
        std::vector<std::vector<float>> output;         // per channel, the up-sampled block
    };

    /** The fractional delay on one channel, or on two side by side (right may be null). */
    void applyFractionalDelay (float* left, float* right, size_t n, size_t firstChannel) noexcept;

    Stage first, second;
    std::vector<float*> oversampledChannels;

    // The fractional delay: a first-order Thiran allpass, one state pair per channel.
    float thiranAlpha = 0.0f;
    bool useFractionalDelay = false;
    std::vector<float> thiranPreviousInput, thiranPreviousOutput;

    float latency = 0.0f;
    size_t preparedChannels = 0, preparedBlockSize = 0;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfBandOversampler)
};
