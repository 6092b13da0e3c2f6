// Google Benchmark's console report goes to the log; the medians are kept for the table.
#include "bench_report.h"

#include <algorithm>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Records, for each function name, the median aggregate's times and counters, then hands every run
// to the console reporter, which writes to the log.
class median_reporter : public benchmark::ConsoleReporter {
public:
    explicit median_reporter(std::map<std::string, median_run>& medians)
        : benchmark::ConsoleReporter(OO_Tabular), medians_(medians) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            std::string name = run.run_name.function_name;
            // An error marks the case as failed whatever the run type, before the filter below
            // skips anything that is not the median.
            if (run.error_occurred) medians_[name].failed = true;
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            median_run& m = medians_[name];
            // The adjusted times are in the case's own time unit, for example microseconds for the
            // frame cases.
            m.real_time = run.GetAdjustedRealTime();
            m.cpu_time = run.GetAdjustedCPUTime();
            for (const auto& [counter, value] : run.counters) m.counters[counter] = value.value;
        }
        ConsoleReporter::ReportRuns(reports);
    }

private:
    std::map<std::string, median_run>& medians_;
};

}  // namespace

bool parse_bench_files(int& argc, char** argv, bench_files& files) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROWS NOTES LOG [benchmark flags]\n", argv[0]);
        return false;
    }
    // The three paths are removed and the rest shifted down, keeping argv[0]. For example, "prog r
    // n l --x" becomes "prog --x" and argc goes from 5 to 2.
    files = {argv[1], argv[2], argv[3]};
    for (int i = 4; i < argc; ++i) argv[i - 3] = argv[i];
    argc -= 3;
    return true;
}

std::map<std::string, median_run> run_interleaved(int argc, char** argv, int repetitions, double min_seconds,
                                                  const bench_files& files) {
    // Interleaving is what makes the ratio trustworthy on a shared machine: a slow spell
    // lands on project and baseline repetitions alike instead of on one whole case.
    std::string repetitions_flag = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave_flag = "--benchmark_enable_random_interleaving=true";
    std::string min_time_flag = "--benchmark_min_time=" + std::to_string(min_seconds);
    // The defaults come first and the user's flags are appended after them, so a flag given on the
    // command line overrides its default.
    std::vector<char*> args{argv[0], repetitions_flag.data(), interleave_flag.data(), min_time_flag.data()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);  // later flags win
    int count = static_cast<int>(args.size());
    // The count excludes the trailing null, so argv keeps its usual null-terminated form.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());

    std::map<std::string, median_run> medians;
    // The log is opened for appending, so runs add to it rather than replacing it. It outlives
    // RunSpecifiedBenchmarks because both are in this scope.
    std::ofstream log(files.log, std::ios::app);
    median_reporter reporter(medians);
    reporter.SetOutputStream(&log);
    reporter.SetErrorStream(&log);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return medians;
}

void append_row(const bench_files& files, const char* name, double project, double baseline, double ratio,
                double target) {
    std::ofstream rows(files.rows, std::ios::app);
    char line[160];
    // For example, "frame,12.3,11.1,1.1081,1.1".
    std::snprintf(line, sizeof line, "%s,%.6g,%.6g,%.4f,%g\n", name, project, baseline, ratio, target);
    rows << line;
}

void append_note(const bench_files& files, const std::string& line) {
    std::ofstream notes(files.notes, std::ios::app);
    notes << line << '\n';
}

int rounds_from(int argc, char** argv, int default_rounds) {
    const std::string flag = "--benchmark_repetitions=";
    int rounds = default_rounds;
    for (int i = 1; i < argc; ++i)
        if (std::string arg = argv[i]; arg.rfind(flag, 0) == 0)
            rounds = std::max(1, std::atoi(arg.c_str() + flag.size()));
    return rounds;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    // values is taken by copy, so the caller's vector is left unsorted. For example, {3, 1, 2, 4}
    // sorts to 1 2 3 4, and with n = 4 the result is (2 + 3) / 2 = 2.5.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
