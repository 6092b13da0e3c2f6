// What each pixel of the viewer's window must show for a model, a pose and a window
// size, found by casting a ray from the eye through the pixel's centre. A pixel is only
// judged where the answer is certain: the rays through four points 1.5 pixels around its
// centre meet the same face (or nothing), and no other face lies close behind.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "arm_geometry.h"
#include "model_faces.h"

struct rgb_image;

// Inclusive channel bounds, 0..255.
struct color_range {
    std::array<int, 3> low, high;
};

struct pixel_expectation {
    enum class kind {
        unsure,
        background,
        object
    } what;
    int object;         // for kind::object: 0, 1 or 2
    color_range range;  // the colours the pixel may have
};

// A judged pixel: column from the left, row from the top, as in a captured image.
struct probe {
    int column, row;
    pixel_expectation expected;
};

class expected_picture {
public:
    // Draws objects 0..2 of the model, as the viewer does; further objects are ignored.
    // Probes every `step`-th pixel across and down, starting half a step in.
    expected_picture(const std::vector<object_faces>& model, const arm_pose& pose, int width, int height, int step = 4);

    // Column from the left, row from the top, as in a captured image.
    pixel_expectation at(int column, int row) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<probe>& probes() const { return probes_; }  // the judged ones only

private:
    struct eye_face {
        int object;
        std::vector<vec3> corners;  // eye space
        vec3 normal = vec3::Zero();
        color_range range;
    };
    struct hit {
        int face = -1;              // index into faces_, -1 for none
        double depth = 0.0;         // distance along -z in eye space
        double next_depth = 1e300;  // the nearest depth of any other face
    };

    hit cast(double x, double y) const;

    std::vector<eye_face> faces_;
    int width_, height_;
    std::vector<probe> probes_;
};

struct picture_comparison {
    int mismatches = 0;
    std::array<int, 4> checked{};  // pixels judged on objects 0, 1, 2 and on the background
    std::string report;            // the first few mismatches
};

picture_comparison compare(const expected_picture& expected, const rgb_image& image);
