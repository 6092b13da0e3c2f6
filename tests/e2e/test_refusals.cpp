// Model files the viewer cannot use: it must say why on one line of stdout, end with
// status 1, and never create a window.
#include <algorithm>
#include <string>
#include <vector>

#include "viewer_test.h"

TEST_F(viewer_test, a_missing_robot_dat_is_reported_and_no_window_is_created) {
    session.display().watch_new_windows();
    session.start_viewer();
    EXPECT_EQ(session.wait_exit(), 1);
    EXPECT_EQ(session.viewer_output(), "cannot open robot.dat!\n");
    EXPECT_EQ(session.display().windows_created(), 0);
}

namespace {

struct refused_case {
    const char* name;
    std::string text;
    int line;  // the line the message must name
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const refused_case& c, std::ostream* out) { *out << c.name; }

// One face of three edges round a triangle; line 10 holds edge 2's vertex indices.
std::string triangle_with_edge2_vertices(const std::string& vertices) {
    return "1\n0\n1\n0 -1\n3\n0 1\n1 -1 0 -1\n1 2\n2 -1 0 -1\n" + vertices + "\n0 -1 0 -1\n3\n0 0 0\n7 0 0\n0 9 0\n";
}

// The bundled example with one coordinate of its last line spoilt.
refused_case spoilt_example() {
    std::string text = example_model_text();
    std::size_t last_line_start = text.rfind('\n', text.size() - 2) + 1;
    int line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    text = text.substr(0, last_line_start) + "1.0 y 2.0\n";
    return {"example_with_a_letter_for_a_coordinate", text, line};
}

std::vector<refused_case> refused_cases() {
    return {
        {"word_for_an_edge_index", "1\n0\n1\nzero -1\n", 4},
        {"negative_face_count", "1\n0\n-2\n", 3},
        {"file_ending_inside_the_face_list", "3\n0\n10\n", 3},
        {"vertex_index_outside_the_object", triangle_with_edge2_vertices("5 0"), 10},
        spoilt_example(),
    };
}

class refused_model : public viewer_test, public ::testing::WithParamInterface<refused_case> {};

}  // namespace

TEST_P(refused_model, is_reported_on_one_line_naming_its_line_and_no_window_is_created) {
    session.write_model(GetParam().text);
    session.display().watch_new_windows();
    session.start_viewer();
    EXPECT_EQ(session.wait_exit(), 1);

    std::string output = session.viewer_output();
    std::string prefix = "robot.dat:" + std::to_string(GetParam().line) + ": ";
    EXPECT_EQ(output.rfind(prefix, 0), 0U) << output;
    EXPECT_GT(output.size(), prefix.size() + 1) << "no reason given: " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.back(), '\n') << output;
    EXPECT_EQ(session.display().windows_created(), 0);
}

INSTANTIATE_TEST_SUITE_P(e2e, refused_model, ::testing::ValuesIn(refused_cases()),
                         [](const ::testing::TestParamInfo<refused_case>& param_info) {
                             return std::string(param_info.param.name);
                         });
