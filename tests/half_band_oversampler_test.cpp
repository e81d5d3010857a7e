/*
 * Feeds the same signals through HalfBandOversampler and juce::dsp::Oversampling and compares the
 * results bit by bit. The local render cuts a signal into pieces and takes each one up, through
 * distort and back down, in place. Both oversamplers carry filter memory from piece to piece, so
 * each comparison starts both from a fresh or reset state and gives them the same cuts.
 */
#include <gtest/gtest.h>
#include "engine/HalfBandOversampler.h"
#include "support/Signals.h"

#include <cstring>

// The fuzz's own oversampler stands in for the framework's juce::dsp::Oversampling at the
// fuzz's settings and must give the same bits, however the stream is cut into blocks and
// whatever is done to the oversampled signal between up- and down-sampling.

namespace
{
    std::unique_ptr<juce::dsp::Oversampling<float>> makeFrameworkOversampler (size_t numChannels, size_t blockSize)
    {
        // The 2 is an exponent, so this oversamples 2^2 = 4 times; the last two arguments choose
        // the maximum quality filters and a latency of whole samples.
        auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            numChannels, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversampler->initProcessing (blockSize);
        return oversampler;
    }

    /** Something non-linear and level-dependent to do to the 4x signal, so the down-sampler
        is fed what neither filter would produce. */
    void distort (juce::dsp::AudioBlock<float>& block)
    {
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* samples = block.getChannelPointer (ch);

            // The index starts at 0 again in each piece, so the result depends on the cut: two
            // renders can be compared only when their pieces match.
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                samples[i] = samples[i] * (1.0f + 0.5f * samples[i]) - 0.01f * (float) (i % 7);
        }
    }

    /** Runs the signal through up-sampling, distortion and down-sampling in pieces of the
        given sizes (repeated), in place. */
    template <typename Oversampler>
    void render (Oversampler& oversampler, juce::AudioBuffer<float>& signal, const std::vector<int>& pieces)
    {
        juce::dsp::AudioBlock<float> whole (signal);
        size_t start = 0;

        for (size_t p = 0; start < whole.getNumSamples(); ++p)
        {
            // The sizes repeat until the signal ends, and the last piece is cut short: the split
            // list adds up to 1296, so 3000 samples take it twice, then 5, then 403 of the 512. At
            // least one size must be above zero or the loop never ends.
            const auto length = juce::jmin ((size_t) pieces[p % pieces.size()], whole.getNumSamples() - start);
            auto piece = whole.getSubBlock (start, length);
            // `up` refers to the oversampler's own memory, and processSamplesDown reads it from
            // there instead of taking it as an argument, so distort must change it in place
            // between the two calls.
            auto up = oversampler.processSamplesUp (piece);
            distort (up);
            oversampler.processSamplesDown (piece);
            start += length;
        }
    }

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
}

TEST (HalfBandOversampler, LatencyIsTheFrameworksWholeSixtyOneSamples)
{
    HalfBandOversampler ours;
    EXPECT_EQ (ours.getLatencyInSamples(), 0.0f);

    ours.prepare (2, 512);
    const auto framework = makeFrameworkOversampler (2, 512);
    EXPECT_EQ (ours.getLatencyInSamples(), framework->getLatencyInSamples());
    // The number is written out as well, so a change in the framework's own delay is noticed even
    // if both still agree.
    EXPECT_EQ (ours.getLatencyInSamples(), 61.0f);
}

TEST (HalfBandOversampler, OutputIsTheFrameworksBitForBit)
{
    constexpr int length = 3000;
    constexpr size_t prepared = 512;

    juce::AudioBuffer<float> sine (2, length);
    signals::fillSine (sine, 997.0, 48000.0, 0.8f);

    struct Signal { const char* name; juce::AudioBuffer<float> samples; };
    const Signal inputs[] = {
        { "impulse", signals::makeImpulse (2, length, 3) },
        { "sine", sine },
        { "noise", signals::makeNoise (2, length, 0.9f) },
    };

    struct Cut { const char* name; std::vector<int> pieces; };
    const Cut cuts[] = {
        { "blocks of 1", { 1 } },
        { "blocks of 37", { 37 } },
        { "blocks of 512", { 512 } },
        { "split blocks", { 5, 512, 3, 200, 64, 1, 511 } },
    };

    for (const auto& input : inputs)
        for (const auto& cut : cuts)
        {
            SCOPED_TRACE (testing::Message() << input.name << ", " << cut.name);

            auto expected = input.samples;
            // New objects for each pair of signal and cut, so no filter memory leaks from one
            // combination into the next.
            auto framework = makeFrameworkOversampler (2, prepared);
            render (*framework, expected, cut.pieces);

            auto actual = input.samples;
            HalfBandOversampler ours;
            ours.prepare (2, prepared);
            render (ours, actual, cut.pieces);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (sameBits (actual.getSample (ch, i), expected.getSample (ch, i)))
                        << "channel " << ch << " sample " << i << ": " << actual.getSample (ch, i)
                        << " instead of " << expected.getSample (ch, i);
        }
}

TEST (HalfBandOversampler, ResetAndMonoMatchTheFramework)
{
    auto input = signals::makeNoise (1, 700, 0.7f);
    auto expected = input, actual = input;

    auto framework = makeFrameworkOversampler (1, 256);
    HalfBandOversampler ours;
    ours.prepare (1, 256);

    render (*framework, expected, { 100 });
    render (ours, actual, { 100 });
    // The noise just rendered has filled both filters, so a reset that missed part of that memory
    // would show at the start of the second run.
    framework->reset();
    ours.reset();

    // After the reset both start again from silence.
    auto expectedAgain = input, actualAgain = input;
    render (*framework, expectedAgain, { 256 });
    render (ours, actualAgain, { 256 });

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        ASSERT_TRUE (sameBits (actual.getSample (0, i), expected.getSample (0, i))) << "sample " << i;
        ASSERT_TRUE (sameBits (actualAgain.getSample (0, i), expectedAgain.getSample (0, i))) << "after reset, sample " << i;
    }
}
