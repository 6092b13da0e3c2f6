// The mesh reader's two halves. The child opens the file with Assimp under resource
// limits and streams each part back through a pipe; the parent reads that stream with a
// deadline, watches the child's memory, checks every count and index it is handed, and
// turns any way the child can end (an error, a signal, the deadline) into one line.
#include "mesh/mesh_reader.h"
#include "text/line_format.h"
#include "text/printable_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/BaseImporter.h>
#include <assimp/config.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

#include "geometry/surface_reduction.h"
#include "mesh/address_sanitizer.h"
#include "mesh/mesh_header_check.h"

namespace mesh {

using namespace geometry;
using namespace text;

namespace {

// The address-space limit cannot apply under AddressSanitizer; there the parent's watch
// on resident memory must do.
constexpr bool limit_address_space = !built_with_address_sanitizer;

// Seconds as a person reads them: 20, 7.5.
std::string number_text(double value) { return text::formatted("%.3g", value); }

// Records of the stream from child to parent.
enum class record : std::uint8_t {
    part = 1,
    failure = 2,
    end = 3,
    file_opened = 4
};

// The most nodes of a scene's tree the child walks: enough for any real file, and a
// bound on what a damaged one can make it do.
constexpr std::size_t max_nodes = 1000000;

// The formats robot parts and modelling tools' exports come in, by their extensions.
// Assimp knows some forty more, mostly of old games, whose readers are less tried and
// some of whose messages quote the bytes of a file that is not theirs; a URDF can name
// any file, so every other format is refused by name, and its readers are taken out of
// the child's importer so that no file can reach them by its content either.
constexpr std::array<std::string_view, 10> mesh_extensions{"stl", "obj",  "ply", "off", "dae",
                                                           "zae", "gltf", "glb", "3ds", "fbx"};
constexpr const char* mesh_formats = "STL, OBJ, PLY, OFF, COLLADA (.dae, .zae), glTF (.gltf, .glb), 3DS or FBX";

std::string extension_of(const std::string& path) {
    std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool one_of_the_formats(const std::string& extension) {
    return std::find(mesh_extensions.begin(), mesh_extensions.end(), extension) != mesh_extensions.end();
}

// ---- the child ----------------------------------------------------------------------

// Assimp's own file access, watched: a format may open files the mesh names by itself (a
// glTF's buffers, an OBJ's material library), anywhere on the machine. Each is opened
// only if it is a regular file, as the mesh itself is, and every one opened is told to the
// parent, for whom they are inputs like the mesh.
class watched_files : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char* file) const override {
        struct stat info {};
        return file != nullptr && ::stat(file, &info) == 0 && S_ISREG(info.st_mode);
    }
    Assimp::IOStream* Open(const char* file, const char* mode) override {
        if (file == nullptr || mode == nullptr || std::strchr(mode, 'r') == nullptr ||
            std::strchr(mode, '+') != nullptr)
            return nullptr;  // it only reads
        int probe = ::open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (probe < 0) return nullptr;
        struct stat info {};
        bool regular = ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
        ::close(probe);
        if (!regular) return nullptr;
        Assimp::IOStream* stream = DefaultIOSystem::Open(file, mode);
        if (stream != nullptr && std::find(opened.begin(), opened.end(), file) == opened.end())
            opened.emplace_back(file);
        return stream;
    }
    std::vector<std::string> opened;
};

// Takes every reader out of the importer that claims none of the formats above.
void keep_only_mesh_formats(Assimp::Importer& importer) {
    for (std::size_t k = importer.GetImporterCount(); k-- > 0;) {
        const aiImporterDesc* desc = importer.GetImporterInfo(k);
        std::string claimed = desc != nullptr && desc->mFileExtensions != nullptr ? desc->mFileExtensions : "";
        bool wanted = false;
        for (std::size_t at = 0; at < claimed.size() && !wanted;) {
            std::size_t end = std::min(claimed.find(' ', at), claimed.size());
            wanted = one_of_the_formats(claimed.substr(at, end - at));
            at = end + 1;
        }
        Assimp::BaseImporter* reader = importer.GetImporter(k);
        if (!wanted && reader != nullptr && importer.UnregisterLoader(reader) == aiReturn_SUCCESS) delete reader;
    }
}

// What the child has yet to send: records go out in large writes, so that a file of many
// small parts costs few system calls on either side.
std::vector<char> outgoing;
constexpr std::size_t stream_piece = std::size_t{1} << 16;

void write_now(int fd, const char* at, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(3);  // the parent is gone
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

void flush_outgoing(int fd) {
    write_now(fd, outgoing.data(), outgoing.size());
    outgoing.clear();
}

void write_all(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    if (size >= stream_piece) {  // a large array goes as it is
        flush_outgoing(fd);
        write_now(fd, at, size);
        return;
    }
    outgoing.insert(outgoing.end(), at, at + size);
    if (outgoing.size() >= stream_piece) flush_outgoing(fd);
}

template <typename T>
void send_value(int fd, const T& value) {
    write_all(fd, &value, sizeof value);
}

void send_text(int fd, const std::string& text) {
    send_value(fd, static_cast<std::uint32_t>(text.size()));
    write_all(fd, text.data(), text.size());
}

template <typename T>
void send_array(int fd, const std::vector<T>& items) {
    send_value(fd, static_cast<std::uint64_t>(items.size()));
    write_all(fd, items.data(), items.size() * sizeof(T));
}

void limit(int resource, rlim_t value) {
    rlimit r{value, value};
    ::setrlimit(resource, &r);
}

using matrix = std::array<double, 16>;  // row major, as Assimp's

matrix to_matrix(const aiMatrix4x4& m) {
    return {m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4, m.d1, m.d2, m.d3, m.d4};
}

matrix times(const matrix& a, const matrix& b) {
    matrix r{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}

std::array<float, 3> transformed(const matrix& m, const aiVector3D& v) {
    std::array<float, 3> p{};
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = static_cast<float>(m[i * 4] * v.x + m[i * 4 + 1] * v.y + m[i * 4 + 2] * v.z + m[i * 4 + 3]);
    return p;
}

// One node's meshes as one part, or false if the node holds no triangles.
bool part_of(const aiScene* scene, const aiNode* node, const matrix& transform, mesh_part& part) {
    part = mesh_part{};
    part.name = node->mName.C_Str();
    std::size_t corners = 0, faces = 0;
    for (unsigned m = 0; m < node->mNumMeshes; ++m)
        if (node->mMeshes[m] < scene->mNumMeshes && scene->mMeshes[node->mMeshes[m]] != nullptr) {
            corners += scene->mMeshes[node->mMeshes[m]]->mNumVertices;
            faces += scene->mMeshes[node->mMeshes[m]]->mNumFaces;
        }
    part.corners.reserve(corners);
    part.triangles.reserve(faces);
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
        unsigned index = node->mMeshes[m];
        if (index >= scene->mNumMeshes || scene->mMeshes[index] == nullptr) continue;
        const aiMesh* mesh = scene->mMeshes[index];
        if (mesh->mVertices == nullptr || mesh->mFaces == nullptr) continue;
        auto first = static_cast<std::uint32_t>(part.corners.size());
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            part.corners.push_back(transformed(transform, mesh->mVertices[v]));
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3 || face.mIndices == nullptr) continue;  // points and lines bound no surface
            std::array<std::uint32_t, 3> t{};
            bool inside = true;
            for (std::size_t k = 0; k < 3; ++k) {
                inside = inside && face.mIndices[k] < mesh->mNumVertices;
                t[k] = first + face.mIndices[k];
            }
            if (!inside) continue;
            ++part.file_triangles;
            part.triangles.push_back(t);
        }
    }
    return part.file_triangles > 0;
}

