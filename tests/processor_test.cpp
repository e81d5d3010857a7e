/*
 * Feeds sines and seeded noise through whole processors and compares the result with figures
 * worked out by hand: gains, filter levels, delayed copies of the input, tempo-derived times and
 * phases. Most tests set parameters first, then prepare, then send audio in blocks, because
 * preparing starts the processor at the current parameter values and later changes may ramp. Loops
 * build a new processor where old filter or delay contents would disturb the next case, and
 * otherwise prepare the fixture's own again. Several tests also read or write the processor's
 * internal state directly, so they depend on its member names and units as well as on its sound.
 */
#include <gtest/gtest.h>
#include "engine/TavrineAudioProcessor.h"
#include "support/AssertionFailures.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <cmath>

using harness::setParameter;

namespace
{
    juce::AudioBuffer<float> sine (int channels, int samples, double frequency, double sampleRate, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        signals::fillSine (buffer, frequency, sampleRate, amplitude);
        return buffer;
    }

    // The fixed seed makes repeated calls return identical samples, which lets separate renders be
    // compared. Channels are filled one after the other from one generator, so they differ from
    // each other and a channel mix-up shows. Values lie from -0.5 up to, but not including, 0.5,
    // an RMS of about 0.29.
    juce::AudioBuffer<float> noise (int channels, int samples, juce::int64 seed = 17)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    /** Gain of the steady state (second half) at one frequency, output over input. */
    double steadyGainAt (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                         int channel, double frequency, double sampleRate)
    {
        // Skipping the first half leaves filters and ramps time to settle. With 24000 samples the
        // measurement starts at sample 12000 and covers 12000, which is 250 whole cycles of 1 kHz
        // at 48 kHz.
        const auto half = input.getNumSamples() / 2;
        const auto in = signals::channel (input, channel);
        const auto out = signals::channel (output, channel);
        // Dividing by the input measured in the same window cancels its amplitude. The input must
        // contain the given frequency, or the divisor is close to zero.
        return signals::amplitudeAt (out, frequency, sampleRate, half, half)
             / signals::amplitudeAt (in, frequency, sampleRate, half, half);
    }

    struct ProcessorFixture : ::testing::Test
    {
        // The override has to be stored before prepareToPlay, which takes the latency from it. It
        // is written on every call, so a call without a latency puts -1 back and does not inherit
        // the value of an earlier case.
        void prepare (double sampleRate, int blockSize, int latency = -1)
        {
            processor.latencyOverrideForTests = latency;
            processor.prepareToPlay (sampleRate, blockSize);
        }

        /** The input pushed through a copy; returns the output. */
        juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int blockSize, bool hostBypassed = false)
        {
            // The harness works in place, so the caller's input survives only through this copy.
            // The copy is a deep one because the input owns its memory; a JUCE buffer that refers
            // to outside memory would share its samples with the copy.
            juce::AudioBuffer<float> output (input);
            harness::run (processor, output, blockSize, hostBypassed);
            return output;
        }

        // GoogleTest builds a new fixture for each test, so every test starts with an unprepared
        // processor at its default parameters. Cases inside one test share it.
        TavrineAudioProcessor processor;
    };
}

//==============================================================================
TEST_F (ProcessorFixture, DescribesItselfToTheHost)
{
    EXPECT_EQ (processor.getName(), juce::String ("Weylan"));
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    // Pins the number of parameters, so adding or removing one has to be reflected here.
    EXPECT_EQ (processor.rawParams.size(), 37u);
    EXPECT_FLOAT_EQ (processor.getRawParam (ParamIDs::echoTime), 320.0f);

    ASSERT_TRUE (processor.hasEditor());
    // The test owns the editor. As a local it is destroyed at the end of the test body, before the
    // fixture's processor that it was created from.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
}

