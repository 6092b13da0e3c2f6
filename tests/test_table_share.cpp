// Sharing the tables: the choice is the best there is (against trying every mix), it
// always fits, and arms that once made the fits "not settle" (a cylinder turret, random
// arms of primitives) import and check clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "command_run.h"
#include "fit/budget_share.h"
#include "support/arm_fit_check.h"
#include "support/primitive_robots.h"
#include "support/robot_files.h"

using namespace geometry;

namespace {

namespace fs = std::filesystem;

const std::string tool = QUORVANE_MODEL_TOOL;

bool fits(const std::vector<std::vector<share_option>>& options, const std::vector<std::size_t>& pick,
          const table_budget& b) {
    table_budget used{0, 0, 0};
    for (std::size_t i = 0; i < pick.size(); ++i) used += options[i][pick[i]];
    return used.within(b);
}

double worst(const std::vector<std::vector<share_option>>& options, const std::vector<std::size_t>& pick) {
    double w = 0;
    for (std::size_t i = 0; i < pick.size(); ++i) w = std::max(w, options[i][pick[i]].error);
    return w;
}

TEST(table_share, chooses_the_least_worst_error_of_every_mix_that_fits) {
    std::mt19937 random(7);
    int feasible = 0;
    for (int round = 0; round < 400; ++round) {
        std::size_t objects = 1 + random() % 4;
        std::vector<std::vector<share_option>> options(objects);
        for (auto& own : options) {
            std::size_t count = 1 + random() % 6;
            for (std::size_t k = 0; k < count; ++k) {
                std::size_t f = 4 + random() % 20;
                own.push_back({{f, f + 2 + random() % (2 * f), f + random() % f},
                               static_cast<double>(random() % 50) / 10,
                               random() % 9 == 0});
            }
        }
        const table_budget budget{20 + random() % 40, 40 + random() % 70, 30 + random() % 80};
        // Every mix, for the best worst error.
        std::vector<std::size_t> mix(objects, 0);
        double best = HUGE_VAL;
        while (true) {
            if (fits(options, mix, budget)) best = std::min(best, worst(options, mix));
            std::size_t i = 0;
            while (i < objects && ++mix[i] == options[i].size()) mix[i++] = 0;
            if (i == objects) break;
        }
        std::vector<std::size_t> pick;
        std::string why;
        bool chosen = share_tables(options, budget, pick, why);
        ASSERT_EQ(chosen, best < HUGE_VAL) << "round " << round << ": " << why;
        if (!chosen) {
            EXPECT_NE(why.find("even the coarsest fits need"), std::string::npos) << why;
            continue;
        }
        ++feasible;
        EXPECT_TRUE(fits(options, pick, budget)) << "round " << round;
        EXPECT_EQ(worst(options, pick), best) << "round " << round;
    }
    EXPECT_GT(feasible, 100);
}

// Random arms of primitives, in blocks of ten arms a test: each arm fits, and its model
// loads in the viewer's reader and draws no warning from the checker.
class random_arms : public testing::TestWithParam<random_arm_block> {};

TEST_P(random_arms, fit_into_models_that_load_and_check_clean) {
    for (const std::string& problem : block_fit_problems(GetParam())) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(table_share, random_arms, testing::ValuesIn(random_arm_blocks(2024, 30, 10)),
                         [](const auto& block) { return block.param.name(); });

TEST(table_share, the_test_arm_with_a_cylinder_for_a_turret_imports) {
    fs::path folder = fresh_folder();
    write_test_arm(folder);
    std::string urdf = urdf_text(test_arm{});
    std::string box = "<box size=\"0.1 0.1 0.2\"/>";
    urdf.replace(urdf.find(box), box.size(), "<cylinder radius=\"0.05\" length=\"0.2\"/>");
    write_text(folder / "arm.urdf", urdf);
    run_result imported = run(folder, tool + " import arm.urdf -o robot.dat");
    ASSERT_EQ(imported.status, 0) << imported.out;
    run_result checked = run(folder, tool + " check --strict");
    EXPECT_EQ(checked.status, 0) << checked.out;
}

}  // namespace
