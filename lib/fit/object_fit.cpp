// Building one object's options: its surface, the ways to cut it, every piece's ladders,
// and for each way the walk of its pieces from their coarsest fits up, each step built
// and measured.
#include "fit/object_fit.h"

#include <algorithm>
#include <cmath>

#include "geometry/exact_solid.h"
#include "geometry/side_by_side.h"
#include "model/robot_store.h"

namespace geometry {

namespace {

// The most pieces an object is cut into: with the tables' 50 faces shared by three
// objects, more pieces would each be too coarse to follow anything.
constexpr std::size_t most_pieces = 4;

// The most planes a ladder climbs: past the faces the tables hold in all.
constexpr std::size_t max_fit_planes = 60;

// The ladders a piece of several climbs: the box, and a prism for a turned piece. One
// piece alone climbs all of ladder_starts.
const std::vector<int> piece_starts{4, 6};

// A rung offered must forecast an error at least this share below the cheaper ones'.
constexpr double clearly_closer = 0.05;

// How many pieces try their next fit at each step up a way, the farthest from their own
// hulls first.
constexpr std::size_t pieces_tried = 2;

double weight_of(std::size_t faces, std::size_t edges, std::size_t vertices) {
    return static_cast<double>(faces) / MAX_FACE + static_cast<double>(edges) / MAX_EDGE +
           static_cast<double>(vertices) / MAX_VERTEX;
}

// A piece's rungs from all its ladders, cheapest first, keeping only those clearly closer
// than every cheaper one: cutting one corner of a box leaves the other seven as far out,
// and a walk up such a plateau a rung at a time would learn nothing for its cost.
std::vector<piece_step> steps_of(const std::vector<fit_ladder*>& ladders, const table_budget& room) {
    std::vector<piece_step> all;
    for (fit_ladder* l : ladders)
        for (std::size_t r = 0; r < l->forecasts.size(); ++r) {
            const rung_forecast& f = l->forecasts[r];
            if (f.faces > room.faces || f.edges > room.edges || f.vertices > room.vertices) continue;
            all.push_back({l, r, weight_of(f.faces, f.edges, f.vertices), f.error});
        }
    std::sort(all.begin(), all.end(), [](const piece_step& a, const piece_step& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.error < b.error;
    });
    std::vector<piece_step> kept;
    for (const piece_step& s : all)
        if (kept.empty() || s.error < (1 - clearly_closer) * kept.back().error) kept.push_back(s);
    return kept;
}

bool triangle_has_area(const std::vector<vec3>& corners, const std::array<int, 3>& t) {
    const vec3& a = corners[static_cast<std::size_t>(t[0])];
    const vec3& b = corners[static_cast<std::size_t>(t[1])];
    const vec3& c = corners[static_cast<std::size_t>(t[2])];
    double area = (b - a).cross(c - a).norm();
    return std::isfinite(area) && area > 0;
}

}  // namespace

std::vector<convex_shell> shells_of(const object_option& option) {
    std::vector<convex_shell> shells;
    for (const fitted_solid* s : option.pieces) shells.push_back({&s->corners, &s->loops});
    return shells;
}

void measure_against_hull(const fit_target& whole, const object_option& option, double& outside, double& beyond) {
    outside = 0;
    beyond = 0;
    std::vector<convex_hull> own(option.pieces.size());
    std::vector<bool> made(option.pieces.size(), false);
    std::string why;
    for (std::size_t k = 0; k < option.pieces.size(); ++k) {
        made[k] = hull_of(option.pieces[k]->corners, own[k], why);
        for (const vec3& c : option.pieces[k]->corners) beyond = std::max(beyond, distance_outside(whole.hull, c));
    }
    if (option.exact) return;
    for (const vec3& q : whole.hull.corners) {
        double nearest = HUGE_VAL;
        for (std::size_t k = 0; k < own.size(); ++k)
            if (made[k]) nearest = std::min(nearest, distance_outside(own[k], q));
        if (nearest < HUGE_VAL) outside = std::max(outside, nearest);
    }
}

namespace {

// The surface the fit is measured by, and its links' groups: the triangles with area, their
// corners at one place welded (a mesh file's triangles often each have their own). A part
// with none (its points alone, or a flat scrap) is measured by its hull, as it is fitted.
void make_measured_surface(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                           const std::vector<std::size_t>& group_ends, object_fit& fit) {
    std::vector<std::array<int, 3>> surface_triangles;
    std::vector<std::size_t> ends;
    for (std::size_t t = 0, group = 0; t < triangles.size(); ++t) {
        while (group < group_ends.size() && group_ends[group] <= t) {
            ends.push_back(surface_triangles.size());
            ++group;
        }
        if (triangle_has_area(corners, triangles[t])) surface_triangles.push_back(triangles[t]);
    }
    if (!group_ends.empty()) ends.push_back(surface_triangles.size());
    if (surface_triangles.empty()) {
        fit.surface = make_part_surface(fit.whole.hull.corners, fit.whole.hull.triangles);
        ends.clear();
    } else {
        std::vector<vec3> distinct;
        std::vector<int> index_of = weld_corners(corners, distinct);
        for (auto& t : surface_triangles)
            for (int& i : t) i = index_of[static_cast<std::size_t>(i)];
        fit.surface = make_part_surface(distinct, surface_triangles);
    }
    fit.groups = groups_from_ends(ends, fit.surface.triangles.size());
}

bool same_piece(const part_piece& a, const part_piece& b) {
    if (a.groups != b.groups || a.cuts.size() != b.cuts.size()) return false;
    for (std::size_t k = 0; k < a.cuts.size(); ++k)
        if (a.cuts[k].normal != b.cuts[k].normal || a.cuts[k].offset != b.cuts[k].offset) return false;
    return true;
}

// A piece of a way of several, and the ladders made for it. Each way of cutting splits
// one piece of the way before and keeps the others as they were: those climb the ladders
// already made for them, which are the same and hold the rungs already built.
struct climbed_piece {
    part_piece piece;
    std::vector<fit_ladder*> ladders;
};

// The ladders of every piece of one way of cutting, and each piece's steps up them within
// room. False if some piece cannot be fitted at all: the way is then passed over.
bool climb_way(object_fit& fit, const std::vector<part_piece>& way, const table_budget& room, double diagonal,
               std::vector<climbed_piece>& climbed, std::vector<std::vector<piece_step>>& steps) {
    bool usable = true;
    for (const part_piece& piece : way) {
        auto before = std::find_if(climbed.begin(), climbed.end(),
                                   [&](const climbed_piece& c) { return same_piece(c.piece, piece); });
        if (way.size() > 1 && before != climbed.end()) {
            steps.push_back(steps_of(before->ladders, room));
            usable = usable && !steps.back().empty();
            continue;
        }
        fit_target target;
        std::string why;
        if (way.size() == 1)
            target = fit.whole;
        else if (!make_fit_target(piece_points(fit.surface, fit.groups, piece, cut_overlap * diagonal), target, why))
            return false;
        std::vector<fit_ladder::plane> fixed;
        for (const piece_cut& c : piece.cuts) fixed.push_back({c.normal, c.offset + cut_overlap * diagonal});
        std::vector<fit_ladder*> own;
        for (int sides :
             way.size() == 1 ? std::vector<int>(ladder_starts.begin(), ladder_starts.end()) : piece_starts) {
            fit.ladders.push_back(std::make_unique<fit_ladder>(make_ladder(target, max_fit_planes, sides, fixed)));
            own.push_back(fit.ladders.back().get());
        }
        if (way.size() > 1) climbed.push_back({piece, own});
        steps.push_back(steps_of(own, room));
        usable = usable && !steps.back().empty();
    }
    return usable;
}

// The diagonal errors are a share of: the surface's, or the hull's for a part measured by it.
double measured_diagonal(const object_fit& fit) {
    return fit.surface.diagonal > 0 ? fit.surface.diagonal : fit.whole.diagonal;
}

void offer_exact(const fitted_solid& exact, object_fit& fit) {
    fit.exact = std::make_unique<fitted_solid>(exact);
    object_option o;
    static_cast<table_counts&>(o) = exact;
    o.pieces = {fit.exact.get()};
    o.exact = true;
    fit.options.push_back(o);
}

// Why the object has no option: the last ladder's failure, if one failed.
std::string why_no_option(const object_fit& fit) {
    std::string why =
        fit.why.empty() ? "it is too thin or too small for 32-bit floats to give it a solid's faces" : fit.why;
    for (const auto& l : fit.ladders)
        if (l->failed) why = l->why;
    return why;
}

}  // namespace

bool fit_object(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                const std::vector<std::size_t>& group_ends, const fitted_solid* exact, const table_budget& room,
                const table_budget& reach, object_fit& fit) {
    if (!make_fit_target(corners, fit.whole, fit.why)) return false;
    make_measured_surface(corners, triangles, group_ends, fit);
    fit.ways = cut_into_pieces(fit.surface, fit.groups, most_pieces);

    if (exact != nullptr) offer_exact(*exact, fit);
    const double diagonal = measured_diagonal(fit);
    std::vector<climbed_piece> climbed;
    for (const std::vector<part_piece>& way : fit.ways) {
        std::vector<std::vector<piece_step>> steps;
        if (climb_way(fit, way, room, diagonal, climbed, steps))
            fit.walks.push_back({steps, std::vector<std::size_t>(way.size(), 0), false, true, false, 0});
    }
    walk_further(fit, reach);
    if (fit.options.empty()) {
        fit.why = why_no_option(fit);
        return false;
    }
    return true;
}

namespace {

enum class built {
    made,
    cannot,
    too_large
};

// The option with each piece at its step, built (its rungs made) but not yet measured.
built build_option(std::vector<std::vector<piece_step>>& steps, const std::vector<std::size_t>& at,
                   const table_budget& reach, object_option& o) {
    o = object_option{};
    for (std::size_t k = 0; k < at.size(); ++k) {
        const fitted_solid* s = nullptr;
        while (at[k] < steps[k].size() && (s = rung(*steps[k][at[k]].ladder, steps[k][at[k]].rung)) == nullptr)
            steps[k].erase(steps[k].begin() + static_cast<std::ptrdiff_t>(at[k]));  // floats cannot hold it
        if (s == nullptr) return built::cannot;
        o.pieces.push_back(s);
        o += *s;
    }
    return o.within(reach) ? built::made : built::too_large;
}

// Measures the option against the part's surface.
void measure_option(const object_fit& fit, object_option& o, double diagonal) {
    o.error = diagonal > 0 ? measure_surface(fit.surface, shells_of(o), false).p95() / diagonal : 0;
}

// Measures the option against the part's surface and offers it.
void add_measured(object_fit& fit, object_option o, double diagonal) {
    measure_option(fit, o, diagonal);
    fit.options.push_back(std::move(o));
}

// The walk's first option, every piece at its coarsest fit; false if the walk cannot go on.
bool start_walk(object_fit& fit, way_walk& w, const table_budget& reach, double diagonal) {
    object_option here;
    switch (build_option(w.steps, w.at, reach, here)) {
    case built::cannot:
        w.ended = true;
        return false;
    case built::too_large:
        w.held = true;
        return false;
    case built::made:
        break;
    }
    add_measured(fit, here, diagonal);
    w.last = fit.options.size() - 1;
    w.started = true;
    return true;
}

// The pieces to try a closer fit of next, at most pieces_tried: of those that have one,
// the farthest from their own hulls where the walk stands.
std::vector<std::size_t> pieces_to_try(const object_fit& fit, const way_walk& w) {
    const object_option& here = fit.options[w.last];
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t k = 0; k < w.at.size(); ++k)
        if (w.at[k] + 1 < w.steps[k].size())
            order.push_back({-fit_error(*here.pieces[k]) * here.pieces[k]->diagonal, k});
    std::sort(order.begin(), order.end());
    std::vector<std::size_t> pieces;
    for (std::size_t j = 0; j < order.size() && j < pieces_tried; ++j) pieces.push_back(order[j].second);
    return pieces;
}

// One step up the walk: each piece tried takes its next closer fit, each of those an
// option, and the one that brings the whole closest to the part's surface keeps it.
// False once the walk has ended, or is held at its reach.
bool step_up(object_fit& fit, way_walk& w, const table_budget& reach, double diagonal) {
    const std::vector<std::size_t> tried = pieces_to_try(fit, w);
    if (tried.empty()) {
        w.ended = true;
        return false;
    }
    const std::size_t none = w.at.size();
    std::size_t chosen = none, chosen_option = 0;
    bool held = false;
    std::vector<object_option> made;
    std::vector<std::size_t> made_by;  // the piece each was made by stepping up
    for (std::size_t k : tried) {
        ++w.at[k];
        object_option o;
        built b = build_option(w.steps, w.at, reach, o);
        --w.at[k];
        if (b == built::too_large) held = true;
        if (b != built::made) continue;
        made.push_back(std::move(o));
        made_by.push_back(k);
    }
    // The options are measured side by side (each measure reads only the part's surface
    // and its own pieces), then offered in the order they were made.
    side_by_side(made.size(), [&](std::size_t j) { measure_option(fit, made[j], diagonal); });
    for (std::size_t j = 0; j < made.size(); ++j) {
        fit.options.push_back(std::move(made[j]));
        if (chosen == none || fit.options.back().error < fit.options[chosen_option].error) {
            chosen = made_by[j];
            chosen_option = fit.options.size() - 1;
        }
    }
    if (chosen == none) {
        (held ? w.held : w.ended) = true;
        return false;
    }
    ++w.at[chosen];
    w.last = chosen_option;
    return true;
}

}  // namespace

bool walk_further(object_fit& fit, const table_budget& reach) {
    const double diagonal = measured_diagonal(fit);
    std::size_t before = fit.options.size();
    for (way_walk& w : fit.walks) {
        if (w.ended || !w.held) continue;
        w.held = false;
        if (!w.started && !start_walk(fit, w, reach, diagonal)) continue;
        while (step_up(fit, w, reach, diagonal)) {
        }
    }
    return fit.options.size() > before;
}

bool could_go_closer(const object_fit& fit, std::size_t k) {
    for (const way_walk& w : fit.walks)
        if (w.held && !w.ended && w.last < fit.options.size() && fit.options[w.last].error < fit.options[k].error)
            return true;
    return false;
}

}  // namespace geometry
