// Running the project's programs from tests as a user runs them: in a folder of their
// own, with standard output captured and no display.
#pragma once

#include <filesystem>
#include <string>

struct run_result {
    int status;       // the exit status, or -1 if the program did not exit normally
    std::string out;  // everything it wrote to standard output
    std::string err;  // and to standard error
};

// Runs a shell command line in folder, with DISPLAY unset.
run_result run(const std::filesystem::path& folder, const std::string& command);

// A new empty folder under the test's temporary directory.
std::filesystem::path fresh_folder();

// A new folder holding robot.dat with the given bytes.
std::filesystem::path folder_with_model(const std::string& bytes);
