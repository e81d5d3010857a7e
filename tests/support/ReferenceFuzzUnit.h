/*
 * Upsamples a block, runs it through two clipping paths with shared filters before and after them,
 * and brings it back down. prepare must run before process, which otherwise returns without
 * touching the audio. process turns each start and end value into a ramp over the whole block,
 * then sends pieces no longer than the prepared size through processOversampled. Filter and
 * envelope memory lives in one Channel per audio channel and carries on between pieces and blocks,
 * while the hiss generator is shared by both channels.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>

/**
    The fuzz as it was before it was rewritten for speed, kept as the oracle the rewrite must
    match: the framework's oversampler, one channel after the other, every stage per sample,
    the framework's biquads and std::tanh. FuzzUnit must give these bits when built with
    std::tanh and stay within -100 dBFS of them otherwise. Same interface as FuzzUnit.
*/
class ReferenceFuzzUnit
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        preparedChannels = juce::jmax ((size_t) 1, (size_t) spec.numChannels);
        preparedBlockSize = juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize);
        /* The 2 is an exponent, so the rate rises by 2 * 2 = 4; the factors of 4 in this class
           depend on it. */
        oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            preparedChannels, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversampler->initProcessing (preparedBlockSize);
        oversampledRate = 4.0 * spec.sampleRate;

        for (auto& channel : channels)
            channel.prepare (oversampledRate);

        oversampler->reset();
    }

    /* prepare leaves the generator alone, so a seed set before it still holds. */
    void seedHiss (juce::int64 seed) noexcept    { noise.setSeed (seed); }

    void process (juce::dsp::AudioBlock<float> block, float driveStart, float driveEnd, float typeStart, float typeEnd,
                  float blendStart, float blendEnd, float toneStart, float toneEnd, float octaveStart, float octaveEnd) noexcept
    {
        const bool skipped = blendStart <= 0.0f && blendEnd <= 0.0f;

        if (skipped && lastBlend > 0.0f)
            for (auto& channel : channels)
                channel.clearState();

        /* A skipped block stores 0 here, so a run of skipped blocks clears the channels at most
           once. */
        lastBlend = skipped ? 0.0f : blendEnd;

        const auto numChannels = juce::jmin (block.getNumChannels(), preparedChannels, (size_t) 2);
        const auto numSamples = block.getNumSamples();

        /* This also guards the code below: a zero length would divide by zero in step, and an
           unprepared block size of 0 would never advance the loop. */
        if (oversampler == nullptr || numChannels == 0 || numSamples == 0)
            return;

        /* For 512 samples there are 2048 steps, so the ramp ends at 2047/2048 and the end value
           itself is left for the next block to start from. */
        const float step = 1.0f / (float) (numSamples * 4);
        const Ramps ramps { driveStart, driveEnd - driveStart, typeStart, typeEnd - typeStart, blendStart, blendEnd - blendStart,
                            toneStart, toneEnd - toneStart, octaveStart, octaveEnd - octaveStart };
        auto active = block.getSubsetChannelBlock (0, numChannels);

        /* The oversampler's buffers hold preparedBlockSize samples. With 512 prepared, a block of
           1200 is handled as 512, 512 and 176. */
        for (size_t start = 0; start < numSamples; start += preparedBlockSize)
        {
            auto piece = active.getSubBlock (start, juce::jmin (preparedBlockSize, numSamples - start));
            auto oversampled = oversampler->processSamplesUp (piece);

            /* Even a skipped block goes up and down through the oversampler, so its delay and
               filter history stay continuous when the blend comes and goes. */
            if (! skipped)
                processOversampled (oversampled, numChannels, start * 4, step, ramps);

            oversampler->processSamplesDown (piece);
        }
    }

