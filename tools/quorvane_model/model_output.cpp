// Solids for the objects, the model file, and the report.
#include "model_output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "arm_framing.h"
#include "camera_framing.h"
#include "diagnostics.h"
#include "geometry/exact_solid.h"
#include "geometry/surface_reduction.h"
#include "object_fits.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "model_survey.h"
#include "model_writer/solid_writer.h"
#include "output_file.h"
#include "tool_common.h"

namespace {

std::string point_text(const vec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", p[0], p[1], p[2]);
    return text;
}

// The exact solid of an object, or false with its problem printed.
bool exact_for(std::size_t i, const mesh_object& o, bool fit, exact_solid& solid) {
    std::string tail = fit ? "" : "; use --fit to fit it";
    switch (make_exact_solid(o.corners, o.triangles, solid)) {
    case exact_outcome::made:
        if (solid.turned_outward && !fit)
            std::printf("object %zu (%s): note: its faces pointed inward; they are turned to face outward\n", i,
                        o.name.c_str());
        return true;
    case exact_outcome::no_triangles:
        if (!fit) std::printf("object %zu (%s): error: the mesh has no triangle with area\n", i, o.name.c_str());
        return false;
    case exact_outcome::not_closed:
        if (fit) return false;
        if (solid.use.walked_twice > 0)
            std::printf("object %zu (%s): error: the surface is not turned one way: %zu edge%s walked the same way by "
                        "two triangles (flipped triangles, or more than two faces at an edge), one from %s to %s%s\n",
                        i, o.name.c_str(), solid.use.walked_twice, solid.use.walked_twice == 1 ? " is" : "s are",
                        point_text(solid.corners[static_cast<std::size_t>(solid.use.first_twice[0])]).c_str(),
                        point_text(solid.corners[static_cast<std::size_t>(solid.use.first_twice[1])]).c_str(), tail.c_str());
        else
            std::printf("object %zu (%s): error: the surface is open: %zu edge%s only one triangle, one from %s to "
                        "%s%s\n",
                        i, o.name.c_str(), solid.use.border, solid.use.border == 1 ? " borders" : "s border",
                        point_text(solid.corners[static_cast<std::size_t>(solid.use.first_border[0])]).c_str(),
                        point_text(solid.corners[static_cast<std::size_t>(solid.use.first_border[1])]).c_str(), tail.c_str());
        return false;
    case exact_outcome::no_volume:
        if (!fit) std::printf("object %zu (%s): error: the surface encloses no volume%s\n", i, o.name.c_str(), tail.c_str());
        return false;
    }
    return false;
}

struct counts {
    std::size_t faces = 0, edges = 0, vertices = 0;
};

counts counts_of(const std::vector<vec3>& corners, const std::vector<loop>& loops) {
    counts c{loops.size(), 0, corners.size()};
    for (const loop& l : loops) c.edges += l.size();
    c.edges /= 2;  // each edge lies between two faces
    return c;
}

// Exact solids must fit as they are: the first object that takes a table over says by how much.
bool exact_fits(const std::vector<mesh_object>& meshes, const std::vector<exact_solid>& solids) {
    counts sum;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        counts own = counts_of(solids[i].corners, solids[i].loops);
        sum = {sum.faces + own.faces, sum.edges + own.edges, sum.vertices + own.vertices};
        const std::array<std::pair<std::size_t, std::size_t>, 3> used_and_capacity{
            {{sum.faces, MAX_FACE}, {sum.edges, MAX_EDGE}, {sum.vertices, MAX_VERTEX}}};
        const char* names[] = {"faces", "edges", "vertices"};
        for (std::size_t k = 0; k < 3; ++k) {
            auto [used, capacity] = used_and_capacity[k];
            if (used > capacity) {
                std::printf("object %zu (%s): error: it has %zu faces, %zu edges and %zu vertices; that brings the %s "
                            "to %zu, %zu over the %zu the viewer holds; use --fit to fit it\n",
                            i, meshes[i].name.c_str(), own.faces, own.edges, own.vertices, names[k], used,
                            used - capacity, capacity);
                return false;
            }
        }
    }
    return true;
}

// A robot's placement is its joints': the warnings say what the user will see, and
// suggest nothing.
void print_arm_framing(const std::vector<std::vector<vec3>>& corners, const framing& f) {
    std::vector<vec3> all;
    for (const auto& c : corners) all.insert(all.end(), c.begin(), c.end());
    if (f.too_small)
        std::printf("warning: the model is only %.3g units across, too small to see well in the viewer's camera\n",
                    diagonal(box_of(all)));
    if (f.encloses_eye)
        std::printf("warning: the model encloses the viewer's eye at (200, 200, 100), so the camera sees it from inside\n");
    if (corners.size() < 3) return;
    arm_framing arm = frame_arm({corners[0], corners[1], corners[2]});
    if (arm.poses_out == 0) return;
    const char* names[] = {"the base", "link 1", "link 2"};
    std::printf("warning: in %d of the viewer's %d poses part of the arm is out of view; at %d,%d,%d (base, joint 1, "
                "joint 2), for one, %s %s\n",
                arm.poses_out, arm.poses, arm.example[0], arm.example[1], arm.example[2],
                names[static_cast<std::size_t>(arm.object)], arm.where.c_str());
}

