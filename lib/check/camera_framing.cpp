// The viewer's camera, worked out from its constants: where a point lands in a 400 x 400
// window, as a share of the way from the centre to the edge.
#include "check/camera_framing.h"

#include <algorithm>
#include <cmath>

#include "view/view_geometry.h"

namespace check {

using namespace geometry;

namespace {

// The share of the half-window the framed model may reach: a margin all round.
constexpr double framed_reach = 0.8;

struct camera_frame {
    vec3 eye_point = vec3::Zero(), right = vec3::Zero(), up = vec3::Zero(), forward = vec3::Zero();
    double tan_half;  // of the vertical field of view; the window is square
};

camera_frame viewer_camera() {
    vec3 e{eye[0], eye[1], eye[2]}, c{center[0], center[1], center[2]};
    vec3 forward = unit(c - e);
    vec3 right = unit(forward.cross(vec3::UnitZ()));  // world z shows as vertical
    return {e, right, right.cross(forward), forward, std::tan(field_of_view_degrees * pi / 360)};
}

// How far from the window's centre p shows, as a share of the half-window (over 1:
// outside), or infinity if it is nearer than the near plane or beyond the far one.
double reach(const camera_frame& cam, const vec3& p) {
    vec3 d = p - cam.eye_point;
    double depth = d.dot(cam.forward);
    if (depth < near_plane || depth > far_plane) return HUGE_VAL;
    return std::max(std::abs(d.dot(cam.right)), std::abs(d.dot(cam.up))) / (depth * cam.tan_half);
}

double worst_reach(const camera_frame& cam, const std::vector<std::vector<vec3>>& corners, double scale) {
    double worst = 0;
    for (const auto& object : corners)
        for (const vec3& p : object) worst = std::max(worst, reach(cam, scale * p));
    return worst;
}

// Whether p is inside a closed surface: the parity of its faces crossed by a ray.
bool inside(const std::vector<vec3>& corners, const std::vector<loop>& loops, const vec3& p) {
    const vec3 ray = unit({0.5773, 0.5774, 0.5775});  // off every axis and diagonal
    int crossings = 0;
    for (const loop& l : loops)
        for (std::size_t k = 1; k + 1 < l.size(); ++k) {
            const vec3& a = corners[static_cast<std::size_t>(l[0])];
            vec3 e1 = corners[static_cast<std::size_t>(l[k])] - a, e2 = corners[static_cast<std::size_t>(l[k + 1])] - a;
            vec3 h = ray.cross(e2);
            double det = e1.dot(h);
            if (std::abs(det) < 1e-300) continue;
            vec3 s = p - a;
            double u = s.dot(h) / det;
            vec3 q = s.cross(e1);
            double v = ray.dot(q) / det;
            if (u < 0 || v < 0 || u + v > 1) continue;
            if (e2.dot(q) / det > 0) ++crossings;
        }
    return crossings % 2 == 1;
}

}  // namespace

bool view_position(const vec3& p, double& right, double& up) {
    static const camera_frame cam = viewer_camera();
    vec3 d = p - cam.eye_point;
    double depth = d.dot(cam.forward);
    if (depth < near_plane || depth > far_plane) return false;
    right = d.dot(cam.right) / (depth * cam.tan_half);
    up = d.dot(cam.up) / (depth * cam.tan_half);
    return true;
}

framing frame_model(const std::vector<std::vector<vec3>>& corners, const std::vector<std::vector<loop>>& loops) {
    framing f;
    camera_frame cam = viewer_camera();
    std::vector<vec3> all;
    for (const auto& object : corners) all.insert(all.end(), object.begin(), object.end());
    f.too_small = diagonal(box_of(all)) < least_size;
    for (std::size_t i = 0; i < corners.size(); ++i)
        f.encloses_eye = f.encloses_eye || inside(corners[i], loops[i], cam.eye_point);
    for (const vec3& p : all) {
        ++f.corners;
        if (reach(cam, p) > 1) ++f.corners_out_of_view;
    }
    // The largest scale that keeps every corner within the framed reach: shrinking toward
    // the origin brings everything to the window's centre.
    double low = 0, high = 1;
    while (worst_reach(cam, corners, high) <= framed_reach && high < 1e12) {
        low = high;
        high *= 2;
    }
    for (int step = 0; step < 60; ++step) {
        double mid = low > 0 ? std::sqrt(low * high) : high / 2;
        if (low == 0 && mid < 1e-12) break;
        (worst_reach(cam, corners, mid) <= framed_reach ? low : high) = mid;
    }
    f.scale = low;
    return f;
}

}  // namespace check
