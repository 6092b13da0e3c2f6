// The bash completion for quorvane-model, run in bash against the built program: commands,
// options read from each command's help, and files by the extension each place wants.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "command_run.h"

namespace {

const std::string tool = QUORVANE_MODEL_TOOL;

// What completing the last word of `quorvane-model WORDS` offers, one per line, sorted.
std::string offered(const std::filesystem::path& folder, const std::string& words) {
    run_result r = run(folder, "bash '" QUORVANE_COMPLETE_SCRIPT "' '" QUORVANE_COMPLETION "' '" + tool + "' " + words);
    EXPECT_EQ(r.status, 0) << words;
    return r.out;
}

TEST(completion, offers_commands_options_and_files_by_extension) {
    std::filesystem::path folder = fresh_folder();
    for (const char* name : {"arm.dat", "OLD.DAT", "arm.obj", "arm.png", "base.stl", "link 1.ply", "notes.txt"})
        std::ofstream(folder / name) << "\n";
    std::filesystem::create_directory(folder / "parts");

    struct {
        const char* words;  // the line after the program name; '' is an empty word being started
        const char* offered;
    } const cases[] = {
        {"''", "--help\n--version\ncheck\nexport\nimport\nrender\n"},
        {"ch", "check\n"},
        {"check --", "--help\n--strict\n"},
        {"render -", "--help\n--pose\n--size\n-o\n"},
        {"import --", "--help\n--scale\n--translate\n"},
        {"check ''", "OLD.DAT\narm.dat\nparts\n"},  // model files, and folders to look in
        {"render --strict a", "arm.dat\n"},
        {"export arm.dat -o ''", "arm.obj\nparts\n"},  // what -o writes, from "-o OUT.obj" in the help
        {"render -o ''", "arm.png\nparts\n"},
        {"import ''", "arm.obj\nbase.stl\nlink 1.ply\nparts\n"},  // meshes
        {"import base.stl -o ''", "OLD.DAT\narm.dat\nparts\n"},
        {"render arm.dat --pose ''", ""},  // numbers: nothing to offer
        {"import --scale ''", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(offered(folder, c.words), c.offered) << "completing: quorvane-model " << c.words;
}

}  // namespace
