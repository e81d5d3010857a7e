#include "BenchSupport.h"
#include "engine/TavrineAudioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    enum class Settings { defaults, outputStageOnly, everyModuleOn };

    void applySettings (TavrineAudioProcessor& processor, Settings settings)
    {
        switch (settings)
        {
            case Settings::defaults:
                break;

            case Settings::outputStageOnly:
                harness::switchModulesOff (processor);
                break;

            case Settings::everyModuleOn:
                // Fuzz with octave, tremolo harmonic and spread, echo, reverb with pre-delay,
                // wear, the deck at 45 RPM with pitch, and tone and filters off centre.
                // Without a host tempo the synced tremolo and echo follow the default tempo.
                harness::switchModulesOn (processor);
                harness::setParameter (processor, ParamIDs::tremStereo, 0.5f);
                break;
        }
    }

    // A whole processor as a host runs it: stereo blocks of the given size at the given rate.
    void processBlock (benchmark::State& state, Settings settings)
    {
        const juce::ScopedJuceInitialiser_GUI juce;

        TavrineAudioProcessor processor;
        applySettings (processor, settings);
        processor.prepareToPlay (bench::sampleRateOf (state), bench::blockSizeOf (state));

        juce::MidiBuffer midi;
        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    }

    void defaultParameters (benchmark::State& state)  { processBlock (state, Settings::defaults); }
    void outputStageOnly (benchmark::State& state)    { processBlock (state, Settings::outputStageOnly); }
    void fullChain (benchmark::State& state)          { processBlock (state, Settings::everyModuleOn); }
}

BENCHMARK (defaultParameters)->Apply (bench::processorArguments);
BENCHMARK (outputStageOnly)->Apply (bench::processorArguments);
BENCHMARK (fullChain)->Apply (bench::processorArguments);