TEST_F (ProcessorFixture, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };

    // Equal input and output sets are necessary but not sufficient: 5.1 to 5.1 matches and is
    // still refused. The check only asks about a layout and does not apply it, so one processor
    // serves all cases.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false },
                           Case { Set::disabled(), Set::stereo(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

//==============================================================================
TEST_F (ProcessorFixture, VolumeScalesTheProcessedSignal)
{
    constexpr double rate = 48000.0;
    struct Case { float volumeDb; double expectedGain; };

    // Gain is 10^(dB / 20): -24 dB gives 10^-1.2, about 0.063, and +12 dB gives 10^0.6, about
    // 3.98. With an input amplitude of 0.1 even the loudest case peaks near 0.4, below full scale.
    for (const auto& c : { Case { -24.0f, std::pow (10.0, -1.2) }, Case { -6.0f, std::pow (10.0, -0.3) },
                           Case { 0.0f, 1.0 }, Case { 12.0f, std::pow (10.0, 0.6) } })
    {
        TavrineAudioProcessor fresh;
        harness::switchModulesOff (fresh);
        setParameter (fresh, ParamIDs::volume, c.volumeDb);
        fresh.prepareToPlay (rate, 512);

        const auto input = sine (2, 24000, 1000.0, rate, 0.1f);
        juce::AudioBuffer<float> output (input);
        harness::run (fresh, output, 512);

        // Dividing by the expected gain makes the tolerance relative: 0.3 percent, about 0.026 dB,
        // at every volume. A fixed absolute tolerance would be far looser at -24 dB than at +12
        // dB.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (steadyGainAt (input, output, ch, 1000.0, rate) / c.expectedGain, 1.0, 0.003)
                << c.volumeDb << " dB, channel " << ch;
    }
}

TEST_F (ProcessorFixture, OutputFiltersAreThreeDecibelsDownAtTheirCutoffs)
{
    struct Case { double rate; float lowPass, highPass; double frequency; double expectedDb; double toleranceDb; };

    // The levels are those of second-order Butterworth filters, with 20 log10(1 / sqrt 2) = -3.01
    // dB at the cutoff. For 8 kHz against a 1 kHz low-pass at 48 kHz, the warped ratio is tan(30
    // deg) / tan(3.75 deg) = 8.81, and 10 log10(1 + 8.81^4) = 37.8 dB. The filter not under test
    // sits at the far end of its range: a 20 Hz high-pass takes less than 0.01 dB from 100 Hz.
    const Case cases[] = {
        { 48000.0, 1000.0f, 20.0f, 1000.0, -3.01, 0.1 },     // low-pass at its cutoff
        { 48000.0, 1000.0f, 20.0f, 100.0, 0.0, 0.1 },        // pass band
        { 48000.0, 1000.0f, 20.0f, 8000.0, -37.8, 1.0 },     // two poles, three octaves up (bilinear warping adds a little)
        { 48000.0, 20000.0f, 500.0f, 500.0, -3.01, 0.1 },    // high-pass at its cutoff
        { 48000.0, 20000.0f, 500.0f, 5000.0, 0.0, 0.1 },
        { 48000.0, 20000.0f, 500.0f, 62.5, -36.1, 1.0 },
        { 96000.0, 400.0f, 20.0f, 400.0, -3.01, 0.1 },
        { 44100.0, 20000.0f, 1500.0f, 1500.0, -3.01, 0.1 },
        // 20 kHz at a 32 kHz rate is held at 0.45 x 32 kHz = 14.4 kHz, so 14.4 kHz is 3 dB down.
        { 32000.0, 20000.0f, 20.0f, 14400.0, -3.01, 0.15 },
    };

    for (const auto& c : cases)
    {
        TavrineAudioProcessor fresh;
        harness::switchModulesOff (fresh);
        setParameter (fresh, ParamIDs::lowPass, c.lowPass);
        setParameter (fresh, ParamIDs::highPass, c.highPass);
        fresh.prepareToPlay (c.rate, 256);

        // One second of signal at any rate, so the measured half second still holds about 31
        // cycles of the lowest test frequency, 62.5 Hz.
        const auto input = sine (2, (int) c.rate, c.frequency, c.rate, 0.1f);
        juce::AudioBuffer<float> output (input);
        harness::run (fresh, output, 256);

        EXPECT_NEAR (signals::toDecibels (steadyGainAt (input, output, 0, c.frequency, c.rate)), c.expectedDb, c.toleranceDb)
            << "rate " << c.rate << " lp " << c.lowPass << " hp " << c.highPass << " at " << c.frequency << " Hz";
    }
}

TEST_F (ProcessorFixture, LowPassCeilingFollowsTheSampleRate)
{
    // The ceiling is 0.45 times the sample rate, for example 0.45 x 44100 = 19845 Hz. The same
    // processor is prepared at each rate in turn, so the ceiling has to be worked out anew each
    // time and not kept from the first.
    struct Case { double rate; float ceiling; };
    for (const auto& c : { Case { 32000.0, 14400.0f }, Case { 44100.0, 19845.0f }, Case { 22050.0, 9922.5f } })
    {
        prepare (c.rate, 64);
        EXPECT_FLOAT_EQ (processor.lowPassCeiling, c.ceiling);
        // The low-pass parameter is at its default of 20 kHz, so the smoother's target is the
        // lower of that and the ceiling. The ceiling wins in these three cases; at 48 kHz it would
        // be 21600 Hz and the parameter would win.
        EXPECT_FLOAT_EQ (processor.smoothLowPass.getTargetValue(), std::min (c.ceiling, 20000.0f));
    }
}

TEST_F (ProcessorFixture, MasterToneTiltsTheSpectrum)
{
    constexpr double rate = 48000.0;
    harness::switchModulesOff (processor);
    // Full positive tone cuts the lows and lifts the highs by about 6 dB each.
    setParameter (processor, ParamIDs::tone, 1.0f);
    prepare (rate, 512);

    const auto low = sine (2, 48000, 50.0, rate, 0.1f);
    juce::AudioBuffer<float> lowOut (low);
    harness::run (processor, lowOut, 512);
    EXPECT_NEAR (signals::toDecibels (steadyGainAt (low, lowOut, 0, 50.0, rate)), -6.0, 0.5);

    const auto high = sine (2, 48000, 12000.0, rate, 0.1f);
    juce::AudioBuffer<float> highOut (high);
    harness::run (processor, highOut, 512);
    // The second signal runs through the same processor without a new prepare; what the first left
    // behind fades during the half that is not measured. The low tone was read on channel 0 and
    // this one on channel 1, so both channels are covered.
    EXPECT_NEAR (signals::toDecibels (steadyGainAt (high, highOut, 1, 12000.0, rate)), 6.0, 0.5);
}

//==============================================================================
// The stopped deck's output is the input delayed by exactly the reported latency, unfiltered
// and without the volume gain, from the very first block when "bypass" is on at prepare.
TEST_F (ProcessorFixture, StoppedDeckOutputsTheInputDelayedByTheLatency)
{
    struct Case { double rate; int blockSize; int latency; };

    // The cases place the delay differently against the block: none at all, within one block (7 in
    // 64), across several one-sample blocks (3), and longer than a block (130 against 100), where
    // the delay has to carry audio over more than one call.
    for (const auto& c : { Case { 44100.0, 512, 0 }, Case { 48000.0, 64, 7 }, Case { 96000.0, 1, 3 },
                           Case { 48000.0, 100, 130 } })
    {
        TavrineAudioProcessor fresh;
        // The other parameters are set far from neutral on purpose. If any of the processed signal
        // leaked into the output, the exact comparison below would fail.
        setParameter (fresh, ParamIDs::bypass, 1.0f);
        setParameter (fresh, ParamIDs::volume, -24.0f);
        setParameter (fresh, ParamIDs::lowPass, 400.0f);
        setParameter (fresh, ParamIDs::highPass, 1500.0f);
        setParameter (fresh, ParamIDs::tone, 1.0f);
        fresh.latencyOverrideForTests = c.latency;
        fresh.prepareToPlay (c.rate, c.blockSize);
        EXPECT_EQ (fresh.getLatencySamples(), c.latency);

        const auto input = noise (2, 2000);
        juce::AudioBuffer<float> output (input);
        harness::run (fresh, output, c.blockSize);

        // The comparison is exact, with no tolerance. For a latency of 7, samples 0 to 6 must be
        // zero because the delay starts out silent, and sample 7 must equal input sample 0.
        // Counting first gives one failure message instead of up to 4000.
        int mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (output.getSample (ch, i) != (i < c.latency ? 0.0f : input.getSample (ch, i - c.latency)))
                    ++mismatches;

        EXPECT_EQ (mismatches, 0) << "latency " << c.latency << " block " << c.blockSize;
    }
}

// The host's own bypass gives the same latency-aligned input, and switching between it and
// normal processing with the deck stopped leaves the output one continuous delayed signal.
TEST_F (ProcessorFixture, HostBypassDelaysTheInputByTheLatency)
{
    struct Case { int latency; int channels; };

    for (const auto& c : { Case { 0, 2 }, Case { 5, 2 }, Case { 64, 1 } })
    {
        TavrineAudioProcessor fresh;
        if (c.channels == 1)
        {
            // The layout is changed before prepare, so that everything is prepared for one
            // channel.
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (fresh.setBusesLayout (mono));
        }

        setParameter (fresh, ParamIDs::bypass, 1.0f);
        fresh.latencyOverrideForTests = c.latency;
        fresh.prepareToPlay (48000.0, 128);

        const auto input = noise (c.channels, 128 * 12);
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        // Blocks 1, 4, 7 and 10 take the normal path and the rest the host's bypass, so the switch
        // happens in both directions several times. Both paths must feed the same delay: if one
        // did not, the first samples after a switch would be missing or stale.
        for (int b = 0; b < 12; ++b)
        {
            // This buffer only refers to a 128-sample window of the output, so processing it
            // writes the result straight into place.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), c.channels, b * 128, 128);
            if (b % 3 == 1)
                fresh.processBlock (block, midi);
            else
                fresh.processBlockBypassed (block, midi);
        }

        int mismatches = 0;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (output.getSample (ch, i) != (i < c.latency ? 0.0f : input.getSample (ch, i - c.latency)))
                    ++mismatches;

        EXPECT_EQ (mismatches, 0) << "latency " << c.latency << " channels " << c.channels;
    }
}

//==============================================================================
// With steady parameters the output does not depend on how the host cuts the signal into
// blocks: single samples, odd sizes, empty blocks in between, and blocks larger than the one
// announced at prepare all give the same result.
TEST_F (ProcessorFixture, OutputDoesNotDependOnTheBlockSize)
{
    constexpr double rate = 44100.0;
    constexpr int announced = 256;

    // Each render has its own processor and gets the same noise from the same default seed, so the
    // way the signal is cut up is the only difference between two results.
    const auto render = [&] (int blockSize, bool emptyBlocksBetween)
    {
        TavrineAudioProcessor fresh;
        harness::switchModulesOff (fresh);
        setParameter (fresh, ParamIDs::lowPass, 3000.0f);
        setParameter (fresh, ParamIDs::highPass, 200.0f);
        setParameter (fresh, ParamIDs::tone, -0.5f);
        setParameter (fresh, ParamIDs::volume, -6.0f);
        fresh.prepareToPlay (rate, announced);

        juce::AudioBuffer<float> buffer (noise (2, 5000));
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> empty (2, 0);

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block takes what is left: 5000 samples in blocks of 37 make 135 full blocks
            // and one of 5.
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            fresh.processBlock (block, midi);
            if (emptyBlocksBetween)
                fresh.processBlock (empty, midi);
        }

        return buffer;
    };

    const auto reference = render (announced, false);
    // Guards the comparison itself, since renders that were all silent would agree perfectly.
    EXPECT_GT (signals::rms (reference.getReadPointer (0), reference.getNumSamples()), 0.01);

    struct Case { int blockSize; bool emptyBlocks; };
    // Blocks of 1000 and 5000 exceed the 256 announced at prepare, so the processor must cope with
    // more samples than it was told to expect. The empty blocks must move no state on.
    for (const auto& c : { Case { 1, false }, Case { 37, true }, Case { 255, false }, Case { 1000, false },
                           Case { 5000, true } })
    {
        const auto output = render (c.blockSize, c.emptyBlocks);
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                worst = std::max (worst, (double) std::abs (output.getSample (ch, i) - reference.getSample (ch, i)));

        // A small tolerance is allowed because different block boundaries may round differently in
        // float.
        EXPECT_LT (worst, 1.0e-5) << "block size " << c.blockSize;
    }
}

TEST_F (ProcessorFixture, MonoLayoutProcessesItsOnlyChannel)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));

    harness::switchModulesOff (processor);
    setParameter (processor, ParamIDs::volume, -6.0f);
    prepare (48000.0, 512);

    const auto input = sine (1, 24000, 440.0, 48000.0, 0.2f);
    const auto output = process (input, 512);
    // -6 dB is a gain of 10^-0.3, about 0.501.
    EXPECT_NEAR (steadyGainAt (input, output, 0, 440.0, 48000.0), std::pow (10.0, -0.3), 0.003);
}

