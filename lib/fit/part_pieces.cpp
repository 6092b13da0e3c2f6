// The greedy cutting. A way of cutting is judged quickly on the part's search points: each
// piece's points and the hull round them, how deep each point lies inside its hull (not
// counting the faces on the piece's own cuts, which the neighbouring piece covers), and
// how far points spread over the hull's other faces lie from the part. The larger of the
// two far tails (the mean of the farthest tenth), over all pieces together, is what a cut
// must lower.
#include "fit/part_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <utility>

#include "fit/solid_fit.h"
#include "geometry/convex_hull.h"
#include "geometry/side_by_side.h"

namespace geometry {

namespace {

// Where planes are tried along a direction: at each tenth of the piece's extent along it.
constexpr int plane_positions = 10;
constexpr std::size_t refined_directions = 2;

// Flat faces across a direction (their normals within this cosine of it) mark levels where
// a cut is tried, just either side, clear of the face by twice the overlap of pieces, so
// that the piece on the far side does not take in the face; the levels with most points
// on them, at most so many, and only those with at least so many.
constexpr double across = 0.95;
constexpr double level_clearance = 2 * cut_overlap;  // a share of the part's diagonal
constexpr std::size_t most_levels = 4;
constexpr std::size_t fewest_on_a_level = 4;

// A piece with fewer points than this is not cut again, and no cut may leave fewer.
constexpr std::size_t fewest_points = 12;

// A cut must lower the measure by at least this share of it to be made; and a part whose
// hull lies this close to it (a share of its diagonal) is not cut at all.
constexpr double worth_cutting = 0.03;
constexpr double close_enough = 0.01;

// Points spread over a piece's hull to measure it by.
constexpr double fewest_hull_points = 8, most_hull_points = static_cast<double>(search_points);

// Stand-offs measured at once while a split may yet be ruled out by them.
constexpr std::size_t stand_offs_at_once = 32;

// Directions within this cosine of one already tried are not tried again.
constexpr double same_direction = 0.995;

// The mean of the farthest tenth of the distances: what the fit's 95th percentile is
// judged by, but smooth, so that a cut that mends one of two far places counts.
double far_tail(std::vector<double> d) {
    if (d.empty()) return 0;
    auto k = static_cast<std::size_t>(std::floor(0.9 * static_cast<double>(d.size())));
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
    double sum = 0;
    for (std::size_t i = k; i < d.size(); ++i) sum += d[i];
    return sum / static_cast<double>(d.size() - k);
}

bool within(const std::vector<piece_cut>& cuts, const vec3& p, double grow = 0) {
    for (const piece_cut& c : cuts)
        if (c.normal.dot(p) > c.offset + grow) return false;
    return true;
}

// A piece while the cutting goes on: its search points and how they and its hull measure.
struct trial_piece {
    part_piece piece;
    std::vector<std::size_t> points;  // into the part's search points
    std::vector<double> depths;       // of its points inside its hull
    std::vector<double> stand_offs;   // of points on its hull from the part, as far as measured
    // Every split tried, judged once: a piece's splits do not change as others are cut.
    std::vector<std::pair<trial_piece, trial_piece>> splits;
    bool split_tried = false;
    // The points on its hull, until their stand-offs are measured: most splits lose on
    // their depths alone, or on the stand-offs of a part of their points, and are never
    // measured further.
    std::vector<vec3> on_hull;
    bool stood_off = false;  // every stand-off measured
};

// The lowest measure of the splits along one direction, where it was made, and the step
// between the planes tried along it.
struct best_along {
    double measure, at, step;
    vec3 direction = vec3::Zero();
};

class cutter {
public:
    cutter(const part_surface& part, const part_groups& groups) : part_(part), groups_(groups) {
        double area = 0;
        for (const auto& t : part.triangles)
            area += 0.5 * (part.corners[static_cast<std::size_t>(t[1])] - part.corners[static_cast<std::size_t>(t[0])])
                              .cross(part.corners[static_cast<std::size_t>(t[2])] -
                                     part.corners[static_cast<std::size_t>(t[0])])
                              .norm();
        // Every search point judges a cut, each standing for an equal share of the seen area.
        std::size_t n = std::max<std::size_t>(1, part.search.size());
        area_per_point_ = area * part.seen_share / static_cast<double>(n);
        slab_ = 1.5 * std::sqrt(area_per_point_);
        for (const surface_point& p : part.search) normals_.push_back(normal_at(p));
    }

