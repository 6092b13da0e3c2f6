// The real window against quorvane-model render: poses reached by bursts of keys and
// clicks, and a check that the tool draws a pose pixel for pixel as the window shows it.
// Shared by the tests of the example arm and of an imported robot.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arm_geometry.h"
#include "child_process.h"
#include "png_file.h"
#include "rgb_image.h"
#include "wait_until.h"
#include "xdotool_input.h"

inline std::vector<x_input> times(int n, const x_input& input) {
    return std::vector<x_input>(static_cast<std::size_t>(n), input);
}

inline std::vector<x_input> operator+(std::vector<x_input> a, const std::vector<x_input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A pose as render's --pose takes it: "base,joint1,joint2".
inline std::string pose_argument(const arm_pose& p) {
    return std::to_string(p.base) + "," + std::to_string(p.joint1) + "," + std::to_string(p.joint2);
}

struct picture_difference {
    int pixels = 0;   // pixels with any channel different
    int largest = 0;  // the largest difference of one channel, 0..255
};

inline picture_difference difference_between(const rgb_image& a, const rgb_image& b) {
    picture_difference result;
    for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a.pixels[i + c] - b.pixels[i + c]));
        result.pixels += most > 0 ? 1 : 0;
        result.largest = std::max(result.largest, most);
    }
    return result;
}

// Draws model at pose with quorvane-model render into folder and requires the very
// picture of the window. Where they differ, both are kept in the test's working folder
// as NAME-window-POSE.png and NAME-render-POSE.png.
inline void expect_render_matches_window(const rgb_image& window, const std::string& model, const arm_pose& pose,
                                         const std::filesystem::path& folder, const std::string& name) {
    std::string png = (folder / ("render-" + pose_argument(pose) + ".png")).string();
    launch render;
    render.argv = {QUORVANE_MODEL_TOOL, "render", model, "-o", png, "--pose", pose_argument(pose)};
    ASSERT_EQ(run_to_end(render, generous_timeout), 0) << "quorvane-model render failed";
    rgb_image rendered = read_png(png);
    ASSERT_EQ(rendered.width, window.width);
    ASSERT_EQ(rendered.height, window.height);
    picture_difference found = difference_between(rendered, window);
    std::string kept =
        name + "-window-" + pose_argument(pose) + ".png and " + name + "-render-" + pose_argument(pose) + ".png";
    if (found.pixels > 0) {
        write_png(window, name + "-window-" + pose_argument(pose) + ".png");
        write_png(rendered, name + "-render-" + pose_argument(pose) + ".png");
    }
    EXPECT_EQ(found.pixels, 0) << "the largest difference is " << found.largest << "; see " << kept;
}
