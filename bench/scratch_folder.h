// A benchmark's own folder for the files it writes and the commands it runs: under the
// system's temporary folder, named by the benchmark and its process, and removed with
// everything in it when the benchmark is done with it.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

struct scratch_folder {
    std::filesystem::path path;

    explicit scratch_folder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("quorvane_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
};
