#include "BenchSupport.h"
#include "engine/TavrineAudioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    enum class Settings { defaults, outputStageOnly };

    // A whole processor as a host runs it: stereo blocks of the given size at the given rate,
    // range(0) = sample rate, range(1) = block size.
    void processBlock (benchmark::State& state, Settings settings)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        TavrineAudioProcessor processor;
        if (settings == Settings::outputStageOnly)
            harness::switchModulesOff (processor);
        processor.prepareToPlay (sampleRate, blockSize);

        // One second of signal, played round and round, so the input stays realistic
        // without being regenerated inside the timing loop.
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

    void defaultParameters (benchmark::State& state)  { processBlock (state, Settings::defaults); }
    void outputStageOnly (benchmark::State& state)    { processBlock (state, Settings::outputStageOnly); }
}

BENCHMARK (defaultParameters)->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512, 2048 } })->ArgNames ({ "rate", "block" });
BENCHMARK (outputStageOnly)->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512, 2048 } })->ArgNames ({ "rate", "block" });