TEST_F (ProcessorFixture, ChannelsBeyondTheFirstTwoAreLeftAlone)
{
    // A host may hand over more channels than the layout has; only the first two are processed.
    harness::switchModulesOff (processor);
    setParameter (processor, ParamIDs::volume, -24.0f);
    prepare (48000.0, 256);

    auto buffer = noise (3, 256);
    // Taken before the run, which overwrites the buffer in place.
    const juce::AudioBuffer<float> input (buffer);
    harness::run (processor, buffer, 256);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (buffer.getSample (2, i), input.getSample (2, i));
    // Shows that the first channel really was processed. -24 dB alone is a factor of 0.063, so 0.2
    // leaves room for the effect of the filters on noise.
    EXPECT_LT (signals::rms (buffer.getReadPointer (0), 256), 0.2 * signals::rms (input.getReadPointer (0), 256));
}

TEST_F (ProcessorFixture, ZeroChannelAndZeroSampleBlocksAreHarmless)
{
    prepare (48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> noChannels (0, 256), noSamples (2, 0);

    // Changed after prepare so that the volume has a ramp to run, from the prepared 0 dB to -24
    // dB.
    setParameter (processor, ParamIDs::volume, -24.0f);
    processor.processBlock (noSamples, midi);
    EXPECT_FLOAT_EQ (processor.smoothVolume.getTargetValue(), -24.0f);
    // An empty block picks up the new target but has no samples to advance the ramp with, so the
    // current value stays where it was.
    EXPECT_FLOAT_EQ (processor.smoothVolume.getCurrentValue(), 0.0f);

    // A block without channels still moves the ramps on by its length.
    processor.processBlock (noChannels, midi);
    // Four blocks of 256 make 1024 samples, about 21 ms at 48 kHz, so the ramp must be no longer
    // than that to have arrived. A longer smoothing time would need more blocks here.
    processor.processBlock (noChannels, midi);
    processor.processBlock (noChannels, midi);
    processor.processBlock (noChannels, midi);
    EXPECT_FLOAT_EQ (processor.smoothVolume.getCurrentValue(), -24.0f);
}

TEST (ProcessorLifecycle, BlockBeforePrepareIsPassedThrough)
{
    TavrineAudioProcessor processor;
    auto buffer = noise (2, 64);
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    // There is no prepareToPlay before this call, and the samples must come back bit for bit.
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getSample (1, i), input.getSample (1, i));
}

