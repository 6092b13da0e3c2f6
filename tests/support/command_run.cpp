// Program runs and scratch folders for tests.
#include "command_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

run_result run(const std::filesystem::path& folder, const std::string& command) {
    static int serial = 0;
    std::filesystem::path err_file = std::filesystem::path(testing::TempDir()) /
                                     ("quorvane_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::string line = "cd '" + folder.string() + "' && env -u DISPLAY " + command + " 2>'" + err_file.string() + "'";
    std::FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    std::ifstream in(err_file, std::ios::binary);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(err_file);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

std::filesystem::path fresh_folder() {
    // mkdtemp, not the process id: ids come round again over a long run, and a folder an
    // earlier test left behind must never be taken for a new one.
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "quorvane_run_XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make a folder under " << testing::TempDir();
    return name.data();
}

std::filesystem::path folder_with_model(const std::string& bytes) {
    std::filesystem::path folder = fresh_folder();
    std::ofstream(folder / "robot.dat", std::ios::binary) << bytes;
    return folder;
}