void print_framing(const std::vector<solid>& solids, const framing_hint& hint) {
    std::vector<std::vector<vec3>> corners;
    std::vector<std::vector<loop>> loops;
    for (const solid& s : solids) {
        corners.emplace_back();
        for (const auto& c : s.corners) corners.back().push_back(to_vec3(c));
        loops.push_back(s.loops);
    }
    framing f = frame_model(corners, loops);
    if (hint.robot) {
        print_arm_framing(corners, f);
        return;
    }
    std::string advice;
    if (hint.applies) {
        char text[160];
        std::snprintf(text, sizeof text, "; --scale %.4g", hint.scale * f.scale);
        advice = text;
        if (hint.translate != vec3{}) {
            std::snprintf(text, sizeof text, " --translate %.4g,%.4g,%.4g", f.scale * hint.translate[0],
                          f.scale * hint.translate[1], f.scale * hint.translate[2]);
            advice += text;
        }
        advice += " would frame it";
    } else {
        char text[160];
        std::snprintf(text, sizeof text, "; scaling it by %.4g about the origin would frame it", f.scale);
        advice = text;
    }
    std::vector<vec3> all;
    for (const auto& c : corners) all.insert(all.end(), c.begin(), c.end());
    if (f.too_small)
        std::printf("warning: the model is only %.3g units across, too small to see well in the viewer's camera%s\n",
                    diagonal(box_of(all)), advice.c_str());
    if (f.encloses_eye)
        std::printf("warning: the model encloses the viewer's eye at (200, 200, 100), so the camera sees it from "
                    "inside%s\n",
                    advice.c_str());
    if (f.corners_out_of_view == f.corners)
        std::printf("warning: the model lies outside the viewer's view%s\n", advice.c_str());
    else if (f.corners_out_of_view > 0)
        std::printf("warning: %d of the model's %d corners lie outside the viewer's view%s\n", f.corners_out_of_view,
                    f.corners, advice.c_str());
}

// Each closed shell of a solid, as its loops: loops joined through the edges they share.
std::vector<std::vector<loop>> shells_of(const solid& s) {
    std::vector<std::size_t> parent(s.loops.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::map<std::pair<int, int>, std::size_t> owner;  // an edge, lower corner first -> a loop holding it
    for (std::size_t i = 0; i < s.loops.size(); ++i)
        for (std::size_t k = 0; k < s.loops[i].size(); ++k) {
            int a = s.loops[i][k], b = s.loops[i][(k + 1) % s.loops[i].size()];
            auto [at, first] = owner.emplace(std::minmax(a, b), i);
            if (!first) parent[root(i)] = root(at->second);
        }
    std::map<std::size_t, std::vector<loop>> shells;
    for (std::size_t i = 0; i < s.loops.size(); ++i) shells[root(i)].push_back(s.loops[i]);
    std::vector<std::vector<loop>> result;
    for (auto& named : shells) result.push_back(std::move(named.second));
    return result;
}

}  // namespace

bool every_piece_has_volume(const solid& s) {
    std::vector<vec3> corners;
    for (const auto& c : s.corners) corners.push_back(to_vec3(c));
    for (const std::vector<loop>& shell : shells_of(s)) {
        std::vector<vec3> used;
        for (const loop& l : shell)
            for (int c : l) used.push_back(corners[static_cast<std::size_t>(c)]);
        double size = diagonal(box_of(used));
        if (!(signed_volume(corners, shell) > flat_volume_share * size * size * size)) return false;
    }
    return true;
}

namespace {

// What was written must load in the viewer, and a fit must draw no warning from the
// checker (but for the object count), and each of its pieces must be a closed solid with
// volume for its own size (pieces may lie far apart): anything else is a fault of this
// tool, never the user's.
bool verify(const std::string& path, bool fit, const std::vector<solid>& solids) {
    diagnostics d{path, {}};
    bool loaded = load_for_tool(path.c_str(), d, false);
    std::vector<object_summary> summaries;
    if (loaded) summaries = survey_model(d);
    clear_robot_store();
    if (!loaded) {
        tool_failure("internal fault: the written model does not load: %s",
                     d.found.empty() ? "it cannot be read back" : d.found.front().text.c_str());
        return false;
    }
    for (const diagnostic& x : d.found)
        if (fit && x.text.rfind("the file has", 0) != 0) {
            tool_failure("internal fault: the written model draws a warning: %s", x.text.c_str());
            return false;
        }
    for (std::size_t i = 0; fit && i < summaries.size(); ++i) {
        if (!summaries[i].closed || i >= solids.size() || !every_piece_has_volume(solids[i])) {
            tool_failure("internal fault: written object %zu is not a closed solid with volume", i);
            return false;
        }
    }
    return true;
}

}  // namespace

