// Fitting the objects and sharing the tables among them.
#include "modelfile/object_fits.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "fit/budget_share.h"
#include "fit/object_fit.h"
#include "fit/table_counts.h"
#include "geometry/side_by_side.h"
#include "model/robot_store.h"
#include "text/line_format.h"

namespace modelfile {

using namespace geometry;
using namespace mesh;

namespace {

// Every object can always have a tetrahedron: what the others leave one object at most.
constexpr table_budget tetrahedron{4, 6, 4};

// How far up each object is fitted at first: past what one of three objects sharing the
// tables usually gets.
constexpr table_budget first_reach_share{30, 60, 40};

double percent(double distance, double diagonal) { return diagonal > 0 ? 100 * distance / diagonal : 0; }

// The diagonal of the box around every object: the size the viewer frames, and so what
// a person measures each object's error against.
double model_diagonal(const std::vector<mesh_object>& meshes) {
    vec3 low = vec3::Constant(std::numeric_limits<double>::infinity()), high = -low;
    for (const mesh_object& m : meshes)
        for (const vec3& c : m.corners) {
            low = low.cwiseMin(c);
            high = high.cwiseMax(c);
        }
    return high[0] >= low[0] ? (high - low).norm() : 0;
}

// An option's error as a person sees it: the distance as a share of the whole model, not
// of the object alone, so that a long link is not held to a small part's coarse share.
double seen_error(const object_fit& fit, const object_option& o, double whole) {
    return whole > 0 ? o.error * fit.surface.diagonal / whole : o.error;
}

// How one sharing judges object i's option: lower is better; none leaves it out.
using judge = std::function<std::optional<double>(std::size_t i, const object_option& o)>;

// What an object may lose of its own shape so that the whole looks closer, past the error
// it has when every object is judged at its own size: under a point of its own diagonal
// as the report measures it (the sharing's quicker measure can differ from the report's by
// a little, so it is held to three quarters).
constexpr double own_error_given_up = 0.0075;

// The shape itself, offered to the sharing only if it draws as a fit would.
bool exact_offer(const exact_solid& e, fitted_solid& out) {
    for (const loop& l : e.loops)
        if (!drawn_as_meant(e.corners, l)) return false;
    out = fitted_solid{};
    out.corners = e.corners;
    out.loops = e.loops;
    static_cast<table_counts&>(out) = counts_of(e.corners.size(), e.loops);
    out.exact = true;
    return true;
}

// The pieces as one object's shells; corners of different pieces at one place (after
// rounding to floats) become one vertex, which the pieces' own edges then share.
solid as_one_solid(const object_option& o) {
    solid s;
    std::map<std::array<float, 3>, int> index_of;
    for (const fitted_solid* piece : o.pieces) {
        std::vector<int> renumbered;
        for (const vec3& c : piece->corners) {
            std::array<float, 3> f = to_floats(c);
            auto found = index_of.emplace(f, static_cast<int>(s.corners.size()));
            if (found.second) s.corners.push_back(f);
            renumbered.push_back(found.first->second);
        }
        for (const loop& l : piece->loops) {
            std::vector<int> face;
            for (int i : l) face.push_back(renumbered[static_cast<std::size_t>(i)]);
            s.loops.push_back(face);
        }
    }
    return s;
}

std::string summary_of(const mesh_object& mesh, const object_fit& fit, const object_option& o, double whole) {
    if (o.exact) return "exact";
    surface_error e = measure_surface(fit.surface, shells_of(o), true);
    double d = fit.surface.diagonal;
    return text::formatted(
        "fitted to %.0f triangles as %zu piece%s, error %.2f%% of its %.4g diagonal, %.2f%% of the model's %.4g "
        "(95th percentile both ways, %.2f%% at most): the mesh's surface lies %.2f%% from the model's (%.2f%% at "
        "most), the model's %.2f%% from the mesh's (%.2f%% at most)%s",
        mesh.source_triangles > 0 ? mesh.source_triangles : static_cast<double>(mesh.triangles.size()), o.pieces.size(),
        o.pieces.size() == 1 ? "" : "s", percent(e.p95(), d), d, percent(e.p95(), whole), whole, percent(e.max(), d),
        percent(e.part_p95, d), percent(e.part_max, d), percent(e.model_p95, d), percent(e.model_max, d),
        fit.whole.thickened ? " (it was flat, and is given a thickness of 1% of its size)" : "");
}

std::string against_hull_of(const object_fit& fit, const object_option& o) {
    if (o.exact) return "";
    double outside = 0, beyond = 0, d = fit.whole.diagonal;
    measure_against_hull(fit.whole, o, outside, beyond);
    return text::formatted(
        "against the mesh's convex hull: the hull pokes out of the model by %.2f%%, the model's corners stand "
        "off the hull by %.2f%%",
        percent(outside, d), percent(beyond, d));
}

// What one object may take: the tables, less a tetrahedron for each of the others.
table_budget room_for_one(const table_budget& tables, std::size_t objects) {
    std::size_t others = objects == 0 ? 0 : objects - 1;
    return {tables.faces - others * tetrahedron.faces, tables.edges - others * tetrahedron.edges,
            tables.vertices - others * tetrahedron.vertices};
}

// Fits every object up to first_reach; a message for each that cannot be fitted at all.
bool fit_each_object(const std::vector<mesh_object>& meshes, const std::vector<exact_solid>& exact,
                     const std::vector<bool>& has_exact, const table_budget& room, const table_budget& first_reach,
                     std::vector<object_fit>& fits, std::vector<std::string>& messages) {
    // Each object's fit is its own, so they are fitted side by side, and the messages
    // told in the objects' order afterwards.
    std::vector<char> fitted(meshes.size(), 0);
    side_by_side(meshes.size(), [&](std::size_t i) {
        fitted_solid offer;
        bool offered = has_exact[i] && exact_offer(exact[i], offer);
        fitted[i] = fit_object(meshes[i].corners, meshes[i].triangles, meshes[i].group_ends, offered ? &offer : nullptr,
                               room, first_reach, fits[i]);
    });
    bool all = true;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (fitted[i] == 0) {
            messages.push_back("object " + std::to_string(i) + " (" + meshes[i].name +
                               "): error: it cannot be fitted: " + fits[i].why);
            all = false;
        }
    }
    return all;
}

// Walks on, up to room, the worst of the picked options' objects and any whose walk had
// come closer than its pick. True if any has a new option, to share the tables again.
bool walk_on_where_closer(std::vector<object_fit>& fits, const std::vector<std::size_t>& pick, const table_budget& room,
                          const judge& judged) {
    std::vector<double> seen(fits.size());
    for (std::size_t i = 0; i < fits.size(); ++i) seen[i] = judged(i, fits[i].options[pick[i]]).value_or(0);
    double worst = seen.empty() ? 0 : *std::max_element(seen.begin(), seen.end());
    // Which objects walk on is settled before any does (a walk changes only its own
    // object), and then they walk side by side.
    std::vector<std::size_t> walking;
    for (std::size_t i = 0; i < fits.size(); ++i)
        if (seen[i] == worst || could_go_closer(fits[i], pick[i])) walking.push_back(i);
    std::vector<char> walked(walking.size(), 0);
    side_by_side(walking.size(), [&](std::size_t k) { walked[k] = walk_further(fits[walking[k]], room); });
    return std::find(walked.begin(), walked.end(), 1) != walked.end();
}

// Shares the tables among the objects' options as judged, walking on and sharing again
// until no object can go further; pick is each object's option.
bool share_until_settled(std::vector<object_fit>& fits, const table_budget& tables, const table_budget& room,
                         const judge& judged, std::vector<std::size_t>& pick, std::vector<std::string>& messages) {
    std::string why;
    for (bool again = true; again;) {
        std::vector<std::vector<share_option>> options(fits.size());
        std::vector<std::vector<std::size_t>> offered(fits.size());  // each shared option's place in the fit's
        for (std::size_t i = 0; i < fits.size(); ++i)
            for (std::size_t k = 0; k < fits[i].options.size(); ++k) {
                const object_option& o = fits[i].options[k];
                if (std::optional<double> error = judged(i, o)) {
                    options[i].push_back({o, *error, o.exact});
                    offered[i].push_back(k);
                }
            }
        if (!share_tables(options, tables, pick, why)) {
            messages.push_back("error: the objects cannot share the tables: " + why);
            return false;
        }
        for (std::size_t i = 0; i < fits.size(); ++i) pick[i] = offered[i][pick[i]];
        again = walk_on_where_closer(fits, pick, room, judged);
    }
    return true;
}

}  // namespace

