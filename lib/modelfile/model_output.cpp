// Solids for the objects, the model file, and the report.
#include "modelfile/model_output.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "check/diagnostics.h"
#include "check/model_survey.h"
#include "fit/table_counts.h"
#include "geometry/exact_solid.h"
#include "geometry/surface_reduction.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "modelfile/object_fits.h"
#include "modelfile/solid_writer.h"
#include "text/line_format.h"

namespace modelfile {

using namespace check;
using namespace geometry;
using namespace mesh;
using namespace text;

// %g prints the shortest form, for example "(1, 0.5, -2)".
std::string point_text(const vec3& p) { return formatted("(%g, %g, %g)", p[0], p[1], p[2]); }

namespace {

// The exact solid of an object, or false with its problem printed.
bool exact_for(std::size_t i, const mesh_object& o, bool fit, exact_solid& solid, std::vector<std::string>& messages) {
    // The hint to use --fit is added only to exact-mode errors.
    std::string tail = fit ? "" : "; use --fit to fit it";
    // In fit mode the failure cases print nothing: exact_for returns false, has_exact stays false,
    // and fit_to_tables decides what becomes of the object.
    switch (make_exact_solid(o.corners, o.triangles, solid)) {
    case exact_outcome::made:
        if (solid.turned_outward && !fit)
            add_line(messages, "object %zu (%s): note: its faces pointed inward; they are turned to face outward\n", i,
                     o.name.c_str());
        return true;
    case exact_outcome::no_triangles:
        if (!fit) add_line(messages, "object %zu (%s): error: the mesh has no triangle with area\n", i, o.name.c_str());
        return false;
    case exact_outcome::not_closed:
        if (fit) return false;
        // When both kinds of problem are present, edges walked twice are reported rather than open
        // borders; the message names only the first such edge.
        if (solid.use.walked_twice > 0)
            add_line(messages,
                     "object %zu (%s): error: the surface is not turned one way: %zu edge%s walked the same way by "
                     "two triangles (flipped triangles, or more than two faces at an edge), one from %s to %s%s\n",
                     i, o.name.c_str(), solid.use.walked_twice, solid.use.walked_twice == 1 ? " is" : "s are",
                     point_text(solid.corners[static_cast<std::size_t>(solid.use.first_twice[0])]).c_str(),
                     point_text(solid.corners[static_cast<std::size_t>(solid.use.first_twice[1])]).c_str(),
                     tail.c_str());
        else
            add_line(messages,
                     "object %zu (%s): error: the surface is open: %zu edge%s only one triangle, one from %s to "
                     "%s%s\n",
                     i, o.name.c_str(), solid.use.border, solid.use.border == 1 ? " borders" : "s border",
                     point_text(solid.corners[static_cast<std::size_t>(solid.use.first_border[0])]).c_str(),
                     point_text(solid.corners[static_cast<std::size_t>(solid.use.first_border[1])]).c_str(),
                     tail.c_str());
        return false;
    case exact_outcome::no_volume:
        if (!fit)
            add_line(messages, "object %zu (%s): error: the surface encloses no volume%s\n", i, o.name.c_str(),
                     tail.c_str());
        return false;
    }
    // This is reached only for a value outside the listed outcomes, and it counts as not made.
    return false;
}

// Exact solids must fit as they are: the first object that takes a table over says by how much.
bool exact_fits(const std::vector<mesh_object>& meshes, const std::vector<exact_solid>& solids,
                std::vector<std::string>& messages) {
    // Counts add up in object order, and all three tables are compared after each object. For
    // example, a capacity of 100 that the running sum reaches at 130 gives "to 130, 30 over the
    // 100".
    table_counts sum;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        table_counts own = counts_of(solids[i].corners.size(), solids[i].loops);
        sum += own;
        for (std::size_t k = 0; k < 3; ++k) {
            auto [used, capacity] = sum.used_and_capacity()[k];
            if (used > capacity) {
                add_line(messages,
                         "object %zu (%s): error: it has %zu faces, %zu edges and %zu vertices; that brings the %s "
                         "to %zu, %zu over the %zu the viewer holds; use --fit to fit it\n",
                         i, meshes[i].name.c_str(), own.faces, own.edges, own.vertices, table_names[k], used,
                         used - capacity, capacity);
                return false;
            }
        }
    }
    return true;
}

// Each closed shell of a solid, as its loops: loops joined through the edges they share.
std::vector<std::vector<loop>> shells_of(const solid& s) {
    // This is a union-find over loop indices; root halves its path on each step, which keeps later
    // lookups short.
    std::vector<std::size_t> parent(s.loops.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // Because minmax orders the key, both directions of an edge meet at one key. The second loop
    // holding an edge is then joined to the first.
    std::map<std::pair<int, int>, std::size_t> owner;  // an edge, lower corner first -> a loop holding it
    for (std::size_t i = 0; i < s.loops.size(); ++i)
        for (std::size_t k = 0; k < s.loops[i].size(); ++k) {
            int a = s.loops[i][k], b = s.loops[i][(k + 1) % s.loops[i].size()];
            auto [at, first] = owner.emplace(std::minmax(a, b), i);
            if (!first) parent[root(i)] = root(at->second);
        }
    // Keying by root makes the order of the shells depend only on the loop indices, not on map
    // insertion.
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
        // A piece's volume must exceed flat_volume_share times the cube of its bounding-box
        // diagonal; a diagonal of 2 gives a threshold of 8 × flat_volume_share. The negated
        // comparison also fails on NaN.
        if (!(signed_volume(corners, shell) > flat_volume_share * size * size * size)) return false;
    }
    return true;
}

bool make_solids(const std::vector<mesh_object>& placed, bool fit, std::vector<solid>& solids,
                 std::vector<fit_note>& notes, std::vector<std::string>& messages) {
    std::vector<mesh_object> reduced;  // a copy only where some object is very large
    // Reduction happens only in fit mode when some object has more than reduce_above triangles.
    // Then every object in the copy passes through reduce_for_fitting, and placed is left as it
    // was.
    bool large = fit && std::any_of(placed.begin(), placed.end(),
                                    [](const mesh_object& m) { return m.triangles.size() > reduce_above; });
    if (large) {
        reduced = placed;
        for (mesh_object& m : reduced) reduce_for_fitting(m);
    }
    const std::vector<mesh_object>& meshes = large ? reduced : placed;
    if (meshes.size() > static_cast<std::size_t>(MAX_OBJECT)) {
        add_line(messages, "error: the meshes hold %zu objects, %zu over the %d the viewer holds\n", meshes.size(),
                 meshes.size() - MAX_OBJECT, MAX_OBJECT);
        return false;
    }
    bool all_made = true;
    std::vector<exact_solid> exact(meshes.size());
    std::vector<bool> has_exact(meshes.size(), false);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // The && chain stops early, so a reduced mesh, or a fit mesh that may not merge within
        // MAX_VERTEX, never reaches exact_for and gets no message from it.
        has_exact[i] = !meshes[i].reduced &&
                       (!fit || may_merge_within(meshes[i].corners, meshes[i].triangles, MAX_VERTEX)) &&
                       exact_for(i, meshes[i], fit, exact[i], messages);
        all_made = all_made && has_exact[i];
    }
    // solids and notes are sized to the object count before either branch fills them.
    solids.assign(meshes.size(), solid{});
    notes.assign(meshes.size(), fit_note{});
    if (!fit) {
        // In exact mode any object without a solid refuses the whole model. exact_fits runs only
        // once every object is made, since it reads every solid.
        if (!all_made || !exact_fits(meshes, exact, messages)) return false;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            for (const vec3& c : exact[i].corners) solids[i].corners.push_back(to_floats(c));
            solids[i].loops = exact[i].loops;
            notes[i].summary = "exact";
        }
    } else if (!fit_to_tables(meshes, exact, has_exact, solids, notes, messages)) {
        return false;
    }

    return true;
}

