// The reference renderer's reading, kinematics, mapping and drawing.
#include "reference_render.h"

#include <assimp/config.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <GL/gl.h>
#include <urdf_parser/urdf_parser.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "model/robot_store.h"
#include "render/camera.h"
#include "render/lighting.h"
#include "render/scene.h"

using namespace geometry;

namespace {

namespace fs = std::filesystem;

constexpr double upper_arm_units = 40;
constexpr float specular[] = {0.2F, 0.2F, 0.2F, 1.0F};
constexpr float colors[3][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};

mat4 pose_matrix(const urdf::Pose& p) {
    double x, y, z, w;
    p.rotation.getQuaternion(x, y, z, w);
    mat4 m = identity();
    m.m = {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), p.position.x},
            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), p.position.y},
            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), p.position.z},
            {0, 0, 0, 1}}};
    return m;
}

std::string resolve(const std::string& name, const std::string& urdf_folder,
                    const std::map<std::string, std::string>& packages) {
    const std::string package = "package://", file = "file://";
    if (name.rfind(package, 0) == 0) {
        std::string rest = name.substr(package.size());
        auto found = packages.find(rest.substr(0, rest.find('/')));
        return found == packages.end() ? "" : (fs::path(found->second) / rest.substr(rest.find('/') + 1)).string();
    }
    if (name.rfind(file, 0) == 0) return name.substr(file.size());
    return name[0] == '/' ? name : (fs::path(urdf_folder) / name).string();
}

void add_box(const vec3& size, const mat4& at, std::vector<reference_robot::triangle>& out) {
    static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::array<vec3, 8> c;
    for (int k = 0; k < 8; ++k)
        c[static_cast<std::size_t>(k)] = transform_point(
            at, {(k & 1 ? 0.5 : -0.5) * size[0], (k & 2 ? 0.5 : -0.5) * size[1], (k & 4 ? 0.5 : -0.5) * size[2]});
    for (const auto& f : faces)
        out.push_back({{c[static_cast<std::size_t>(f[0])], c[static_cast<std::size_t>(f[1])],
                        c[static_cast<std::size_t>(f[2])]}});
}

bool add_mesh(const std::string& path, const vec3& scale, const mat4& at, std::vector<reference_robot::triangle>& out,
              std::string& why) {
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        why = path + ": " + importer.GetErrorString();
        return false;
    }
    std::function<void(const aiNode*, const mat4&)> walk = [&](const aiNode* node, const mat4& parent) {
        const aiMatrix4x4& t = node->mTransformation;
        mat4 local = identity();
        local.m = {
            {{t.a1, t.a2, t.a3, t.a4}, {t.b1, t.b2, t.b3, t.b4}, {t.c1, t.c2, t.c3, t.c4}, {t.d1, t.d2, t.d3, t.d4}}};
        mat4 here = parent * local;
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[k]];
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                if (mesh->mFaces[f].mNumIndices != 3) continue;
                reference_robot::triangle tri;
                for (std::size_t v = 0; v < 3; ++v) {
                    const aiVector3D& p = mesh->mVertices[mesh->mFaces[f].mIndices[v]];
                    vec3 q = transform_point(here, {p.x, p.y, p.z});
                    tri.corners[v] = transform_point(at, {q[0] * scale[0], q[1] * scale[1], q[2] * scale[2]});
                }
                out.push_back(tri);
            }
        }
        for (unsigned c = 0; c < node->mNumChildren; ++c) walk(node->mChildren[c], here);
    };
    walk(scene->mRootNode, identity());
    return true;
}

// Each link's frame in the root frame, with the given joint angles (radians) by link.
std::vector<mat4> link_frames(const reference_robot& r, const std::vector<double>& angles) {
    std::vector<mat4> frames(r.links.size(), identity());
    for (std::size_t l = 1; l < r.links.size(); ++l) {
        const reference_robot::link& k = r.links[l];
        mat4 motion = k.turns ? rotation(angles[l] * 180 / pi, k.axis) : identity();
        frames[l] = frames[static_cast<std::size_t>(k.parent)] * k.origin * motion;
    }
    return frames;
}

}  // namespace