bool fit_to_tables(const std::vector<mesh_object>& meshes, const std::vector<exact_solid>& exact,
                   const std::vector<bool>& has_exact, std::vector<solid>& solids, std::vector<fit_note>& notes,
                   std::vector<std::string>& messages) {
    const table_budget tables{MAX_FACE, MAX_EDGE, MAX_VERTEX};
    const table_budget room = room_for_one(tables, meshes.size());
    // Each object is first fitted only so far up as objects usually take; the worst one,
    // and any whose walk had come closer than its choice before it stopped, go on to the
    // most it could have, and the tables are shared again, until none can go further.
    const table_budget first_reach{std::min(room.faces, first_reach_share.faces),
                                   std::min(room.edges, first_reach_share.edges),
                                   std::min(room.vertices, first_reach_share.vertices)};
    std::vector<object_fit> fits(meshes.size());
    if (!fit_each_object(meshes, exact, has_exact, room, first_reach, fits, messages)) return false;
    // The tables are shared twice. First each object is judged at its own size, which
    // gives every one its fair shape; then by the error a person sees, against the whole
    // model, so that a long link gets the faces its shape needs. In the second, each object
    // stays within a point of its own diagonal of its first share and keeps at least as
    // many pieces: a bent link given pieces is not flattened into one slab for the others.
    std::vector<std::size_t> pick;
    const judge own_size = [&](std::size_t, const object_option& o) { return std::optional<double>(o.error); };
    if (!share_until_settled(fits, tables, room, own_size, pick, messages)) return false;
    const double whole = model_diagonal(meshes);
    std::vector<double> ceiling(fits.size());
    std::vector<std::size_t> fewest_pieces(fits.size());
    for (std::size_t i = 0; i < fits.size(); ++i) {
        ceiling[i] = fits[i].options[pick[i]].error + own_error_given_up;
        fewest_pieces[i] = fits[i].options[pick[i]].pieces.size();
    }
    const judge as_seen = [&](std::size_t i, const object_option& o) {
        bool kept = o.error <= ceiling[i] && (o.exact || o.pieces.size() >= fewest_pieces[i]);
        return kept ? std::optional<double>(seen_error(fits[i], o, whole)) : std::nullopt;
    };
    if (!share_until_settled(fits, tables, room, as_seen, pick, messages)) return false;
    side_by_side(meshes.size(), [&](std::size_t i) {
        const object_option& o = fits[i].options[pick[i]];
        solids[i] = as_one_solid(o);
        notes[i] = {summary_of(meshes[i], fits[i], o, whole), against_hull_of(fits[i], o)};
    });
    return true;
}

}  // namespace modelfile
