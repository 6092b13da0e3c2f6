// The pose steps: a truncating remainder that keeps the sign, never folding into 0..359.
#include <gtest/gtest.h>

#include "arm_geometry.h"
#include "model/robot_store.h"

namespace {

struct step_case {
    std::int32_t from;
    void (*step)();
    std::int32_t to;
};

TEST(pose, steps_keep_the_sign_of_the_angle) {
    const step_case cases[] = {
        {0, joint1_angle_plus, 10},  {0, joint1_angle_minus, -10},  // not 350
        {350, joint1_angle_plus, 0}, {-350, joint1_angle_minus, 0}, {-10, joint1_angle_plus, 0},
        {10, joint1_angle_minus, 0}, {340, joint1_angle_plus, 350}, {-340, joint1_angle_minus, -350},
    };
    for (const step_case& c : cases) {
        joint1_angle = c.from;
        c.step();
        EXPECT_EQ(joint1_angle, c.to) << "from " << c.from;
    }
}

TEST(pose, a_full_turn_of_steps_comes_back_to_zero_through_350) {
    for (void (*step)() : {joint1_angle_plus, joint1_angle_minus}) {
        clear_robot_store();
        std::int32_t extreme = 0;
        for (int i = 0; i < 36; ++i) {
            step();
            if (std::abs(joint1_angle) > std::abs(extreme)) extreme = joint1_angle;
            ASSERT_LE(std::abs(joint1_angle), 350);
        }
        EXPECT_EQ(joint1_angle, 0);
        EXPECT_EQ(std::abs(extreme), 350);
    }
}

TEST(pose, each_step_turns_only_its_own_angle) {
    struct {
        void (*step)();
        const char* name;
        arm_pose after;
    } const cases[] = {
        {base_angle_plus, "base_angle_plus", {10, 0, 0}},     {base_angle_minus, "base_angle_minus", {-10, 0, 0}},
        {joint1_angle_plus, "joint1_angle_plus", {0, 10, 0}}, {joint1_angle_minus, "joint1_angle_minus", {0, -10, 0}},
        {joint2_angle_plus, "joint2_angle_plus", {0, 0, 10}}, {joint2_angle_minus, "joint2_angle_minus", {0, 0, -10}},
    };
    for (const auto& c : cases) {
        clear_robot_store();
        c.step();
        EXPECT_EQ((arm_pose{base_angle, joint1_angle, joint2_angle}), c.after) << c.name;
    }
}

}  // namespace