    vec3 normal_at(const surface_point& p) const {
        const auto& tri = part_.triangles[p.triangle];
        const vec3& a = part_.corners[static_cast<std::size_t>(tri[0])];
        return unit((part_.corners[static_cast<std::size_t>(tri[1])] - a)
                        .cross(part_.corners[static_cast<std::size_t>(tri[2])] - a));
    }

    // Fills in the measures of a piece whose points are set.
    void judge(trial_piece& t) const {
        t.depths.clear();
        t.stand_offs.clear();
        t.on_hull.clear();
        t.stood_off = true;
        std::vector<vec3> points = with_points_on_cuts(t);
        std::size_t own = t.points.size();
        convex_hull hull;
        std::string why;
        if (own < 4 || !hull_of(points, hull, why)) {
            t.depths.assign(own, 0);
            return;
        }
        const std::vector<char> on_cut = faces_on_cuts(hull, t.piece.cuts);
        for (std::size_t k = 0; k < own; ++k) t.depths.push_back(depth_in(hull, on_cut, t, k, points[k]));
        t.on_hull = spread_on_outer_faces(hull, on_cut);
        t.stood_off = false;
    }

    // The piece's own points, then those near a cut moved onto it: the hull then has faces
    // lying exactly in the cut, known as the cut's and left out.
    std::vector<vec3> with_points_on_cuts(const trial_piece& t) const {
        std::vector<vec3> points;
        for (std::size_t k : t.points) points.push_back(part_.search[k].at);
        for (std::size_t k : t.points)
            for (const piece_cut& c : t.piece.cuts) {
                double h = c.normal.dot(part_.search[k].at) - c.offset;
                if (h > -slab_) points.push_back(part_.search[k].at - h * c.normal);
            }
        return points;
    }

    // Per face of the hull, 1 where it lies in one of the cuts.
    std::vector<char> faces_on_cuts(const convex_hull& hull, const std::vector<piece_cut>& cuts) const {
        std::vector<char> on_cut(hull.triangles.size(), 0);
        for (std::size_t f = 0; f < hull.triangles.size(); ++f)
            for (const piece_cut& c : cuts)
                if (hull.normals[f].dot(c.normal) > 1 - 1e-9 &&
                    std::abs(hull.offsets[f] - c.offset) <= 1e-9 * part_.diagonal)
                    on_cut[f] = 1;
        return on_cut;
    }

    // How deep the piece's k-th point p lies inside its hull, not counting the faces on its cuts.
    double depth_in(const convex_hull& hull, const std::vector<char>& on_cut, const trial_piece& t, std::size_t k,
                    const vec3& p) const {
        double depth = HUGE_VAL;
        for (std::size_t f = 0; f < hull.triangles.size(); ++f)
            if (on_cut[f] == 0) depth = std::min(depth, hull.offsets[f] - hull.normals[f].dot(p));
        // A point on a face across the cut, near it (a flange's top under a tube cut
        // just above it), lies on the piece's cut face where the neighbour does not
        // cover it: as deep as it lies below the cut.
        const vec3& n = normals_[t.points[k]];
        for (const piece_cut& c : t.piece.cuts) {
            double below = c.offset - c.normal.dot(p);
            if (below < slab_ && std::abs(n.dot(c.normal)) > across) depth = std::min(depth, below);
        }
        return depth == HUGE_VAL ? 0 : std::max(0.0, depth);
    }