private:
    struct Channel
    {
        void prepare (double rate)
        {
            const auto r = (float) rate;
            /* One-pole coefficients for time constants of 15 ms rising and 400 ms falling. */
            attack1 = attack2 = attack3 = 1.0f - std::exp (-1.0f / (r * 0.015f));
            release1 = release2 = release3 = 1.0f - std::exp (-1.0f / (r * 0.4f));
            /* The time constant of about 0.354 ms puts this high-pass corner near 450 Hz. */
            couplingCoef = 0.00035367766f / (1.0f / r + 0.00035367766f);
            dcCoef = 1.0f - (float) (50.26548245743669 / rate);
            using Coefficients = juce::dsp::IIR::Coefficients<float>;
            presenceFilter.coefficients = Coefficients::makePeakFilter (rate, 2300.0f, 1.1f, std::pow (10.0f, 0.15f));
            inputHighPass.coefficients = Coefficients::makeHighPass (rate, 120.0f, 1.0f / juce::MathConstants<float>::sqrt2);
            clearState();
        }

        void clearState() noexcept
        {
            env1 = env2 = env3 = couplingIn = couplingOut = dcIn = dcOut = toneS1 = toneS2 = octaveEnv = 0.0f;
            presenceFilter.reset();
            inputHighPass.reset();
        }

        float kPos1 = 1.8f, kNeg1 = 2.6f, env1 = 0.0f, attack1 = 0.0f, release1 = 0.0f;
        float kPos2 = 1.4f, kNeg2 = 2.2f, env2 = 0.0f, attack2 = 0.0f, release2 = 0.0f;
        float kPos3 = 1.1f, kNeg3 = 1.9f, env3 = 0.0f, attack3 = 0.0f, release3 = 0.0f;
        float couplingCoef = 0.99f, couplingIn = 0.0f, couplingOut = 0.0f, biasA = 0.04f, biasB = -0.02f;
        float dcCoef = 0.999f, dcIn = 0.0f, dcOut = 0.0f;
        juce::dsp::IIR::Filter<float> presenceFilter;
        float toneS1 = 0.0f, toneS2 = 0.0f, octaveEnv = 0.0f;
        juce::dsp::IIR::Filter<float> inputHighPass;
    };

    /* Filled by position in process, so the order of the fields must match the initialiser there. */
    struct Ramps
    {
        float drive, driveDelta, type, typeDelta, blend, blendDelta, tone, toneDelta, octave, octaveDelta;
    };

    /* The envelope lowers the gain and shifts the bias downwards, and each polarity has its own
       hardness. With env settled at 1, kPos 1.8 and kNeg 2.6, v = 1 gives u = 0.82 and about 0.50
       out, while v = -1 gives u = -1.03 and about -0.38. Dividing by k keeps the slope at 1 for
       small signals. */
    static float germaniumStage (float v, float& env, float attack, float release, float kPos, float kNeg) noexcept
    {
        const auto level = std::abs (v);
        env = env + (level - env) * (level > env ? attack : release);
        const auto u = (1.0f - env * 0.3f * 0.25f) * v + (-env) * 0.3f * 0.35f;
        const auto k = u >= 0.0f ? kPos : kNeg;
        return std::tanh (k * u) / k;
    }

    /* The curve peaks at v = 1.5 with 1.5 - 0.5 = 1 and bends back beyond it, so callers limit v
       to -1.5 .. 1.5 first. */
    static float cubicClip (float v) noexcept    { return v - 0.14814815f * (v * v * v); }

    void processOversampled (juce::dsp::AudioBlock<float>& oversampled, size_t numChannels,
                             size_t firstIndex, float step, const Ramps& ramps) noexcept
    {
        const auto rateF = (float) oversampledRate;
        const float ceiling = 0.45f * rateF, w = 3.1415927f / rateF;
        const float envCoef = std::exp (-251.32742f / rateF);
        constexpr float sqrt2 = juce::MathConstants<float>::sqrt2;

        const auto toneCoefficientsAt = [&] (size_t index, float& K, float& h)
        {
            /* The cutoff rises exponentially: tone 0 gives 1500 Hz, 0.5 about 5500 Hz and 1 about
               20167 Hz. The ceiling keeps tan away from its pole at half the rate. */
            const auto tone = ramps.tone + ramps.toneDelta * ((float) index * step);
            K = std::tan (juce::jmin (ceiling, 1500.0f * std::pow (13.444667f, tone)) * w);
            h = 1.0f / (K * sqrt2 + 1.0f + K * K);
        };

        for (size_t c = 0; c < juce::jmin (numChannels, oversampled.getNumChannels(), (size_t) 2); ++c)
        {
            auto& ch = channels[c];
            auto* samples = oversampled.getChannelPointer (c);
            float K = 0.0f, h = 0.0f;
            /* A piece may begin between two updates. With 30 samples prepared, the second piece
               starts at index 120 and takes the coefficients of index 112, just as an unsplit
               block would. */
            toneCoefficientsAt (firstIndex - firstIndex % 16, K, h);

            for (size_t j = 0; j < oversampled.getNumSamples(); ++j)
            {
                const auto index = firstIndex + j;

                if (index % 16 == 0)
                    toneCoefficientsAt (index, K, h);

                const auto f = (float) index * step;
                const auto drive = ramps.drive + ramps.driveDelta * f;
                const auto type = ramps.type + ramps.typeDelta * f;
                const auto blend = ramps.blend + ramps.blendDelta * f;
                const auto octave = ramps.octave + ramps.octaveDelta * f;

                const auto x = samples[j];
                auto o = ch.inputHighPass.processSample (x);
                const auto a = std::abs (o);
                /* Follows the mean of the rectified signal. Subtracting it below removes the
                   offset that rectifying adds and leaves the doubled frequency. */
                ch.octaveEnv = (ch.octaveEnv - a) * envCoef + a;

                if (octave > 0.0f)
                    o = o + ((a - ch.octaveEnv) * 1.6f - o) * octave;

                float germanium = 0.0f, silicon = 0.0f;

                if (type < 1.0f)
                {
                    const auto v = (drive * 6.0f * drive + 0.3f) * o;
                    const auto y1 = germaniumStage (v, ch.env1, ch.attack1, ch.release1, ch.kPos1, ch.kNeg1) * 2.2f;
                    const auto y2 = germaniumStage (y1, ch.env2, ch.attack2, ch.release2, ch.kPos2, ch.kNeg2) * 2.8f;
                    const auto y3 = germaniumStage (y2, ch.env3, ch.attack3, ch.release3, ch.kPos3, ch.kNeg3);
                    /* One random number is drawn per sample, with channel 0's whole piece before
                       channel 1's, and none once type reaches 1. The same seed repeats the hiss
                       only if that order is kept. */
                    germanium = y3 + (2.0f * noise.nextFloat() - 1.0f) * 0.3f * 0.0015f;
                }

                if (type > 0.0f)
                {
                    /* Needs the previous input and output, so both are stored only after hp is
                       computed. */
                    const auto hp = (o + ch.couplingOut - ch.couplingIn) * ch.couplingCoef;
                    ch.couplingIn = o;
                    ch.couplingOut = hp;
                    /* The gain is 0.6 at drive 0, 4.6 at 0.5 and 16.6 at 1. The bias makes the two
                       polarities clip at different levels. */
                    auto v = juce::jlimit (-1.5f, 1.5f, (drive * 16.0f * drive + 0.6f) * hp + ch.biasA);
                    v = juce::jlimit (-1.5f, 1.5f, cubicClip (v) * 5.0f + ch.biasB);
                    silicon = cubicClip (v) * 0.62f;
                }

                const auto m = germanium + (silicon - germanium) * type;
                /* Blocks the constant offset left by the uneven clipping of both paths. */
                const auto y = m - ch.dcIn + ch.dcCoef * ch.dcOut;
                ch.dcIn = m;
                ch.dcOut = y;
                const auto p = ch.presenceFilter.processSample (y);

                /* A state-variable low-pass step: toneHigh is solved from the old states, and each
                   state is then updated after its last use. */
                const auto toneHigh = (p - (K + sqrt2) * ch.toneS1 - ch.toneS2) * h;
                const auto toneV = toneHigh * K;
                const auto bp = toneV + ch.toneS1;
                ch.toneS1 = bp + toneV;
                const auto lp = bp * K + ch.toneS2;
                ch.toneS2 = bp * K + lp;

                /* The dry part is the upsampled input, so it has the same oversampling delay as
                   the wet part. Blend 0 returns x unchanged. */
                samples[j] = x + (lp * 0.32f - x) * blend;
            }
        }
    }

    double oversampledRate = 176400.0;
    float lastBlend = 0.0f;
    std::array<Channel, 2> channels;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::Random noise;
    size_t preparedBlockSize = 0, preparedChannels = 0;
};
