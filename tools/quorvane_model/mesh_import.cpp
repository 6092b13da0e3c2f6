// Mesh import through Assimp: triangles are read with each node's transform, placed by
// --scale and --translate, welded where corners coincide, checked to close up, turned
// outward, merged into convex faces and written with the solid writer.
#include "mesh_import.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "coplanar_merge.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "model_writer/solid_writer.h"

namespace {

using point = std::array<float, 3>;
using triangle = std::array<int, 3>;

struct named_mesh {
    std::string name;  // "link.stl", or "arm.obj, object link1" when a file holds several
    std::vector<point> corners;
    std::vector<triangle> triangles;
};

// Corners at the same place are one corner, so that triangles that touch share edges.
int weld(named_mesh& mesh, std::map<point, int>& index_of, const point& p) {
    auto found = index_of.find(p);
    if (found != index_of.end()) return found->second;
    mesh.corners.push_back(p);
    return index_of[p] = static_cast<int>(mesh.corners.size()) - 1;
}

void collect(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, const mesh_source& source,
             std::vector<named_mesh>& out) {
    aiMatrix4x4 transform = parent * node->mTransformation;
    if (node->mNumMeshes > 0) {
        named_mesh mesh{std::filesystem::path(source.path).filename().string(), {}, {}};
        std::map<point, int> index_of;
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* part = scene->mMeshes[node->mMeshes[m]];
            std::vector<int> welded;
            for (unsigned v = 0; v < part->mNumVertices; ++v) {
                aiVector3D p = transform * part->mVertices[v];
                point placed{};
                for (unsigned a = 0; a < 3; ++a)
                    placed[a] = static_cast<float>(p[a] * source.scale + source.translate[a]);
                welded.push_back(weld(mesh, index_of, placed));
            }
            for (unsigned f = 0; f < part->mNumFaces; ++f) {
                const aiFace& face = part->mFaces[f];
                if (face.mNumIndices != 3) continue;  // points and lines bound no surface
                triangle t{welded[face.mIndices[0]], welded[face.mIndices[1]], welded[face.mIndices[2]]};
                if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0]) mesh.triangles.push_back(t);
            }
        }
        if (node->mName.length > 0) mesh.name += std::string(", object ") + node->mName.C_Str();
        out.push_back(mesh);
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c) collect(scene, node->mChildren[c], transform, source, out);
}

bool read_meshes(const mesh_source& source, std::vector<named_mesh>& out) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(source.path, aiProcess_Triangulate);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        std::printf("%s: error: cannot read the mesh: %s\n", source.path.c_str(), importer.GetErrorString());
        return false;
    }
    std::size_t before = out.size();
    collect(scene, scene->mRootNode, aiMatrix4x4(), source, out);
    if (out.size() == before) {
        std::printf("%s: error: the file holds no mesh\n", source.path.c_str());
        return false;
    }
    // Objects are named within their file only where the file holds several.
    if (out.size() == before + 1) out.back().name = std::filesystem::path(source.path).filename().string();
    return true;
}

// A closed surface turned one way walks every edge once in each direction.
bool closed_and_one_way(const named_mesh& mesh, int object) {
    std::map<std::pair<int, int>, int> walks;
    for (const triangle& t : mesh.triangles)
        for (std::size_t k = 0; k < 3; ++k) ++walks[{t[k], t[(k + 1) % 3]}];
    int twice = 0, unmatched = 0;
    for (const auto& [edge, count] : walks) {
        if (count > 1) ++twice;
        if (walks.find({edge.second, edge.first}) == walks.end()) ++unmatched;
    }
    if (mesh.triangles.empty()) {
        std::printf("object %d (%s): error: the mesh has no triangles\n", object, mesh.name.c_str());
        return false;
    }
    if (twice > 0) {
        std::printf("object %d (%s): error: the surface is not turned one way: %d edge%s are walked the same way by "
                    "two triangles (flipped triangles, or more than two faces at an edge)\n",
                    object, mesh.name.c_str(), twice, twice == 1 ? "" : "s");
        return false;
    }
    if (unmatched > 0) {
        std::printf("object %d (%s): error: the surface is open: %d edge%s border only one triangle\n", object,
                    mesh.name.c_str(), unmatched, unmatched == 1 ? "" : "s");
        return false;
    }
    return true;
}

double signed_volume(const named_mesh& mesh) {
    double volume = 0;
    for (const triangle& t : mesh.triangles) {
        const point &a = mesh.corners[static_cast<std::size_t>(t[0])], &b = mesh.corners[static_cast<std::size_t>(t[1])],
                    &c = mesh.corners[static_cast<std::size_t>(t[2])];
        volume += (double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) +
                   double{a[1]} * (double{b[2]} * c[0] - double{b[0]} * c[2]) +
                   double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0])) / 6;
    }
    return volume;
}

