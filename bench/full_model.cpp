// The capacity model: the store's limits divided evenly over its objects.
#include "full_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "model/robot_store.h"

namespace {
constexpr int faces_per_object = MAX_FACE / MAX_OBJECT;       // 5
constexpr int edges_per_object = MAX_EDGE / MAX_OBJECT;       // 10
constexpr int vertices_per_object = MAX_VERTEX / MAX_OBJECT;  // 10, one per edge: a ring
static_assert(edges_per_object == vertices_per_object, "each object is one ring of edges");
constexpr int front_face = 0;
constexpr int back_face = 1;
constexpr double pi = 3.14159265358979323846;
}  // namespace

std::string full_model_text() {
    std::string text = std::to_string(MAX_OBJECT) + "\n";
    char line[96];
    for (int i = 0; i < MAX_OBJECT; ++i) {
        text += "0\n" + std::to_string(faces_per_object) + "\n";
        for (int j = 0; j < faces_per_object; ++j) {
            std::snprintf(line, sizeof line, "%d %d\n", 2 * j, j + 1 < faces_per_object ? j + 1 : -1);
            text += line;
        }
        // Edge k runs from vertex k to vertex k + 1; the front walks forward round the
        // ring through next0, the back face backward through next1.
        constexpr int n = edges_per_object;
        text += std::to_string(n) + "\n";
        for (int k = 0; k < n; ++k) {
            std::snprintf(line, sizeof line, "%d %d\n%d %d %d %d\n", k, (k + 1) % n, (k + 1) % n, (k + n - 1) % n,
                          front_face, back_face);
            text += line;
        }
        text += std::to_string(n) + "\n";
        for (int k = 0; k < n; ++k) {
            double a = 2.0 * pi * k / n;
            double radius = 10.0 + 1.5 * i;
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", radius * std::cos(a) + 0.0, radius * std::sin(a) + 0.0,
                          -30.0 + 7.25 * i);
            text += line;
        }
    }
    return text;
}

std::string write_full_model() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/quorvane_full_model_XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    std::string text = full_model_text();
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written ? path : "";
}

bool store_is_full() {
    if (no_object != MAX_OBJECT) return false;
    for (const face* f : objects)
        if (f == nullptr) return false;
    for (const face& f : faces)
        if (f.edge == nullptr) return false;
    for (const edge& e : edges)
        if (e.vertex0 == nullptr || e.vertex1 == nullptr || e.next0 == nullptr || e.next1 == nullptr) return false;
    // Every vertex slot is named by some edge of its object, so all 100 were read.
    return vertices[MAX_VERTEX - 1].xyz[2] != 0.0F;
}
