// `cmake --install` into a scratch prefix lays out what the package ships, and the
// installed programs run from there on the installed example.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_run.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(install, lays_out_programs_example_documents_pages_and_completion) {
    // The prefix folder does not exist yet; `cmake --install` is left to create it under a fresh
    // folder.
    fs::path prefix = fresh_folder() / "prefix";
    // The macros are string literals, so they join the literals beside them at compile time, and
    // only the prefix is added at run time; every path is single-quoted for the shell.
    run_result install = run(
        fresh_folder(), "'" QUORVANE_CMAKE "' --install '" QUORVANE_BUILD_DIR "' --prefix '" + prefix.string() + "'");
    // Nothing below can pass without the install, so the test stops here and prints what cmake
    // wrote.
    ASSERT_EQ(install.status, 0) << install.out;

    // access with X_OK fails both for a missing file and for one that the current user may not
    // execute.
    for (const char* program : {"bin/quorvane", "bin/quorvane-model"})
        EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program << " is not an installed program";
    for (const char* file :
         {"share/doc/quorvane/README.md", "share/doc/quorvane/copyright", "share/doc/quorvane/docs/model-format.md",
          "share/man/man1/quorvane.1", "share/man/man1/quorvane-model.1", "share/man/man5/quorvane-model.5",
          "share/bash-completion/completions/quorvane-model"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file << " is not installed";

    fs::path example = prefix / "share/quorvane/examples/robot.dat";
    // Compared byte for byte; a file that cannot be opened reads as empty.
    EXPECT_EQ(contents(example), contents(QUORVANE_EXAMPLE_MODEL)) << "the installed example is not examples/robot.dat";

    run_result check = run(
        fresh_folder(), "'" + (prefix / "bin/quorvane-model").string() + "' check --strict '" + example.string() + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    // Run in an empty folder, the installed viewer is expected to find no robot.dat there, exit
    // with 1 and say so on standard output.
    run_result viewer = run(fresh_folder(), "'" + (prefix / "bin/quorvane").string() + "'");
    EXPECT_EQ(viewer.status, 1);
    EXPECT_EQ(viewer.out, "cannot open robot.dat!\n");
}

}  // namespace
