// Writing meshes and the test arm's URDF.
#include "robot_files.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr double pi = 3.14159265358979323846;

std::array<float, 3> as_floats(const std::array<double, 3>& p) {
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

}  // namespace

// Builds rings + 1 rings of sides corners each, with corner k of ring r at index r * sides + k,
// then adds the two end centres; rings must be at least 1, since along divides by it.
triangle_mesh tube_mesh(int sides, int rings, double radius, double length) {
    triangle_mesh m;
    for (int r = 0; r <= rings; ++r) {
        double along = static_cast<double>(r) / rings;
        // The radius grows as sin(pi * along): it equals radius at both ends and 1.1 * radius
        // midway. For example, radius 10 gives 11 at along 0.5.
        double swell = radius * (1 + 0.1 * std::sin(pi * along));
        for (int k = 0; k < sides; ++k) {
            double a = 2 * pi * k / sides;
            m.corners.push_back({along * length, swell * std::cos(a), swell * std::sin(a)});
        }
    }
    // ends indexes the centre at x = 0 and ends + 1 the centre at x = length, pushed right after
    // the (rings + 1) * sides ring corners.
    int ends = static_cast<int>(m.corners.size());
    m.corners.push_back({0, 0, 0});
    m.corners.push_back({length, 0, 0});
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            // b wraps to corner 0 after the last side, which closes each band; b + sides and a +
            // sides are the same corners one ring further along.
            int a = r * sides + k, b = r * sides + (k + 1) % sides;
            m.faces.push_back({a, b, b + sides});  // around x, counter-clockwise seen from +x: outward
            m.faces.push_back({a, b + sides, a + sides});
        }
    // Each end is a fan from its centre to consecutive corners of its end ring, and the two fans
    // list those corners in opposite orders, as the two ends face opposite ways.
    for (int k = 0; k < sides; ++k) {
        int next = (k + 1) % sides;
        m.faces.push_back({ends, next, k});  // the end at 0, seen from -x
        m.faces.push_back({ends + 1, rings * sides + k, rings * sides + next});
    }
    return m;
}

// The layout is an 80-byte header, a 32-bit triangle count, then per face a 50-byte record of
// twelve floats and a 2-byte attribute word; 10 faces give 84 + 500 = 584 bytes.
void write_binary_stl(const std::filesystem::path& path, const triangle_mesh& mesh) {
    std::ofstream out(path, std::ios::binary);
    // The literal fills the start of the header, and aggregate initialisation zeroes the rest of
    // the 80 bytes.
    char header[80] = "binary STL written by the Quorvane tests";
    out.write(header, sizeof header);
    std::uint32_t count = static_cast<std::uint32_t>(mesh.faces.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& f : mesh.faces) {
        // Value-initialised, so the normal's three floats stay 0; corner k goes to floats 3 + 3k
        // through 5 + 3k.
        std::array<float, 12> record{};  // the normal (left 0: readers work it out), then three corners
        for (std::size_t k = 0; k < 3; ++k) {
            // STL stores 32-bit floats, so each corner is narrowed here just before it is copied
            // in.
            std::array<float, 3> c = as_floats(mesh.corners[static_cast<std::size_t>(f[k])]);
            std::memcpy(&record[3 + 3 * k], c.data(), sizeof c);
        }
        out.write(reinterpret_cast<const char*>(record.data()), sizeof record);
        const std::uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    }
}

// Corners become v lines in the mesh's order and faces become f lines; OBJ counts vertices from 1,
// hence the + 1 on each index.
void write_obj(const std::filesystem::path& path, const triangle_mesh& mesh) {
    std::ofstream out(path);
    // Nine significant digits per coordinate.
    out.precision(9);
    for (const auto& c : mesh.corners) out << "v " << c[0] << " " << c[1] << " " << c[2] << "\n";
    for (const auto& f : mesh.faces) out << "f " << f[0] + 1 << " " << f[1] + 1 << " " << f[2] + 1 << "\n";
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(path, std::ios::binary) << text;
}

// Builds one geometry whose triangles index a single position source, and one scene node that
// instances it; the asset's unit and up axis are copied as given, so tests can vary them.
std::string collada_text(const triangle_mesh& mesh, double unit_meter, const std::string& up_axis,
                         bool duplicate_cameras) {
    std::ostringstream d;
    // Seventeen significant digits let each double be read back exactly.
    d.precision(17);
    d << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      << "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
      << "  <asset><unit name=\"unit\" meter=\"" << unit_meter << "\"/><up_axis>" << up_axis << "</up_axis></asset>\n";
    // Both camera entries carry the same id, and the two scene nodes below share one id and name;
    // no other element refers to the cameras.
    if (duplicate_cameras)
        d << "  <library_cameras>\n"
          << "    <camera id=\"cam-camera\" name=\"cam\"><optics><technique_common><perspective><yfov>40</yfov>"
          << "<aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective></technique_common></"
             "optics></camera>\n"
          << "    <camera id=\"cam-camera\" name=\"cam\"><optics><technique_common><perspective><yfov>40</yfov>"
          << "<aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective></technique_common></"
             "optics></camera>\n"
          << "  </library_cameras>\n";
    d << "  <library_geometries><geometry id=\"part-mesh\" name=\"part\"><mesh>\n"
      << "    <source id=\"part-positions\"><float_array id=\"part-array\" count=\"" << 3 * mesh.corners.size()
      << "\">";
    for (const auto& c : mesh.corners) d << c[0] << " " << c[1] << " " << c[2] << " ";
    d << "</float_array>\n      <technique_common><accessor source=\"#part-array\" count=\"" << mesh.corners.size()
      << "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
      << "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
      << "    <vertices id=\"part-vertices\"><input semantic=\"POSITION\" source=\"#part-positions\"/></vertices>\n"
      << "    <triangles count=\"" << mesh.faces.size()
      << "\"><input semantic=\"VERTEX\" source=\"#part-vertices\" offset=\"0\"/><p>";
    // With one VERTEX input at offset 0, the p list is just three 0-based corner indices per
    // triangle, unlike the 1-based OBJ faces.
    for (const auto& f : mesh.faces) d << f[0] << " " << f[1] << " " << f[2] << " ";
    d << "</p></triangles>\n  </mesh></geometry></library_geometries>\n"
      << "  <library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">\n"
      << "    <node id=\"part\" name=\"part\" type=\"NODE\"><instance_geometry url=\"#part-mesh\"/></node>\n";
    if (duplicate_cameras)
        for (int k = 0; k < 2; ++k)
            d << "    <node id=\"cam\" name=\"cam\" type=\"NODE\"><instance_camera url=\"#cam-camera\"/></node>\n";
    d << "  </visual_scene></library_visual_scenes>\n"
      << "  <scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    return d.str();
}

