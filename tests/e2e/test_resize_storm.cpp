// Soak: a hundred resizes in four quick bursts, to sizes from 800x600 down to a width of
// 1, a height of 1 and both, and back. Each burst ends at a size the window has not had
// since the burst began, so a window that shows the right picture at that size has
// handled every resize of the burst (a 1x1 window has no pixel certain enough to judge:
// there only its size and the viewer's survival are checked). The last burst ends at
// 400x400, where the arm must look as it did at the start and still answer a key.
#include <random>
#include <utility>
#include <vector>

#include "viewer_test.h"

namespace {

using size = std::pair<int, int>;

constexpr int resizes_per_burst = 25;
const std::vector<size> burst_ends{{1, 400}, {400, 1}, {1, 1}, {400, 400}};

// Sizes of up to 800x600, every fourth with a side of 1, none equal to its burst's end.
std::vector<std::vector<size>> storm() {
    std::mt19937 random(7);
    auto side = [&random](int most) { return 1 + static_cast<int>(random() % static_cast<unsigned>(most)); };
    std::vector<std::vector<size>> bursts;
    for (const size& end : burst_ends) {
        std::vector<size> burst;
        while (burst.size() + 1 < resizes_per_burst) {
            size next{side(800), side(600)};
            switch (burst.size() % 4) {
            case 1:
                next.first = 1;
                break;
            case 3:
                next.second = 1;
                break;
            default:
                break;
            }
            if (next != end) burst.push_back(next);
        }
        burst.push_back(end);
        bursts.push_back(burst);
    }
    return bursts;
}

}  // namespace

TEST_F(viewer_test, a_storm_of_resizes_down_to_one_pixel_and_back_leaves_the_picture_right) {
    std::string model = example_model_text();
    std::vector<object_faces> faces = read_model_faces(model);
    open_viewer(model);
    expect_picture({faces, {0, 0, 0}, 400, 400});
    if (HasFailure()) return;

    for (const std::vector<size>& burst : storm()) {
        auto [width, height] = burst.back();
        SCOPED_TRACE("after resizing to " + std::to_string(width) + "x" + std::to_string(height));
        session.input().resizes(session.window(), burst);
        // A side of 1 is probed at every pixel, or it would have none at all.
        expect_picture({faces, {0, 0, 0}, width, height, width == 1 || height == 1 ? 1 : 4});
        EXPECT_TRUE(session.viewer_running());
        if (HasFailure()) return;
    }

    session.input().key("u");
    picture_comparison answered = expect_picture({faces, {0, 10, 0}, 400, 400});
    for (int checked : answered.checked) EXPECT_GT(checked, 40) << answered.report;
}
