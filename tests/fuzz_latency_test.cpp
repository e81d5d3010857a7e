/*
 * Checks that the latency the processor reports is the delay its audio really has. One test
 * compares the reported number with the fuzz unit's own at several sample rates, one finds the
 * delay with an impulse, and one measures the level of the first block after a second
 * prepareToPlay. The latency is read after prepareToPlay each time, since before it the processor
 * reports 0.
 */
#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"
#include "support/Signals.h"

// The fuzz's oversampler sets the plug-in's latency; the dry path of a stopped deck is
// delayed to match it.

TEST (FuzzLatency, ReportedLatencyIsTheOversamplersAndTheSameAtEveryRate)
{
    TavrineAudioProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 0);

    int atFirstRate = -1;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        processor.prepareToPlay (rate, 512);
        const auto latency = processor.getLatencySamples();

        EXPECT_GT (latency, 0);
        EXPECT_EQ (latency, TavrineAudioProcessorTestAccess (processor).fuzzUnit.getLatencySamples());

        if (atFirstRate < 0)
            atFirstRate = latency;

        // Equal in samples, not in time: the same count lasts less than half as long at 96000 Hz
        // as at 44100 Hz.
        EXPECT_EQ (latency, atFirstRate);
    }
}

TEST (FuzzLatency, ImpulseThroughAStoppedDeckComesOutExactlyTheLatencyLate)
{
    struct Case { double rate; int announcedBlock, blockSize; };
    // The block sizes test delay state carried between calls: single samples, 37, which doesn't
    // divide the 4096-sample buffer, and 1024, four times the announced 256.
    const Case cases[] = {
        { 44100.0, 512, 512 },
        { 48000.0, 256, 1 },
        { 96000.0, 480, 37 },
        { 44100.0, 256, 1024 },     // longer than announced
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize);
        TavrineAudioProcessor processor;
        harness::setParameter (processor, ParamIDs::fuzzOn, 1.0f);
        harness::setParameter (processor, ParamIDs::bypass, 1.0f);
        processor.prepareToPlay (c.rate, c.announcedBlock);
        const auto latency = processor.getLatencySamples();

        auto buffer = signals::makeImpulse (2, 4096, 100);
        harness::run (processor, buffer, c.blockSize);

        // Exact comparison is intended: the dry path may only shift samples, so any gain change,
        // filtering or smearing fails.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), i == 100 + latency ? 1.0f : 0.0f)
                    << "channel " << ch << " sample " << i << ", latency " << latency;
    }
}

TEST (FuzzLatency, FirstBlockAfterRepreparingWithTheFuzzSwitchedOffIsNotSilent)
{
    // Re-preparing snaps the fuzz blend to 0 while the unit still remembers an earlier
    // blend; the first block must still pass the input, delayed by the latency.
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    TavrineAudioProcessor processor;
    harness::switchModulesOff (processor);
    harness::setParameter (processor, ParamIDs::fuzzOn, 1.0f);
    harness::setParameter (processor, ParamIDs::fuzzBlend, 1.0f);
    processor.prepareToPlay (rate, block);

    // 16 blocks of 512 are 8192 samples, about 186 ms, run with the blend at full so the unit has
    // a past to remember.
    juce::AudioBuffer<float> warmUp (2, 16 * block);
    signals::fillSine (warmUp, 220.0, rate);
    harness::run (processor, warmUp, block);

    harness::setParameter (processor, ParamIDs::fuzzOn, 0.0f);
    processor.prepareToPlay (rate, block);
    const auto latency = processor.getLatencySamples();

    juce::AudioBuffer<float> first (2, block);
    signals::fillSine (first, 1000.0, rate);
    harness::run (processor, first, block);

    // Measuring starts 64 samples after the delay, past the silent lead-in and the sine's onset.
    // The expected level is about 0.354, and the tolerance allows for a window that doesn't hold
    // whole cycles.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (signals::rms (signals::channel (first, ch), latency + 64), 0.5 / std::sqrt (2.0), 0.03)
            << "channel " << ch;
}
