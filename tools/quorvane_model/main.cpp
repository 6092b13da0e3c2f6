// quorvane-model: tools for authors of Quorvane model files, built on the viewer's own
// reader and drawing code so that they never disagree with the viewer.
//   check    every problem in a model file, then a summary
//   export   a model as a Wavefront OBJ file
//   render   one frame of the viewer, drawn offscreen, as a PNG file
//   import   meshes from modelling tools into a model file
// Exit status: 0 done; 1 an input refused, or a file that cannot be read or written;
// 2 a wrong command line.
#include <array>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "command.h"
#include "text/printable_line.h"
#include "tool_common.h"

using namespace quorvane_model;

namespace {

const std::array<const command*, 4> commands{&check_command, &export_command, &render_command, &import_command};

void print_usage(std::FILE* out) {
    std::fputs("usage:", out);
    for (const command* c : commands) std::fprintf(out, "%s%s\n", c == commands.front() ? " " : "       ", c->usage);
    std::fputs("       quorvane-model --version\n", out);
    std::fputs("Run 'quorvane-model COMMAND --help' for more.\n", out);
}

std::string command_names() {
    std::string names;
    for (std::size_t k = 0; k < commands.size(); ++k)
        names += std::string(k == 0 ? "" : k + 1 < commands.size() ? ", " : " or ") + commands[k]->name;
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // A file that outgrows the file-size limit fails its write, to be reported and its
    // temporary file removed, rather than ending the process where it stands.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        std::fprintf(stderr, "quorvane-model: a command is needed: %s\n", command_names().c_str());
        print_usage(stderr);
        return status_usage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(stdout);
        return status_ok;
    }
    if (name == "--version") {
        std::printf("quorvane-model %s\n", QUORVANE_VERSION);  // defined by the build from the project's version
        return status_ok;
    }
    for (const command* c : commands) {
        if (name != c->name) continue;
        for (int a = 2; a < argc; ++a)  // every command's own help, wherever it is asked for
            if (std::string(argv[a]) == "--help" || std::string(argv[a]) == "-h") {
                std::fputs(help_text(*c).c_str(), stdout);
                return status_ok;
            }
        // What escapes a command (memory that runs out, a library's exception) still ends
        // in one line and a refusal, never in an abort.
        try {
            return c->run(argc - 1, argv + 1);
        } catch (const std::bad_alloc&) {
            tool_failure("%s: out of memory", c->name);
        } catch (const std::exception& e) {
            tool_failure("%s: %s", c->name, text::printable_line(e.what()).c_str());
        }
        return status_refused;
    }
    std::fprintf(stderr, "quorvane-model: unknown command '%s': the commands are %s\n", name.c_str(),
                 command_names().c_str());
    return status_usage;
}
