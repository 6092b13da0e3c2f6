// Writing an output file so that nothing is ever half-written or lost: the data goes to
// a new file of a unique name in the destination's folder, which is renamed over the
// destination only once it is complete. A failed write leaves the folder as it was.
#pragma once

#include <cstdio>
#include <string>

struct output_file {
    std::string path;       // where the result goes
    std::string temporary;  // the new file being written, beside it
    std::FILE* fp = nullptr;
};

// Creates the temporary file. False, with the system's reason, if it cannot.
bool open_output(const std::string& path, output_file& out, std::string& why);

// Closes the temporary file and renames it into place. False, with the reason, if
// anything failed: the temporary file is then removed and the destination untouched.
bool commit_output(output_file& out, std::string& why);

// Closes and removes the temporary file, leaving the destination untouched.
void abandon_output(output_file& out);