//==============================================================================
// No value a host can send, typed or automated, may break the signal path: non-finite
// stored values read as the parameter's default.
TEST_F (ProcessorFixture, NonFiniteParameterValuesNeverReachTheSignalPath)
{
    prepare (48000.0, 256);

    // The framework asserts that a host's normalised value lies in 0..1; this host is the
    // faulty one on purpose.
    const ExpectedFrameworkAssertion valueOutsideZeroToOne ("juce_NormalisableRange.h:253");

    // Prepare has already run, so the bad values reach a running processor the way automation
    // would. The expected-assertion object above has to stay alive through these calls and the
    // typed value after them.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    auto* volume = processor.apvts.getParameter (ParamIDs::volume);
    // The second route is text typed by the user, which goes through the parameter's own
    // conversion before it is sent.
    volume->setValueNotifyingHost (volume->getValueForText ("inf"));

    auto buffer = noise (2, 4096);
    harness::run (processor, buffer, 256);

    // Stops at the first bad sample, because one NaN in a recursive filter usually spoils all that
    // follow and would flood the log.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "channel " << ch << " sample " << i;

    EXPECT_FLOAT_EQ (processor.getRawParam (ParamIDs::lowPass), 20000.0f);
    EXPECT_FLOAT_EQ (processor.getRawParam (ParamIDs::tremRate), 4.5f);
    // Finite output could also be silence. The noise has an RMS of about 0.29, so this demands
    // that an audible share of it gets through.
    EXPECT_GT (signals::rms (buffer.getReadPointer (0), 4096), 0.05);
}

