// The quorvane-model manual page against the program's own help: every command that
// `quorvane-model --help` shows has a subsection of the page, and every option that the
// command's --help shows is described there as an item of its own. The help is read from the built program, so a
// command or option added without its description in the page fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"

namespace {

const std::string tool = QUORVANE_MODEL_TOOL;
const std::string page_path = std::string(QUORVANE_MANUAL_PAGE_DIR) + "/quorvane-model.1";

// Roff as scdoc writes it, with the font changes and zero-width escapes taken out, so
// that "\fB--pose\fR" reads as "--pose".
std::string plain_roff(const std::string& roff) {
    static const std::regex escapes(R"(\\f[BIRP]|\\&|\\e)");
    std::string text = std::regex_replace(roff, escapes, "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The text under each .SS heading of the page, by the heading's first word.
std::map<std::string, std::string> subsections(const std::string& page) {
    std::map<std::string, std::string> found;
    std::string* current = nullptr;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SS ", 0) == 0) {
            std::string title = line.substr(4);
            title.erase(0, title.find_first_not_of("\" "));
            current = &found[title.substr(0, title.find_first_of("\" "))];
        } else if (line.rfind(".SH", 0) == 0) {
            current = nullptr;
        } else if (current != nullptr) {
            *current += line + "\n";
        }
    }
    return found;
}

// The items a text of the page describes: each line that a definition follows, as scdoc
// writes them (the item, then ".RS"), or as .TP writes them (".TP", then the item).
std::string items(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string found;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        if (lines[k + 1].rfind(".RS", 0) == 0) found += lines[k] + "\n";
        if (lines[k].rfind(".TP", 0) == 0) found += lines[k + 1] + "\n";
    }
    return found;
}

// Every -x and --word that a help text shows: after a blank, a bracket, a bar or a quote.
std::set<std::string> options_in(const std::string& help) {
    static const std::regex option(R"((^|[\s\[(|,'])(--?[A-Za-z][A-Za-z0-9-]*))");
    std::set<std::string> found;
    for (std::sregex_iterator m(help.begin(), help.end(), option), end; m != end; ++m) found.insert((*m)[2]);
    return found;
}

// The commands a top-level help shows, as usage lines ("quorvane-model check ...") or as
// a two-column list ("  check   ..."). A word counts only if the program takes it as a
// command, that is `quorvane-model WORD --help` succeeds.
std::vector<std::string> commands_in(const std::string& help) {
    static const std::regex usage_line(R"(^(?:usage:)?\s+quorvane-model\s+([a-z][a-z0-9-]*))");
    static const std::regex list_line(R"(^\s{1,8}([a-z][a-z0-9-]*)\s{2,}\S)");
    std::vector<std::string> found;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, usage_line) && !std::regex_search(line, m, list_line)) continue;
        std::string word = m[1];
        if (std::find(found.begin(), found.end(), word) != found.end()) continue;
        if (run(fresh_folder(), tool + " " + word + " --help").status == 0) found.push_back(word);
    }
    return found;
}

// Whether text names option as a word of its own ("-o" is not found inside "--pose").
bool names(const std::string& text, const std::string& option) {
    static const std::string word_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-";
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        bool starts = at == 0 || word_chars.find(text[at - 1]) == std::string::npos;
        std::size_t after = at + option.size();
        bool ends = after == text.size() || word_chars.find(text[after]) == std::string::npos;
        if (starts && ends) return true;
    }
    return false;
}

std::string read_page() {
    std::ifstream in(page_path);
    std::ostringstream text;
    text << in.rdbuf();
    return plain_roff(text.str());
}

TEST(manual_pages, every_command_and_option_of_the_help_is_in_the_page) {
    std::string page = read_page();
    ASSERT_FALSE(page.empty()) << "cannot read " << page_path;
    std::map<std::string, std::string> sections = subsections(page);

    run_result top = run(fresh_folder(), tool + " --help");
    ASSERT_EQ(top.status, 0);
    std::vector<std::string> commands = commands_in(top.out);
    ASSERT_FALSE(commands.empty()) << "no command found in the output of quorvane-model --help:\n" << top.out;

    std::set<std::string> command_options;
    for (const std::string& command : commands) {
        std::set<std::string> options = options_in(run(fresh_folder(), tool + " " + command + " --help").out);
        command_options.insert(options.begin(), options.end());
        auto section = sections.find(command);
        if (section == sections.end()) {
            ADD_FAILURE() << "quorvane-model --help shows the command '" << command
                          << "', but quorvane-model(1) has no subsection for it (## " << command
                          << " under COMMANDS in man/quorvane-model.1.scd)";
            continue;
        }
        for (const std::string& option : options) {
            EXPECT_TRUE(names(items(section->second), option))
                << "quorvane-model " << command << " --help shows " << option << ", but the " << command
                << " subsection of quorvane-model(1) does not describe it (as an item: the option on a line of "
                   "its own, then its description indented by a tab)";
        }
    }

    // The options of the program itself, such as --help, which no command's help shows.
    for (const std::string& option : options_in(top.out)) {
        if (command_options.count(option) > 0) continue;
        EXPECT_TRUE(names(items(page), option))
            << "quorvane-model --help shows " << option << ", but quorvane-model(1) describes no such option";
    }

    for (const auto& [title, text] : sections)
        EXPECT_NE(std::find(commands.begin(), commands.end(), title), commands.end())
            << "quorvane-model(1) has a subsection '" << title << "', but quorvane-model --help shows no such command";
}

TEST(manual_pages, version_is_the_projects) {
    run_result version = run(fresh_folder(), tool + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorvane-model " QUORVANE_VERSION "\n");
}

}  // namespace