bool make_solids(const std::vector<mesh_object>& placed, bool fit, std::vector<solid>& solids,
                 std::vector<fit_note>& notes) {
    std::vector<mesh_object> reduced;  // a copy only where some object is very large
    bool large = fit && std::any_of(placed.begin(), placed.end(),
                                    [](const mesh_object& m) { return m.triangles.size() > reduce_above; });
    if (large) {
        reduced = placed;
        for (mesh_object& m : reduced) reduce_for_fitting(m);
    }
    const std::vector<mesh_object>& meshes = large ? reduced : placed;
    if (meshes.size() > static_cast<std::size_t>(MAX_OBJECT)) {
        std::printf("error: the meshes hold %zu objects, %zu over the %d the viewer holds\n", meshes.size(),
                    meshes.size() - MAX_OBJECT, MAX_OBJECT);
        return false;
    }
    bool all_made = true;
    std::vector<exact_solid> exact(meshes.size());
    std::vector<bool> has_exact(meshes.size(), false);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        has_exact[i] = !meshes[i].reduced &&
                       (!fit || may_merge_within(meshes[i].corners, meshes[i].triangles, MAX_VERTEX)) &&
                       exact_for(i, meshes[i], fit, exact[i]);
        all_made = all_made && has_exact[i];
    }
    solids.assign(meshes.size(), solid{});
    notes.assign(meshes.size(), fit_note{});
    if (!fit) {
        if (!all_made || !exact_fits(meshes, exact)) return false;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            for (const vec3& c : exact[i].corners)
                solids[i].corners.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
            solids[i].loops = exact[i].loops;
            notes[i].summary = "exact";
        }
    } else if (!fit_to_tables(meshes, exact, has_exact, solids, notes)) {
        return false;
    }

    return true;
}

int write_model_from(std::vector<mesh_object> meshes, bool fit, const std::string& out_path,
                     const framing_hint& hint, const std::function<void()>& before_report) {
    if (fit)
        for (mesh_object& m : meshes) reduce_for_fitting(m);  // here, where the objects are ours to change
    std::vector<solid> solids;
    std::vector<fit_note> notes;
    if (!make_solids(meshes, fit, solids, notes)) return status_refused;
    output_file out;
    std::string why;
    if (!open_output(out_path, out, why)) {
        tool_failure("%s: cannot write: %s", out_path.c_str(), why.c_str());
        return status_refused;
    }
    write_solids(out.fp, solids);
    if (std::fflush(out.fp) != 0 || std::ferror(out.fp) != 0) {
        tool_failure("%s: cannot write: %s", out_path.c_str(), std::strerror(errno));
        abandon_output(out);
        return status_refused;
    }
    if (!verify(out.temporary, fit, solids)) {
        abandon_output(out);
        return status_refused;
    }
    if (before_report) before_report();

    counts total;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        std::vector<vec3> corners;
        for (const auto& c : solids[i].corners) corners.push_back(to_vec3(c));
        counts c = counts_of(corners, solids[i].loops);
        total = {total.faces + c.faces, total.edges + c.edges, total.vertices + c.vertices};
        box3 b = box_of(corners);
        std::printf("object %zu (%s): %zu faces, %zu edges, %zu vertices, %s; box %s to %s\n", i, meshes[i].name.c_str(),
                    c.faces, c.edges, c.vertices, notes[i].summary.c_str(), point_text(b.low).c_str(), point_text(b.high).c_str());
        if (!notes[i].against_hull.empty())
            std::printf("object %zu (%s): %s\n", i, meshes[i].name.c_str(), notes[i].against_hull.c_str());
    }
    print_framing(solids, hint);
    if (!commit_output(out, why)) {
        tool_failure("%s: cannot write: %s", out_path.c_str(), why.c_str());
        return status_refused;
    }
    std::printf("%s: %zu object%s, %zu of %d faces, %zu of %d edges, %zu of %d vertices\n", out_path.c_str(), solids.size(),
                solids.size() == 1 ? "" : "s", total.faces, MAX_FACE, total.edges, MAX_EDGE, total.vertices, MAX_VERTEX);
    return status_ok;
}
