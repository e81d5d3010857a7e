#pragma once

#include "DspHelpers.h"
#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <vector>

/**
    The first effect of the chain: a fuzz that runs at four times the host rate.

    It crossfades between a germanium circuit (three envelope-biased soft clippers and a
    faint hiss) and a silicon circuit (a coupling high-pass and two hard-limited cubic
    clippers), can add an octave-up component from the rectified signal, colours the result
    with a presence peak and a tone low-pass and blends it with the clean signal.

    The processor advances its smoothed controls once per block and hands the unit each
    control's start and end value; the unit ramps them linearly across the oversampled block.

    The oversampled block runs stage by stage (input filter, each clipper, the hiss, the
    colour filters) with left and right in the lanes of one vector, so only the true
    recursions run sample by sample and the clippers' tanh runs over whole vectors.

    Threads: everything runs on the audio thread; prepare only while no block is processed.
*/
class FuzzUnit
{
public:
    /** Per-channel circuit state. The curve constants and biases never change. */
    struct Channel
    {
        /** Sets the coefficients for the oversampled rate (Hz) and clears the followers,
            the couplings, the DC blocker and both filters. */
        void prepare (double oversampledRate);

        /** Zeroes every signal state, including both filters', keeping the coefficients. */
        void clearState() noexcept;

        float kPos1 = 1.8f, kNeg1 = 2.6f;
        float env1 = 0.0f;
        float attack1 = 0.0f, release1 = 0.0f;
        float kPos2 = 1.4f, kNeg2 = 2.2f;
        float env2 = 0.0f;
        float attack2 = 0.0f, release2 = 0.0f;
        float kPos3 = 1.1f, kNeg3 = 1.9f;
        float env3 = 0.0f;
        float attack3 = 0.0f, release3 = 0.0f;
        float couplingCoef = 0.99f;
        float couplingIn = 0.0f, couplingOut = 0.0f;
        float biasA = 0.04f;
        float biasB = -0.02f;
        float dcCoef = 0.999f;
        float dcIn = 0.0f, dcOut = 0.0f;
        DspHelpers::Biquad presenceFilter;          // peak filter
        float toneS1 = 0.0f, toneS2 = 0.0f;
        float octaveEnv = 0.0f;
        DspHelpers::Biquad inputHighPass;           // second-order high-pass
    };

    FuzzUnit() = default;

    /** Builds a fresh 4x oversampler for the given maximum block size and channel count,
        sizes the work buffers, sets the coefficients for four times the given rate and
        clears all state. Allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The oversampler's latency in host samples (a whole number); 0 before prepare. */
    int getLatencySamples() const noexcept;

    /** Clears the oversampler and every channel's signal state. Keeps the coefficients,
        the last blend and the hiss generator. */
    void reset() noexcept;

    /** Processes the first (at most two) channels of the block in place. Each control is
        given by its value at the block's start and end: drive, blend and tone 0..1, type
        0 (germanium) .. 1 (silicon), octave 0 (off) .. 1 (on). Blocks longer than the
        prepared size are processed in prepared-size pieces with the ramps running on
        continuously, so the result does not depend on how a stream is cut into blocks. */
    void process (juce::dsp::AudioBlock<float> block,
                  float driveStart, float driveEnd,
                  float typeStart, float typeEnd,
                  float blendStart, float blendEnd,
                  float toneStart, float toneEnd,
                  float octaveStart, float octaveEnd) noexcept;

    /** Read-only view of a channel's state (0 or 1), for diagnostics and tests. */
    const Channel& getChannel (size_t index) const noexcept  { return channels[index]; }

    /** The blend at the end of the last processed block; 0 after a skipped one. */
    float getLastBlend() const noexcept                       { return lastBlend; }

    /** Restarts the germanium hiss generator from the given seed. Each instance otherwise
        starts from a random seed; tests seed it so that a render repeats sample for sample
        and can be compared with a stored one. Audio thread, or while no block is processed. */
    void seedHiss (juce::int64 seed) noexcept                 { noise.setSeed (seed); }

private:
    /** The controls of one host call, as start values and deltas over its whole length. */
    struct Ramps
    {
        float drive, driveDelta, type, typeDelta, blend, blendDelta, tone, toneDelta, octave, octaveDelta;
    };

    using Float4 = DspHelpers::Float4;
    struct EnvelopeFollower;

    /** Per-block work space, sized by prepare. Stereo signals are interleaved (left, right
        per oversampled sample); controls hold one value per oversampled sample. */
    struct Workspace
    {
        void prepare (size_t maxOversampled);

        std::vector<float> dry, circuit, germanium, envelope, silicon;
        std::vector<float> germaniumGain, siliconGain, type, blend, octave;
        std::vector<juce::uint32> draws;    // the random draws of both channels' hiss, in order
        std::vector<float> hiss;            // their hiss values
    };

    /** Oversampled samples begin .. end - 1 of a block; empty by default. */
    struct Range
    {
        size_t begin = 0, end = 0;
        size_t length() const noexcept    { return end - begin; }
    };

    void processOversampled (juce::dsp::AudioBlock<float>& oversampled, size_t numChannels,
                             size_t firstIndex, float step, const Ramps& ramps) noexcept;

    // The stages of processOversampled, in signal order, each over the n samples of the block.
    void computeControls (size_t n, size_t firstIndex, float step, const Ramps& ramps) noexcept;
    void runInputStage (size_t n, bool stereo) noexcept;
    void runGermanium (size_t n, size_t numChannels) noexcept;
    void followGermaniumEnvelopes (std::array<EnvelopeFollower, 3>& followers, const std::array<Range, 3>& ranges) noexcept;
    void clipGermaniumStage (size_t stage, Range range, float gain) noexcept;
    void addHiss (size_t n, size_t numChannels) noexcept;
    void runSilicon (size_t n, bool stereo) noexcept;
    void mixCircuits (size_t n, bool germaniumRan, bool siliconRan) noexcept;
    void runColourStage (size_t n, size_t firstIndex, float step, const Ramps& ramps, bool stereo) noexcept;

    void clearChannels() noexcept;

    double oversampledRate = 176400.0;
    float lastBlend = 0.0f;
    std::array<Channel, 2> channels;
    HalfBandOversampler oversampler;
    juce::Random noise;
    Workspace work;

    // What the oversampler was built for: it must never be handed a longer block or more
    // channels than these. Set by prepare.
    size_t preparedBlockSize = 0;
    size_t preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FuzzUnit)
};
