// Reads mesh files from modelling tools (STL, OBJ, PLY, OFF, COLLADA, glTF, 3DS and FBX;
// any other format is refused by its name) without trusting them: Assimp runs in a child process with a memory and a
// time limit, so that its crash, hang or runaway on a damaged file costs one line of message, and everything it hands
// back is checked again here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mesh {

// One part of a mesh file: all the triangles of one node of the file's scene.
struct mesh_part {
    std::string name;                                     // the node's name; may be empty
    std::vector<std::array<float, 3>> corners;            // in the file's units, node transforms applied
    std::vector<std::array<std::uint32_t, 3>> triangles;  // into corners; every index checked
    std::uint64_t file_triangles = 0;                     // triangles the file holds for this part
    bool reduced = false;  // a very large part, its surface reduced for fitting (surface_reduction.h)
};

// How much of a large part comes back: all of it, or (for fitting, which measures itself
// against the part's surface but needs no more of it than its shape) a very large part's
// surface reduced to some tens of thousands of triangles.
enum class mesh_detail {
    whole,
    for_fitting
};

// The limits the reading process runs under.
constexpr std::uint64_t mesh_reader_memory = std::uint64_t{1} << 30;  // bytes of address space
constexpr int mesh_reader_seconds = 20;

// The most corners an import brings in, from all its files and shapes together (and so
// from any one file): some hundred megabytes of the import's memory. Real robot parts
// hold tens of thousands; a fit reduces any part of over 100,000 triangles, in the
// reader, before it counts here.
constexpr std::uint64_t max_import_corners = 4000000;

// "more than 4 million corners in all ...", the refusal when they pass the cap.
std::string too_many_corners_text();

// All the reads of one import together take at most this long: a file named many ways is
// read once, but many files could each take nearly a read's limit.
constexpr double import_reading_seconds = 30;

// A read's allowance of time, and what it brings back besides the parts: every file Assimp
// opened for it, the mesh and any it names (a glTF's buffers, an OBJ's material library),
// which are the command's inputs as much as the mesh; and the time it took.
struct read_log {
    double seconds_allowed = mesh_reader_seconds;
    std::vector<std::string> files_opened;
    double seconds_taken = 0;
};

// How a message names a file in a read_log's files_opened, by the mesh that brought it in
// (named as the caller names it to the user).
std::string brought_in_by_mesh(const std::string& mesh);

// Reads path into parts (in the file's node order). Otherwise why holds one printable line:
// cannot_open, the system's reason; refused, what is wrong with the file or how the reader
// ended (an error, a crash, over its limits), or that the file holds no triangles.
enum class mesh_read {
    read,
    cannot_open,
    refused
};
mesh_read read_mesh_file(const std::string& path, mesh_detail detail, std::vector<mesh_part>& parts, std::string& why,
                         read_log* log = nullptr);

}  // namespace mesh