[[noreturn]] void run_child(const std::string& path, mesh_detail detail, double seconds, int fd) {
    // A crash here must end this process by its signal, for the parent to report; any
    // handler inherited from the parent (a sanitizer's, a fuzzer's) would try to report
    // it itself, from a process that cannot write.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGINT, SIGXCPU})
        std::signal(signal, SIG_DFL);
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {  // a library's own printing must not reach the user's terminal
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
    }
    if (limit_address_space) limit(RLIMIT_AS, mesh_reader_memory);
    limit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(seconds)));
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_FSIZE, 0);  // it only reads

    // Vertices are taken as the file writes them, as the robotics tools that load URDF
    // take them: COLLADA's <unit> applies, its up axis does not (Assimp would turn a Z_UP
    // file to its own Y-up). Only what bounds the geometry is validated: cameras, lights,
    // materials and the rest are removed first, so that a duplicate camera name, say, does
    // not refuse a readable mesh.
    Assimp::Importer importer;
    auto* file_access = new watched_files;  // the importer owns it
    importer.SetIOHandler(file_access);
    keep_only_mesh_formats(importer);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_CAMERAS | aiComponent_LIGHTS |
                                                            aiComponent_ANIMATIONS | aiComponent_TEXTURES |
                                                            aiComponent_MATERIALS | aiComponent_BONEWEIGHTS |
                                                            aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                                                            aiComponent_COLORS | aiComponent_TEXCOORDS);
    const aiScene* scene = importer.ReadFile(path, aiProcess_RemoveComponent);
    if (scene != nullptr) scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure | aiProcess_Triangulate);
    for (const std::string& opened : file_access->opened) {
        send_value(fd, record::file_opened);
        send_text(fd, opened);
    }
    if (scene == nullptr || scene->mRootNode == nullptr) {
        send_value(fd, record::failure);
        send_text(fd, importer.GetErrorString());
        flush_outgoing(fd);
        ::_exit(0);
    }
    // The node tree, depth first, without recursion: a damaged file's depth is no limit.
    std::vector<std::pair<const aiNode*, matrix>> pending{
        {scene->mRootNode, matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    std::size_t visited = 0;
    mesh_part part;
    while (!pending.empty() && visited++ < max_nodes) {
        auto [node, parent] = pending.back();
        pending.pop_back();
        matrix transform = times(parent, to_matrix(node->mTransformation));
        if (part_of(scene, node, transform, part)) {
            if (detail == mesh_detail::for_fitting && part.triangles.size() > reduce_above) {
                double cell = 0;
                float_mesh reduced =
                    reduce_surface({std::move(part.corners), std::move(part.triangles)}, reduced_triangles, cell);
                part.corners = std::move(reduced.corners);
                part.triangles = std::move(reduced.triangles);
                part.reduced = true;
            }
            send_value(fd, record::part);
            send_text(fd, part.name);
            send_value(fd, static_cast<std::uint8_t>(part.reduced ? 1 : 0));
            send_value(fd, part.file_triangles);
            send_array(fd, part.corners);
            send_array(fd, part.triangles);
        }
        for (unsigned c = node->mNumChildren; c-- > 0;)
            if (node->mChildren != nullptr && node->mChildren[c] != nullptr)
                pending.emplace_back(node->mChildren[c], transform);
    }
    send_value(fd, record::end);
    flush_outgoing(fd);
    ::_exit(0);
}

// ---- the parent ---------------------------------------------------------------------

using clock_type = std::chrono::steady_clock;

constexpr int watch_interval_ms = 50;

// Resident memory of a process in bytes, from /proc; 0 if unknown.
std::uint64_t resident_bytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

struct child_stream {
    int fd;
    pid_t pid;
    double seconds;  // the time it was allowed
    clock_type::time_point deadline;
    clock_type::time_point next_watch;  // when to look at the child's memory again
    std::string failure;                // set once the stream cannot go on
    std::vector<char> buffer{};         // read from the pipe, not yet taken
    std::size_t taken = 0;
};

// Reads exactly size bytes, waiting at most until the deadline and stopping the child if
// it outgrows its memory.
bool read_exact(child_stream& s, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        if (s.taken < s.buffer.size()) {
            std::size_t n = std::min(size, s.buffer.size() - s.taken);
            std::memcpy(at, s.buffer.data() + s.taken, n);
            s.taken += n;
            at += n;
            size -= n;
            continue;
        }
        if (clock_type::now() >= s.deadline) {
            s.failure = "the mesh reader took over " + number_text(s.seconds) + " s";
            return false;
        }
        if (clock_type::now() >= s.next_watch) {  // its memory, looked at every interval, not every read
            s.next_watch = clock_type::now() + std::chrono::milliseconds(watch_interval_ms);
            if (resident_bytes(s.pid) > mesh_reader_memory) {
                s.failure = "the mesh reader needed more than 1 GiB of memory";
                return false;
            }
        }
        pollfd p{s.fd, POLLIN, 0};
        int ready = ::poll(&p, 1, watch_interval_ms);
        if (ready < 0 && errno != EINTR) {
            s.failure = std::string("cannot wait for the mesh reader: ") + std::strerror(errno);
            return false;
        }
        if (ready <= 0) continue;
        s.buffer.resize(stream_piece);
        ssize_t n = ::read(s.fd, s.buffer.data(), s.buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            n = 0;
        else if (n <= 0)
            return false;  // the child ended: its exit status says why
        s.buffer.resize(static_cast<std::size_t>(n));
        s.taken = 0;
    }
    return true;
}

template <typename T>
bool receive_value(child_stream& s, T& value) {
    return read_exact(s, &value, sizeof value);
}

// A count of items, at most most, then the items.
template <typename T>
bool receive_array(child_stream& s, std::vector<T>& items, std::uint64_t most) {
    std::uint64_t count = 0;
    if (!receive_value(s, count)) return false;
    if (count > most) {
        s.failure = too_many_corners_text();
        return false;
    }
    items.resize(static_cast<std::size_t>(count));
    return read_exact(s, items.data(), items.size() * sizeof(T));
}

bool receive_text(child_stream& s, std::string& text) {
    std::uint32_t size = 0;
    if (!receive_value(s, size)) return false;
    if (size > (1U << 20)) {
        s.failure = "the mesh reader sent a text it cannot hold";
        return false;
    }
    text.resize(size);
    return read_exact(s, text.data(), size);
}

// One part, its corners counted against what the file may still bring: corners is the
// count so far, and grows. A part may have at most twice as many triangles as the cap has
// corners (a closed surface has about twice as many triangles as corners).
bool receive_part(child_stream& s, mesh_part& part, std::uint64_t& corners) {
    std::uint8_t reduced = 0;
    if (!receive_text(s, part.name) || !receive_value(s, reduced) || !receive_value(s, part.file_triangles) ||
        !receive_array(s, part.corners, max_import_corners - corners) ||
        !receive_array(s, part.triangles, 2 * max_import_corners))
        return false;
    part.reduced = reduced != 0;
    corners += part.corners.size();
    for (const auto& t : part.triangles)
        for (std::uint32_t i : t)
            if (i >= part.corners.size()) {
                s.failure = "the mesh reader sent a triangle with a corner index out of range";
                return false;
            }
    return true;
}

std::string signal_text(int signal) {
    const char* name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + (name != nullptr ? std::string(", ") + name : "");
}

}  // namespace