//==============================================================================
TEST_F (ProcessorFixture, HostTempoIsClampedAndKeptWhenMissing)
{
    harness::TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    prepare (48000.0, 64);

    struct Step { juce::Optional<double> bpm; double expected; };
    // The order matters, as each step starts from the tempo the last one left. Tempos are held to
    // 20 to 400 bpm, but 10 is raised to 20 while 0.5 is ignored, so the limit for what counts as
    // a tempo lies between those two.
    const Step steps[] = {
        { {}, 120.0 },          // no tempo yet: the default
        { 1000.0, 400.0 },
        { 0.5, 400.0 },         // not a tempo: the last one stays
        { {}, 400.0 },
        { 10.0, 20.0 },
        { 97.5, 97.5 },
        { std::numeric_limits<double>::quiet_NaN(), 97.5 },
    };

    juce::AudioBuffer<float> buffer (2, 64);
    for (const auto& step : steps)
    {
        buffer.clear();
        playHead.set (step.bpm, 0.0, true);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_DOUBLE_EQ (processor.hostBpm, step.expected);
    }

    // The processor holds a plain pointer to the play head. The local object dies before the
    // fixture's processor does, so the pointer is cleared first.
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorFixture, TempoSyncSetsTremoloRateAndEchoTime)
{
    harness::TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    setParameter (processor, ParamIDs::tremSync, 1.0f);
    setParameter (processor, ParamIDs::echoSync, 1.0f);
    prepare (48000.0, 64);

    // One beat lasts 60 / bpm seconds. At 120 bpm that is 500 ms, so a quarter gives 2 Hz and a
    // dotted eighth 0.75 x 500 = 375 ms. At 20 bpm four beats take 12 s, hence 1/12 Hz and 12000
    // ms. At 90 bpm half a beat gives 3 Hz and a third of a beat 222.2 ms.
    struct Case { double bpm; float tremDiv, echoDiv; float rateHz; float echoMs; };
    for (const auto& c : { Case { 120.0, 8.0f, 7.0f, 2.0f, 375.0f },      // 1/4 and 1/8D
                           Case { 20.0, 12.0f, 12.0f, 1.0f / 12.0f, 12000.0f },
                           Case { 90.0, 5.0f, 3.0f, 3.0f, 2000.0f / 9.0f } })
    {
        setParameter (processor, ParamIDs::tremDiv, c.tremDiv);
        setParameter (processor, ParamIDs::echoDiv, c.echoDiv);
        // The transport is stopped here, so the tempo must apply even when the song is not
        // playing.
        playHead.set (c.bpm, 0.0, false);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_FLOAT_EQ (processor.tremoloUnit.smoothRate.getTargetValue(), c.rateHz) << c.bpm << " bpm";
        EXPECT_FLOAT_EQ (processor.tremoloUnit.smoothRate.getCurrentValue(), c.rateHz) << "synced rates are not ramped";
        // The argument is the length of a beat in seconds, 0.5 at 120 bpm.
        EXPECT_FLOAT_EQ (processor.echoTimeMsFor (60.0 / processor.hostBpm), c.echoMs) << c.bpm << " bpm";
    }

    // Unsynced, the parameters apply as they stand.
    setParameter (processor, ParamIDs::tremSync, 0.0f);
    setParameter (processor, ParamIDs::echoSync, 0.0f);
    setParameter (processor, ParamIDs::tremRate, 6.0f);
    setParameter (processor, ParamIDs::echoTime, 500.0f);
    // Called directly, with no audio processed, so only the new target is checked: an unsynced
    // rate may still be on its way there.
    processor.updateParameters (false);
    EXPECT_FLOAT_EQ (processor.tremoloUnit.smoothRate.getTargetValue(), 6.0f);
    // The beat length must be ignored now. If sync were still on, the last division, a third of a
    // beat, would give about 167 ms.
    EXPECT_FLOAT_EQ (processor.echoTimeMsFor (0.5), 500.0f);

    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorFixture, TremoloPhaseFollowsTheSongPosition)
{
    harness::TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    setParameter (processor, ParamIDs::tremSync, 1.0f);

    struct Case { int latency; double ppq; float tremDiv; bool playing; float expectedPhase; };
    // The expected phase is the fractional part of (position - latency in beats) / cycle length in
    // beats. For 7.25 beats and a four-beat cycle, 7.25 / 4 = 1.8125 leaves 0.8125. Negative
    // positions wrap upwards: -1 / 1.5 = -0.667 becomes 1/3. In the last case the phase is so
    // close to 1 that it would round to 1.0 in float, so it has to become 0.
    const Case cases[] = {
        { 0, 0.0, 5.0f, true, 0.0f },
        // 480 samples at 48 kHz and 120 bpm are 0.02 beats, 0.04 of a 1/8 cycle, before the start.
        { 480, 0.0, 5.0f, true, 0.96f },
        { 0, 3.3, 8.0f, true, 0.3f },
        { 0, 7.25, 12.0f, true, 0.8125f },
        { 0, -1.0, 10.0f, true, 1.0f / 3.0f },
        { 0, 3.3, 8.0f, false, 0.123f },     // stopped transport: the phase runs freely
        { 480, 0.02 - 1.0e-12, 5.0f, true, 0.0f },  // a hair before the cycle: its start, never 1
    };

    for (const auto& c : cases)
    {
        setParameter (processor, ParamIDs::tremDiv, c.tremDiv);
        prepare (48000.0, 64, c.latency);
        playHead.set (120.0, c.ppq, c.playing);
        // A recognisable value, planted after prepare so that preparing cannot overwrite it. It
        // must survive when the transport is stopped and be replaced when it is playing.
        processor.tremoloUnit.lfoPhase = 0.123f;

        // Position and tempo have to be read before the update that turns them into a phase. The
        // two steps are called without processing a block, which would advance the phase before it
        // is checked.
        processor.readPlayHead();
        processor.updateParameters (false);
        EXPECT_NEAR (processor.tremoloUnit.lfoPhase, c.expectedPhase, 1.0e-5) << "ppq " << c.ppq << " latency " << c.latency;
        EXPECT_GE (processor.tremoloUnit.lfoPhase, 0.0f);
        EXPECT_LT (processor.tremoloUnit.lfoPhase, 1.0f);
    }

    processor.setPlayHead (nullptr);
}

