// Start-up and quitting with the bundled example arm: the window's title, place and size,
// the first frame, and Escape.
#include <array>

#include "viewer_test.h"

TEST_F(viewer_test, start_up_shows_the_arm_at_rest_in_a_400x400_window_at_100_100) {
    open_viewer(example_model_text());
    window_geometry g = session.display().geometry(session.window());
    EXPECT_EQ(session.display().title(session.window()), "Quorvane");
    EXPECT_EQ((std::array<int, 4>{g.x, g.y, g.width, g.height}), (std::array<int, 4>{100, 100, 400, 400}))
        << "x, y, width, height";

    picture_comparison first_frame = expect_picture({read_model_faces(example_model_text()), {0, 0, 0}, 400, 400});
    // Red, blue and green objects and the black background each fill enough judged pixels
    // for a misplaced or miscoloured one to show.
    constexpr std::array<const char*, 4> names{"red base", "blue link 1", "green link 2", "black background"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_GT(first_frame.checked[i], 40) << names[i];
}

TEST_F(viewer_test, escape_ends_the_viewer_with_status_0) {
    open_viewer(example_model_text());
    session.input().key("Escape");
    EXPECT_EQ(session.wait_exit(), 0);
}
