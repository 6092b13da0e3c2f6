// Files from outside, opened as every reader here opens them: without waiting, since a
// FIFO or a device named as an input could keep a command waiting, or feed it, for ever;
// taken only when they are regular files; read up to a cap; and known by their identity
// on disk, so that one file under many names is read once and is never an output.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace files {

// What kind of file a mode is, for messages: "a folder", "a FIFO", "a character device" ...
const char* kind_of_file(mode_t mode);

// Opens path for reading without blocking and checks that it is a regular file. Returns
// the descriptor, set to block again, or -1: then cannot_open says whether the file could
// not be opened at all (why is the system's reason) or is not a regular file (why says
// what it is, as in "a FIFO, not a regular file").
int open_regular(const std::string& path, bool& cannot_open, std::string& why);

// The same as a stream, for readers that read with stdio.
std::FILE* open_regular_stream(const std::string& path, bool& cannot_open, std::string& why);

enum class text_read {
    read,
    cannot_open,  // why: the system's reason
    refused,      // why: not a regular file, or a read the system refused
    too_large     // over max_bytes; text holds its first max_bytes bytes
};

// Reads the whole of a regular file, at most max_bytes of it.
text_read read_text(const std::string& path, std::size_t max_bytes, std::string& text, std::string& why);

// A file's identity on disk: the same file however its path is spelt, through any link.
struct identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const identity& o) const { return device == o.device && inode == o.inode; }
    bool operator<(const identity& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};

// False if path names no file that can be looked at.
bool identity_of(const std::string& path, identity& id);

}  // namespace files