std::string brought_in_by_mesh(const std::string& mesh) { return "a file the mesh " + mesh + " brings in"; }

std::string too_many_corners_text() {
    return "more than " + std::to_string(max_import_corners / 1000000) +
           " million corners in all, more than an import takes: reduce the meshes in a modelling tool first";
}

namespace {

// What can be known before Assimp sees the file: its format by its name, that it opens,
// that it is a regular file (a pipe or a device could keep the reader waiting for ever),
// and that its header's promise fits its size. A missing file is the user's to fix, not
// Assimp's to report.
mesh_read check_before_reading(const std::string& path, std::string& why) {
    if (std::string extension = extension_of(path); !one_of_the_formats(extension)) {
        why = (extension.empty() ? std::string("its name has no extension to tell its format")
                                 : "." + printable_line(extension, 16) + " is not a mesh format the import reads") +
              ": give it as " + mesh_formats;
        return mesh_read::refused;
    }
    int probe = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
        why = std::strerror(errno);
        return mesh_read::cannot_open;
    }
    struct stat info {};
    bool regular = ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
    ::close(probe);
    if (!regular) {
        why = "not a regular file";
        return mesh_read::refused;
    }
    if (!header_promise_kept(path, static_cast<std::uint64_t>(info.st_size), why)) return mesh_read::refused;
    return mesh_read::read;
}

