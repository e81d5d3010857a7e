/*
 * Times the tremolo alone at fixed settings. The runner prepares the unit, sets its smoothed
 * inputs and passes it to the shared timing loop, which processes the test signal in place and
 * reports the real-time factor.
 */
#include "BenchSupport.h"
#include "engine/TremoloUnit.h"

namespace
{
    struct TremoloSetting
    {
        // Filled by position: { 1.0f, 1.0f, 0.5f, 1.0f } is on, shape 1, stereo 0.5, harmonic 1.
        float on, shape, stereo, harmonic;
    };

    // The tremolo alone on stereo blocks.
    void runTremolo (benchmark::State& state, TremoloSetting setting)
    {
        TremoloUnit unit;
        unit.prepare (bench::sampleRateOf (state));
        // Setting current and target together leaves no ramp, so the loop measures a steady
        // setting from its first block.
        unit.smoothRate.setCurrentAndTargetValue (4.5f);
        unit.smoothDepth.setCurrentAndTargetValue (0.6f);
        unit.smoothShape.setCurrentAndTargetValue (setting.shape);
        unit.smoothOn.setCurrentAndTargetValue (setting.on);
        unit.smoothStereo.setCurrentAndTargetValue (setting.stereo);
        unit.smoothHarmonic.setCurrentAndTargetValue (setting.harmonic);

        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block) { unit.process (block); });
    }

    void tremoloSine (benchmark::State& state)                 { runTremolo (state, { 1.0f, 0.0f, 0.0f, 0.0f }); }
    void tremoloSquareStereoHarmonic (benchmark::State& state) { runTremolo (state, { 1.0f, 1.0f, 0.5f, 1.0f }); }
    // Off: the oscillator only advances by whole blocks.
    void tremoloOff (benchmark::State& state)                  { runTremolo (state, { 0.0f, 0.0f, 0.0f, 0.0f }); }
}

// Three rates times two block sizes give six runs per case.
BENCHMARK (tremoloSine)->Apply (bench::unitArguments);
BENCHMARK (tremoloSquareStereoHarmonic)->Apply (bench::unitArguments);
BENCHMARK (tremoloOff)->Apply (bench::unitArguments);
