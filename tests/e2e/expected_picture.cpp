// Ray casting in eye space: the camera sits at the origin looking down -z, and the ray
// through a window point leaves it with the slopes that gluPerspective gives that point.
//
// Tolerance: the viewer lights each corner of a face (the point light's direction and
// half vector differ from corner to corner) and smooth shading blends the corners'
// colours across the face, so any pixel of the face lies, channel by channel, between
// the darkest and brightest of its corners. Three levels more either way cover rounding
// to 8 bits and the renderer's float arithmetic.
#include "expected_picture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "lit_color.h"
#include "rgb_image.h"

using namespace geometry;

namespace {

constexpr int rounding_tolerance = 3;     // of 255
constexpr double neighbour_offset = 1.5;  // pixels: keeps judged pixels off every edge
constexpr double depth_margin = 0.25;     // world units: keeps them off surface crossings
constexpr int drawn_objects = 3;

// The 8-bit levels from the darkest to the brightest corner colour, widened for rounding.
color_range levels_between(const rgb& low, const rgb& high) {
    auto below = [](double channel) {
        return std::max(static_cast<int>(std::floor(channel * 255.0)) - rounding_tolerance, 0);
    };
    auto above = [](double channel) {
        return std::min(static_cast<int>(std::ceil(channel * 255.0)) + rounding_tolerance, 255);
    };
    return {{below(low.r), below(low.g), below(low.b)}, {above(high.r), above(high.g), above(high.b)}};
}

bool in_range(const std::array<int, 3>& pixel, const color_range& range) {
    for (std::size_t c = 0; c < 3; ++c)
        if (pixel[c] < range.low[c] || pixel[c] > range.high[c]) return false;
    return true;
}

}  // namespace

expected_picture::expected_picture(const std::vector<object_faces>& model, const arm_pose& pose, int width, int height,
                                   int step)
    : width_(width), height_(height) {
    int no_drawn = std::min(static_cast<int>(model.size()), drawn_objects);
    for (int object = 0; object < no_drawn; ++object) {
        mat4 to_eye = view_transform() * object_transform(pose, object);
        for (const polygon& face : model[static_cast<std::size_t>(object)]) {
            eye_face f{object, {}, {}, {}};
            for (const vec3& corner : face) f.corners.push_back(transform_point(to_eye, corner));
            // The viewer's normal, (C - B) x (A - B), worked out here: taken from its code, it would share its faults.
            const vec3 &a = face[0], &b = face[1], &c = face[2];
            f.normal = unit(transform_direction(to_eye, (c - b).cross(a - b)));
            rgb low{1.0, 1.0, 1.0}, high{0.0, 0.0, 0.0};
            for (const vec3& corner : f.corners) {
                rgb lit = lit_color(object, corner, f.normal);
                low = {std::min(low.r, lit.r), std::min(low.g, lit.g), std::min(low.b, lit.b)};
                high = {std::max(high.r, lit.r), std::max(high.g, lit.g), std::max(high.b, lit.b)};
            }
            f.range = levels_between(low, high);
            faces_.push_back(f);
        }
    }
    for (int row = step / 2; row < height; row += step) {
        for (int column = step / 2; column < width; column += step) {
            pixel_expectation e = at(column, row);
            if (e.what != pixel_expectation::kind::unsure) probes_.push_back({column, row, e});
        }
    }
}

expected_picture::hit expected_picture::cast(double x, double y) const {
    double slope = std::tan(view_angle_degrees * pi / 360.0);
    double aspect = static_cast<double>(width_) / height_;
    vec3 direction{(2.0 * x / width_ - 1.0) * slope * aspect, (2.0 * y / height_ - 1.0) * slope, -1.0};
    hit nearest;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const eye_face& f = faces_[i];
        double facing = f.normal.dot(direction);
        if (std::abs(facing) < 1e-12) continue;
        double depth = f.normal.dot(f.corners[0]) / facing;  // the direction's z is -1: depth is the ray parameter
        if (depth < view_near || depth > view_far) continue;
        vec3 point = depth * direction;
        bool inside = true;
        for (std::size_t k = 0; k < f.corners.size() && inside; ++k) {
            const vec3& p = f.corners[k];
            const vec3& q = f.corners[(k + 1) % f.corners.size()];
            inside = (q - p).cross(point - p).dot(f.normal) >= 0.0;
        }
        if (!inside) continue;
        if (nearest.face < 0 || depth < nearest.depth) {
            if (nearest.face >= 0) nearest.next_depth = nearest.depth;
            nearest.face = static_cast<int>(i);
            nearest.depth = depth;
        } else {
            nearest.next_depth = std::min(nearest.next_depth, depth);
        }
    }
    return nearest;
}

pixel_expectation expected_picture::at(int column, int row) const {
    double x = column + 0.5, y = height_ - row - 0.5;  // GL window coordinates: y up
    hit centre = cast(x, y);
    for (double dx : {-neighbour_offset, neighbour_offset})
        for (double dy : {-neighbour_offset, neighbour_offset})
            if (cast(x + dx, y + dy).face != centre.face) return {pixel_expectation::kind::unsure, -1, {}};
    if (centre.face < 0) return {pixel_expectation::kind::background, -1, levels_between({0, 0, 0}, {0, 0, 0})};
    if (centre.next_depth - centre.depth < depth_margin) return {pixel_expectation::kind::unsure, -1, {}};
    const eye_face& f = faces_[static_cast<std::size_t>(centre.face)];
    return {pixel_expectation::kind::object, f.object, f.range};
}

picture_comparison compare(const expected_picture& expected, const rgb_image& image) {
    picture_comparison result;
    if (image.width != expected.width() || image.height != expected.height()) {
        result.mismatches = 1;
        result.report = "window is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        ", expected " + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
        return result;
    }
    constexpr int reported = 6;
    std::ostringstream report;
    for (const probe& p : expected.probes()) {
        const pixel_expectation& e = p.expected;
        bool background = e.what == pixel_expectation::kind::background;
        ++result.checked[static_cast<std::size_t>(background ? 3 : e.object)];
        std::array<int, 3> pixel = image.at(p.column, p.row);
        if (in_range(pixel, e.range)) continue;
        if (result.mismatches++ < reported) {
            report << "  pixel (" << p.column << ", " << p.row << "): expected "
                   << (background ? std::string("background") : "object " + std::to_string(e.object)) << " in ["
                   << e.range.low[0] << ".." << e.range.high[0] << ", " << e.range.low[1] << ".." << e.range.high[1]
                   << ", " << e.range.low[2] << ".." << e.range.high[2] << "], got (" << pixel[0] << ", " << pixel[1]
                   << ", " << pixel[2] << ")\n";
        }
    }
    result.report = std::to_string(result.mismatches) + " of " +
                    std::to_string(result.checked[0] + result.checked[1] + result.checked[2] + result.checked[3]) +
                    " judged pixels differ\n" + report.str();
    return result;
}
