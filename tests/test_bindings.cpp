// Key and button bindings: which angle each one steps, and which ones ask for a redraw.
#include <gtest/gtest.h>

#include <GL/glut.h>

#include "arm_geometry.h"
#include "input/bindings.h"
#include "model/robot_store.h"

namespace {

arm_pose current_pose() { return {base_angle, joint1_angle, joint2_angle}; }

TEST(bindings, keys_step_their_angle_and_all_but_escape_redraw) {
    struct {
        unsigned char key;
        arm_pose after;
        key_outcome outcome;
    } const cases[] = {
        {'u', {0, 10, 0}, key_outcome::redraw}, {'d', {0, -10, 0}, key_outcome::redraw},
        {'r', {10, 0, 0}, key_outcome::redraw}, {'l', {-10, 0, 0}, key_outcome::redraw},
        {'U', {0, 0, 0}, key_outcome::redraw},  {'R', {0, 0, 0}, key_outcome::redraw},
        {' ', {0, 0, 0}, key_outcome::redraw},  {0, {0, 0, 0}, key_outcome::redraw},
        {255, {0, 0, 0}, key_outcome::redraw},  {27, {0, 0, 0}, key_outcome::quit},
    };
    for (const auto& c : cases) {
        clear_robot_store();
        EXPECT_EQ(apply_key(c.key), c.outcome) << "key " << int{c.key};
        EXPECT_EQ(current_pose(), c.after) << "key " << int{c.key};
    }
}

TEST(bindings, presses_step_their_angle_and_redraw_releases_do_nothing) {
    struct {
        int button, state;
        arm_pose after;
        bool redraw;
    } const cases[] = {
        {GLUT_LEFT_BUTTON, GLUT_DOWN, {0, 0, 10}, true},
        {GLUT_MIDDLE_BUTTON, GLUT_DOWN, {10, 0, 0}, true},
        {GLUT_RIGHT_BUTTON, GLUT_DOWN, {0, 0, -10}, true},
        {3, GLUT_DOWN, {0, 0, 0}, true},
        {7, GLUT_DOWN, {0, 0, 0}, true},
        {-1, GLUT_DOWN, {0, 0, 0}, true},
        {GLUT_LEFT_BUTTON, GLUT_UP, {0, 0, 0}, false},
        {GLUT_MIDDLE_BUTTON, GLUT_UP, {0, 0, 0}, false},
        {GLUT_RIGHT_BUTTON, GLUT_UP, {0, 0, 0}, false},
        {3, GLUT_UP, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        clear_robot_store();
        EXPECT_EQ(apply_button(c.button, c.state), c.redraw) << "button " << c.button << " state " << c.state;
        EXPECT_EQ(current_pose(), c.after) << "button " << c.button << " state " << c.state;
    }
}

TEST(bindings, a_sequence_of_keys_follows_the_remainder_arithmetic) {
    clear_robot_store();
    for (int i = 0; i < 3; ++i) apply_key('u');
    EXPECT_EQ(joint1_angle, 30);
    for (int i = 0; i < 4; ++i) apply_key('d');
    EXPECT_EQ(joint1_angle, -10);
}

}  // namespace
