// Temporary model files for tests.
#include "model_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "model/model_reader.h"

std::string write_model_file(const std::string& text) {
    static int serial = 0;
    std::string path =
        testing::TempDir() + "quorvane_model_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".dat";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string load_model_text(const std::string& text) {
    load_error error;
    if (load_model(write_model_file(text).c_str(), error)) return "";
    if (!error.opened) return "cannot open";
    return "robot.dat:" + std::to_string(error.line) + ": " + error.text.data();
}
