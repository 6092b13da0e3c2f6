// Unique temporary files beside the destination, renamed into place.
#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

bool open_output(const std::string& path, output_file& out, std::string& why) {
    out = output_file{path, "", nullptr};
    std::filesystem::path destination(path);
    if (destination.filename().empty()) {
        why = "not a file name";
        return false;
    }
    // Hidden, and named after the destination, so a stray one (a killed process) is easy
    // to recognise; mkstemp makes the name unique and never opens an existing file.
    std::filesystem::path pattern =
        destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX");
    std::string text = pattern.string();
    std::vector<char> name(text.begin(), text.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the result gets the mode a plain new file would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666) & ~mask);
    out.temporary = name.data();
    out.fp = ::fdopen(fd, "wb");
    if (out.fp == nullptr) {
        why = std::strerror(errno);
        ::close(fd);
        ::unlink(out.temporary.c_str());
        return false;
    }
    return true;
}

bool commit_output(output_file& out, std::string& why) {
    bool written = std::ferror(out.fp) == 0;
    int error = written ? 0 : EIO;
    if (std::fclose(out.fp) != 0 && written) {
        written = false;
        error = errno;
    }
    out.fp = nullptr;
    if (written && std::rename(out.temporary.c_str(), out.path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (written) return true;
    why = std::strerror(error);
    ::unlink(out.temporary.c_str());
    return false;
}

void abandon_output(output_file& out) {
    if (out.fp != nullptr) std::fclose(out.fp);
    out.fp = nullptr;
    if (!out.temporary.empty()) ::unlink(out.temporary.c_str());
}
