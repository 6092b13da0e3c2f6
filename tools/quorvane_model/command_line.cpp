// A command's options: parsed from the command line and listed in its help, both from
// its one table.
#include <algorithm>
#include <cstring>
#include <string>

#include "command.h"
#include "tool_common.h"

namespace quorvane_model {

std::string help_text(const command& c) {
    std::size_t width = 0;  // the widest option as shown, for the column its help starts at
    for (const command_option& o : c.rows)
        if (o.name != nullptr) width = std::max(width, std::strlen(o.shown));
    const std::string indent(2 + width + 3, ' ');
    std::string text = std::string("usage: ") + c.usage + "\n" + c.about;
    for (const command_option& o : c.rows) {
        if (o.name == nullptr) {
            text += o.help;
            continue;
        }
        std::string lines = o.help;
        std::string first = "  " + std::string(o.shown);
        first.resize(indent.size(), ' ');
        for (std::size_t at = 0, line = 0; at < lines.size(); ++line) {
            std::size_t end = lines.find('\n', at);
            end = end == std::string::npos ? lines.size() : end + 1;
            text += (line == 0 ? first : indent) + lines.substr(at, end - at);
            at = end;
        }
    }
    return text + c.closing;
}

bool parse_command_line(const command& c, int argc, char** argv, const std::map<std::string, option_handler>& on_option,
                        const option_handler& on_operand, int& status) {
    for (int a = 1; a < argc; ++a) {
        std::string arg = argv[a], error;
        auto row = std::find_if(c.rows.begin(), c.rows.end(),
                                [&](const command_option& o) { return o.name != nullptr && arg == o.name; });
        auto handler = on_option.find(arg);
        if (row != c.rows.end() && handler != on_option.end()) {
            const char* value = nullptr;
            if (row->takes_value && a + 1 < argc) value = argv[++a];
            error = handler->second(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
        } else {
            error = on_operand(argv[a]);
        }
        if (!error.empty()) {
            status = usage_error(c, error);
            return false;
        }
    }
    return true;
}

option_handler one_model_file(const char*& file) {
    return [&file](const char* value) -> std::string {
        if (file != nullptr) return "only one model file at a time";
        file = value;
        return "";
    };
}

}  // namespace quorvane_model