// The arm's fixed geometry is written inline, and each test_arm field is spliced in verbatim, so a
// field must already be valid URDF text; the collision strings and extra land just before a
// closing tag and must carry their own line breaks.
std::string urdf_text(const test_arm& arm) {
    std::ostringstream u;
    // The base box is raised by half its 0.09 height so it sits on z = 0. The upper arm's visual
    // centre is 0.15 along a 0.3 box pitched by -pi/6: 0.15 cos 30 = 0.1299 forward and 0.15 sin
    // 30 = 0.075 up, tilting its x axis 30 degrees above the horizontal. The 0.06 hand box at 0.29
    // spans 0.26 to 0.32, past the forearm mesh's 0.25 m end.
    u << "<?xml version=\"1.0\"?>\n"
      << "<!-- a pan-lift-elbow arm written by the Quorvane tests -->\n"
      << "<robot name=\"" << arm.robot_name << "\">\n"
      << "  <link name=\"base\">\n"
      << "    <visual><origin xyz=\"0 0 0.045\"/><geometry><box size=\"0.2 0.16 0.09\"/></geometry></visual>\n"
      << "  </link>\n"
      << "  <joint name=\"pan\" type=\"revolute\">\n"
      << "    <parent link=\"base\"/><child link=\"turret\"/>\n"
      << "    <origin xyz=\"0 0 0.1\"/><axis xyz=\"0 0 1\"/>\n"
      << "    <limit " << arm.pan_limits << " effort=\"1\" velocity=\"1\"/>\n"
      << "  </joint>\n"
      << "  <link name=\"turret\">\n"
      << "    <visual><origin xyz=\"0 0 0.1\"/><geometry><box size=\"0.1 0.1 0.2\"/></geometry></visual>\n"
      << arm.turret_collision << "  </link>\n"
      << "  <joint name=\"lift\" type=\"revolute\">\n"
      << "    <parent link=\"turret\"/><child link=\"upper\"/>\n"
      << "    <origin xyz=\"" << arm.shoulder_origin << "\"/><axis xyz=\"" << arm.shoulder_axis << "\"/>\n"
      << "    <limit " << arm.lift_limits << " effort=\"1\" velocity=\"1\"/>\n"
      << "  </joint>\n"
      << "  <link name=\"upper\">\n"
      << "    <visual>\n"
      << "      <origin xyz=\"0.129903810567666 0 0.075\" rpy=\"0 -0.523598775598299 0\"/>\n"
      << "      <geometry><box size=\"0.3 0.04 0.04\"/></geometry>\n"
      << "    </visual>\n"
      << arm.upper_collision << "  </link>\n"
      << "  <joint name=\"elbow\" type=\"" << arm.elbow_type << "\">\n"
      << "    <parent link=\"upper\"/><child link=\"fore\"/>\n"
      << "    <origin xyz=\"" << arm.elbow_origin << "\"/><axis xyz=\"" << arm.elbow_axis << "\"/>\n"
      << "    <limit lower=\"-2.5\" upper=\"2.5\" effort=\"1\" velocity=\"1\"/>\n"
      << "  </joint>\n"
      << "  <link name=\"fore\">\n"
      << "    <visual><geometry><mesh filename=\"" << arm.forearm_mesh << "\" scale=\"" << arm.forearm_scale
      << "\"/></geometry></visual>\n"
      << "    <visual><origin xyz=\"0.29 0 0\"/><geometry><box size=\"0.06 0.06 0.06\"/></geometry></visual>\n"
      << arm.forearm_collision << "  </link>\n"
      << arm.extra << "</robot>\n";
    return u.str();
}

// Spans 0 to 250 along x and -15 to 15 across, in millimetres; the default scale of 0.001 makes it
// 0.25 m long.
triangle_mesh test_arm_forearm() { return box_mesh({0, -15, -15}, {250, 15, 15}); }

void write_test_arm(const std::filesystem::path& folder, const test_arm& arm) {
    // The meshes folder must exist before the STL is opened; the file name matches the default
    // forearm_mesh, meshes/fore.stl.
    std::filesystem::create_directories(folder / "meshes");
    write_binary_stl(folder / "meshes" / "fore.stl", test_arm_forearm());
    write_text(folder / "arm.urdf", urdf_text(arm));
}
