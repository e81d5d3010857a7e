#include "BenchSupport.h"
#include "engine/ReverbUnit.h"

namespace
{
    struct ReverbSetting
    {
        float on, type, preDelay;
    };

    // The reverb alone on stereo blocks.
    void runReverb (benchmark::State& state, ReverbSetting setting)
    {
        ReverbUnit unit;
        unit.decaySmooth.setCurrentAndTargetValue (0.6f);
        unit.mixSmooth.setCurrentAndTargetValue (0.4f);
        unit.onSmooth.setCurrentAndTargetValue (setting.on);
        unit.typeSmooth.setCurrentAndTargetValue (setting.type);
        unit.toneSmooth.setCurrentAndTargetValue (0.5f);
        unit.preDelaySmooth.setCurrentAndTargetValue (setting.preDelay);
        unit.prepare (bench::sampleRateOf (state));

        const juce::ScopedNoDenormals noDenormals;
        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block) { unit.process (block); });
    }

    void reverbSpring (benchmark::State& state)          { runReverb (state, { 1.0f, 0.0f, 0.0f }); }
    void reverbPlate (benchmark::State& state)           { runReverb (state, { 1.0f, 1.0f, 1.0f }); }
    // Held between the types: both networks run, the most expensive case.
    void reverbSpringAndPlate (benchmark::State& state)  { runReverb (state, { 1.0f, 0.5f, 0.0f }); }
    // Off and silent after the first blocks: only the smoothed inputs advance.
    void reverbOff (benchmark::State& state)             { runReverb (state, { 0.0f, 0.0f, 0.0f }); }
}

BENCHMARK (reverbSpring)->Apply (bench::unitArguments);
BENCHMARK (reverbPlate)->Apply (bench::unitArguments);
BENCHMARK (reverbSpringAndPlate)->Apply (bench::unitArguments);
BENCHMARK (reverbOff)->Apply (bench::unitArguments);
