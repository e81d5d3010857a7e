/*
 * Runs the registered benchmarks through a RatioReporter, which adds the speed-ups of the pairs
 * listed here below the usual console table.
 */
#include "RatioReporter.h"

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    // Initialize removes the flags it knows from argv, so whatever remains is reported and ends
    // the run.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Each replacement next to the code it replaced (reference_bench.cpp times both).
    bench::RatioReporter reporter ({
        { "frameworkOversampler", "halfBandOversampler", "oversampler vs juce::dsp::Oversampling" },
        { "stdTanh", "engineTanh", "engine tanh vs std::tanh" },
        { "perSampleFuzz", "fuzzUnit", "germanium fuzz vs the per-sample fuzz" },
    });

    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