    // Points spread over the hull's faces but those on the cuts, for the stand-offs.
    std::vector<vec3> spread_on_outer_faces(const convex_hull& hull, const std::vector<char>& on_cut) const {
        std::vector<std::array<int, 3>> outer;
        double area = 0;
        for (std::size_t f = 0; f < hull.triangles.size(); ++f) {
            if (on_cut[f] != 0) continue;
            const auto& tri = hull.triangles[f];
            outer.push_back(tri);
            area +=
                0.5 * (hull.corners[static_cast<std::size_t>(tri[1])] - hull.corners[static_cast<std::size_t>(tri[0])])
                          .cross(hull.corners[static_cast<std::size_t>(tri[2])] -
                                 hull.corners[static_cast<std::size_t>(tri[0])])
                          .norm();
        }
        // As many points to the area as the part has, within bounds: a hull far larger
        // than the part's surface (a few slivers far apart) needs no more than that.
        double wanted = area_per_point_ > 0 ? area / area_per_point_ : 0;
        if (!std::isfinite(wanted)) wanted = most_hull_points;
        auto count = static_cast<std::size_t>(std::clamp(wanted, fewest_hull_points, most_hull_points));
        std::vector<vec3> on_hull;
        for (const surface_point& p : spread_points(hull.corners, outer, count)) on_hull.push_back(p.at);
        return on_hull;
    }

    // The stand-offs of a judged piece, measured on first need, up to the first `upto`
    // of its points.
    void stand_off(trial_piece& t, std::size_t upto = SIZE_MAX) const {
        if (t.stood_off) return;
        for (std::size_t k = t.stand_offs.size(); k < t.on_hull.size() && k < upto; ++k)
            t.stand_offs.push_back(part_.seen.distance(t.on_hull[k]));
        if (t.stand_offs.size() < t.on_hull.size()) return;
        t.on_hull = {};
        t.stood_off = true;
    }

    // Whether the stand-offs' far tail over the pieces is sure to reach beat before all
    // are measured. They are measured a few at a time; those not yet measured count as
    // nothing (no distance is less), so the tail of those measured bounds the whole's
    // from below.
    bool stand_offs_reach(const std::vector<trial_piece*>& in, double beat) const {
        std::size_t n = 0;
        for (const trial_piece* t : in) n += t->stood_off ? t->stand_offs.size() : t->on_hull.size();
        if (n == 0 || !(beat < HUGE_VAL)) return false;
        std::size_t tail = n - static_cast<std::size_t>(std::floor(0.9 * static_cast<double>(n)));  // as far_tail
        std::priority_queue<double, std::vector<double>, std::greater<double>> farthest;            // the tail so far
        double sum = 0;
        std::size_t counted = 0;
        auto count_in = [&](const trial_piece& t) {
            for (; counted < t.stand_offs.size(); ++counted) {
                double d = t.stand_offs[counted];
                if (farthest.size() < tail) {
                    farthest.push(d);
                    sum += d;
                } else if (d > farthest.top()) {
                    sum += d - farthest.top();
                    farthest.pop();
                    farthest.push(d);
                }
            }
        };
        // Well clear of beat: the sum's rounding must not decide.
        auto reached = [&] { return sum / static_cast<double>(tail) * (1 - 1e-9) >= beat; };
        for (const trial_piece* t : in)
            if (t->stood_off) {
                counted = 0;
                count_in(*t);
            }
        if (reached()) return true;
        for (trial_piece* t : in) {
            if (t->stood_off) continue;
            counted = 0;
            count_in(*t);
            while (!t->stood_off) {
                stand_off(*t, t->stand_offs.size() + stand_offs_at_once);
                count_in(*t);
                if (reached()) return true;
            }
        }
        return false;
    }

