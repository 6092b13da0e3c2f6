// What one object can become, for the sharing of the tables to choose from: its exact
// shape, if that is offered, and fits of one or more convex pieces, from coarse to fine.
// Every option is built and measured against the part's own surface before it is
// offered, so the sharing chooses on real counts and real errors.
//
// For each way of cutting the part (part_pieces.h), each piece climbs its own ladders of
// fits; the option list follows the pieces up together, each step giving the piece that
// is farthest from its own hull its next closer fit.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fit/budget_share.h"
#include "fit/part_pieces.h"
#include "fit/solid_fit.h"
#include "measure/surface_error.h"

namespace geometry {

struct object_option : table_counts {
    double error = 0;                         // the surface measure's larger 95th percentile, a share of the diagonal
    std::vector<const fitted_solid*> pieces;  // one closed convex shell each
    bool exact = false;                       // the object's own shape
};

// A rung of some ladder of a piece, as forecast: a step in the piece's list of fits from
// coarse to fine.
struct piece_step {
    fit_ladder* ladder;
    std::size_t rung;
    double weight;  // its call on the tables, each table weighted by its capacity
    double error;   // forecast, a share of the piece's diagonal
};

// The walk up one way of cutting: each piece's steps, and where each piece stands.
struct way_walk {
    std::vector<std::vector<piece_step>> steps;
    std::vector<std::size_t> at;
    bool ended = false;    // no piece can be refined further
    bool held = false;     // stopped at the reach it was given: it may go on
    bool started = false;  // its first option is made
    std::size_t last = 0;  // the option it stands at, in the object's options
};

// The options and steps point at solids and ladders the fit holds. Each of those lives on
// the heap, owned by a unique_ptr, so that a fit moved (into or within a vector) leaves
// them where they are and every pointer good; and the unique_ptrs make a copy, whose
// pointers would lead back into the original, impossible.
struct object_fit {
    part_surface surface;
    part_groups groups;
    fit_target whole;                                  // the hull of all the object's points
    std::vector<std::vector<part_piece>> ways;         // how the part was cut
    std::vector<std::unique_ptr<fit_ladder>> ladders;  // every piece's, holding the solids
    std::vector<way_walk> walks;                       // one a way
    std::unique_ptr<fitted_solid> exact;               // the shape itself, when offered
    std::vector<object_option> options;
    std::string why;  // when there is no option at all
};

// The object's options, each way walked up to reach (no option uses more), its ladders
// reaching as far as room. exact, if not null, is the shape itself, offered as it is.
// False, with fit.why, if not even its coarsest fit can be built.
bool fit_object(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                const std::vector<std::size_t>& group_ends, const fitted_solid* exact, const table_budget& room,
                const table_budget& reach, object_fit& fit);

// Walks every way that was held at its reach on, up to the new reach. True if any
// option was added.
bool walk_further(object_fit& fit, const table_budget& reach);

// Whether some walk held at its reach had come closer than option k: the object might do
// better than k if it went further.
bool could_go_closer(const object_fit& fit, std::size_t k);

// The pieces of an option as the shells of one object, for measuring and drawing.
std::vector<convex_shell> shells_of(const object_option& option);

// How far the pieces together lie from the object's convex hull, as the fit measured a
// single solid before it had pieces: the hull's corners outside the union (outside), the
// union's corners outside the hull (beyond).
void measure_against_hull(const fit_target& whole, const object_option& option, double& outside, double& beyond);

}  // namespace geometry
