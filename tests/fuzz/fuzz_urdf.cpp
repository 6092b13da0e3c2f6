// Fuzz target: URDF robots through the whole of a URDF import but the writing: reading
// (TinyXML2, urdfdom, the tree checks), choosing the arm's joints, the mapping, finding
// and reading the meshes (in the sandboxed reader), placement and the fit. Placing the
// robot prints nothing, and must either refuse with one printable line of reason, or
// hand back three objects; those, fitted
// (once for each placement met: see fitted_before), must make a model the viewer's
// reader loads and the checker passes, each object a closed solid with volume, or be
// refused in printable lines. Anything else aborts.
//
// Input: a byte of flags. 1: the rest is the URDF, byte for byte. Otherwise the URDF is
// built from the bytes, any of which past the end reads as 0:
//   flags     2 --collision; 4 --arm-only (these two with flag 1 too); 8 --joints, three
//             joint names follow; 16 no </robot> at the end; 32 the xacro namespace;
//   prolog    a byte: nothing, an XML declaration, a UTF-8 or UTF-16 byte order mark, a
//             DOCTYPE with or without an internal subset, a comment, a second root...
//   robot     a name, then up to 64 elements, a byte each (% 6) and what it needs:
//     0, 1    a link: its name; a byte of visual (& 3) and collision (>> 2 & 3) counts,
//             16 an inertial, 32 written empty; then each shape: a byte (& 3 box,
//             cylinder, sphere, mesh; 4 an origin, 8 with rpy; 16 a name; >> 5 & 3:
//             2 an empty geometry, 3 two geometries), its numbers, a mesh's file name
//             and a byte (odd: a scale follows);
//     2, 3    a joint: its name; a byte of type (% 8: revolute, continuous, prismatic,
//             fixed, floating, planar, screw, none); parent and child link names; a byte
//             of parts (1 no parent, 2 no child, 4 an origin, 8 its rpy, 16 an axis,
//             32 no limit, 64 a second child, 128 mimic, dynamics and a safety
//             controller), and their numbers;
//     4       up to 31 raw bytes, a byte of count first;
//     5       a piece of XML from a table: a comment, a material, CDATA, a stray end
//             tag, a nested robot, an entity...
// A name is a byte: below 192 one of eight (links: base, l1..l7; joints: j0..j7), so
// that names repeat, loop and go missing; above, an odd one (empty, spaces, UTF-8,
// control bytes, entities, quotes, 300 bytes long, or raw bytes). A number is a byte:
// below 128 a small multiple of 1/8; then one of a table of texts (huge, tiny, nan,
// inf, malformed); then a raw double; then a mantissa and exponent; then raw bytes. Mesh
// file names are picked from a table: the fixture meshes written once into a scratch
// folder (binary and ASCII STL, OBJ, PLY, OFF, COLLADA), by plain, file:// and
// package:// names, and names that are missing, of no package, of another scheme, of
// an extension no reader takes, a FIFO, a folder, a truncated file, or raw bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "geometry/surface.h"
#include "modelfile/model_output.h"
#include "robot_files.h"
#include "text/printable_line.h"
#include "urdf/robot_import.h"
#include "written_model.h"

using namespace text;
using namespace geometry;
using namespace urdf;
using namespace modelfile;
using namespace check;

namespace fs = std::filesystem;

namespace {

void require(bool condition, const char* what, const std::string& detail = "") {
    if (condition) return;
    std::fprintf(stderr, "fuzz_urdf: %s %s\n", what, detail.c_str());
    std::abort();
}

struct byte_reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool done() const { return at >= end; }
    std::uint8_t byte() { return at < end ? *at++ : 0; }
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(byte()) % n; }
    std::string raw(std::size_t n) {
        n = std::min(n, static_cast<std::size_t>(end - at));
        std::string text(reinterpret_cast<const char*>(at), n);
        at += n;
        return text;
    }
};

// The scratch folder and the fixtures in it, made once.
struct fixtures {
    fs::path folder;
    std::string urdf;     // where each input's URDF goes
    std::string printed;  // where standard output goes
};

