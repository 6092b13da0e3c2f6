// Preloaded into a GLUT program (LD_PRELOAD) to time its start-up without changing it:
// the program's first glFlush is the end of its first frame. The shim finishes that
// frame (glFinish, then XSync so the X server holds the picture), notes the time and
// the peak resident memory so far, and ends the process at once.
//
// Writes "SECONDS NANOSECONDS PEAK_KIB\n" (CLOCK_MONOTONIC, VmHWM) to the file named by
// QUORVANE_FIRST_FRAME_REPORT.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int report_failed = 3;  // an exit status the viewer itself never uses

// VmHWM from /proc/self/status, read without stdio so that nothing is allocated.
long peak_resident_kib() {
    static char status[8192];
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t length = 0;
    for (ssize_t got = 1; got > 0 && length < static_cast<ssize_t>(sizeof status) - 1; length += got)
        got = read(fd, status + length, sizeof status - 1 - static_cast<std::size_t>(length));
    close(fd);
    if (length <= 0) return -1;
    status[length] = '\0';
    const char* field = std::strstr(status, "VmHWM:");
    return field != nullptr ? std::strtol(field + std::strlen("VmHWM:"), nullptr, 10) : -1;
}

}  // namespace

extern "C" void glFlush() {
    glFinish();
    if (Display* display = glXGetCurrentDisplay()) XSync(display, False);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long peak = peak_resident_kib();

    const char* path = std::getenv("QUORVANE_FIRST_FRAME_REPORT");
    char line[96];
    int length =
        std::snprintf(line, sizeof line, "%lld %ld %ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec, peak);
    int fd = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    bool written = fd >= 0 && length > 0 && write(fd, line, static_cast<std::size_t>(length)) == length;
    if (fd >= 0) close(fd);
    _exit(written ? 0 : report_failed);
}