// Starts the reader's process on path; pid and the pipe's reading end are set. False,
// with why, if it cannot start.
bool start_reader(const std::string& path, mesh_detail detail, double seconds, pid_t& pid, int& from_reader,
                  std::string& why) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why = std::string("cannot start the mesh reader: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr);  // nothing buffered may be written twice
    pid_t parent = ::getpid();
    pid = ::fork();
    if (pid < 0) {
        why = std::string("cannot start the mesh reader: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The reader ends with the import, however the import ends; had the parent gone
        // before the request was made, the child is already an orphan.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(3);
        ::close(fds[0]);
        run_child(path, detail, seconds, fds[1]);
    }
    ::close(fds[1]);
    from_reader = fds[0];
    return true;
}

// Why a read that sent no end failed, from what the stream, the reader and its exit say;
// "" if it ended well.
std::string read_failure(const child_stream& s, const std::string& reader_failure, bool ended, int status) {
    if (!s.failure.empty()) return s.failure;
    if (!reader_failure.empty()) {
        std::string why = printable_line(reader_failure);
        return why.find("bad_alloc") != std::string::npos ? "the mesh reader needed more than 1 GiB of memory"
                                                          : "Assimp cannot read it: " + why;
    }
    if (!ended && WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        return signal == SIGXCPU
                   ? "the mesh reader took over " + number_text(std::ceil(s.seconds)) + " s of processor time"
                   : "the mesh reader crashed (" + signal_text(signal) + ")";
    }
    if (!ended)
        return "the mesh reader stopped without finishing (exit status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    return "";
}

}  // namespace

