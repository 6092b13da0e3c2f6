// A program run to its end as the benchmarks time a whole command: its wall time, and
// the processor time and peak memory of it and every process it waited for.
#pragma once

#include <string>
#include <vector>

struct program_run {
    bool ok = false;  // started, and exited with status 0
    double ms = 0;    // wall time
    double user_ms = 0, system_ms = 0;
    long peak_kib = 0;  // the largest resident set of the process and its waited-for children
};

// Runs argv[0] (a path) with the arguments, its standard output to /dev/null.
program_run run_program(const std::vector<std::string>& argv);

// The steady clock in milliseconds, for timing work in this process.
double now_ms();