bool load_reference(const std::string& urdf, const std::map<std::string, std::string>& packages,
                    const std::array<std::string, 3>& joints, reference_robot& r, std::string& why) {
    urdf::ModelInterfaceSharedPtr model = urdf::parseURDFFile(urdf);
    if (!model) {
        why = urdf + ": urdfdom cannot read it";
        return false;
    }
    std::string folder = fs::path(urdf).parent_path().string();
    r = reference_robot{};
    r.joint_links = {-1, -1, -1};
    std::function<bool(const urdf::Link&, int, const urdf::Joint*)> add = [&](const urdf::Link& l, int parent,
                                                                              const urdf::Joint* j) {
        reference_robot::link k;
        k.name = l.name;
        k.parent = parent;
        int index = static_cast<int>(r.links.size());
        if (j != nullptr) {
            k.origin = pose_matrix(j->parent_to_joint_origin_transform);
            k.axis = {j->axis.x, j->axis.y, j->axis.z};
            k.turns = j->type == urdf::Joint::REVOLUTE || j->type == urdf::Joint::CONTINUOUS;
            for (std::size_t n = 0; n < 3; ++n)
                if (j->name == joints[n]) r.joint_links[n] = index;
        }
        for (const auto& v : l.visual_array) {
            if (!v || !v->geometry) continue;
            mat4 at = pose_matrix(v->origin);
            if (v->geometry->type == urdf::Geometry::MESH) {
                const auto& m = static_cast<const urdf::Mesh&>(*v->geometry);
                std::string path = resolve(m.filename, folder, packages);
                if (path.empty() || !add_mesh(path, {m.scale.x, m.scale.y, m.scale.z}, at, k.triangles, why)) {
                    if (why.empty()) why = m.filename + ": no package for it";
                    return false;
                }
            } else if (v->geometry->type == urdf::Geometry::BOX) {
                const auto& b = static_cast<const urdf::Box&>(*v->geometry);
                add_box({b.dim.x, b.dim.y, b.dim.z}, at, k.triangles);
            }
        }
        r.links.push_back(k);
        for (const auto& child : l.child_joints) {
            urdf::LinkConstSharedPtr c = model->getLink(child->child_link_name);
            if (c && !add(*c, index, child.get())) return false;
        }
        return true;
    };
    if (!add(*model->getRoot(), -1, nullptr)) return false;
    for (int l : r.joint_links)
        if (l < 0) {
            why = "a joint named for the arm is not in the robot";
            return false;
        }

    // Objects: what joint 2 moves is link 2, what joint 1 moves otherwise link 1.
    for (std::size_t l = 1; l < r.links.size(); ++l) {
        const int parent_object = r.links[static_cast<std::size_t>(r.links[l].parent)].object;
        r.links[l].object = static_cast<int>(l) == r.joint_links[2]   ? 2
                            : static_cast<int>(l) == r.joint_links[1] ? 1
                                                                      : parent_object;
    }

    // The mapping, from the joints' axes and origins with every joint at 0.
    std::vector<mat4> rest = link_frames(r, std::vector<double>(r.links.size(), 0));
    std::array<vec3, 3> point{}, axis{};
    for (std::size_t n = 0; n < 3; ++n) {
        const mat4& f = rest[static_cast<std::size_t>(r.joint_links[n])];
        point[n] = transform_point(f, {0, 0, 0});
        axis[n] = unit(transform_direction(f, r.links[static_cast<std::size_t>(r.joint_links[n])].axis));
    }
    vec3 reach = point[2] - point[1];
    vec3 arm = reach - reach.dot(axis[1]) * axis[1];
    double a = axis[0].dot(arm), b = axis[0].dot(axis[1].cross(arm));
    double t = std::atan2(-a, b), other = t > 0 ? t - pi : t + pi;
    if (std::fabs(std::fabs(t) - std::fabs(other)) <= 1e-9)
        t = std::fmax(t, other);
    else if (std::fabs(other) < std::fabs(t))
        t = other;
    r.shown_angle = t;
    vec3 z = axis[0][2] >= 0 ? axis[0] : vec3(-axis[0]);
    vec3 shown = std::cos(t) * arm + std::sin(t) * axis[1].cross(arm);
    vec3 x = unit(shown - shown.dot(z) * z), y = z.cross(x);
    vec3 w = point[1] - point[0];
    double c = axis[0].dot(axis[1]);
    vec3 origin = point[1] + ((c * axis[0].dot(w) - axis[1].dot(w)) / (1 - c * c)) * axis[1];
    double scale = upper_arm_units / arm.norm();
    r.to_model = identity();
    for (std::size_t k = 0; k < 3; ++k) {
        const vec3& row = k == 0 ? x : k == 1 ? y : z;
        for (std::size_t i = 0; i < 3; ++i) r.to_model.m[k][i] = scale * row.data()[i];
        r.to_model.m[k][3] = -scale * row.dot(origin);
    }
    // The viewer turns its base about +z and its joints about -y.
    r.sign = {axis[0][2] >= 0 ? 1.0 : -1.0, axis[1].dot(y) < 0 ? 1.0 : -1.0, axis[2].dot(y) < 0 ? 1.0 : -1.0};
    return true;
}