    // The measure of the pieces, in order. It is only ever compared with beat, a measure
    // to come below: one whose depths alone reach beat cannot, and is their tail, with no
    // stand-offs measured for it; one whose stand-offs are sure to reach it is beat.
    double measure(const std::vector<trial_piece*>& in, double beat = HUGE_VAL) const {
        std::vector<double> depths, stand_offs;
        for (const trial_piece* t : in) depths.insert(depths.end(), t->depths.begin(), t->depths.end());
        double deep = far_tail(depths);
        if (deep >= beat) return deep;
        if (stand_offs_reach(in, beat)) return beat;
        for (trial_piece* t : in) {
            stand_off(*t);
            stand_offs.insert(stand_offs.end(), t->stand_offs.begin(), t->stand_offs.end());
        }
        return std::max(deep, far_tail(stand_offs));
    }

    // The measure of the pieces, piece `instead` replaced by a and b (none if it is past the end).
    double measure(std::vector<trial_piece>& pieces, std::size_t instead = SIZE_MAX, trial_piece* a = nullptr,
                   trial_piece* b = nullptr, double beat = HUGE_VAL) const {
        std::vector<trial_piece*> in;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (i != instead) in.push_back(&pieces[i]);
        if (a != nullptr) in.push_back(a);
        if (b != nullptr) in.push_back(b);
        return measure(in, beat);
    }

    // The two halves of a piece by a plane, judged; false if either would be too small.
    bool split_by_plane(const trial_piece& t, const vec3& normal, double offset, trial_piece& below,
                        trial_piece& above) const {
        below = {t.piece, {}, {}, {}, {}, false, {}, false};
        above = {t.piece, {}, {}, {}, {}, false, {}, false};
        below.piece.cuts.push_back({normal, offset});
        above.piece.cuts.push_back({-normal, -offset});
        for (std::size_t k : t.points) (normal.dot(part_.search[k].at) <= offset ? below : above).points.push_back(k);
        if (below.points.size() < fewest_points || above.points.size() < fewest_points) return false;
        judge(below);
        judge(above);
        return true;
    }

    // The piece's groups split in two, the first `first` of them on one side.
    bool split_by_groups(const trial_piece& t, std::size_t first, trial_piece& one, trial_piece& other) const {
        one = {t.piece, {}, {}, {}, {}, false, {}, false};
        other = {t.piece, {}, {}, {}, {}, false, {}, false};
        one.piece.groups.assign(t.piece.groups.begin(), t.piece.groups.begin() + static_cast<std::ptrdiff_t>(first));
        other.piece.groups.assign(t.piece.groups.begin() + static_cast<std::ptrdiff_t>(first), t.piece.groups.end());
        for (std::size_t k : t.points) {
            int g = groups_.of_triangle[part_.search[k].triangle];
            bool in_one = std::find(one.piece.groups.begin(), one.piece.groups.end(), g) != one.piece.groups.end();
            (in_one ? one : other).points.push_back(k);
        }
        if (one.points.size() < fewest_points || other.points.size() < fewest_points) return false;
        judge(one);
        judge(other);
        return true;
    }