mesh_read read_mesh_file(const std::string& path, mesh_detail detail, std::vector<mesh_part>& parts, std::string& why,
                         read_log* log) {
    parts.clear();
    read_log ignored;
    if (log == nullptr) log = &ignored;
    log->files_opened.clear();
    log->seconds_taken = 0;
    if (mesh_read checked = check_before_reading(path, why); checked != mesh_read::read) return checked;
    double allowed = std::clamp(log->seconds_allowed, 0.0, static_cast<double>(mesh_reader_seconds));
    if (allowed <= 0) {
        why = "the import's meshes took over " + number_text(import_reading_seconds) + " s to read in all";
        return mesh_read::refused;
    }
    clock_type::time_point start = clock_type::now();
    pid_t pid = 0;
    int from_reader = -1;
    if (!start_reader(path, detail, allowed, pid, from_reader, why)) return mesh_read::refused;

    child_stream s{
        from_reader, pid,
        allowed,     start + std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(allowed)),
        start,       ""};
    std::string reader_failure;
    std::uint64_t corners = 0;
    bool ended = false;
    for (record r{}; !ended && s.failure.empty() && receive_value(s, r);) {
        if (r == record::part) {
            parts.emplace_back();
            if (!receive_part(s, parts.back(), corners)) parts.pop_back();
        } else if (r == record::failure) {
            if (receive_text(s, reader_failure)) ended = true;
        } else if (r == record::end) {
            ended = true;
        } else if (r == record::file_opened) {
            std::string opened;
            if (receive_text(s, opened)) log->files_opened.push_back(opened);
        } else {
            s.failure = "the mesh reader sent something it should not";
        }
    }
    if (!ended) ::kill(pid, SIGKILL);
    ::close(from_reader);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    log->seconds_taken = std::chrono::duration<double>(clock_type::now() - start).count();
    why = read_failure(s, reader_failure, ended, status);
    if (why.empty() && parts.empty()) why = "the file holds no triangles";
    if (why.empty()) return mesh_read::read;
    parts.clear();
    return mesh_read::refused;
}

}  // namespace mesh