//==============================================================================
TEST_F (ProcessorFixture, RecordSpeedAndPitchSetTheTurntableRatio)
{
    struct Case { float rpm, pitch; bool stopped; float ratio; float shifterMix; };

    // The ratio is the speed's factor times (1 + pitch / 100), for example 1.35 x 1.00 or 2.34 x
    // 1.08 = 2.527. The shifter stays out at 1.0004 and is in at 1.0006, so the cases bracket its
    // threshold. A stopped deck keeps its ratio and shifter mix; what changes is the motor, the
    // engaged flag and the dry mix.
    const Case cases[] = {
        { 2.0f, 8.0f, false, 1.08f * 2.3400002f, 1.0f },
        { 0.0f, 0.04f, false, 1.0004f, 0.0f },      // too small a shift to engage the shifter
        { 0.0f, 0.0f, false, 1.0f, 0.0f },
        { 1.0f, 0.0f, false, 1.35f, 1.0f },
        { 0.0f, -8.0f, true, 0.92f, 1.0f },
        { 0.0f, 0.06f, false, 1.0006f, 1.0f },
    };

    for (const auto& c : cases)
    {
        setParameter (processor, ParamIDs::ttRpm, c.rpm);
        setParameter (processor, ParamIDs::ttPitch, c.pitch);
        setParameter (processor, ParamIDs::bypass, c.stopped ? 1.0f : 0.0f);
        prepare (44100.0, 128);

        const auto& deck = processor.turntableUnit;
        EXPECT_FLOAT_EQ (deck.targetRatio, c.ratio) << c.rpm << " / " << c.pitch;
        // Prepare puts the current ratio on the target at once, so playback does not begin with a
        // glide.
        EXPECT_EQ (deck.currentRatio, deck.targetRatio);
        EXPECT_EQ (deck.shifterMix, c.shifterMix) << c.rpm << " / " << c.pitch;
        EXPECT_EQ (deck.engaged, ! c.stopped);
        EXPECT_EQ (deck.motorSpeed, c.stopped ? 0.0f : 1.0f);
        EXPECT_EQ (processor.dryMix.getCurrentValue(), c.stopped ? 1.0f : 0.0f);
    }

    // Exact in float: the 78 RPM ratio is one step above the float nearest 2.34.
    setParameter (processor, ParamIDs::ttRpm, 2.0f);
    setParameter (processor, ParamIDs::ttPitch, 8.0f);
    processor.updateParameters (false);
    // The table's EXPECT_FLOAT_EQ accepts a few float steps of error and could not tell the two
    // neighbouring values apart, so this comparison is exact.
    EXPECT_EQ (processor.turntableUnit.targetRatio, 1.08f * std::nextafter (2.34f, 3.0f));
}

