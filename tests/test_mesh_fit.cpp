// import --fit: parts with a known best answer come in as pieces, within ceilings on the
// distance to their own surface, closer than the plain corner-dropping yardstick, and as
// an independent measure of the written model says; parts shaped like a real arm's share
// the tables; any triangle surface becomes a solid that checks clean; the camera's framing
// of the result is reported with the scale that would fix it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "command_run.h"
#include "fit/budget_share.h"
#include "fit/object_fit.h"
#include "fit/solid_fit.h"
#include "mesh/object_joining.h"
#include "model/model_reader.h"
#include "modelfile/solid_writer.h"
#include "support/hull_floor.h"
#include "support/mesh_files.h"
#include "support/surface_check.h"

using namespace geometry;
using namespace modelfile;

namespace {

namespace fs = std::filesystem;

const std::string tool = QUORVANE_MODEL_TOOL;

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<vec3> corners_of(const triangle_mesh& mesh) { return corners_as_vectors(mesh); }

// The error, as a percentage of the diagonal, that import prints for each object ("exact"
// counts as 0); -1 for an object it printed no line for.
std::vector<double> reported_errors(const std::string& out) {
    std::vector<double> errors;
    std::istringstream lines(out);
    const std::regex object_line(
        R"(^object (\d+) \(.*\): \d+ faces, \d+ edges, \d+ vertices, (exact|fitted to \d+ triangles as \d+ pieces?, error ([0-9.]+)%))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, object_line)) continue;
        errors.push_back(m[2] == "exact" ? 0 : std::stod(m[3]));
    }
    return errors;
}

// Parts whose best answer is known: pieces, one for each limb. Each is fitted alone in
// half the tables, as an arm's base might be. The fit must find pieces, come within a
// ceiling of the part's own surface, beat the plain corner-dropping yardstick (one
// convex solid in the same room), and be written as a model that checks strictly clean
// and that an independent measure, from the file, puts within half a per cent of the
// diagonal of the figure the fit reports.
TEST(mesh_fit, parts_with_known_best_answers_come_in_as_pieces_within_their_ceilings) {
    const table_budget half{25, 50, 50};
    const struct {
        const char* name;
        triangle_mesh mesh;
        std::size_t fewest_pieces;
        double ceiling;  // per cent of the diagonal, 95th percentile both ways
    } parts[] = {
        {"L-bracket", l_bracket(), 2, 2.0},
        {"T", t_bracket(), 2, 3.0},
        {"pedestal with a turret", pedestal_with_turret(), 2, 3.0},
        {"flanged motor", flanged_motor(), 2, 4.0},
    };
    for (const auto& part : parts) {
        object_fit fit;
        ASSERT_TRUE(fit_object(corners_of(part.mesh), part.mesh.faces, {}, nullptr, half, half, fit))
            << part.name << ": " << fit.why;
        std::vector<std::vector<share_option>> options(1);
        for (const object_option& o : fit.options) options[0].push_back({o, o.error, o.exact});
        std::vector<std::size_t> pick;
        std::string why;
        ASSERT_TRUE(share_tables(options, half, pick, why)) << part.name << ": " << why;
        const object_option& chosen = fit.options[pick[0]];
        EXPECT_LE(chosen.faces, half.faces) << part.name;
        EXPECT_LE(chosen.edges, half.edges) << part.name;
        EXPECT_LE(chosen.vertices, half.vertices) << part.name;
        EXPECT_GE(chosen.pieces.size(), part.fewest_pieces) << part.name;

        double d = fit.surface.diagonal;
        double reported = 100 * measure_surface(fit.surface, shells_of(chosen), true).p95() / d;
        fitted_solid floor = floor_fit(fit.whole, half);
        double yardstick = 100 * measure_surface(fit.surface, {{&floor.corners, &floor.loops}}, true).p95() / d;
        EXPECT_LE(reported, part.ceiling) << part.name;
        EXPECT_LT(reported, yardstick) << part.name;

        fs::path folder = fresh_folder();
        solid written;
        for (const fitted_solid* piece : chosen.pieces) {
            int first = static_cast<int>(written.corners.size());
            for (const vec3& c : piece->corners)
                written.corners.push_back(
                    {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
            for (loop l : piece->loops) {
                for (int& i : l) i += first;
                written.loops.push_back(l);
            }
        }
        std::FILE* out = std::fopen((folder / "robot.dat").c_str(), "w");
        ASSERT_NE(out, nullptr);
        solid box;  // the other two objects, so that check has its three
        for (int k = 0; k < 8; ++k)
            box.corners.push_back({k & 1 ? 1.0F : 0.0F, k & 2 ? 1.0F : 0.0F, k & 4 ? 1.0F : 0.0F});
        box.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        write_solids(out, {written, box, box});
        std::fclose(out);
        run_result checked = run(folder, tool + " check --strict");
        EXPECT_EQ(checked.status, 0) << part.name << "\n" << checked.out;
        load_error error;
        ASSERT_TRUE(load_model((folder / "robot.dat").c_str(), error)) << error.text.data();
        surface_check independent = check_object(part.mesh.corners, part.mesh.faces, 0);
        EXPECT_NEAR(100 * independent.p95() / independent.diagonal, reported, 0.5) << part.name;
        std::printf(
            "%-24s %zu pieces, %2zu faces %2zu edges %2zu vertices: %5.2f%% (independently %5.2f%%), "
            "yardstick %5.2f%%\n",
            part.name, chosen.pieces.size(), chosen.faces, chosen.edges, chosen.vertices, reported,
            100 * independent.p95() / independent.diagonal, yardstick);
    }
}

// The options point at the solids the fit holds, the offered shape itself among them: a
// fit moved, as a vector of them moves its elements when it grows, must take those along.
TEST(mesh_fit, a_moved_fit_keeps_its_options_pointing_at_its_own_solids) {
    const table_budget room{40, 80, 80};
    triangle_mesh bracket = l_bracket();
    fitted_solid shape;
    shape.corners = corners_of(bracket);
    shape.exact = true;
    std::vector<object_fit> fits(1);
    ASSERT_TRUE(fit_object(corners_of(bracket), bracket.faces, {}, &shape, room, room, fits[0])) << fits[0].why;
    fits.emplace_back();
    fits.resize(fits.capacity() + 1);  // moves the first fit to new storage
    object_fit fit = std::move(fits[0]);
    fits.clear();
    ASSERT_FALSE(fit.options.empty());
    ASSERT_TRUE(fit.options[0].exact);
    ASSERT_EQ(fit.options[0].pieces.size(), 1U);
    EXPECT_EQ(fit.options[0].pieces[0], fit.exact.get());
    EXPECT_EQ(fit.options[0].pieces[0]->corners, shape.corners);
    for (std::size_t k = 1; k < fit.options.size(); ++k)
        for (const fitted_solid* piece : fit.options[k].pieces) EXPECT_FALSE(piece->corners.empty());
}

TEST(mesh_fit, three_real_shaped_parts_make_a_model_that_checks_strictly_clean) {
    fs::path folder = fresh_folder();
    write(folder / "link.stl", as_binary_stl(tapered_link()));
    write(folder / "bracket.obj", as_obj(l_bracket()));
    write(folder / "motor.ply", as_ply(motor_housing()));
    run_result imported = run(folder, tool + " import --fit link.stl bracket.obj motor.ply -o robot.dat");
    ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    std::vector<double> errors = reported_errors(imported.out);
    ASSERT_EQ(errors.size(), 3U) << imported.out;
    for (double e : errors) EXPECT_LE(e, 5.0) << imported.out;
    run_result checked = run(folder, tool + " check --strict");
    EXPECT_EQ(checked.status, 0) << checked.out;
}

// Three of one part, the last four times the size of the others. Judged each at its own
// size they would share the tables evenly; a person sees the large one's error four times
// as large, so it gets more of the tables, and the small ones give up at most a point of
// their own diagonal for it.
TEST(mesh_fit, the_tables_go_where_the_error_is_seen_against_the_whole_model) {
    fs::path folder = fresh_folder();
    write(folder / "small.stl", as_binary_stl(tapered_link()));
    write(folder / "large.stl", as_binary_stl(moved(scaled(tapered_link(), 4), {0, 0, 40})));
    run_result even = run(folder, tool + " import --fit small.stl small.stl small.stl -o even.dat");
    run_result uneven = run(folder, tool + " import --fit small.stl small.stl large.stl -o uneven.dat");
    ASSERT_EQ(even.status, 0) << even.out << even.err;
    ASSERT_EQ(uneven.status, 0) << uneven.out << uneven.err;
    std::vector<double> alone = reported_errors(even.out), seen = reported_errors(uneven.out);
    ASSERT_EQ(alone.size(), 3U) << even.out;
    ASSERT_EQ(seen.size(), 3U) << uneven.out;
    EXPECT_LT(seen[2], alone[2]) << uneven.out;
    for (std::size_t i : {0U, 1U}) EXPECT_LE(seen[i], alone[i] + 1.0) << uneven.out;
    // Both figures are given: of the object's own diagonal and of the whole model's.
    EXPECT_NE(uneven.out.find("of the model's"), std::string::npos) << uneven.out;
}

// A box of triangles each with corners of its own, in shuffled order: a soup.
triangle_mesh soup(const triangle_mesh& mesh) {
    triangle_mesh s;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const auto& t = mesh.faces[(f * 7) % mesh.faces.size()];
        int first = static_cast<int>(s.corners.size());
        for (int i : t) s.corners.push_back(mesh.corners[static_cast<std::size_t>(i)]);
        s.faces.push_back({first, first + 1, first + 2});
    }
    return s;
}

TEST(mesh_fit, any_triangle_surface_becomes_a_solid_that_checks_clean) {
    triangle_mesh box = box_mesh({0, 0, 0}, {20, 10, 10});
    triangle_mesh open = box;
    open.faces.pop_back();
    triangle_mesh flipped = box;
    std::swap(flipped.faces[3][1], flipped.faces[3][2]);
    triangle_mesh inside_out = box;
    for (auto& f : inside_out.faces) std::swap(f[1], f[2]);
    triangle_mesh two_shells = box;
    triangle_mesh second = moved(box_mesh({0, 0, 0}, {5, 5, 5}), {30, 0, 0});
    for (const auto& c : second.corners) two_shells.corners.push_back(c);
    for (const auto& f : second.faces) two_shells.faces.push_back({f[0] + 8, f[1] + 8, f[2] + 8});
    triangle_mesh one_triangle{{{0, 0, 0}, {30, 0, 0}, {0, 20, 0}}, {{0, 1, 2}}};
    triangle_mesh needle = box_mesh({0, 0, 0}, {80, 0.05, 0.05});
    const struct {
        const char* name;
        triangle_mesh mesh;
    } cases[] = {
        {"open", open},
        {"one triangle flipped", flipped},
        {"inside out", inside_out},
        {"a soup of loose triangles", soup(box)},
        {"two shells", two_shells},
        {"one flat triangle", one_triangle},
        {"a thin needle", needle},
        {"a cylinder of many triangles", revolved({{0, 0}, {12, 0}, {12, 30}, {0, 30}}, 400)},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write(folder / "part.obj", as_obj(c.mesh));
        write(folder / "box.stl", as_stl(box_mesh({0, -5, -5}, {10, 5, 5})));
        run_result imported = run(folder, tool + " import --fit part.obj box.stl box.stl -o robot.dat");
        ASSERT_EQ(imported.status, 0) << c.name << "\n" << imported.out << imported.err;
        run_result checked = run(folder, tool + " check --strict");
        EXPECT_EQ(checked.status, 0) << c.name << "\n" << checked.out;
    }
}

TEST(mesh_fit, meshes_that_fit_exactly_stay_exact_and_ten_objects_share_the_tables) {
    fs::path folder = fresh_folder();
    write(folder / "l.obj", as_obj(extruded({{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 20}, {0, 20}}, 10)));
    write(folder / "box.obj", as_obj(box_mesh({0, 0, 0}, {10, 10, 10})));
    run_result both = run(folder, tool + " import --fit l.obj box.obj -o robot.dat");
    ASSERT_EQ(both.status, 0) << both.out << both.err;
    EXPECT_EQ(reported_errors(both.out), (std::vector<double>{0, 0})) << both.out;
    // Its L-shaped ends are two convex faces each.
    EXPECT_NE(both.out.find("object 0 (l.obj): 10 faces, 20 edges, 12 vertices, exact"), std::string::npos) << both.out;

    std::string arguments;
    for (int k = 0; k < 10; ++k) {
        std::string name = "part" + std::to_string(k) + ".stl";
        write(folder / name,
              as_binary_stl(moved(revolved({{0, 0}, {6.0 + k, 0}, {6.0 + k, 20}, {0, 20}}, 64), {0, 0, 10.0 * k})));
        arguments += " " + name;
    }
    run_result ten = run(folder, tool + " import --fit" + arguments + " -o ten.dat");
    ASSERT_EQ(ten.status, 0) << ten.out << ten.err;
    EXPECT_EQ(reported_errors(ten.out).size(), 10U) << ten.out;
    EXPECT_EQ(run(folder, tool + " check ten.dat").status, 0);
}

// A part placed as an object: a triangle of its own three corners, count times.
mesh::mesh_object part_of(const std::string& name, int count, bool reduced) {
    mesh::mesh_object o;
    o.name = name;
    o.reduced = reduced;
    o.source_triangles = 100.0 * count;
    for (int k = 0; k < count; ++k) {
        int first = static_cast<int>(o.corners.size());
        o.corners.insert(o.corners.end(), {{0, 0, 1.0 * k}, {1, 0, 1.0 * k}, {0, 1, 1.0 * k}});
        o.triangles.push_back({first, first + 1, first + 2});
    }
    return o;
}

TEST(mesh_fit, each_files_parts_join_into_one_object_of_a_group_each) {
    const std::vector<mesh::file_objects> files{
        {"a, part b.obj", {part_of("a, part b.obj, part x", 1, false), part_of("a, part b.obj, part y", 2, true)}},
        {"none.obj", {}},  // every part refused
        {"c.obj", {part_of("c.obj", 1, false)}}};
    EXPECT_EQ(mesh::part_count(files), 3U);

    std::vector<mesh::mesh_object> apart = mesh::objects_of_files(files, false);
    ASSERT_EQ(apart.size(), 3U);
    EXPECT_EQ(apart[1].name, "a, part b.obj, part y");
    EXPECT_EQ(apart[2].name, "c.obj");

    std::vector<mesh::mesh_object> joined = mesh::objects_of_files(files, true);
    ASSERT_EQ(joined.size(), 2U);
    const mesh::mesh_object& a = joined[0];
    EXPECT_EQ(a.name, "a, part b.obj");  // the file's name, whatever it holds
    EXPECT_EQ(a.corners.size(), 9U);
    // The second part's triangles point at its own corners, after the first part's.
    EXPECT_EQ(a.triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
    EXPECT_EQ(a.group_ends, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(a.source_triangles, 300.0);
    EXPECT_TRUE(a.reduced);
    EXPECT_EQ(joined[1].name, "c.obj");
    EXPECT_FALSE(joined[1].reduced);
}

// More files than objects, one of them refused whole: the import names it and fails,
// whatever the joining does with the file that brought no part.
TEST(mesh_fit, a_refused_file_among_more_parts_than_objects_is_reported) {
    fs::path folder = fresh_folder();
    std::string arguments;
    for (int k = 0; k < 11; ++k) {
        std::string name = "t" + std::to_string(k) + ".obj";
        write(folder / name, as_obj(box_mesh({0, 0, 10.0 * k}, {10, 10, 10.0 * k + 5})));
        arguments += " " + name;
    }
    write(folder / "far.obj", as_obj(box_mesh({0, 0, 0}, {10, 10, 10})));
    run_result r = run(folder, tool + " import --fit" + arguments + " --scale 1e38 far.obj -o robot.dat");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("far.obj: error: corner"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("each file's parts are fitted as one object"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(folder / "robot.dat"));
}

// The scale import suggests, read from its warning.
double suggested_scale(const std::string& out) {
    std::smatch m;
    const std::regex advice(R"(--scale ([0-9.e+-]+) would frame it)");
    return std::regex_search(out, m, advice) ? std::stod(m[1]) : 0;
}

TEST(mesh_fit, a_model_the_camera_cannot_show_well_is_named_with_the_scale_that_frames_it) {
    const struct {
        const char* name;
        triangle_mesh mesh;
        const char* warning;
    } cases[] = {
        {"a unit cube", box_mesh({0, 0, 0}, {1, 1, 1}), "too small to see well"},
        {"a part in inches, far off", box_mesh({300, -400, 0}, {340, -380, 20}), "outside the viewer's view"},
        {"a hall round the eye", box_mesh({-500, -500, -500}, {500, 500, 500}), "encloses the viewer's eye"},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write(folder / "part.stl", as_stl(c.mesh));
        run_result first = run(folder, tool + " import part.stl -o robot.dat");
        ASSERT_EQ(first.status, 0) << c.name << "\n" << first.out;
        EXPECT_NE(first.out.find(c.warning), std::string::npos) << c.name << "\n" << first.out;
        double scale = suggested_scale(first.out);
        ASSERT_GT(scale, 0) << c.name << "\n" << first.out;
        char argument[64];
        std::snprintf(argument, sizeof argument, "%.6g", scale);
        run_result framed = run(folder, tool + " import --scale " + argument + " part.stl -o robot.dat");
        ASSERT_EQ(framed.status, 0) << c.name;
        EXPECT_EQ(framed.out.find("warning"), std::string::npos) << c.name << " at --scale " << argument << "\n"
                                                                 << framed.out;
    }
}

}  // namespace