    // Where the piece has flat faces across the direction (a flange's top, the shoulder of
    // a motor's can): the levels along it at which many of its points lie on such faces,
    // the likeliest places for a cut.
    std::vector<double> flat_levels(const trial_piece& t, const vec3& d) const {
        std::vector<double> at;
        for (std::size_t k : t.points)
            if (std::abs(normals_[k].dot(d)) > across) at.push_back(d.dot(part_.search[k].at));
        std::sort(at.begin(), at.end());
        std::vector<std::pair<std::size_t, double>> levels;  // points at a level, and the level
        for (std::size_t k = 0; k < at.size();) {
            std::size_t end = k;
            while (end < at.size() && at[end] - at[k] <= cut_overlap * part_.diagonal) ++end;
            levels.push_back({end - k, at[k]});
            k = end;
        }
        std::sort(levels.begin(), levels.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        std::vector<double> kept;
        for (std::size_t k = 0; k < levels.size() && k < most_levels && levels[k].first >= fewest_on_a_level; ++k)
            kept.push_back(levels[k].second);
        return kept;
    }

    // Every split of the piece by its groups and by planes across its extent.
    void try_splits(trial_piece& t) const {
        t.split_tried = true;
        split_by_every_group(t);
        std::vector<vec3> points;
        for (std::size_t k : t.points) points.push_back(part_.search[k].at);
        // Along each direction at even steps; then, along the two directions whose best
        // split did most for the piece itself, closer in around that split, where a step
        // in the part (the top of a motor's can) is more likely to lie.
        std::vector<best_along> bests;
        for (const vec3& d : directions_to_split(points)) {
            best_along best = split_along(t, d, points);
            if (best.measure < HUGE_VAL) bests.push_back(best);
        }
        std::sort(bests.begin(), bests.end(),
                  [](const best_along& x, const best_along& y) { return x.measure < y.measure; });
        for (std::size_t k = 0; k < bests.size() && k < refined_directions; ++k) split_around(t, bests[k]);
    }

    void split_by_every_group(trial_piece& t) const {
        trial_piece a, b;
        for (std::size_t first = 1; first < t.piece.groups.size(); ++first)
            if (split_by_groups(t, first, a, b)) t.splits.emplace_back(a, b);
    }

    // The axes, then those of the points' principal axes not close to one of them.
    static std::vector<vec3> directions_to_split(const std::vector<vec3>& points) {
        std::array<vec3, 3> axes = principal_axes(points);
        std::vector<vec3> directions{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const vec3& axis : axes) {
            bool seen = false;
            for (const vec3& d : directions) seen = seen || std::abs(d.dot(axis)) > same_direction;
            if (!seen) directions.push_back(axis);
        }
        return directions;
    }

    // The piece split by planes across d at even steps over its extent and either side of
    // its flat levels; the best of them, its measure HUGE_VAL if none could be made.
    best_along split_along(trial_piece& t, const vec3& d, const std::vector<vec3>& points) const {
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (const vec3& p : points) {
            low = std::min(low, d.dot(p));
            high = std::max(high, d.dot(p));
        }
        best_along best{HUGE_VAL, 0, (high - low) / plane_positions, d};
        std::vector<double> places;
        for (int k = 1; k < plane_positions; ++k) places.push_back(low + (high - low) * k / plane_positions);
        for (double level : flat_levels(t, d))
            for (double side : {-1.0, 1.0}) places.push_back(level + side * level_clearance * part_.diagonal);
        try_planes(t, d, places, best);
        return best;
    }

    // Half and a quarter of a step either side of the best split along its direction.
    void split_around(trial_piece& t, best_along& best) const {
        for (double share : {0.5, 0.25}) {
            double centre = best.at;
            try_planes(t, best.direction, {centre - share * best.step, centre + share * best.step}, best);
        }
    }

    // Keeps the splits of the piece by the planes across normal at each of places, in
    // order, where both halves are large enough; best moves to each that measures lower.
    // Judging the halves (a hull each) is most of the work, and each split's is its own,
    // so the splits are made side by side first, then kept and measured one by one.
    void try_planes(trial_piece& t, const vec3& normal, const std::vector<double>& places, best_along& best) const {
        std::vector<std::pair<trial_piece, trial_piece>> halves(places.size());
        std::vector<char> made(places.size(), 0);
        side_by_side(places.size(), [&](std::size_t k) {
            made[k] = split_by_plane(t, normal, places[k], halves[k].first, halves[k].second);
        });
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (made[k] == 0) continue;
            t.splits.push_back(std::move(halves[k]));
            double m = measure({&t.splits.back().first, &t.splits.back().second}, best.measure);
            if (m < best.measure) {
                best.measure = m;
                best.at = places[k];
            }
        }
    }

private:
    const part_surface& part_;
    const part_groups& groups_;
    double area_per_point_ = 1, slab_ = 0;
    std::vector<vec3> normals_;  // of the part's search points, from their triangles
};

std::vector<vec3> clip(std::vector<vec3> polygon, const piece_cut& c, double grow) {
    std::vector<vec3> out;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const vec3& a = polygon[k];
        const vec3& b = polygon[(k + 1) % polygon.size()];
        double da = c.normal.dot(a) - c.offset - grow, db = c.normal.dot(b) - c.offset - grow;
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (da / (da - db)) * (b - a));
    }
    return out;
}

}  // namespace

