// The commands of quorvane-model. Each lives in a file of its own with its options, its
// help and its run function; main only looks a command up in the table, and answers
// --help for it.
#pragma once

struct command {
    const char* name;
    const char* usage;  // its usage line(s), as the overall usage lists them
    const char* help;   // everything 'quorvane-model NAME --help' prints
    int (*run)(int argc, char** argv);  // argv[0] is the command's name; returns the exit status
};

extern const command check_command;
extern const command export_command;
extern const command render_command;
extern const command import_command;