// Stopping the deck brakes the record; once the motor has stopped the output crosses over
// to the input delayed by the reported latency, exactly, and a restart brings the processed
// signal back.
TEST_F (ProcessorFixture, DeckStopEndsInTheLatencyAlignedDrySignal)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    harness::switchModulesOff (processor);
    // The volume tells the two signals apart: the processed one is 12 dB down, the dry one is at
    // full level.
    setParameter (processor, ParamIDs::volume, -12.0f);
    prepare (rate, blockSize);
    const auto latency = processor.getLatencySamples();

    const auto input = sine (2, (int) rate * 5, 997.0, rate);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    const auto numBlocks = input.getNumSamples() / blockSize;
    // Five seconds in 10 ms blocks make 500 blocks, so the stop comes at block 50, which is sample
    // 24000 or half a second in.
    const auto stopBlock = numBlocks / 10;

    for (int b = 0; b < numBlocks; ++b)
    {
        if (b == stopBlock)
            setParameter (processor, ParamIDs::bypass, 1.0f);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        processor.processBlock (block, midi);
    }

    EXPECT_FALSE (processor.turntableUnit.engaged);
    EXPECT_LE (processor.turntableUnit.motorSpeed, 0.0f);

    // The last second is the dry input, unscaled by the volume, sample for sample.
    int mismatches = 0;
    // Checking starts at sample 192000, 3.5 s after the stop, which leaves time for the braking
    // and the crossfade. It also keeps i - latency well inside the input.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = input.getNumSamples() - (int) rate; i < input.getNumSamples(); ++i)
            if (output.getSample (ch, i) != input.getSample (ch, i - latency))
                ++mismatches;
    EXPECT_EQ (mismatches, 0) << "latency " << latency;

    // Before the stop the volume applied: the processed signal was 12 dB down.
    const auto before = stopBlock * blockSize / 2;
    const auto in = signals::channel (input, 0), out = signals::channel (output, 0);
    EXPECT_NEAR (signals::toDecibels (signals::amplitudeAt (out, 997.0, rate, before, 9600)
                                      / signals::amplitudeAt (in, 997.0, rate, before, 9600)), -12.0, 0.05);

    // Restart: the dry path closes again within a block or two.
    setParameter (processor, ParamIDs::bypass, 0.0f);
    // Four blocks, 40 ms in all, within which the dry path has to reach exactly its closed
    // position.
    juce::AudioBuffer<float> restart (noise (2, blockSize * 4, 99));
    harness::run (processor, restart, blockSize);
    EXPECT_TRUE (processor.turntableUnit.engaged);
    EXPECT_FLOAT_EQ (processor.dryMix.getCurrentValue(), 0.0f);
}

TEST_F (ProcessorFixture, LowSampleRatesGiveFiniteSteadyOutput)
{
    // A host's checker runs the plug-in at rates such as 1234.5678 Hz, where the master
    // filters' and the tone's nominal frequencies lie above Nyquist. Every module on, the
    // high-pass at its top and the tone bright: the output must stay finite and bounded.
    for (const auto rate : { 1234.5678, 2000.0, 3000.0 })
    {
        SCOPED_TRACE (rate);
        harness::switchModulesOn (processor);
        setParameter (processor, ParamIDs::highPass, 1500.0f);
        setParameter (processor, ParamIDs::tone, 1.0f);
        // At 1234.5678 Hz the highest representable frequency is about 617 Hz, well below the 1500
        // Hz asked of the high-pass. The same processor is prepared again for each rate.
        prepare (rate, 64);

        const auto output = process (noise (2, (int) (rate * 4.0)), 64);
        EXPECT_TRUE (signals::allFinite (output));
        // The noise peaks at 0.5, so the bound allows eight times that. An unstable filter would
        // be expected to pass it within the four seconds rendered.
        EXPECT_LT (signals::peak (signals::channel (output, 0)), 4.0);
    }
}
