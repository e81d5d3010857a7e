/*
 * Renders a list of test signals through FuzzUnit and ReferenceFuzzUnit and compares the two
 * results sample by sample. makeCases pairs each input with a block size and a function giving the
 * control values at every block boundary; render plays one case through either unit type. Both
 * units get equal inputs, seeds, block cuts and control ramps, so a difference comes from the
 * processing itself.
 */
#include <gtest/gtest.h>
#include "engine/FuzzUnit.h"
#include "support/ReferenceFuzzUnit.h"
#include "support/Signals.h"

#include <cstring>
#include <functional>

// The fuzz runs stage by stage with both channels in vector lanes and its own oversampler;
// it must sound exactly like the straightforward per-sample version kept in the tests: the
// same bits when the engine is built with std::tanh, within -100 dBFS with its fast tanh.

namespace
{
    struct Controls
    {
        float drive, type, blend, tone, octave;
    };

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> input;
        // Kept apart from blockSize so a case can send blocks longer than the unit was prepared
        // for, such as 333 samples after preparing for 100.
        size_t preparedBlock;
        int blockSize;
        // The controls at the start of block b (the end of block b is the start of b + 1).
        std::function<Controls (int block)> controls;
    };

    template <typename Unit>
    juce::AudioBuffer<float> render (const Case& c)
    {
        auto buffer = c.input;
        Unit unit;
        unit.prepare ({ 48000.0, (juce::uint32) c.preparedBlock, (juce::uint32) buffer.getNumChannels() });
        // Both renders use one seed; different random sequences would rule out equal bits.
        unit.seedHiss (1234);

        for (int start = 0, b = 0; start < buffer.getNumSamples(); start += c.blockSize, ++b)
        {
            // The last block takes what is left: 12000 samples in blocks of 512 end with one of
            // 224.
            const auto length = juce::jmin (c.blockSize, buffer.getNumSamples() - start);
            const auto from = c.controls (b), to = c.controls (b + 1);
            unit.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) start, (size_t) length),
                          from.drive, to.drive, from.type, to.type, from.blend, to.blend,
                          from.tone, to.tone, from.octave, to.octave);
        }

        return buffer;
    }

    juce::AudioBuffer<float> sweep (int numChannels, int numSamples, float amplitude)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (double) i / 48000.0;
                // The phase grows with t squared, so the pitch is 40 + 8000t Hz and reaches 2040
                // Hz after 12000 samples. Adding ch shifts the second channel by one radian, so
                // the channels differ.
                buffer.setSample (ch, i, amplitude * (float) std::sin (signals::twoPi * (40.0 + 4000.0 * t) * t + ch));
            }

        return buffer;
    }

    juce::AudioBuffer<float> burstThenSilence (int numChannels, int numSamples)
    {
        auto buffer = signals::makeNoise (numChannels, numSamples, 0.8f, 3);

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.clear (ch, numSamples / 4, numSamples - numSamples / 4);

        return buffer;
    }

    // A ramp from a to b over the given number of blocks, starting at block `from`.
    float ramp (int block, int from, int blocks, float a, float b)
    {
        // Blocks before `from` give a and blocks past the end give b: ramp (50, 20, 60, 0, 1) is
        // 0.5 and ramp (5, 20, 60, 0, 1) is 0.
        const auto t = juce::jlimit (0.0f, 1.0f, (float) (block - from) / (float) blocks);
        return a + (b - a) * t;
    }

    std::vector<Case> makeCases()
    {
        std::vector<Case> cases;
        cases.push_back ({ "germanium, noise", signals::makeNoise (2, 12000, 0.5f), 512, 512,
                           [] (int) { return Controls { 0.6f, 0.0f, 1.0f, 0.5f, 0.0f }; } });
        cases.push_back ({ "silicon, sweep", sweep (2, 12000, 0.7f), 512, 512,
                           [] (int) { return Controls { 0.6f, 1.0f, 1.0f, 0.5f, 0.0f }; } });
        cases.push_back ({ "impulse, both circuits with octave", signals::makeImpulse (2, 6000, 10), 256, 256,
                           [] (int) { return Controls { 0.9f, 0.5f, 0.8f, 1.0f, 1.0f }; } });
        // 16000 samples make 433 blocks, so the tone ramp ends inside the run, at block 400. The
        // type rises over blocks 20 to 80 and falls over 200 to 240. The octave flips within
        // blocks 24, 49, 74 and so on, as each block runs to the next one's value.
        cases.push_back ({ "type, octave and tone ramps, blocks of 37", sweep (2, 16000, 0.5f), 512, 37,
                           [] (int b) { return Controls { ramp (b, 0, 300, 0.0f, 1.0f), ramp (b, 20, 60, 0.0f, 1.0f) - ramp (b, 200, 40, 0.0f, 1.0f),
                                                          1.0f, ramp (b, 0, 400, 0.0f, 1.0f), b % 50 < 25 ? 1.0f : 0.0f }; } });
        cases.push_back ({ "mono, blocks of 1", signals::makeNoise (1, 3000, 0.4f), 64, 1,
                           [] (int b) { return Controls { 0.5f, ramp (b, 1000, 2000, 0.0f, 1.0f), 1.0f, 0.3f, 0.0f }; } });
        // The burst ends at sample 4000, in the 13th of 49 blocks; the rest of the run shows what
        // the units do with silence while the tone falls to 0.
        cases.push_back ({ "blocks longer than prepared", burstThenSilence (2, 16000), 100, 333,
                           [] (int b) { return Controls { 1.0f, 0.0f, 1.0f, ramp (b, 0, 48, 1.0f, 0.0f), 1.0f }; } });
        cases.push_back ({ "blend off and back on", signals::makeNoise (2, 16000, 0.6f, 11), 128, 128,
                           [] (int b) { return Controls { 0.7f, 0.0f, ramp (b, 10, 8, 1.0f, 0.0f) + ramp (b, 60, 8, 0.0f, 1.0f), 0.6f, 0.0f }; } });
        cases.push_back ({ "hot input, full drive", signals::makeNoise (2, 8000, 4.0f, 5), 512, 480,
                           [] (int b) { return Controls { 1.0f, b % 4 < 2 ? 0.0f : 1.0f, 1.0f, 0.9f, 1.0f }; } });
        return cases;
    }
}

TEST (FuzzReference, SoundsLikeThePerSampleFuzz)
{
   #if TAVRINE_STD_TANH
    constexpr bool exact = true;
   #else
    constexpr bool exact = false;
   #endif
    constexpr float bound = 1.0e-5f;    // -100 dBFS

    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.name);
        const auto expected = render<ReferenceFuzzUnit> (c);
        const auto actual = render<FuzzUnit> (c);

        float worst = 0.0f;

        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
            {
                const auto a = actual.getSample (ch, i), e = expected.getSample (ch, i);

                if (exact)
                {
                    // Compares bits, not values: with == a 0.0 would match a -0.0, and a NaN would
                    // not match itself.
                    ASSERT_EQ (std::memcmp (&a, &e, sizeof (float)), 0)
                        << "channel " << ch << " sample " << i << ": " << a << " instead of " << e;
                }

                worst = juce::jmax (worst, std::abs (a - e));
            }

        EXPECT_LE (worst, bound) << signals::toDecibels (worst) << " dBFS";
        // A NaN does not raise worst, because jmax keeps the old value when the comparison is
        // false, so it needs a check of its own.
        EXPECT_TRUE (signals::allFinite (actual));
    }
}
