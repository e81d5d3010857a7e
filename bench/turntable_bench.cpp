#include "BenchSupport.h"
#include "engine/TurntableUnit.h"

namespace
{
    struct DeckSetting
    {
        float ratio;
        bool braking;
    };

    // The deck alone on stereo blocks, range(0) = sample rate, range(1) = block size.
    void runDeck (benchmark::State& state, DeckSetting setting)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        TurntableUnit unit;
        unit.prepare (sampleRate);
        unit.targetRatio = unit.currentRatio = setting.ratio;
        unit.shifterMix = std::abs (setting.ratio - 1.0f) > 0.0005f ? 1.0f : 0.0f;
        unit.engaged = ! setting.braking;

        bench::TestSignalBlocks signal (sampleRate, blockSize);

        for (auto _ : state)
        {
            auto& block = signal.next();

            // Keep the platter slowing down: before it comes to rest, the stop begins again
            // from full speed, so every block reads the brake ring at a growing lag.
            if (setting.braking && unit.motorSpeed < 0.05f)
            {
                unit.motorSpeed = 1.0f;
                unit.brakeLag = 0.0;
            }

            unit.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }

    // 33 1/3 at pitch 0: the shifter is off and the brake ring is only written.
    void turntableRunning33 (benchmark::State& state)   { runDeck (state, { 1.0f, false }); }
    // 78 RPM: both shifter heads read and the head gains need a sine every sample.
    void turntableRunning78 (benchmark::State& state)   { runDeck (state, { 2.3400002f, false }); }
    void turntableBraking33 (benchmark::State& state)   { runDeck (state, { 1.0f, true }); }
    // The heaviest case: two shifter reads and a brake read per channel and sample.
    void turntableBraking78 (benchmark::State& state)   { runDeck (state, { 2.3400002f, true }); }
}

BENCHMARK (turntableRunning33)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (turntableRunning78)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (turntableBraking33)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (turntableBraking78)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
