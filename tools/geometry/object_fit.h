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

#include "geometry/budget_share.h"
#include "geometry/part_pieces.h"
#include "geometry/solid_fit.h"
#include "geometry/surface_error.h"

struct object_option {
    std::size_t faces = 0, edges = 0, vertices = 0;
    double error = 0;  // the surface measure's larger 95th percentile, a share of the diagonal
    std::vector<const fitted_solid*> pieces;  // one closed convex shell each
    bool exact = false;                       // the object's own shape
};

struct object_fit {
    part_surface surface;
    part_groups groups;
    fit_target whole;                                 // the hull of all the object's points
    std::vector<std::vector<part_piece>> ways;        // how the part was cut
    std::vector<std::unique_ptr<fit_ladder>> ladders;  // every piece's, holding the solids
    fitted_solid exact;                               // the shape itself, when offered
    std::vector<object_option> options;
    std::string why;  // when there is no option at all
};

// The object's options within room (the most of the tables it could be given). exact,
// if not null, is the shape itself, offered as it is. False, with fit.why, if not even
// its coarsest fit can be built.
bool fit_object(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles,
                const std::vector<std::size_t>& group_ends, const fitted_solid* exact, const table_budget& room,
                object_fit& fit);

// The pieces of an option as the shells of one object, for measuring and drawing.
std::vector<convex_shell> shells_of(const object_option& option);

// How far the pieces together lie from the object's convex hull, as the fit measured a
// single solid before it had pieces: the hull's corners outside the union (outside), the
// union's corners outside the hull (beyond).
void measure_against_hull(const fit_target& whole, const object_option& option, double& outside, double& beyond);
