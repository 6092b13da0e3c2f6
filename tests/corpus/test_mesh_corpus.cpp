// Meshes nobody here wrote: every OBJ, STL, PLY, OFF, glTF, GLB, COLLADA and 3DS file of
// Debian's assimp-testmodels, its invalid/ folder, and a truncated and a byte-flipped copy
// of each, through import --fit as a user runs it. Each imports into a model that check
// passes, or is refused with one line and status 1; none ends by a signal, runs past 20 s
// or needs over 1 GiB.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path corpus = "/usr/share/assimp/models";
const std::string tool = QUORVANE_MODEL_TOOL;

constexpr double most_seconds = 20.5;  // the reader's 20 s, and a moment for the rest
constexpr long most_kib = 1L << 20;    // 1 GiB

struct outcome {
    int status = -1;  // exit status, or -1 if ended by a signal
    int signal = 0;
    double seconds = 0;
    long peak_kib = 0;   // the largest resident size of the tool or its reader
    std::string output;  // standard output and standard error
};

// Runs the tool with arguments in folder, killing it if it outlives twice its limit.
outcome run_tool(const fs::path& folder, const std::vector<std::string>& arguments) {
    fs::path output = folder / "output.txt";
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (out == nullptr || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(127);
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    outcome o;
    int status = 0;
    rusage usage{};
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() - started > std::chrono::duration<double>(2 * most_seconds))
            kill(pid, SIGKILL);
        usleep(2000);
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    o.peak_kib = usage.ru_maxrss;
    if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    std::ifstream in(output, std::ios::binary);
    o.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return o;
}

bool taken(const fs::path& p) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* kind : {".obj", ".stl", ".ply", ".off", ".gltf", ".glb", ".dae", ".3ds"})
        if (e == kind) return true;
    return false;
}

// The corpus's files, by the folder under models/ they are in.
std::map<std::string, std::vector<fs::path>> corpus_files() {
    std::map<std::string, std::vector<fs::path>> groups;
    if (!fs::is_directory(corpus)) return groups;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::string group = fs::relative(entry.path(), corpus).begin()->string();
        if (group == "invalid" || taken(entry.path())) groups[group].push_back(entry.path());
    }
    for (auto& [group, files] : groups) std::sort(files.begin(), files.end());
    return groups;
}

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kinds of copy each file is tried as: itself, cut off halfway, and with bytes
// flipped at 16 places spread through it.
enum class damage {
    none,
    truncated,
    flipped
};

std::string damaged(std::string bytes, damage d) {
    if (d == damage::truncated) bytes.resize(bytes.size() / 2);
    if (d == damage::flipped && !bytes.empty())
        for (std::size_t k = 1; k <= 16; ++k)
            bytes[(bytes.size() * k * 997 / 17) % bytes.size()] ^= static_cast<char>(0x5a);
    return bytes;
}

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class mesh_corpus : public testing::TestWithParam<std::string> {};

TEST_P(mesh_corpus, every_file_imports_or_is_refused_in_one_line_within_its_limits) {
    std::vector<fs::path> files = corpus_files()[GetParam()];
    ASSERT_FALSE(files.empty()) << "no files in " << corpus / GetParam() << ": is assimp-testmodels installed?";
    fs::path folder = fs::path(testing::TempDir()) / ("quorvane_corpus_" + GetParam() + "_" + std::to_string(getpid()));
    fs::create_directories(folder);
    int imported = 0, refused = 0;
    for (const fs::path& file : files)
        for (damage d : {damage::none, damage::truncated, damage::flipped}) {
            fs::path mesh = file;
            std::string name = file.string() + (d == damage::truncated ? " (truncated)"
                                                : d == damage::flipped ? " (flipped)"
                                                                       : "");
            if (d != damage::none) {
                mesh = folder / ("damaged" + file.extension().string());
                std::ofstream(mesh, std::ios::binary) << damaged(read_bytes(file), d);
            }
            fs::remove(folder / "robot.dat");
            outcome o = run_tool(folder, {"import", "--fit", mesh.string(), "-o", "robot.dat"});
            EXPECT_EQ(o.signal, 0) << name << " ended by a signal\n" << o.output;
            EXPECT_LE(o.seconds, most_seconds) << name;
            EXPECT_LE(o.peak_kib, most_kib) << name;
            if (o.status == 0) {
                ++imported;
                outcome checked = run_tool(folder, {"check", "robot.dat"});
                EXPECT_EQ(checked.status, 0) << name << ": the model written does not pass check\n" << checked.output;
            } else {
                ++refused;
                EXPECT_EQ(o.status, 1) << name << "\n" << o.output;
                EXPECT_EQ(line_count(o.output), 1) << name << ": a refusal is one line\n" << o.output;
                EXPECT_FALSE(fs::exists(folder / "robot.dat")) << name << ": a refused import writes nothing";
            }
        }
    std::printf("%s: %zu files, %d imports, %d refusals\n", GetParam().c_str(), files.size(), imported, refused);
}

std::vector<std::string> groups() {
    std::vector<std::string> names;
    for (const auto& [group, files] : corpus_files()) names.push_back(group);
    if (names.empty()) names.push_back("missing");  // fails, saying what to install
    return names;
}

std::string test_name(const testing::TestParamInfo<std::string>& group) {
    std::string name = group.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(assimp_testmodels, mesh_corpus, testing::ValuesIn(groups()), test_name);

}  // namespace
