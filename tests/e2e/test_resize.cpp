// Widening the window to 800x400: the view keeps its vertical extent and its scale, so
// the arm keeps its proportions and the extra width shows more of the scene to the left
// and right. The red object is a long bar across the line of sight, cut off by the
// sides of the 400-wide window.
#include <cmath>
#include <cstdlib>

#include "box_model.h"
#include "viewer_test.h"

TEST_F(viewer_test, a_wider_window_shows_more_of_the_scene_left_and_right_without_stretching) {
    const double diagonal = 1.0 / std::sqrt(2.0);  // (-1, 1, 0) / sqrt 2 runs left to right on screen
    std::string model = model_text({
        box({0, 0, -20}, {-150 * diagonal, 150 * diagonal, 0}, {4 * diagonal, 4 * diagonal, 0}, {0, 0, 4}),
        box_between({-7, -6, -6}, {47, 6, 6}),
        box_between({34, -4, -4}, {75, 4, 4}),
    });
    std::vector<object_faces> faces = read_model_faces(model);
    open_viewer(model);
    expected_picture narrow_expected(faces, {0, 0, 0}, 400, 400);
    expect_picture(narrow_expected);
    rgb_image narrow = session.capture();

    session.input().resize(session.window(), 800, 400);
    expected_picture wide_expected(faces, {0, 0, 0}, 800, 400);
    expect_picture(wide_expected);
    rgb_image wide = session.capture();

    // Same scale, centred: each judged pixel of the narrow picture is 200 columns on.
    constexpr int shift = 200, tolerance = 2;
    int moved = 0;
    for (const probe& p : narrow_expected.probes()) {
        std::array<int, 3> before = narrow.at(p.column, p.row), after = wide.at(p.column + shift, p.row);
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(before[c] - after[c]) > tolerance) ++moved;
    }
    EXPECT_EQ(moved, 0) << "channels that differ between the narrow picture and the middle of the wide one";

    // The bar goes on into both new strips, where the picture was checked above.
    int left = 0, right = 0;
    for (const probe& p : wide_expected.probes()) {
        if (p.expected.what != pixel_expectation::kind::object) continue;
        if (p.column < shift) ++left;
        if (p.column >= 800 - shift) ++right;
    }
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
}