double mesh_size(const named_mesh& mesh) {
    point low = mesh.corners.front(), high = low;
    for (const point& p : mesh.corners)
        for (std::size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    double d = 0;
    for (std::size_t a = 0; a < 3; ++a) d += (double{high[a]} - low[a]) * (double{high[a]} - low[a]);
    return std::sqrt(d);
}

// The mesh as faces the viewer draws, or false with a message.
bool to_solid(named_mesh& mesh, int object, solid& out) {
    if (!closed_and_one_way(mesh, object)) return false;
    double volume = signed_volume(mesh);
    double size = mesh_size(mesh);
    if (!(std::abs(volume) > 1e-9 * size * size * size)) {
        std::printf("object %d (%s): error: the surface encloses no volume\n", object, mesh.name.c_str());
        return false;
    }
    if (volume < 0) {  // turned inside out: walk every face the other way, to face outward
        for (triangle& t : mesh.triangles) std::swap(t[1], t[2]);
        std::printf("object %d (%s): note: its faces pointed inward; they are turned to face outward\n", object,
                    mesh.name.c_str());
    }
    out.corners = mesh.corners;
    out.loops.clear();
    for (const triangle& t : mesh.triangles) out.loops.push_back({t[0], t[1], t[2]});
    merge_coplanar(out.corners, out.loops);
    start_at_a_turn(out.corners, out.loops);

    // Keep only corners some face uses, numbered in the order faces first use them.
    std::map<int, int> renumbered;
    std::vector<point> used;
    for (loop& l : out.loops)
        for (int& i : l) {
            auto [at, added] = renumbered.try_emplace(i, static_cast<int>(used.size()));
            if (added) used.push_back(out.corners[static_cast<std::size_t>(i)]);
            i = at->second;
        }
    out.corners = used;
    return true;
}

struct totals {
    std::size_t faces, edges, vertices;
};

bool fits(const std::vector<solid>& solids, const std::vector<named_mesh>& meshes) {
    if (solids.size() > static_cast<std::size_t>(MAX_OBJECT)) {
        std::printf("error: %zu objects, %zu over the %d the viewer holds\n", solids.size(),
                    solids.size() - MAX_OBJECT, MAX_OBJECT);
        return false;
    }
    totals sum{0, 0, 0};
    for (std::size_t i = 0; i < solids.size(); ++i) {
        totals own{solids[i].loops.size(), 0, solids[i].corners.size()};
        for (const loop& l : solids[i].loops) own.edges += l.size();
        own.edges /= 2;  // each edge lies between two faces
        sum = {sum.faces + own.faces, sum.edges + own.edges, sum.vertices + own.vertices};
        const std::array<std::pair<std::size_t, std::size_t>, 3> used_and_capacity{
            {{sum.faces, MAX_FACE}, {sum.edges, MAX_EDGE}, {sum.vertices, MAX_VERTEX}}};
        const char* names[] = {"faces", "edges", "vertices"};
        for (std::size_t k = 0; k < 3; ++k) {
            auto [used, capacity] = used_and_capacity[k];
            if (used > capacity) {
                std::printf("object %zu (%s): error: it has %zu faces, %zu edges and %zu vertices; that brings the "
                            "%s to %zu, %zu over the %zu the viewer holds\n",
                            i, meshes[i].name.c_str(), own.faces, own.edges, own.vertices, names[k], used,
                            used - capacity, capacity);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool import_meshes(const std::vector<mesh_source>& sources, const char* out_path) {
    std::vector<named_mesh> meshes;
    for (const mesh_source& source : sources)
        if (!read_meshes(source, meshes)) return false;
    std::vector<solid> solids(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (!to_solid(meshes[i], static_cast<int>(i), solids[i])) return false;
    if (!fits(solids, meshes)) return false;

    std::string temporary = std::string(out_path) + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        std::printf("%s: error: cannot write: %s\n", out_path, std::strerror(errno));
        return false;
    }
    write_solids(out, solids);
    bool written = std::ferror(out) == 0;
    written = std::fclose(out) == 0 && written;
    // What was written must load in the viewer; anything else is a fault of this tool.
    load_error error;
    if (written && !load_model(temporary.c_str(), error)) {
        std::printf("%s: error: internal: the written model does not load (line %d: %s)\n", out_path, error.line,
                    error.text.data());
        written = false;
    }
    if (written && std::rename(temporary.c_str(), out_path) == 0) return true;
    if (written) std::printf("%s: error: cannot write: %s\n", out_path, std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
}
