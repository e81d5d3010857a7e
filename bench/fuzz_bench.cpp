/*
 * Measures what the fuzz costs by itself and inside the whole processor. A case function fixes the
 * settings, builds and prepares the code under test for the rate and block size held in the state,
 * then hands bench::runStereoBlocks a lambda that processes one block in place. Construction and
 * preparation happen before that call, so they stay out of the timed loop.
 */
#include "BenchSupport.h"
#include "engine/FuzzUnit.h"
#include "engine/TavrineAudioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    struct FuzzSetting
    {
        // The cases fill these by position, so reordering them changes what is measured: { 0.6f,
        // 0.5f, 1.0f, 0.5f, 1.0f } is drive 0.6, type 0.5, blend 1, tone 0.5, octave 1.
        float drive, type, blend, tone, octave;
    };

    // The fuzz alone on stereo blocks.
    void runFuzz (benchmark::State& state, FuzzSetting setting)
    {
        FuzzUnit unit;
        unit.prepare ({ bench::sampleRateOf (state), (juce::uint32) bench::blockSizeOf (state), 2 });

        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block)
        {
            // The AudioBlock only refers to the buffer's samples, so the result lands in the block
            // the timing loop reads. Every setting is passed as an equal pair.
            unit.process (juce::dsp::AudioBlock<float> (block),
                          setting.drive, setting.drive, setting.type, setting.type, setting.blend, setting.blend,
                          setting.tone, setting.tone, setting.octave, setting.octave);
        });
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
        // Declared before the processor because locals are destroyed in reverse order: JUCE's
        // message manager has to outlive the processor.
        const juce::ScopedJuceInitialiser_GUI juce;

        TavrineAudioProcessor processor;
        // Has to come before the setParameter calls, or it would switch the fuzz and tremolo off
        // again.
        harness::switchModulesOff (processor);
        harness::setParameter (processor, ParamIDs::fuzzOn, 1.0f);
        harness::setParameter (processor, ParamIDs::fuzzBlend, 1.0f);
        harness::setParameter (processor, ParamIDs::fuzzOctave, 1.0f);
        harness::setParameter (processor, ParamIDs::tremOn, 1.0f);
        harness::setParameter (processor, ParamIDs::tremHarmonic, 1.0f);
        processor.prepareToPlay (bench::sampleRateOf (state), bench::blockSizeOf (state));

        juce::MidiBuffer midi;
        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    }
}

BENCHMARK (fuzzGermanium)->Apply (bench::unitArguments);
BENCHMARK (fuzzSilicon)->Apply (bench::unitArguments);
BENCHMARK (fuzzBothWithOctave)->Apply (bench::unitArguments);
BENCHMARK (fuzzOff)->Apply (bench::unitArguments);
BENCHMARK (chainWithFuzzAndTremolo)->Apply (bench::unitArguments);
