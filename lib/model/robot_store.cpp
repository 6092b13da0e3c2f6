// Storage for the robot's tables and pose, and the six 10-degree pose steps.
#include "model/robot_store.h"

std::array<face*, MAX_OBJECT> objects{};
std::array<face, MAX_FACE> faces{};
std::array<edge, MAX_EDGE> edges{};
std::array<vertex, MAX_VERTEX> vertices{};
std::int32_t no_object = 0;

std::int32_t base_angle = 0;
std::int32_t joint1_angle = 0;
std::int32_t joint2_angle = 0;

namespace {
constexpr std::int32_t full_turn = 360;

// Truncating remainder: from 0 a minus step gives -10, not 350.
void step(std::int32_t& angle, std::int32_t delta) { angle = (angle + delta) % full_turn; }
}  // namespace

void base_angle_plus() { step(base_angle, step_degrees); }
void base_angle_minus() { step(base_angle, -step_degrees); }
void joint1_angle_plus() { step(joint1_angle, step_degrees); }
void joint1_angle_minus() { step(joint1_angle, -step_degrees); }
void joint2_angle_plus() { step(joint2_angle, step_degrees); }
void joint2_angle_minus() { step(joint2_angle, -step_degrees); }

void clear_robot_store() {
    objects.fill(nullptr);
    faces.fill(face{});
    edges.fill(edge{});
    vertices.fill(vertex{});
    no_object = 0;
    base_angle = joint1_angle = joint2_angle = 0;
}