const fixtures& scratch() {
    static const fixtures made = [] {
        char pattern[] = "/tmp/quorvane_fuzz_urdf_XXXXXX";
        const char* folder = mkdtemp(pattern);
        require(folder != nullptr, "cannot make a scratch folder");
        fixtures f{folder, std::string(folder) + "/robot.urdf", std::string(folder) + "/printed.txt"};
        const fs::path& d = f.folder;
        triangle_mesh box = box_mesh({-0.05, -0.05, 0}, {0.05, 0.05, 0.2});
        write_binary_stl(d / "box.stl", box);
        write_binary_stl(d / "UPPER.STL", box_mesh({0, -0.02, -0.02}, {0.3, 0.02, 0.02}));
        write_obj(d / "part.obj", tube_mesh(8, 3, 0.03, 0.25));
        write_text(d / "part.dae", collada_text(tube_mesh(6, 2, 30, 250), 0.001, "Z_UP"));
        write_text(d / "part.ply",
                   "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                   "element face 6\nproperty list uchar int vertex_indices\nend_header\n"
                   "0 0 0\n0.1 0 0\n0 0.1 0\n0.1 0.1 0\n0 0 0.1\n0.1 0 0.1\n0 0.1 0.1\n0.1 0.1 0.1\n"
                   "4 0 2 3 1\n4 4 5 7 6\n4 0 1 5 4\n4 2 6 7 3\n4 0 4 6 2\n4 1 3 7 5\n");
        write_text(d / "part.off",
                   "OFF\n4 4 0\n0 0 0\n0.1 0 0\n0 0.1 0\n0 0 0.1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n");
        write_text(
            d / "ascii.stl",
            "solid t\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0.1 0\nvertex 0.1 0 0\nendloop\nendfacet\n"
            "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 0.1 0 0\nvertex 0 0 0.1\nendloop\nendfacet\n"
            "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 0.1\nvertex 0 0.1 0\nendloop\nendfacet\n"
            "facet normal 0 0 0\nouter loop\nvertex 0.1 0 0\nvertex 0 0.1 0\nvertex 0 0 0.1\nendloop\nendfacet\n"
            "endsolid t\n");
        write_text(d / "flat.obj", "v 0 0 0\nv 0.1 0 0\nv 0 0.1 0\nf 1 2 3\n");
        write_text(d / "box.xyz", "0 0 0\n1 0 0\n0 1 0\n");
        {  // a binary STL cut short of the triangles its header promises
            std::ifstream in(d / "box.stl", std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            write_text(d / "broken.stl", bytes.substr(0, bytes.size() / 2));
        }
        fs::create_directories(d / "folder.obj");
        require(mkfifo((d / "fifo.stl").c_str(), 0600) == 0, "cannot make a FIFO");
        // A workspace: a package named by its package.xml, and one by its folder.
        fs::create_directories(d / "ws" / "pkg" / "meshes");
        fs::create_directories(d / "ws" / "other");
        write_text(d / "ws" / "pkg" / "package.xml",
                   "<?xml version=\"1.0\"?>\n<package format=\"2\"><name>quorvane_fuzz</name></package>\n");
        write_binary_stl(d / "ws" / "pkg" / "meshes" / "box.stl", box);
        write_binary_stl(d / "ws" / "pkg" / "meshes" / "tube.stl", tube_mesh(8, 2, 0.02, 0.3));
        write_obj(d / "ws" / "other" / "part.obj", box_mesh({0, 0, 0}, {0.1, 0.05, 0.05}));
        return f;
    }();
    return made;
}

// ---- the URDF from the bytes ---------------------------------------------------------

const char* const number_texts[] = {"0",
                                    "-0",
                                    "1",
                                    "-1",
                                    "0.5",
                                    "1e6",
                                    "1000001",
                                    "-1e6",
                                    "1e7",
                                    "1e18",
                                    "1e19",
                                    "3.4e38",
                                    "3.5e38",
                                    "1e39",
                                    "1e300",
                                    "1e308",
                                    "1.8e308",
                                    "1e-6",
                                    "1e-30",
                                    "1e-300",
                                    "4.9e-324",
                                    "nan",
                                    "NaN",
                                    "-nan",
                                    "inf",
                                    "-inf",
                                    "infinity",
                                    "1e",
                                    "1.5.5",
                                    "abc",
                                    "",
                                    "0x1p3",
                                    "  2",
                                    "+.5",
                                    ".",
                                    "-",
                                    "1,5",
                                    "1 2",
                                    "3.14159265358979",
                                    "1.5707963267948966",
                                    "6.283185307179586",
                                    "0.001",
                                    "1e-9",
                                    "2e-9",
                                    "12345678901234567890",
                                    "-1e300",
                                    "0.3",
                                    "0.2",
                                    "0.15",
                                    "0.259807621135332",
                                    "1e-12",
                                    "0.1"};

std::string number(byte_reader& in) {
    std::uint8_t k = in.byte();
    char text[64];
    if (k < 128) {
        std::snprintf(text, sizeof text, "%g", (k - 64) / 8.0);
        return text;
    }
    if (k < 192) return number_texts[static_cast<std::size_t>(k - 128) % std::size(number_texts)];
    if (k < 224) {
        double value = 0;
        std::string bytes = in.raw(8);
        std::memcpy(&value, bytes.data(), bytes.size());
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }
    if (k < 240) {
        std::uint8_t high = in.byte(), low = in.byte();
        auto mantissa = static_cast<std::int16_t>((high << 8) | low);
        auto exponent = static_cast<std::int8_t>(in.byte());
        std::snprintf(text, sizeof text, "%de%d", mantissa, exponent);
        return text;
    }
    return in.raw(in.pick(8));
}

std::string vector_text(byte_reader& in) {
    std::string x = number(in), y = number(in);
    return x + " " + y + " " + number(in);
}

const char* const axis_texts[] = {"0 0 1", "0 1 0", "1 0 0", "0 -1 0", "0 0 -1", "-1 0 0", "0 0 0", "0 1 0.01"};

std::string axis_text(byte_reader& in) {
    std::uint8_t a = in.byte();
    return a < 160 ? axis_texts[a % std::size(axis_texts)] : vector_text(in);
}

const char* const link_names[] = {"base", "l1", "l2", "l3", "l4", "l5", "l6", "l7"};
const std::vector<std::string> odd_names{"",
                                         " ",
                                         "a b",
                                         "\xc3\xbc",
                                         "\x01\x7f",
                                         "&amp;&lt;&gt;",
                                         "&#1;",
                                         "&#xD800;",
                                         "<",
                                         "\"",
                                         std::string(300, 'x'),
                                         "\xff\xfe",
                                         "L1",
                                         "base ",
                                         "raw"};

std::string name(byte_reader& in, bool link) {
    std::uint8_t n = in.byte();
    if (n < 192) return link ? link_names[n % 8] : "j" + std::to_string(n % 8);
    std::size_t odd = static_cast<std::size_t>(n - 192) % odd_names.size();
    return odd + 1 == odd_names.size() ? in.raw(in.pick(12)) : odd_names[odd];
}

std::string mesh_name(byte_reader& in) {
    const std::string& folder = scratch().folder.string();
    const std::vector<std::string> names{"box.stl",
                                         "part.obj",
                                         "part.ply",
                                         "part.dae",
                                         "part.off",
                                         "ascii.stl",
                                         "package://quorvane_fuzz/meshes/box.stl",
                                         "package://named/meshes/tube.stl",
                                         "package://other/part.obj",
                                         "file://part.obj",
                                         "file://" + folder + "/box.stl",
                                         "missing.stl",
                                         "package://nobody/box.stl",
                                         "package:///box.stl",
                                         "http://example.com/box.stl",
                                         "box.xyz",
                                         "noext",
                                         "fifo.stl",
                                         "folder.obj",
                                         "broken.stl",
                                         "flat.obj",
                                         "UPPER.STL",
                                         "robot.urdf",
                                         "",
                                         "ws/pkg/meshes/../../../box.stl",
                                         "raw"};
    std::size_t k = in.pick(names.size());
    return k + 1 == names.size() ? in.raw(in.pick(16)) : names[k];
}

void geometry(byte_reader& in, int kind, std::string& u) {
    u += "<geometry>";
    switch (kind) {
    case 0:
        u += "<box size=\"" + vector_text(in) + "\"/>";
        break;
    case 1: {
        std::string radius = number(in);
        u += "<cylinder radius=\"" + radius + "\" length=\"" + number(in) + "\"/>";
        break;
    }
    case 2:
        u += "<sphere radius=\"" + number(in) + "\"/>";
        break;
    default: {
        u += "<mesh filename=\"" + mesh_name(in) + "\"";
        if (in.byte() & 1) u += " scale=\"" + vector_text(in) + "\"";
        u += "/>";
    }
    }
    u += "</geometry>";
}

void shape(byte_reader& in, const char* element, std::string& u) {
    std::uint8_t s = in.byte();
    u += std::string("<") + element;
    if (s & 16) u += " name=\"" + name(in, true) + "\"";
    u += ">";
    if (s & 4) {
        u += "<origin xyz=\"" + vector_text(in) + "\"";
        if (s & 8) u += " rpy=\"" + vector_text(in) + "\"";
        u += "/>";
    }
    switch ((s >> 5) & 3) {
    case 2:
        u += "<geometry/>";
        break;
    case 3:
        geometry(in, s & 3, u);
        geometry(in, in.byte() & 3, u);
        break;
    default:
        geometry(in, s & 3, u);
    }
    u += std::string("</") + element + ">\n";
}

void link(byte_reader& in, std::string& u) {
    u += "<link name=\"" + name(in, true) + "\"";
    std::uint8_t c = in.byte();
    if (c & 32) {
        u += "/>\n";
        return;
    }
    u += ">\n";
    for (int k = 0; k < (c & 3); ++k) shape(in, "visual", u);
    for (int k = 0; k < ((c >> 2) & 3); ++k) shape(in, "collision", u);
    if (c & 16) {
        std::string mass = number(in);
        u += "<inertial><mass value=\"" + mass + "\"/><inertia ixx=\"" + number(in) +
             "\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/></inertial>\n";
    }
    u += "</link>\n";
}

const char* const joint_types[] = {"revolute", "continuous", "prismatic", "fixed", "floating", "planar", "screw"};

void joint(byte_reader& in, std::string& u) {
    u += "<joint name=\"" + name(in, false) + "\"";
    std::size_t type = in.pick(8);
    if (type < std::size(joint_types)) u += std::string(" type=\"") + joint_types[type] + "\"";
    u += ">";
    std::string parent = name(in, true), child = name(in, true);
    std::uint8_t parts = in.byte();
    if (!(parts & 1)) u += "<parent link=\"" + parent + "\"/>";
    if (!(parts & 2)) u += "<child link=\"" + child + "\"/>";
    if (parts & 4) {
        u += "<origin xyz=\"" + vector_text(in) + "\"";
        if (parts & 8) u += " rpy=\"" + vector_text(in) + "\"";
        u += "/>";
    }
    if (parts & 16) u += "<axis xyz=\"" + axis_text(in) + "\"/>";
    if (!(parts & 32)) {
        std::string lower = number(in), upper = number(in);
        u += "<limit lower=\"" + lower + "\" upper=\"" + upper + "\" effort=\"" + number(in) + "\" velocity=\"1\"/>";
    }
    if (parts & 64) u += "<child link=\"" + name(in, true) + "\"/>";
    if (parts & 128)
        u += "<mimic joint=\"" + name(in, false) + "\" multiplier=\"" + number(in) +
             "\"/><dynamics damping=\"0.1\"/><safety_controller k_velocity=\"1\"/>";
    u += "</joint>\n";
}

const char* const pieces[] = {
    "<!-- a comment -->\n",
    "<material name=\"grey\"><color rgba=\"0.5 0.5 0.5 1\"/></material>\n",
    "<![CDATA[ <link name=\"cdata\"/> ]]>\n",
    "</link>\n",
    "<robot name=\"inner\">\n",
    "&undefined;\n",
    "<link name=\"base\"/>\n",
    "<joint name=\"j0\" type=\"revolute\"/>\n",
    "<transmission name=\"t\"><type>transmission_interface/SimpleTransmission</type></transmission>\n",
    "<gazebo reference=\"base\"><material>Gazebo/Grey</material></gazebo>\n",
    "<?pi data?>\n",
    "<xacro:property name=\"p\" value=\"1\"/>\n",
    "<link name=\"${name}\"/>\n",
    "<!DOCTYPE robot [<!ENTITY e \"x\">]>\n"};

const char* const prologs[] = {"",
                               "<?xml version=\"1.0\"?>\n",
                               "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                               "\xff\xfe",
                               "<!DOCTYPE robot [<!ENTITY arm \"l1\"><!ELEMENT robot ANY>]>\n",
                               "<!DOCTYPE robot SYSTEM \"robot.dtd\">\n",
                               "<!-- a robot -->\n",
                               "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n",
                               "<other/>\n",
                               "<robot name=\"outer\">\n"};

std::string urdf_from(byte_reader& in, std::uint8_t flags) {
    std::string u = prologs[in.pick(std::size(prologs))];
    u += "<robot name=\"" + name(in, false) + "\"";
    if (flags & 32) u += " xmlns:xacro=\"http://www.ros.org/wiki/xacro\"";
    u += ">\n";
    for (int element = 0; element < 64 && !in.done(); ++element) {
        switch (in.byte() % 6) {
        case 0:
        case 1:
            link(in, u);
            break;
        case 2:
        case 3:
            joint(in, u);
            break;
        case 4:
            u += in.raw(in.pick(32));
            break;
        default:
            u += pieces[in.pick(std::size(pieces))];
        }
    }
    if (!(flags & 16)) u += "</robot>\n";
    return u;
}

// ---- the checks ----------------------------------------------------------------------

std::string printed_so_far() {
    std::fflush(stdout);
    std::ifstream in(scratch().printed, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool printable(const std::string& line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

// Lines of printable text, each ended.
bool printable_lines(const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (!printable(text.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

void check_objects(const std::vector<mesh_object>& objects) {
    require(objects.size() == 3, "an import did not make three objects:", std::to_string(objects.size()));
    for (const mesh_object& o : objects) {
        require(!o.corners.empty() && !o.triangles.empty(), "an empty object:", o.name);
        for (const vec3& c : o.corners)
            for (double x : c) require(std::isfinite(x) && std::fabs(x) <= 3.4e38, "a corner out of range in", o.name);
        for (const auto& t : o.triangles)
            for (int i : t)
                require(i >= 0 && static_cast<std::size_t>(i) < o.corners.size(), "a corner index out of range in",
                        o.name);
        std::size_t last = 0;
        for (std::size_t end : o.group_ends) {
            require(end >= last && end <= o.triangles.size(), "a group's end out of order in", o.name);
            last = end;
        }
    }
}

// Whether objects just like these have been fitted (and checked) already. The fit is
// deterministic and costs a thousand times what the rest of an import does, so each
// placement is fitted once: most inputs differ from others only in what does not move a
// corner (names, limits, comments, what a refusal says).
bool fitted_before(const std::vector<mesh_object>& objects) {
    static std::unordered_set<std::uint64_t> fitted;
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    auto add = [&hash](const void* data, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k)
            hash = (hash ^ static_cast<const std::uint8_t*>(data)[k]) * 1099511628211ULL;
    };
    for (const mesh_object& o : objects) {
        std::size_t counts[] = {o.corners.size(), o.triangles.size(), o.group_ends.size(), o.slivers,
                                o.reduced ? 1U : 0U};
        add(counts, sizeof counts);
        add(&o.source_triangles, sizeof o.source_triangles);
        add(o.corners.data(), o.corners.size() * sizeof o.corners[0]);
        add(o.triangles.data(), o.triangles.size() * sizeof o.triangles[0]);
        add(o.group_ends.data(), o.group_ends.size() * sizeof o.group_ends[0]);
    }
    return !fitted.insert(hash).second;
}

}  // namespace

// urdfdom links a parent link to its children with owning pointers, so a joint whose
// child is its own parent, or a loop of joints, makes a cycle that outlives the model:
// parseURDF leaks it whenever it then gives up (on two root links, say), and read_urdf
// breaks such cycles only in a model that urdfdom hands back without an error. A leak
// is not what this target looks for (an import is one process, and ends), so leaks of
// urdfdom's allocations are not reported; every other leak is.
extern "C" const char* __lsan_default_suppressions() { return "leak:liburdfdom_model.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        // The import's packages are the workspace's alone, whatever the caller's environment.
        ::unsetenv("ROS_PACKAGE_PATH");
        // What the import prints goes to a file, read back after each input.
        if (std::freopen(scratch().printed.c_str(), "w", stdout) == nullptr) return false;
        std::atexit([] {
            std::error_code error;
            fs::remove_all(scratch().folder, error);
        });
        return true;
    }();
    require(ready, "cannot send standard output to the scratch folder");
    byte_reader in{data, data + size};
    std::uint8_t flags = in.byte();
    urdf_options options;
    options.path = scratch().urdf;
    options.collision = (flags & 2) != 0;
    options.arm_only = (flags & 4) != 0;
    options.package_folders = {(scratch().folder / "ws").string()};
    options.named_packages = {{"named", (scratch().folder / "ws" / "pkg").string()}};
    std::string urdf;
    if (flags & 1) {
        urdf = in.raw(size);
    } else {
        if (flags & 8)
            for (int k = 0; k < 3; ++k) options.joint_names.push_back(name(in, false));
        urdf = urdf_from(in, flags);
    }
    {
        std::ofstream out(options.path, std::ios::binary | std::ios::trunc);
        out.write(urdf.data(), static_cast<std::streamsize>(urdf.size()));
        require(static_cast<bool>(out), "cannot write the URDF");
    }
    std::fflush(stdout);
    require(::ftruncate(fileno(stdout), 0) == 0 && std::fseek(stdout, 0, SEEK_SET) == 0,
            "cannot empty the printed file");

    std::vector<mesh_object> objects;
    import_step step = place_urdf_robot(options, objects);
    std::string printed = printed_so_far();
    require(printed.empty(), "the import printed while placing a robot:", printed);
    if (!step.done()) {
        require(step.how == import_step::outcome::refused, "the URDF written could not be opened:", step.why);
        require(!step.why.empty() && printable(step.why), "a refusal that is not one printable line:", step.why);
        return 0;
    }
    check_objects(objects);

    if (fitted_before(objects)) return 0;

    std::vector<solid> solids;
    std::vector<fit_note> notes;
    std::vector<std::string> messages;
    if (!make_solids(objects, true, solids, notes, messages)) {
        std::string said;
        for (const std::string& line : messages) said += line + "\n";
        require(!messages.empty() && printable_lines(said), "a fit refused without printable lines:", said);
        require(said.find("cannot share the tables") == std::string::npos,
                "three objects could not share the tables:", said);
        return 0;
    }
    require(solids.size() == 3, "a fit did not make three solids");
    // And each object closed, each of its pieces a solid with volume, by the check the
    // import makes of its own output before it puts it in place.
    std::vector<object_summary> summaries = check_written_model(solids, true, "fuzz_urdf");
    for (std::size_t i = 0; i < summaries.size(); ++i)
        require(summaries[i].closed && every_piece_has_volume(solids[i]),
                "a written object is not a closed solid:", std::to_string(i));
    return 0;
}
