// Reading a model: load_model, the reader with all its checks, against the least any
// reader must do, which is to open the same file and turn its text into numbers.
// Reading is single-threaded and never waits, so the figure is CPU time: on a shared
// machine it leaves out the spells when another process has the core.
//   read_bench ROWS NOTES LOG [benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_report.h"
#include "full_model.h"
#include "model/model_reader.h"

namespace {

constexpr int repetitions = 51;
constexpr double repetition_seconds = 0.05;
constexpr double target_ratio = 3.0;

// Large enough for any model within the store's capacity.
constexpr std::size_t text_capacity = 1 << 16;
constexpr std::size_t number_capacity = 1 << 13;

std::array<char, text_capacity> text;
std::array<float, number_capacity> numbers;

// The baseline: the file read in one go, every white-space separated token converted
// with strtof, nothing checked and nothing linked. Returns how many numbers it found,
// or -1 if the file cannot be read.
int numbers_of_file(const char* path) {
    std::FILE* fp = std::fopen(path, "r");
    if (fp == nullptr) return -1;
    std::size_t length = std::fread(text.data(), 1, text.size() - 1, fp);
    std::fclose(fp);
    text[length] = '\0';
    int count = 0;
    const char* at = text.data();
    for (char* end = nullptr; static_cast<std::size_t>(count) < numbers.size(); at = end) {
        float value = std::strtof(at, &end);  // skips the white space before the token
        if (end == at) break;
        numbers[static_cast<std::size_t>(count++)] = value;
    }
    return count;
}

void project_read(benchmark::State& state, const std::string& path) {
    load_error error;
    for (auto _ : state) {
        bool loaded = load_model(path.c_str(), error);
        benchmark::DoNotOptimize(loaded);
    }
}

void baseline_read(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        int count = numbers_of_file(path.c_str());
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}

// Loads the file once outside the timing, so that a failed load is not timed as a fast one.
bool loads(const std::string& path, const char* what) {
    load_error error;
    if (load_model(path.c_str(), error)) return true;
    std::fprintf(stderr, "read_bench: %s %s does not load: line %d: %s\n", what, path.c_str(), error.line,
                 error.opened ? error.text.data() : "cannot open");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;

    const std::string example = QUORVANE_EXAMPLE_MODEL;
    const std::string full = write_full_model();
    if (full.empty() || !loads(example, "the example") || !loads(full, "the capacity model")) return 1;
    if (!store_is_full()) {
        std::fprintf(stderr, "read_bench: the capacity model does not fill the store\n");
        return 1;
    }
    for (const std::string& path : {example, full}) {
        int count = numbers_of_file(path.c_str());
        if (count <= 0 || count == static_cast<int>(number_capacity)) {
            std::fprintf(stderr, "read_bench: the baseline reads %d numbers from %s\n", count, path.c_str());
            return 1;
        }
    }

    benchmark::RegisterBenchmark("project_read_example", project_read, example)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("baseline_read_example", baseline_read, example)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("project_read_full", project_read, full)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("baseline_read_full", baseline_read, full)->Unit(benchmark::kMicrosecond);
    std::map<std::string, median_run> medians = run_interleaved(argc, argv, repetitions, repetition_seconds, files);
    std::remove(full.c_str());

    int status = 0;
    for (const char* model : {"read_example", "read_full"}) {
        const median_run& project = medians[std::string("project_") + model];
        const median_run& baseline = medians[std::string("baseline_") + model];
        if (project.failed || baseline.failed || baseline.cpu_time <= 0.0) {
            std::fprintf(stderr, "read_bench: %s did not run\n", model);
            status = 1;
            continue;
        }
        append_row(files, model, project.cpu_time, baseline.cpu_time, project.cpu_time / baseline.cpu_time,
                   target_ratio);
    }
    return status;
}
