#include "BenchSupport.h"
#include "engine/FuzzUnit.h"
#include "engine/TavrineAudioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    struct FuzzSetting
    {
        float drive, type, blend, tone, octave;
    };

    // The fuzz alone on stereo blocks, range(0) = sample rate, range(1) = block size.
    void runFuzz (benchmark::State& state, FuzzSetting setting)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        FuzzUnit unit;
        unit.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

        juce::AudioBuffer<float> source (2, juce::jmax (blockSize, (int) sampleRate / blockSize * blockSize));
        bench::fillTestSignal (source, sampleRate);
        juce::AudioBuffer<float> block (2, blockSize);
        int position = 0;

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);
            position = (position + blockSize) % source.getNumSamples();

            unit.process (juce::dsp::AudioBlock<float> (block),
                          setting.drive, setting.drive, setting.type, setting.type, setting.blend, setting.blend,
                          setting.tone, setting.tone, setting.octave, setting.octave);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }

    void fuzzGermanium (benchmark::State& state)       { runFuzz (state, { 0.6f, 0.0f, 1.0f, 0.5f, 0.0f }); }
    void fuzzSilicon (benchmark::State& state)         { runFuzz (state, { 0.6f, 1.0f, 1.0f, 0.5f, 0.0f }); }
    // Both circuits run while the type crossfades; the octave adds its share on top.
    void fuzzBothWithOctave (benchmark::State& state)  { runFuzz (state, { 0.6f, 0.5f, 1.0f, 0.5f, 1.0f }); }
    // Off: only the oversampler runs.
    void fuzzOff (benchmark::State& state)             { runFuzz (state, { 0.6f, 0.0f, 0.0f, 0.5f, 0.0f }); }

    // The whole processor with only the fuzz and the tremolo switched on.
    void chainWithFuzzAndTremolo (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        TavrineAudioProcessor processor;
        harness::switchModulesOff (processor);
        harness::setParameter (processor, "fuzzOn", 1.0f);
        harness::setParameter (processor, "fuzzBlend", 1.0f);
        harness::setParameter (processor, "fuzzOctave", 1.0f);
        harness::setParameter (processor, "tremOn", 1.0f);
        harness::setParameter (processor, "tremHarmonic", 1.0f);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> source (2, juce::jmax (blockSize, (int) sampleRate / blockSize * blockSize));
        bench::fillTestSignal (source, sampleRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);
            position = (position + blockSize) % source.getNumSamples();

            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }
}

BENCHMARK (fuzzGermanium)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (fuzzSilicon)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (fuzzBothWithOctave)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (fuzzOff)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (chainWithFuzzAndTremolo)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
