#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace
{
    /** The level of a sine of known frequency over time: its amplitude measured over one
        whole period centred on each sample (0 where the window does not fit). */
    std::vector<double> sineEnvelope (const std::vector<float>& data, double frequency, double sampleRate, int period)
    {
        std::vector<double> envelope (data.size(), 0.0);
        const auto half = period / 2;

        for (int i = half; i + half <= (int) data.size(); ++i)
        {
            double re = 0.0, im = 0.0;
            for (int k = i - half; k < i + half; ++k)
            {
                const auto phase = signals::twoPi * frequency * k / sampleRate;
                re += data[(size_t) k] * std::cos (phase);
                im += data[(size_t) k] * std::sin (phase);
            }
            envelope[(size_t) i] = 2.0 * std::sqrt (re * re + im * im) / period;
        }

        return envelope;
    }

    /** Sample positions (fractional, window centres) where the envelope rises through the
        middle of its range. */
    std::vector<double> risingMidCrossings (const std::vector<double>& envelope, int from, int to)
    {
        const auto [lo, hi] = std::minmax_element (envelope.begin() + from, envelope.begin() + to);
        const auto middle = 0.5 * (*lo + *hi);
        std::vector<double> crossings;

        for (int i = from + 1; i < to; ++i)
        {
            const auto a = envelope[(size_t) i - 1], b = envelope[(size_t) i];
            if (a < middle && b >= middle)
                crossings.push_back ((double) (i - 1) + (middle - a) / (b - a) - 0.5);
        }

        return crossings;
    }
}

TEST (TremoloSync, OscillatorFollowsTheSongPositionAsHeardAfterTheLatency)
{
    // 1/16 at 240 bpm is a 16 Hz tremolo (3000 samples a cycle at 48 kHz). At full depth
    // with a sine the gain rises through its middle where the oscillator's phase is 0.
    // With the host playing, that happens on the song's sixteenth-note grid once the
    // host has compensated the reported latency; with the host stopped the oscillator
    // runs freely from phase 0 at the first processed sample.
    constexpr double rate = 48000.0, bpm = 240.0, beats = 0.25, toneHz = 3000.0;
    constexpr int block = 480, period = 16;

    struct Case { const char* name; double startPpq; bool playing; };
    const Case cases[] = {
        { "playing from the start", 0.0, true },
        { "playing from 0.1", 0.1, true },
        { "playing from bar 1 beat 4.3", 3.3, true },
        { "playing before the song's start", -0.2, true },
        { "stopped", 3.3, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TavrineAudioProcessor processor;
        harness::TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        harness::switchModulesOff (processor);
        harness::setParameter (processor, ParamIDs::tremOn, 1.0f);
        harness::setParameter (processor, ParamIDs::tremSync, 1.0f);
        harness::setParameter (processor, ParamIDs::tremDiv, 2.0f);     // 1/16
        harness::setParameter (processor, ParamIDs::tremDepth, 1.0f);
        harness::setParameter (processor, ParamIDs::tremShape, 0.0f);
        harness::setParameter (processor, ParamIDs::tremStereo, 0.0f);
        processor.prepareToPlay (rate, block);
        const auto latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);

        juce::AudioBuffer<float> buffer (2, 24000);
        signals::fillSine (buffer, toneHz, rate);
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            playHead.set (bpm, c.startPpq + start / rate * bpm / 60.0, c.playing);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, block);
            processor.processBlock (view, midi);
        }

        const auto envelope = sineEnvelope (signals::channel (buffer, 0), toneHz, rate, period);
        const auto crossings = risingMidCrossings (envelope, 1000, buffer.getNumSamples() - period);
        ASSERT_GE (crossings.size(), 6u);

        double worstSamplesOffGrid = 0.0;

        for (const auto t : crossings)
        {
            const auto cycles = c.playing ? (c.startPpq + (t - latency) / rate * bpm / 60.0) / beats
                                          : t / rate * bpm / 60.0 / beats;
            const auto samplesOffGrid = (cycles - std::round (cycles)) * rate * 60.0 / bpm * beats;
            worstSamplesOffGrid = std::max (worstSamplesOffGrid, std::abs (samplesOffGrid));
        }

        // The latency alone is 61 samples at this rate.
        EXPECT_LT (worstSamplesOffGrid, 3.0);
    }
}
