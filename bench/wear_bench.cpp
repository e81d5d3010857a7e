#include "BenchSupport.h"
#include "engine/WearUnit.h"

namespace
{
    // The wear unit alone on stereo blocks.
    void runWear (benchmark::State& state, float wear)
    {
        WearUnit unit;
        unit.wearAmount.setCurrentAndTargetValue (wear);
        unit.prepare (bench::sampleRateOf (state));

        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block) { unit.process (block); });
    }

    void wearFull (benchmark::State& state)  { runWear (state, 1.0f); }
    void wearHalf (benchmark::State& state)  { runWear (state, 0.5f); }
    // Idle: the lines only follow the input.
    void wearIdle (benchmark::State& state)  { runWear (state, 0.0f); }
}

BENCHMARK (wearFull)->Apply (bench::unitArguments);
BENCHMARK (wearHalf)->Apply (bench::unitArguments);
BENCHMARK (wearIdle)->Apply (bench::unitArguments);
