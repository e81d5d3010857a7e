#include "BenchSupport.h"
#include "engine/TremoloUnit.h"

namespace
{
    struct TremoloSetting
    {
        float on, shape, stereo, harmonic;
    };

    // The tremolo alone on stereo blocks, range(0) = sample rate, range(1) = block size.
    void runTremolo (benchmark::State& state, TremoloSetting setting)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        TremoloUnit unit;
        unit.prepare (sampleRate);
        unit.smoothRate.setCurrentAndTargetValue (4.5f);
        unit.smoothDepth.setCurrentAndTargetValue (0.6f);
        unit.smoothShape.setCurrentAndTargetValue (setting.shape);
        unit.smoothOn.setCurrentAndTargetValue (setting.on);
        unit.smoothStereo.setCurrentAndTargetValue (setting.stereo);
        unit.smoothHarmonic.setCurrentAndTargetValue (setting.harmonic);

        juce::AudioBuffer<float> source (2, juce::jmax (blockSize, (int) sampleRate / blockSize * blockSize));
        bench::fillTestSignal (source, sampleRate);
        juce::AudioBuffer<float> block (2, blockSize);
        int position = 0;

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);
            position = (position + blockSize) % source.getNumSamples();

            unit.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }

    void tremoloSine (benchmark::State& state)                 { runTremolo (state, { 1.0f, 0.0f, 0.0f, 0.0f }); }
    void tremoloSquareStereoHarmonic (benchmark::State& state) { runTremolo (state, { 1.0f, 1.0f, 0.5f, 1.0f }); }
    // Off: the oscillator only advances by whole blocks.
    void tremoloOff (benchmark::State& state)                  { runTremolo (state, { 0.0f, 0.0f, 0.0f, 0.0f }); }
}

BENCHMARK (tremoloSine)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (tremoloSquareStereoHarmonic)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (tremoloOff)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