part_groups groups_from_ends(const std::vector<std::size_t>& ends, std::size_t triangles) {
    part_groups g;
    g.of_triangle.assign(triangles, 0);
    std::size_t start = 0;
    int group = 0;
    for (std::size_t end : ends) {
        for (std::size_t t = start; t < end && t < triangles; ++t) g.of_triangle[t] = group;
        start = end;
        ++group;
    }
    for (std::size_t t = start; t < triangles; ++t) g.of_triangle[t] = group;  // any after the last end: one more
    g.count = std::max(1, start < triangles ? group + 1 : group);
    return g;
}

std::vector<std::vector<part_piece>> cut_into_pieces(const part_surface& part, const part_groups& groups,
                                                     std::size_t most) {
    cutter c(part, groups);
    trial_piece whole;
    for (int g = 0; g < groups.count; ++g) whole.piece.groups.push_back(g);
    for (std::size_t k = 0; k < part.search.size(); ++k) whole.points.push_back(k);
    c.judge(whole);
    std::vector<trial_piece> pieces{whole};
    std::vector<std::vector<part_piece>> ways{{whole.piece}};
    double now = c.measure(pieces);
    while (pieces.size() < most && now > close_enough * part.diagonal) {
        std::size_t best_piece = pieces.size(), best_split = 0;
        double best_measure = HUGE_VAL;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].points.size() < 2 * fewest_points) continue;
            if (!pieces[i].split_tried) c.try_splits(pieces[i]);
            for (std::size_t k = 0; k < pieces[i].splits.size(); ++k) {
                double m = c.measure(pieces, i, &pieces[i].splits[k].first, &pieces[i].splits[k].second, best_measure);
                if (m < best_measure) {
                    best_measure = m;
                    best_piece = i;
                    best_split = k;
                }
            }
        }
        if (best_piece == pieces.size() || best_measure > (1 - worth_cutting) * now) break;
        std::pair<trial_piece, trial_piece> chosen = pieces[best_piece].splits[best_split];
        pieces[best_piece] = chosen.first;
        pieces.push_back(chosen.second);
        now = best_measure;
        ways.emplace_back();
        for (const trial_piece& t : pieces) ways.back().push_back(t.piece);
    }
    return ways;
}

std::vector<vec3> piece_points(const part_surface& part, const part_groups& groups, const part_piece& piece,
                               double overlap) {
    std::vector<char> taken(static_cast<std::size_t>(std::max(groups.count, 1)), 0);
    for (int g : piece.groups)
        if (g >= 0 && g < groups.count) taken[static_cast<std::size_t>(g)] = 1;
    std::vector<char> corner_in(part.corners.size(), 0);  // 1: kept; 2: outside the cuts
    std::vector<vec3> points;
    for (std::size_t t = 0; t < part.triangles.size(); ++t) {
        if (taken[static_cast<std::size_t>(groups.of_triangle[t])] == 0) continue;
        bool inside = true;
        for (int i : part.triangles[t]) {
            char& in = corner_in[static_cast<std::size_t>(i)];
            if (in == 0) in = within(piece.cuts, part.corners[static_cast<std::size_t>(i)], overlap) ? 1 : 2;
            inside = inside && in == 1;
        }
        if (inside) continue;
        // Where the triangle crosses the cuts: its part within them.
        std::vector<vec3> polygon;
        for (int i : part.triangles[t]) polygon.push_back(part.corners[static_cast<std::size_t>(i)]);
        for (const piece_cut& c : piece.cuts) {
            polygon = clip(polygon, c, overlap);
            if (polygon.empty()) break;
        }
        points.insert(points.end(), polygon.begin(), polygon.end());
    }
    for (std::size_t k = 0; k < part.corners.size(); ++k)
        if (corner_in[k] == 1) points.push_back(part.corners[k]);
    return points;
}

}  // namespace geometry
