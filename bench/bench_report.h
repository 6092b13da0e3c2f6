// Runs a benchmark binary's Google Benchmark cases, project and baseline interleaved at
// random repetition by repetition, and turns their medians into rows of the results table.
#pragma once

#include <map>
#include <string>
#include <vector>

struct median_run {
    double real_time = 0.0;                  // per iteration, in the case's time unit
    double cpu_time = 0.0;                   // of the benchmark's own thread, likewise
    std::map<std::string, double> counters;  // medians of the user counters
    bool failed = false;
};

// The command line of every benchmark binary: ROWS NOTES LOG [Google Benchmark flags].
// Rows of the table are appended to ROWS, lines for information to NOTES, and Google
// Benchmark's own report of every repetition goes to LOG.
struct bench_files {
    std::string rows;
    std::string notes;
    std::string log;
};

// Takes the three paths off the command line (false, with usage on stderr, if missing).
bool parse_bench_files(int& argc, char** argv, bench_files& files);

// Runs the registered cases with `repetitions` interleaved repetitions of at least
// min_seconds each (flags on the command line override both) and returns each case's
// medians by name. Many short repetitions follow the machine's drift more closely than a
// few long ones.
std::map<std::string, median_run> run_interleaved(int argc, char** argv, int repetitions, double min_seconds,
                                                  const bench_files& files);

// Appends "name,project,baseline,ratio,target" to the rows file.
void append_row(const bench_files& files, const char* name, double project, double baseline, double ratio,
                double target);

// For the benchmarks that run whole programs in rounds of their own rather than Google
// Benchmark's timing loop: the number of rounds, from --benchmark_repetitions=N if given.
int rounds_from(int argc, char** argv, int default_rounds);

// The median of the values (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values);

// Appends one line for the reader to the notes file.
void append_note(const bench_files& files, const std::string& line);