// What was written must load in the viewer, and a fit must draw no warning from the
// checker (but for the object count), and each of its pieces must be a closed solid with
// volume for its own size (pieces may lie far apart): anything else is a fault of this
// tool, never the user's.
std::string written_model_fault(const std::string& path, bool fit, const std::vector<solid>& solids) {
    // Loading fills the shared robot store, and the survey reads it. The store is cleared before
    // any return, so the next load starts from empty tables.
    diagnostics d{path, {}};
    std::string cannot_open;
    bool loaded = load_model_file(path.c_str(), d, cannot_open);
    std::vector<object_summary> summaries;
    if (loaded) summaries = survey_model(d);
    clear_robot_store();
    if (!loaded) {
        // The first diagnostic explains the failure. Without one, the reason the file could not be
        // opened is shown, if there is one.
        return "the written model does not load: " +
               (d.found.empty() ? "it cannot be read back" + (cannot_open.empty() ? "" : " (" + cannot_open + ")")
                                : d.found.front().text);
    }
    // Warnings count as faults only for a fit; in exact mode the model only has to load.
    for (const diagnostic& x : d.found)
        if (fit && x.kind != diagnostic_kind::object_count) return "the written model draws a warning: " + x.text;
    for (std::size_t i = 0; fit && i < summaries.size(); ++i) {
        // A surveyed object with no matching solid counts as a fault as well.
        if (!summaries[i].closed || i >= solids.size() || !every_piece_has_volume(solids[i])) {
            return "written object " + std::to_string(i) + " is not a closed solid with volume";
        }
    }
    return "";
}

}  // namespace modelfile
