// Fitting a shape with a convex solid of few faces: the way any mesh, however large,
// open or tangled, becomes an object the viewer's small tables can hold.
//
// The shape is taken as its convex hull (qhull). From a box on the shape's principal axes,
// planes of the hull are chosen greedily, each cutting off the corner of the solid so far
// that lies farthest outside the hull: a ladder of ever closer fits, one plane a rung,
// below which stands a tetrahedron for when the tables are very full. Each solid is then moved
// in by the one offset that makes its two errors equal: how far the shape pokes out of
// it, and how far its corners stand off the shape's hull. Faces are the planes' own, so
// a face may have many corners.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "fit/table_counts.h"
#include "geometry/convex_hull.h"
#include "geometry/surface.h"

namespace geometry {

// The shape to fit: the hull of its points.
struct fit_target {
    convex_hull hull;
    double diagonal = 0;     // of the points' box: errors are shares of it
    bool thickened = false;  // the points were flat or on a line and were given a thickness
};

// False, with why, if the points have no extent at all or are not finite.
bool make_fit_target(const std::vector<vec3>& points, fit_target& target, std::string& why);

// A solid ready for a model file: corners exactly floats, faces flat and convex,
// counter-clockwise from outside, each starting at a real turn.
struct fitted_solid : table_counts {
    std::vector<vec3> corners;
    std::vector<loop> loops;
    double outside = 0;   // how far the shape's points lie outside the solid
    double beyond = 0;    // how far the solid's corners lie outside the shape's hull
    double diagonal = 0;  // of the shape's box: the measure of both
    bool exact = false;   // the shape itself, not a fit
};

// The larger of outside and beyond as a share of the diagonal: the error a fit is
// judged and reported by, so that objects of any size compare.
double fit_error(const fitted_solid& s);

// What a rung will cost and how close it will come, known before it is built: its
// solid's counts and worst corner before the balancing offset (which roughly halves the
// error, and may merge a face or two).
struct rung_forecast : table_counts {
    double error;  // a share of the diagonal, as fit_error
};

// The ladder of fits of one target, built as it is climbed.
struct fit_ladder {
    fit_target target;
    struct plane {
        vec3 normal = vec3::Zero();  // unit, outward
        double offset;
    };
    std::vector<plane> fixed;                   // where the shape was cut from its neighbours: never moved in
    std::vector<plane> tetrahedron;             // the coarsest fit's four planes
    std::vector<plane> planes;                  // a box's, then in the order the greedy chose them
    std::size_t first_planes = 0;               // the box's (six, or more where it was open)
    std::vector<rung_forecast> forecasts;       // one a rung
    std::map<std::size_t, fitted_solid> rungs;  // by rung, as built
    bool failed = false;                        // a rung could not be built (see why)
    std::string why;
};

// Where a ladder starts: with 4 sides, the box on the shape's principal axes; with more,
// a prism of that many sides about the axis across which the shape is roundest. Cutting
// worst corners doubles a turned part's sides (4, 8, 16; 5, 10, 20; ...), so an object
// climbs several ladders and takes whichever serves best at its share of the tables.
constexpr std::array<int, 4> ladder_starts{4, 5, 6, 7};

// Chooses the planes, up to max_planes or until the hull itself is reached. Fixed planes
// bound every rung as they are: a piece cut from a part keeps its cut faces where its
// neighbour meets it, however far the balancing offset moves the others.
fit_ladder make_ladder(const fit_target& target, std::size_t max_planes, int start_sides = 4,
                       const std::vector<fit_ladder::plane>& fixed = {});

// The fit of rung r, built on first use. Null if the solid cannot be made with 32-bit
// float corners (ladder.why says why).
const fitted_solid* rung(fit_ladder& ladder, std::size_t r);

// Measures a solid against a target both ways, as fitted_solid's outside and beyond.
void measure(const fit_target& target, fitted_solid& s);

// The points' principal axes (of their scatter about their mean), unit and at right angles.
std::array<vec3, 3> principal_axes(const std::vector<vec3>& points);

// Whether the viewer draws this face as meant: flat and convex within the one tolerance,
// and with a normal from its first three corners in the viewer's float arithmetic.
bool drawn_as_meant(const std::vector<vec3>& corners, const loop& l);

// The convex solid of these corners (rounded to floats), with faces merged where flat,
// ready for writing; corners that would make a face the viewer cannot draw well (too
// thin for 32-bit floats) are left out. False, with why, if too few remain for a solid.
bool convex_solid(const std::vector<vec3>& corners, fitted_solid& s, std::string& why);

}  // namespace geometry
