#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>

// The fuzz as it was before it was rewritten for speed: the framework's oversampler, one
// channel after the other, every stage per sample, std::tanh. The rewritten unit must give
// the same bits when built with std::tanh and stay within -100 dBFS of it otherwise.

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>

class ReferenceFuzzUnit
{
public:
    /** Per-channel circuit state. The curve constants and biases never change. */
    struct Channel
    {
        /** Sets the coefficients for the oversampled rate (Hz) and clears the followers,
            the couplings and the DC blocker. Allocates the filters' state. */
        void prepare (double oversampledRate);

        /** Zeroes every signal state, including both filters', keeping the coefficients.
            Does not allocate once prepared. */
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
        juce::dsp::IIR::Filter<float> presenceFilter;
        float toneS1 = 0.0f, toneS2 = 0.0f;
        float octaveEnv = 0.0f;
        juce::dsp::IIR::Filter<float> inputHighPass;
    };

    ReferenceFuzzUnit() = default;

    /** Builds a fresh 4x oversampler for the given maximum block size and channel count,
        sets the coefficients for four times the given rate and clears all state. Allocates. */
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

    void processOversampled (juce::dsp::AudioBlock<float>& oversampled, size_t numChannels,
                             size_t firstIndex, float step, const Ramps& ramps) noexcept;
    void clearChannels() noexcept;

    double oversampledRate = 176400.0;
    float lastBlend = 0.0f;
    std::array<Channel, 2> channels;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::Random noise;

    // What the oversampler was built for: it must never be handed a longer block or more
    // channels than these. Set by prepare.
    size_t preparedBlockSize = 0;
    size_t preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceFuzzUnit)
};


namespace referenceFuzzDetail
{
    constexpr size_t oversamplingStages = 2;        // two 2x stages: 4x in all
    constexpr size_t oversamplingFactor = 4;
    constexpr size_t toneUpdateInterval = 16;       // oversampled samples per tone coefficient update

    /** One germanium stage: a soft clipper whose bias and gain follow the envelope of its
        input, with a different knee for each polarity. Returns tanh (k u) / k. */
    inline float germaniumStage (float v, float& env, float attack, float release,
                                 float kPos, float kNeg) noexcept
    {
        const auto level = std::abs (v);
        env = env + (level - env) * (level > env ? attack : release);
        const auto u = (1.0f - env * 0.3f * 0.25f) * v + (-env) * 0.3f * 0.35f;
        const auto k = u >= 0.0f ? kPos : kNeg;
        return std::tanh (k * u) / k;
    }

    /** The cubic v - 4/27 v^3, which reaches exactly 1 at v = 1.5. */
    inline float cubicClip (float v) noexcept
    {
        return v - 0.14814815f * (v * v * v);
    }
}

//==============================================================================
inline void ReferenceFuzzUnit::Channel::prepare (double oversampledRateHz)
{
    const auto r = (float) oversampledRateHz;

    attack1 = attack2 = attack3 = 1.0f - std::exp (-1.0f / (r * 0.015f));
    release1 = release2 = release3 = 1.0f - std::exp (-1.0f / (r * 0.4f));

    env1 = env2 = env3 = 0.0f;
    couplingIn = couplingOut = 0.0f;
    dcIn = dcOut = 0.0f;

    couplingCoef = 0.00035367766f / (1.0f / r + 0.00035367766f);       // RC high-pass at 450 Hz
    dcCoef = 1.0f - (float) (50.26548245743669 / oversampledRateHz);  // 8 Hz DC blocker

    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    presenceFilter.coefficients = Coefficients::makePeakFilter (oversampledRateHz, 2300.0f, 1.1f,
                                                                std::pow (10.0f, 0.15f));
    inputHighPass.coefficients = Coefficients::makeHighPass (oversampledRateHz, 120.0f,
                                                             1.0f / juce::MathConstants<float>::sqrt2);

    // Sizes the filters' state for the new order here, so the audio thread never has to.
    presenceFilter.reset();
    inputHighPass.reset();
}

