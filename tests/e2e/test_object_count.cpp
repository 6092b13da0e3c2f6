// Models with other than three objects: the viewer draws objects 0, 1 and 2 where they
// exist and nothing else. The arm here is made of boxes.
#include "box_model.h"
#include "viewer_test.h"

namespace {

const solid base = box_between({-12, -12, -36}, {12, 12, -8});
const solid link1 = box_between({-7, -6, -6}, {47, 6, 6});
const solid link2 = box_between({34, -4, -4}, {75, 4, 4});
const solid extra = box_between({-60, 20, 10}, {-20, 60, 50});  // above and left of the arm on screen

bool greenish(const std::array<int, 3>& pixel) { return pixel[1] > 40 && pixel[1] > pixel[0] && pixel[1] > pixel[2]; }

}  // namespace

TEST_F(viewer_test, a_model_of_two_objects_shows_red_and_blue_only) {
    std::string model = model_text({base, link1});
    open_viewer(model);
    picture_comparison shown = expect_picture({read_model_faces(model), {0, 0, 0}, 400, 400});
    EXPECT_GT(shown.checked[0], 40);
    EXPECT_GT(shown.checked[1], 40);

    rgb_image image = session.capture();
    int green = 0;
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column) green += greenish(image.at(column, row)) ? 1 : 0;
    EXPECT_EQ(green, 0) << "green pixels";
}

TEST_F(viewer_test, a_model_of_four_objects_never_shows_the_fourth) {
    std::string model = model_text({base, link1, link2, extra});
    std::vector<object_faces> faces = read_model_faces(model);
    open_viewer(model);
    expected_picture arm(faces, {0, 0, 0}, 400, 400);  // objects 0..2 only
    expect_picture(arm);

    // The check bites: where the fourth box would be, the picture must be background.
    expected_picture extra_alone({faces[3]}, {0, 0, 0}, 400, 400);
    int hidden = 0;
    for (const probe& p : extra_alone.probes())
        if (p.expected.what == pixel_expectation::kind::object &&
            arm.at(p.column, p.row).what == pixel_expectation::kind::background)
            ++hidden;
    EXPECT_GT(hidden, 40) << "judged background pixels where the fourth object would show";
}
