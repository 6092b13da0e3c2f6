// The fixture of the end-to-end tests: every test gets its own viewer_session, so its
// own folder and X server, and everything is stopped when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "model_faces.h"
#include "viewer_session.h"

class viewer_test : public ::testing::Test {
protected:
    viewer_session session{QUORVANE_VIEWER};

    // Writes the model, starts the viewer, waits for its window and gives it the focus.
    // Throws, ending the test, if no window comes.
    void open_viewer(const std::string& model_text, const std::vector<std::string>& environment = {}) {
        session.write_model(model_text);
        session.start_viewer(environment);
        if (session.wait_for_window() == 0)
            throw std::runtime_error("no Quorvane window; the viewer printed: " + session.viewer_output());
        session.input().focus(session.window());
    }

    // Waits for the window to show the expected picture and fails with the differences
    // if it never does. Returns the last comparison, which counts the judged pixels.
    picture_comparison expect_picture(const expected_picture& expected) {
        picture_comparison result = session.wait_for_picture(expected);
        EXPECT_EQ(result.mismatches, 0) << result.report;
        return result;
    }
};

inline std::string example_model_text() { return read_text_file(QUORVANE_EXAMPLE_MODEL); }
