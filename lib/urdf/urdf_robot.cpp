// Reading a URDF: the XML is parsed first on its own, for the parser's message and place
// when it is malformed and to tell a xacro file by its use of xacro, which is expanded
// first (xacro/expand.h) and its expansion read in its place; then urdfdom builds
// the robot, with its messages caught rather than printed, and any error it reports
// refuses the file, even one after which it would carry on without the element it could
// not read.
#include "urdf/urdf_robot.h"

#include <console_bridge/console.h>
#include <tinyxml2.h>
#include <urdf_parser/urdf_parser.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "files/input_files.h"
#include "text/line_format.h"
#include "text/printable_line.h"
#include "xacro/xacro_use.h"
#include "xml/xml_scan.h"

namespace urdf {

using namespace geometry;
using namespace mesh;
using namespace text;

namespace {

// Far more than any robot description needs; a bound on what a wrong file can cost.
constexpr std::size_t max_urdf_bytes = std::size_t{64} << 20;

// How far from its parent link a joint may lie, in the URDF's units: a kilometre in metres.
constexpr double max_joint_offset = 1e6;

bool finite(const urdf::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
vec3 to_vec3(const urdf::Vector3& v) { return {v.x, v.y, v.z}; }

// A pose as a rigid map; false if any of its numbers is not finite or its rotation is none.
bool to_map(const urdf::Pose& pose, affine_map& map) {
    const urdf::Rotation& q = pose.rotation;
    // Normalised by hand: the sum taken x, y, z, w in turn keeps the last bits of earlier
    // imports, where Quaterniond::normalized() would sum in pairs.
    double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!finite(pose.position) || !std::isfinite(norm) || norm == 0) return false;
    double x = q.x / norm, y = q.y / norm, z = q.z / norm, w = q.w / norm;
    map.setIdentity();
    map.linear() = Eigen::Quaterniond(w, x, y, z).toRotationMatrix();
    map.translation() = to_vec3(pose.position);
    return true;
}

// urdfdom's messages, kept instead of printed: the first error is the one that says
// what is wrong; those after it only say what could therefore not be read.
class caught_messages : public console_bridge::OutputHandler {
public:
    caught_messages() { console_bridge::useOutputHandler(this); }
    ~caught_messages() override { console_bridge::restorePreviousOutputHandler(); }
    caught_messages(const caught_messages&) = delete;
    caught_messages& operator=(const caught_messages&) = delete;
    void log(const std::string& text, console_bridge::LogLevel level, const char*, int) override {
        if (level >= console_bridge::CONSOLE_BRIDGE_LOG_ERROR && first_error.empty()) first_error = text;
    }
    std::string first_error;
};

bool to_shape(const urdf::Geometry& g, const urdf::Pose& origin, urdf_shape& s, std::string& why) {
    if (!to_map(origin, s.origin)) {
        why = "its origin holds a number that is not finite";
        return false;
    }
    bool numbers_finite = true;
    switch (g.type) {
    case urdf::Geometry::MESH: {
        const auto& m = static_cast<const urdf::Mesh&>(g);
        s.shape = urdf_shape::kind::mesh;
        s.file = m.filename;
        s.scale = to_vec3(m.scale);
        numbers_finite = finite(m.scale);
        break;
    }
    case urdf::Geometry::BOX: {
        const auto& b = static_cast<const urdf::Box&>(g);
        s.shape = urdf_shape::kind::box;
        s.size = to_vec3(b.dim);
        numbers_finite = finite(b.dim);
        break;
    }
    case urdf::Geometry::CYLINDER: {
        const auto& c = static_cast<const urdf::Cylinder&>(g);
        s.shape = urdf_shape::kind::cylinder;
        s.radius = c.radius;
        s.length = c.length;
        numbers_finite = std::isfinite(c.radius) && std::isfinite(c.length);
        break;
    }
    case urdf::Geometry::SPHERE:
        s.shape = urdf_shape::kind::sphere;
        s.radius = static_cast<const urdf::Sphere&>(g).radius;
        numbers_finite = std::isfinite(s.radius);
        break;
    }
    if (!numbers_finite) why = "its size holds a number that is not finite";
    return numbers_finite;
}

template <typename element>
bool to_shapes(const std::vector<std::shared_ptr<element>>& from, const std::string& link, const char* what,
               std::vector<urdf_shape>& to, std::string& why) {
    for (const auto& e : from) {
        if (!e || !e->geometry) continue;
        urdf_shape s;
        if (!to_shape(*e->geometry, e->origin, s, why)) {
            why = "link " + printable_line(link, 80) + ": a " + what + " shape: " + why;
            return false;
        }
        to.push_back(s);
    }
    return true;
}

urdf_joint::kind kind_of(const urdf::Joint& j) {
    switch (j.type) {
    case urdf::Joint::REVOLUTE:
        return urdf_joint::kind::revolute;
    case urdf::Joint::CONTINUOUS:
        return urdf_joint::kind::continuous;
    case urdf::Joint::PRISMATIC:
        return urdf_joint::kind::prismatic;
    case urdf::Joint::FLOATING:
        return urdf_joint::kind::floating;
    case urdf::Joint::PLANAR:
        return urdf_joint::kind::planar;
    default:
        return urdf_joint::kind::fixed;
    }
}

bool to_joint(const urdf::Joint& j, urdf_joint& joint, std::string& why) {
    joint.name = j.name;
    joint.type = kind_of(j);
    if (!to_map(j.parent_to_joint_origin_transform, joint.origin) || !finite(j.axis)) {
        why = "joint " + printable_line(j.name, 80) + ": its origin or axis holds a number that is not finite";
        return false;
    }
    // An origin past any robot's reach makes the arm's geometry meaningless long before
    // it overflows: it would be taken for a joint on another's axis, or at no distance.
    const urdf::Vector3& at = j.parent_to_joint_origin_transform.position;
    if (std::max({std::abs(at.x), std::abs(at.y), std::abs(at.z)}) > max_joint_offset) {
        why = "joint " + printable_line(j.name, 80) + ": " +
              text::formatted("its origin (%g %g %g) lies over %g of the URDF's units from its parent link", at.x, at.y,
                              at.z, max_joint_offset) +
              ", past any robot";
        return false;
    }
    // The axis keeps its direction, measured in its largest component, so that one written
    // very long or very short neither overflows nor vanishes when it is made unit.
    joint.axis = to_vec3(j.axis);
    double largest = std::max({std::abs(joint.axis[0]), std::abs(joint.axis[1]), std::abs(joint.axis[2])});
    if (largest > 0)
        for (double& x : joint.axis) x /= largest;
    if (j.limits && (joint.type == urdf_joint::kind::revolute || joint.type == urdf_joint::kind::prismatic)) {
        joint.limited = std::isfinite(j.limits->lower) && std::isfinite(j.limits->upper);
        joint.lower = j.limits->lower;
        joint.upper = j.limits->upper;
    }
    if (j.mimic) joint.mimics = j.mimic->joint_name;
    return true;
}

// urdfdom takes a link with two parents, a joint whose child is its own parent, or a loop
// of joints, and builds a graph that is no tree: a walk down it would copy links for ever.
// Each is refused here, naming a link, before anything is copied. With one parent a link
// at most, a link that the root does not reach lies on a loop.
bool is_tree(const urdf::ModelInterface& model, std::string& why) {
    std::unordered_map<std::string, const urdf::Joint*> parent_of;  // a link's joint from its parent
    for (const auto& named : model.joints_) {
        const urdf::Joint& j = *named.second;
        if (j.child_link_name == j.parent_link_name) {
            why = "joint " + printable_line(j.name, 80) + ": its child link " + printable_line(j.child_link_name, 80) +
                  " is its own parent";
            return false;
        }
        auto [at, first] = parent_of.emplace(j.child_link_name, &j);
        if (!first) {
            why = "link " + printable_line(j.child_link_name, 80) + " has two parents, through the joints " +
                  printable_line(at->second->name, 80) + " and " + printable_line(j.name, 80) +
                  ": a robot's links must form a tree";
            return false;
        }
    }
    std::unordered_set<const urdf::Link*> reached{model.getRoot().get()};
    std::vector<const urdf::Link*> pending{model.getRoot().get()};
    while (!pending.empty()) {
        const urdf::Link* link = pending.back();
        pending.pop_back();
        for (const auto& j : link->child_joints) {
            urdf::LinkConstSharedPtr child = model.getLink(j->child_link_name);
            if (child && reached.insert(child.get()).second) pending.push_back(child.get());
        }
    }
    for (const auto& named : model.links_)
        if (reached.count(named.second.get()) == 0 && parent_of.count(named.first) > 0) {
            why = "link " + printable_line(named.first, 80) +
                  " lies on a loop of joints, out of reach of the root link " +
                  printable_line(model.getRoot()->name, 80) + ": a robot's links must form a tree";
            return false;
        }
    return true;
}

// Copies the tree depth first, parents before children, without recursion: a chain of
// links may be as long as the file allows.
bool copy_tree(const urdf::ModelInterface& model, urdf_robot& robot, std::string& why) {
    struct pending {
        const urdf::Link* link;
        const urdf::Joint* joint;  // the joint from its parent; null for the root
        int parent;                // the parent's index in robot.links
    };
    std::vector<pending> stack{{model.getRoot().get(), nullptr, -1}};
    while (!stack.empty()) {
        pending p = stack.back();
        stack.pop_back();
        int index = static_cast<int>(robot.links.size());
        urdf_link l;
        l.name = p.link->name;
        if (p.joint != nullptr) {
            urdf_joint joint;
            if (!to_joint(*p.joint, joint, why)) return false;
            joint.parent_link = p.parent;
            joint.child_link = index;
            l.parent_joint = static_cast<int>(robot.joints.size());
            robot.links[static_cast<std::size_t>(p.parent)].child_joints.push_back(l.parent_joint);
            robot.joints.push_back(joint);
        }
        if (!to_shapes(p.link->visual_array, l.name, "visual", l.visuals, why) ||
            !to_shapes(p.link->collision_array, l.name, "collision", l.collisions, why))
            return false;
        robot.links.push_back(l);
        for (auto j = p.link->child_joints.rbegin(); j != p.link->child_joints.rend(); ++j) {
            urdf::LinkConstSharedPtr child = model.getLink((*j)->child_link_name);
            if (!child) {
                why = "joint " + printable_line((*j)->name, 80) + ": its child link is missing";
                return false;
            }
            stack.push_back({child.get(), j->get(), index});
        }
    }
    return true;
}

}  // namespace

urdf_read read_urdf(const std::string& path, const xacro::expansion_options& xacro_options, urdf_robot& robot,
                    std::string& why, std::vector<std::string>& files_read) {
    std::string text;
    switch (files::read_text(path, max_urdf_bytes, text, why)) {
    case files::text_read::read:
        break;
    case files::text_read::cannot_open:
        return urdf_read::cannot_open;
    case files::text_read::refused:
        return urdf_read::refused;
    case files::text_read::too_large:
        why = "the file is over 64 MiB, too large for a robot description";
        return urdf_read::refused;
    }

    if (xml::utf16(text)) {
        why =
            "it is written in UTF-16, and robot descriptions are read as UTF-8: convert it first "
            "(iconv -f UTF-16 -t UTF-8 FILE > robot.urdf)";
        return urdf_read::refused;
    }
    if (xml::declares_internal_subset(text)) {
        why =
            "its DOCTYPE declares entities or elements of its own, which no robot description needs and this "
            "import does not expand";
        return urdf_read::refused;
    }
    tinyxml2::XMLDocument document;
    if (!xml::parse(text, document, why)) return urdf_read::refused;
    if (std::string use; xacro::find_xacro_use(document.RootElement(), use)) {
        xacro::expansion expanded = xacro::expand_file(path, xacro_options);
        files_read.insert(files_read.end(), expanded.files_read.begin(), expanded.files_read.end());
        if (!expanded.done) {
            why = "xacro: " + expanded.why;
            return expanded.cannot_open ? urdf_read::cannot_open : urdf_read::refused;
        }
        text = std::move(expanded.text);
        document.Clear();
        if (!xml::parse(text, document, why)) {
            why = "its xacro expansion: " + why;
            return urdf_read::refused;
        }
    }

    urdf::ModelInterfaceSharedPtr model;
    std::string failure;
    {
        caught_messages messages;
        try {
            model = urdf::parseURDF(text);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure.empty()) failure = messages.first_error;
    }
    bool copied = false;
    if (!model || !failure.empty() || !model->getRoot()) {
        why = printable_line(failure.empty() ? "urdfdom cannot read it" : failure);
    } else {
        robot = urdf_robot{};
        robot.name = model->getName();
        copied = is_tree(*model, why) && copy_tree(*model, robot, why);
    }
    // urdfdom's links own their children: dropping a long chain whole would recurse link
    // by link, and a loop would never be let go of, so the links are let go of one at a
    // time, whether or not the robot was read.
    if (model)
        for (auto& named : model->links_) {
            named.second->child_links.clear();
            named.second->child_joints.clear();
        }
    return copied ? urdf_read::read : urdf_read::refused;
}

}  // namespace urdf
