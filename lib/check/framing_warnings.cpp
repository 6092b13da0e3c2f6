// The framing warnings, composed once for models and robots alike: only the advice that
// ends them and the out-of-view warning differ.
#include "check/framing_warnings.h"

#include <array>
#include <cstddef>

#include "check/arm_framing.h"
#include "check/camera_framing.h"
#include "text/line_format.h"
#include "view/view_geometry.h"

namespace check {

using namespace geometry;

namespace {

// What would frame a model at scale (the one frame_model found): the user's own options
// scaled, or a scale about the origin when the options do not apply.
std::string advice_of(const framing_hint& hint, double scale) {
    if (!hint.applies) return text::formatted("; scaling it by %.4g about the origin would frame it", scale);
    std::string advice = text::formatted("; --scale %.4g", hint.scale * scale);
    if (hint.translate != vec3::Zero())
        advice += text::formatted(" --translate %.4g,%.4g,%.4g", scale * hint.translate[0], scale * hint.translate[1],
                                  scale * hint.translate[2]);
    return advice + " would frame it";
}

void add_arm_warning(const std::vector<std::vector<vec3>>& corners, std::vector<std::string>& lines) {
    if (corners.size() < 3) return;
    arm_framing arm = frame_arm({corners[0], corners[1], corners[2]});
    if (arm.poses_out == 0) return;
    const std::array<const char*, 3> names{"the base", "link 1", "link 2"};
    text::add_line(lines,
                   "warning: in %d of the viewer's %d poses part of the arm is out of view; at %d,%d,%d (base, joint "
                   "1, joint 2), for one, %s %s",
                   arm.poses_out, arm.poses, arm.example[0], arm.example[1], arm.example[2],
                   names[static_cast<std::size_t>(arm.object)], arm.where.c_str());
}

}  // namespace

std::vector<std::string> framing_warnings(const std::vector<std::vector<vec3>>& corners,
                                          const std::vector<std::vector<loop>>& loops, const framing_hint& hint) {
    framing f = frame_model(corners, loops);
    const std::string advice = hint.robot ? "" : advice_of(hint, f.scale);
    std::vector<vec3> all;
    for (const auto& c : corners) all.insert(all.end(), c.begin(), c.end());
    std::vector<std::string> lines;
    if (f.too_small)
        text::add_line(lines,
                       "warning: the model is only %.3g units across, too small to see well in the viewer's camera%s",
                       diagonal(box_of(all)), advice.c_str());
    if (f.encloses_eye)
        text::add_line(
            lines, "warning: the model encloses the viewer's eye at (%g, %g, %g), so the camera sees it from inside%s",
            eye[0], eye[1], eye[2], advice.c_str());
    if (hint.robot) {
        add_arm_warning(corners, lines);
    } else if (f.corners_out_of_view == f.corners) {
        text::add_line(lines, "warning: the model lies outside the viewer's view%s", advice.c_str());
    } else if (f.corners_out_of_view > 0) {
        text::add_line(lines, "warning: %d of the model's %d corners lie outside the viewer's view%s",
                       f.corners_out_of_view, f.corners, advice.c_str());
    }
    return lines;
}

}  // namespace check
