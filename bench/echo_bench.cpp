#include "BenchSupport.h"
#include "engine/EchoUnit.h"

namespace
{
    struct EchoSetting
    {
        bool on;
        int stereoMode;
        bool hold;
    };

    // The echo alone on stereo blocks.
    void runEcho (benchmark::State& state, EchoSetting setting)
    {
        EchoUnit unit;
        unit.prepare (bench::sampleRateOf (state));
        unit.setParameters (setting.on, 320.0f, 0.6f, 0.5f, setting.stereoMode, setting.hold, true);

        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block)
        {
            // As the processor does: the settings once per block, then the block.
            unit.setParameters (setting.on, 320.0f, 0.6f, 0.5f, setting.stereoMode, setting.hold, false);
            unit.process (block);
        });
    }

    // Every running case costs the same per sample: one sine, one generator step, two
    // hyperbolic tangents and two four-point reads; the modes only change the mixing.
    void echoClassic (benchmark::State& state)   { runEcho (state, { true, 0, false }); }
    void echoPingPong (benchmark::State& state)  { runEcho (state, { true, 2, false }); }
    void echoHold (benchmark::State& state)      { runEcho (state, { true, 1, true }); }
    // Switched off from the start: the idle test skips every block.
    void echoIdle (benchmark::State& state)      { runEcho (state, { false, 0, false }); }
}

BENCHMARK (echoClassic)->Apply (bench::unitArguments);
BENCHMARK (echoPingPong)->Apply (bench::unitArguments);
BENCHMARK (echoHold)->Apply (bench::unitArguments);
BENCHMARK (echoIdle)->Apply (bench::unitArguments);
