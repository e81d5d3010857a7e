#include "BenchSupport.h"
#include "engine/TurntableUnit.h"

namespace
{
    struct DeckSetting
    {
        float ratio;
        bool braking;
    };

    // The deck alone on stereo blocks.
    void runDeck (benchmark::State& state, DeckSetting setting)
    {
        TurntableUnit unit;
        unit.prepare (bench::sampleRateOf (state));
        unit.targetRatio = unit.currentRatio = setting.ratio;
        unit.shifterMix = std::abs (setting.ratio - 1.0f) > 0.0005f ? 1.0f : 0.0f;
        unit.engaged = ! setting.braking;

        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block)
        {
            // Keep the platter slowing down: before it comes to rest, the stop begins again
            // from full speed, so every block reads the brake ring at a growing lag.
            if (setting.braking && unit.motorSpeed < 0.05f)
            {
                unit.motorSpeed = 1.0f;
                unit.brakeLag = 0.0;
            }

            unit.process (block);
        });
    }

    // 33 1/3 at pitch 0: the shifter is off and the brake ring is only written.
    void turntableRunning33 (benchmark::State& state)   { runDeck (state, { 1.0f, false }); }
    // 78 RPM: both shifter heads read and the head gains need a sine every sample.
    void turntableRunning78 (benchmark::State& state)   { runDeck (state, { 2.3400002f, false }); }
    void turntableBraking33 (benchmark::State& state)   { runDeck (state, { 1.0f, true }); }
    // The heaviest case: two shifter reads and a brake read per channel and sample.
    void turntableBraking78 (benchmark::State& state)   { runDeck (state, { 2.3400002f, true }); }
}

BENCHMARK (turntableRunning33)->Apply (bench::unitArguments);
BENCHMARK (turntableRunning78)->Apply (bench::unitArguments);
BENCHMARK (turntableBraking33)->Apply (bench::unitArguments);
BENCHMARK (turntableBraking78)->Apply (bench::unitArguments);
