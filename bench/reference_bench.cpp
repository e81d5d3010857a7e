#include "BenchSupport.h"
#include "engine/DspHelpers.h"
#include "engine/FuzzUnit.h"
#include "engine/HalfBandOversampler.h"
#include "tests/support/ReferenceFuzzUnit.h"

#include <vector>

// The parts the engine replaced, timed in the same run as their replacements so that the
// ratios hold on a busy machine too: the framework's oversampler at the fuzz's settings,
// std::tanh, and the straightforward per-sample fuzz. main pairs them up and prints the ratios.

namespace
{
    template <typename Oversampler>
    void runOversampler (benchmark::State& state, Oversampler& oversampler)
    {
        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto up = oversampler.processSamplesUp (block);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            oversampler.processSamplesDown (block);
        });
    }

    void frameworkOversampler (benchmark::State& state)
    {
        juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversampler.initProcessing ((size_t) bench::blockSizeOf (state));
        runOversampler (state, oversampler);
    }

    void halfBandOversampler (benchmark::State& state)
    {
        HalfBandOversampler oversampler;
        oversampler.prepare (2, (size_t) bench::blockSizeOf (state));
        runOversampler (state, oversampler);
    }

    /** A stereo block's worth of oversampled values (4 x block x 2) spread over the range the
        fuzz's clippers see, saturation included. */
    std::vector<float> tanhArguments (const benchmark::State& state)
    {
        std::vector<float> values ((size_t) (8 * bench::blockSizeOf (state)));

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = 6.0f * std::sin (0.37f * (float) i);

        return values;
    }

    template <typename Tanh>
    void runTanh (benchmark::State& state, Tanh&& tanhOfBlock)
    {
        const auto arguments = tanhArguments (state);
        std::vector<float> results (arguments.size());

        for (auto _ : state)
        {
            tanhOfBlock (arguments, results);
            benchmark::DoNotOptimize (results.data());
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, bench::sampleRateOf (state), bench::blockSizeOf (state));
    }

    void stdTanh (benchmark::State& state)
    {
        runTanh (state, [] (const std::vector<float>& x, std::vector<float>& y)
        {
            for (size_t i = 0; i < x.size(); ++i)
                y[i] = std::tanh (x[i]);
        });
    }

    void engineTanh (benchmark::State& state)
    {
        runTanh (state, [] (const std::vector<float>& x, std::vector<float>& y)
        {
            for (size_t i = 0; i < x.size(); i += 4)
                DspHelpers::engineTanh (DspHelpers::Float4::load (&x[i])).store (&y[i]);
        });
    }

    // The germanium fuzz at the processor's default settings, before and after.
    template <typename Unit>
    void runGermaniumFuzz (benchmark::State& state)
    {
        Unit unit;
        unit.prepare ({ bench::sampleRateOf (state), (juce::uint32) bench::blockSizeOf (state), 2 });

        bench::runStereoBlocks (state, [&] (juce::AudioBuffer<float>& block)
        {
            unit.process (juce::dsp::AudioBlock<float> (block), 0.6f, 0.6f, 0.0f, 0.0f, 1.0f, 1.0f,
                          0.5f, 0.5f, 0.0f, 0.0f);
        });
    }

    void perSampleFuzz (benchmark::State& state)    { runGermaniumFuzz<ReferenceFuzzUnit> (state); }
    void fuzzUnit (benchmark::State& state)         { runGermaniumFuzz<FuzzUnit> (state); }

    void referenceArguments (benchmark::internal::Benchmark* cases)
    {
        cases->Args ({ 48000, 512 })->ArgNames ({ "rate", "block" });
    }
}

BENCHMARK (frameworkOversampler)->Apply (referenceArguments);
BENCHMARK (halfBandOversampler)->Apply (referenceArguments);
BENCHMARK (stdTanh)->Apply (referenceArguments);
BENCHMARK (engineTanh)->Apply (referenceArguments);
BENCHMARK (perSampleFuzz)->Apply (referenceArguments);
BENCHMARK (fuzzUnit)->Apply (referenceArguments);
