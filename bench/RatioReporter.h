#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bench
{
    /** The console output, followed by how much faster each replacement ran than the
        reference it replaced, for every pair of cases timed in the same run with the same
        arguments. Uses the fastest repetition of each case, the figure least disturbed by
        other work on the machine. */
    class RatioReporter final : public benchmark::ConsoleReporter
    {
    public:
        struct Comparison
        {
            std::string reference, replacement, label;
        };

        explicit RatioReporter (std::vector<Comparison> pairsToCompare)
            : comparisons (std::move (pairsToCompare))
        {
        }

        void ReportRuns (const std::vector<Run>& runs) override
        {
            for (const auto& run : runs)
            {
                if (run.error_occurred)
                    continue;

                // With --benchmark_report_aggregates_only only the aggregates arrive; the
                // median then stands in for the fastest repetition.
                const bool repetition = run.run_type == Run::RT_Iteration;

                if (! repetition && run.aggregate_name != "median")
                    continue;

                const auto key = std::make_pair (run.run_name.function_name, run.run_name.args);
                const auto time = run.GetAdjustedCPUTime();
                auto& times = repetition ? fastest : medians;
                const auto found = times.find (key);

                if (found == times.end() || time < found->second)
                    times[key] = time;
            }

            ConsoleReporter::ReportRuns (runs);
        }

        void Finalize() override
        {
            auto& out = GetOutputStream();
            bool headed = false;

            for (const auto& [key, median] : medians)
                fastest.emplace (key, median);

            for (const auto& [key, replacementTime] : fastest)
                for (const auto& comparison : comparisons)
                {
                    if (key.first != comparison.replacement)
                        continue;

                    const auto reference = fastest.find (std::make_pair (comparison.reference, key.second));

                    if (reference == fastest.end() || replacementTime <= 0.0)
                        continue;

                    if (! headed)
                        out << "\nSpeed-up against the references timed in this run:\n";

                    headed = true;
                    out << "  " << comparison.label << " (" << key.second << "): "
                        << reference->second / replacementTime << "x\n";
                }

            ConsoleReporter::Finalize();
        }

    private:
        std::vector<Comparison> comparisons;
        std::map<std::pair<std::string, std::string>, double> fastest, medians;
    };
}
