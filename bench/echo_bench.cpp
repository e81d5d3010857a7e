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

    // The echo alone on stereo blocks, range(0) = sample rate, range(1) = block size.
    void runEcho (benchmark::State& state, EchoSetting setting)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        EchoUnit unit;
        unit.prepare (sampleRate);
        unit.setParameters (setting.on, 320.0f, 0.6f, 0.5f, setting.stereoMode, setting.hold, true);

        bench::TestSignalBlocks signal (sampleRate, blockSize);

        for (auto _ : state)
        {
            auto& block = signal.next();

            // As the processor does: the settings once per block, then the block.
            unit.setParameters (setting.on, 320.0f, 0.6f, 0.5f, setting.stereoMode, setting.hold, false);
            unit.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }

    // Every running case costs the same per sample: one sine, one generator step, two
    // hyperbolic tangents and two four-point reads; the modes only change the mixing.
    void echoClassic (benchmark::State& state)   { runEcho (state, { true, 0, false }); }
    void echoPingPong (benchmark::State& state)  { runEcho (state, { true, 2, false }); }
    void echoHold (benchmark::State& state)      { runEcho (state, { true, 1, true }); }
    // Switched off from the start: the idle test skips every block.
    void echoIdle (benchmark::State& state)      { runEcho (state, { false, 0, false }); }
}

BENCHMARK (echoClassic)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (echoPingPong)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (echoHold)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (echoIdle)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