std::vector<unsigned char> render_reference(const reference_robot& r, const std::array<int, 3>& pose, int width,
                                            int height) {
    std::vector<double> angles(r.links.size(), 0);
    for (std::size_t n = 0; n < 3; ++n)
        angles[static_cast<std::size_t>(r.joint_links[n])] =
            r.sign[n] * pose[n] * pi / 180 + (n == 1 ? r.shown_angle : 0);
    std::vector<mat4> frames = link_frames(r, angles);

    init_lighting();
    reshape(width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0F);
    const vec3 eye_point{eye[0], eye[1], eye[2]};
    for (std::size_t l = 0; l < r.links.size(); ++l) {
        const reference_robot::link& k = r.links[l];
        glMaterialfv(GL_FRONT, GL_DIFFUSE, colors[k.object]);
        mat4 to_world = r.to_model * frames[l];
        glBegin(GL_TRIANGLES);
        for (const auto& tri : k.triangles) {
            std::array<vec3, 3> p;
            for (std::size_t v = 0; v < 3; ++v) p[v] = transform_point(to_world, tri.corners[v]);
            vec3 n = (p[1] - p[0]).cross(p[2] - p[0]);
            if (!(n.norm() > 0)) continue;
            n = unit(n);
            if (n.dot(eye_point - p[0]) < 0) n = -n;  // lit from whichever side is seen
            glNormal3d(n[0], n[1], n[2]);
            for (const vec3& q : p) glVertex3d(q[0], q[1], q[2]);
        }
        glEnd();
    }
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<unsigned char> render_viewer(const std::array<int, 3>& pose, int width, int height) {
    init_lighting();
    reshape(width, height);
    base_angle = pose[0];
    joint1_angle = pose[1];
    joint2_angle = pose[2];
    display();
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::array<double, 3> object_overlap(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // A pixel shows the object of its strongest channel (red, blue, green); black is none.
    auto object_at = [](const std::vector<unsigned char>& p, std::size_t i) {
        int red = p[i], green = p[i + 1], blue = p[i + 2];
        if (std::max({red, green, blue}) < 16) return -1;
        return red >= green && red >= blue ? 0 : blue >= green ? 1 : 2;
    };
    std::array<double, 3> both{}, either{};
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        int x = object_at(a, i), y = object_at(b, i);
        for (int o = 0; o < 3; ++o) {
            both[static_cast<std::size_t>(o)] += x == o && y == o;
            either[static_cast<std::size_t>(o)] += x == o || y == o;
        }
    }
    std::array<double, 3> overlap{};
    for (std::size_t o = 0; o < 3; ++o) overlap[o] = either[o] > 0 ? both[o] / either[o] : 1;
    return overlap;
}

bool visual_mesh_files(const std::string& urdf, const std::map<std::string, std::string>& packages,
                       std::vector<std::string>& files, std::string& why) {
    urdf::ModelInterfaceSharedPtr model = urdf::parseURDFFile(urdf);
    if (!model) {
        why = urdf + ": urdfdom cannot read it";
        return false;
    }
    std::string folder = fs::path(urdf).parent_path().string();
    files.clear();
    for (const auto& named : model->links_)
        for (const auto& v : named.second->visual_array) {
            if (!v || !v->geometry || v->geometry->type != urdf::Geometry::MESH) continue;
            const auto& m = static_cast<const urdf::Mesh&>(*v->geometry);
            std::string path = resolve(m.filename, folder, packages);
            if (path.empty()) {
                why = m.filename + ": no package for it";
                return false;
            }
            files.push_back(path);
        }
    return true;
}