inline void ReferenceFuzzUnit::Channel::clearState() noexcept
{
    env1 = env2 = env3 = 0.0f;
    couplingIn = couplingOut = 0.0f;
    dcIn = dcOut = 0.0f;
    toneS1 = toneS2 = 0.0f;
    octaveEnv = 0.0f;
    presenceFilter.reset();
    inputHighPass.reset();
}

//==============================================================================
inline void ReferenceFuzzUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    preparedChannels = juce::jmax ((size_t) 1, (size_t) spec.numChannels);
    preparedBlockSize = juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize);

    auto fresh = std::make_unique<juce::dsp::Oversampling<float>> (preparedChannels, referenceFuzzDetail::oversamplingStages,
                                                                   juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                                   true, true);
    fresh->initProcessing (preparedBlockSize);
    oversampler = std::move (fresh);

    oversampledRate = (double) referenceFuzzDetail::oversamplingFactor * spec.sampleRate;

    for (auto& channel : channels)
        channel.prepare (oversampledRate);

    reset();
}

inline int ReferenceFuzzUnit::getLatencySamples() const noexcept
{
    return oversampler != nullptr ? (int) oversampler->getLatencyInSamples() : 0;
}

inline void ReferenceFuzzUnit::reset() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();

    clearChannels();
}

inline void ReferenceFuzzUnit::clearChannels() noexcept
{
    for (auto& channel : channels)
        channel.clearState();
}

//==============================================================================
inline void ReferenceFuzzUnit::process (juce::dsp::AudioBlock<float> block,
                        float driveStart, float driveEnd,
                        float typeStart, float typeEnd,
                        float blendStart, float blendEnd,
                        float toneStart, float toneEnd,
                        float octaveStart, float octaveEnd) noexcept
{
    const bool skipped = blendStart <= 0.0f && blendEnd <= 0.0f;

    if (skipped)
    {
        // Entering the skipped state with an earlier blend still recorded happens only when
        // the blend was snapped to 0. The circuit state is cleared here, before anything is
        // up-sampled, and the oversampler is left alone: it holds the audio that is still on
        // its way through, so clearing it would drop the end of the previous block and,
        // done after the up-sampling, silence this one.
        if (lastBlend > 0.0f)
            clearChannels();

        lastBlend = 0.0f;
    }
    else
    {
        lastBlend = blendEnd;
    }

    const auto numChannels = juce::jmin (block.getNumChannels(), preparedChannels, (size_t) 2);
    const auto numSamples = block.getNumSamples();

    if (oversampler == nullptr || numChannels == 0 || numSamples == 0)
        return;

    auto active = block.getSubsetChannelBlock (0, numChannels);

    const auto totalOversampled = numSamples * referenceFuzzDetail::oversamplingFactor;
    const float step = 1.0f / (float) totalOversampled;

    const Ramps ramps { driveStart, driveEnd - driveStart,
                        typeStart, typeEnd - typeStart,
                        blendStart, blendEnd - blendStart,
                        toneStart, toneEnd - toneStart,
                        octaveStart, octaveEnd - octaveStart };

    // The oversampler only has room for the prepared block size, so a longer block goes
    // through in pieces; the ramps are indexed over the whole call so they run on unbroken.
    for (size_t start = 0; start < numSamples; start += preparedBlockSize)
    {
        auto piece = active.getSubBlock (start, juce::jmin (preparedBlockSize, numSamples - start));
        auto oversampled = oversampler->processSamplesUp (piece);

        if (! skipped)
            processOversampled (oversampled, numChannels, start * referenceFuzzDetail::oversamplingFactor, step, ramps);

        oversampler->processSamplesDown (piece);
    }
}

