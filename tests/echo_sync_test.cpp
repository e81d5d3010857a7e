#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

TEST (EchoSync, SyncedNoteGivesTheEchoTimeAtTheHostsTempo)
{
    // An impulse through the whole processor with only the echo on: the echo follows the
    // dry impulse by the note's length at the host's tempo, whatever "echoTime" says, and
    // a note longer than the lines hold is limited to 2.5 s.
    constexpr double rate = 48000.0;
    constexpr int block = 480;

    struct Case { const char* name; double bpm; float division; double expectedMs; };
    const Case cases[] = {
        { "1/8D at 120 bpm", 120.0, 7.0f, 375.0 },
        { "1/4 at 90 bpm", 90.0, 8.0f, 666.667 },
        { "1/1 at 20 bpm asks for 12 s", 20.0, 12.0f, 2500.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TavrineAudioProcessor processor;
        harness::TestPlayHead playHead;
        playHead.set (c.bpm, 0.0, true);
        processor.setPlayHead (&playHead);
        harness::switchModulesOff (processor);
        harness::setParameter (processor, ParamIDs::echoOn, 1.0f);
        harness::setParameter (processor, ParamIDs::echoSync, 1.0f);
        harness::setParameter (processor, ParamIDs::echoDiv, c.division);
        harness::setParameter (processor, ParamIDs::echoTime, 900.0f);
        harness::setParameter (processor, ParamIDs::echoRepeats, 0.0f);
        harness::setParameter (processor, ParamIDs::echoMix, 1.0f);
        harness::setParameter (processor, ParamIDs::echoStereo, 0.0f);
        processor.prepareToPlay (rate, block);

        auto buffer = signals::makeImpulse (2, (int) ((c.expectedMs + 200.0) * 0.001 * rate), 100);
        harness::run (processor, buffer, block);

        const auto left = signals::channel (buffer, 0);
        const auto peakIn = [&] (int start, int end)
        {
            int best = start;
            for (int i = start; i < end; ++i)
                if (std::abs (left[(size_t) i]) > std::abs (left[(size_t) best]))
                    best = i;
            return best;
        };

        const auto dryAt = peakIn (0, (int) (0.02 * rate));
        const auto echoAt = peakIn (dryAt + (int) (0.03 * rate), (int) left.size());

        // The tape's wow moves the echo by up to 0.9 ms.
        EXPECT_NEAR (1000.0 * (echoAt - dryAt) / rate, c.expectedMs, 1.2);
        EXPECT_GT (std::abs (left[(size_t) echoAt]), 0.05f);
    }
}
