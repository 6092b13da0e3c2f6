// Program runs and scratch folders for tests.
#include "command_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

// Runs command through the shell in folder without DISPLAY. Standard output comes back through the
// pipe and standard error through a temporary file whose name, built from the pid and a per-call
// serial, keeps parallel test processes and successive calls apart.
run_result run(const std::filesystem::path& folder, const std::string& command) {
    static int serial = 0;
    std::filesystem::path err_file = std::filesystem::path(testing::TempDir()) /
                                     ("quorvane_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::string line = "cd '" + folder.string() + "' && env -u DISPLAY " + command + " 2>'" + err_file.string() + "'";
    std::FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Reads to end of file before pclose, so a child with much output never blocks on a full pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    std::ifstream in(err_file, std::ios::binary);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(err_file);
    // A run not ended by exit, such as one killed by a signal, reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

std::filesystem::path fresh_folder() {
    static int serial = 0;
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                   ("quorvane_run_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path folder_with_model(const std::string& bytes) {
    std::filesystem::path folder = fresh_folder();
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // folder is returned.
    std::ofstream(folder / "robot.dat", std::ios::binary) << bytes;
    return folder;
}