inline void ReferenceFuzzUnit::processOversampled (juce::dsp::AudioBlock<float>& oversampled, size_t numChannels,
                                   size_t firstIndex, float step, const Ramps& ramps) noexcept
{
    const auto numOversampled = oversampled.getNumSamples();
    const auto rateF = (float) oversampledRate;
    const float ceiling = 0.45f * rateF;
    const float w = 3.1415927f / rateF;
    const float envCoef = std::exp (-251.32742f / rateF);     // 40 Hz follower
    constexpr float sqrt2 = juce::MathConstants<float>::sqrt2;

    const auto toneCoefficientsAt = [&] (size_t index, float& K, float& h)
    {
        const auto f = (float) index * step;
        const auto tone = ramps.tone + ramps.toneDelta * f;
        const auto fc = 1500.0f * std::pow (13.444667f, tone);
        K = std::tan (juce::jmin (ceiling, fc) * w);
        h = 1.0f / (K * sqrt2 + 1.0f + K * K);
    };

    for (size_t c = 0; c < juce::jmin (numChannels, oversampled.getNumChannels(), (size_t) 2); ++c)
    {
        auto& ch = channels[c];
        auto* samples = oversampled.getChannelPointer (c);

        // A piece may start inside a group of 16; it then uses the coefficients of that group.
        float K = 0.0f, h = 0.0f;
        toneCoefficientsAt (firstIndex - firstIndex % referenceFuzzDetail::toneUpdateInterval, K, h);

        for (size_t j = 0; j < numOversampled; ++j)
        {
            const auto index = firstIndex + j;

            if (index % referenceFuzzDetail::toneUpdateInterval == 0)
                toneCoefficientsAt (index, K, h);

            const auto f = (float) index * step;
            const auto drive = ramps.drive + ramps.driveDelta * f;
            const auto type = ramps.type + ramps.typeDelta * f;
            const auto blend = ramps.blend + ramps.blendDelta * f;
            const auto octave = ramps.octave + ramps.octaveDelta * f;

            const auto x = samples[j];
            auto o = ch.inputHighPass.processSample (x);

            // The follower runs even while the octave is off, so switching it on starts settled.
            const auto a = std::abs (o);
            ch.octaveEnv = (ch.octaveEnv - a) * envCoef + a;

            if (octave > 0.0f)
                o = o + ((a - ch.octaveEnv) * 1.6f - o) * octave;

            float germanium = 0.0f;

            if (type < 1.0f)
            {
                const auto v = (drive * 6.0f * drive + 0.3f) * o;
                const auto y1 = referenceFuzzDetail::germaniumStage (v, ch.env1, ch.attack1, ch.release1, ch.kPos1, ch.kNeg1) * 2.2f;
                const auto y2 = referenceFuzzDetail::germaniumStage (y1, ch.env2, ch.attack2, ch.release2, ch.kPos2, ch.kNeg2) * 2.8f;
                const auto y3 = referenceFuzzDetail::germaniumStage (y2, ch.env3, ch.attack3, ch.release3, ch.kPos3, ch.kNeg3);
                const auto r = noise.nextFloat();
                germanium = y3 + (2.0f * r - 1.0f) * 0.3f * 0.0015f;
            }

            float silicon = 0.0f;

            if (type > 0.0f)
            {
                const auto hp = (o + ch.couplingOut - ch.couplingIn) * ch.couplingCoef;
                ch.couplingIn = o;
                ch.couplingOut = hp;

                auto v = juce::jlimit (-1.5f, 1.5f, (drive * 16.0f * drive + 0.6f) * hp + ch.biasA);
                v = juce::jlimit (-1.5f, 1.5f, referenceFuzzDetail::cubicClip (v) * 5.0f + ch.biasB);
                silicon = referenceFuzzDetail::cubicClip (v) * 0.62f;
            }

            const auto m = germanium + (silicon - germanium) * type;

            const auto y = m - ch.dcIn + ch.dcCoef * ch.dcOut;
            ch.dcIn = m;
            ch.dcOut = y;

            const auto p = ch.presenceFilter.processSample (y);

            // Tone low-pass in topology-preserving state-variable form, damping sqrt (2).
            const auto toneHigh = (p - (K + sqrt2) * ch.toneS1 - ch.toneS2) * h;
            const auto toneV = toneHigh * K;
            const auto bp = toneV + ch.toneS1;
            ch.toneS1 = bp + toneV;
            const auto lp = bp * K + ch.toneS2;
            ch.toneS2 = bp * K + lp;

            samples[j] = x + (lp * 0.32f - x) * blend;
        }
    }
}
