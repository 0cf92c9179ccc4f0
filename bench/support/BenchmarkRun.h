#pragma once
// The run of the registered benchmarks, whose exit status says whether each
// ran: a benchmark that ended in an error (SkipWithError: no display, a
// scenario that did not finish) fails its program, and `make bench` with it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

// The console's report, counting the runs that ended in an error; in colour
// on a terminal, as the library's own report.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
public:
    ErrorCountingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    int errors = 0;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                ++errors;
        ConsoleReporter::ReportRuns(runs);
    }
};

// 0 when every benchmark ran, else 1 (and says how many did not).
inline int exitStatusOf(const ErrorCountingReporter& reporter)
{
    if (reporter.errors == 0)
        return 0;
    std::fprintf(stderr, "%d benchmark run(s) ended in an error (above)\n", reporter.errors);
    return 1;
}

inline int runRegisteredBenchmarks()
{
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return exitStatusOf(reporter);
}
