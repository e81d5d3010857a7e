/*
 * Times the reverb alone at fixed settings. The runner presets the unit's smoothed inputs,
 * prepares it, then processes one block of the test signal per iteration and reports the real-time
 * factor. The cases differ only in the three values they pass in; decay, mix and tone are the same
 * for all of them.
 */
#include "BenchSupport.h"
#include "engine/ReverbUnit.h"

namespace
{
    struct ReverbSetting
    {
        // Floats rather than flags because they feed smoothed inputs, which lets a case hold type
        // at 0.5, halfway between the two reverbs.
        float on, type, preDelay;
    };

    // The reverb alone on stereo blocks, range(0) = sample rate, range(1) = block size.
    void runReverb (benchmark::State& state, ReverbSetting setting)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        ReverbUnit unit;
        // Current and target are set together, so no glide towards the setting is left to be
        // measured.
        unit.decaySmooth.setCurrentAndTargetValue (0.6f);
        unit.mixSmooth.setCurrentAndTargetValue (0.4f);
        unit.onSmooth.setCurrentAndTargetValue (setting.on);
        unit.typeSmooth.setCurrentAndTargetValue (setting.type);
        unit.toneSmooth.setCurrentAndTargetValue (0.5f);
        unit.preDelaySmooth.setCurrentAndTargetValue (setting.preDelay);
        unit.prepare (sampleRate);

        bench::TestSignalBlocks signal (sampleRate, blockSize);
        // A decaying reverb tail can sink into denormal numbers, which many CPUs process far more
        // slowly. The object flushes them to zero until the function returns, so it covers the
        // whole loop.
        const juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            auto& block = signal.next();

            unit.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }

    void reverbSpring (benchmark::State& state)          { runReverb (state, { 1.0f, 0.0f, 0.0f }); }
    // Pre-delay is raised here as well as type, so the difference from the spring case is not due
    // to the type alone.
    void reverbPlate (benchmark::State& state)           { runReverb (state, { 1.0f, 1.0f, 1.0f }); }
    // Held between the types: both networks run, the most expensive case.
    void reverbSpringAndPlate (benchmark::State& state)  { runReverb (state, { 1.0f, 0.5f, 0.0f }); }
    // Off and silent after the first blocks: only the smoothed inputs advance.
    void reverbOff (benchmark::State& state)             { runReverb (state, { 0.0f, 0.0f, 0.0f }); }
}

BENCHMARK (reverbSpring)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (reverbPlate)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (reverbSpringAndPlate)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (reverbOff)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
