// A face's boundary walk: from the face's edge, each edge gives vertex1 and leads on by
// next1 when the face is the edge's face1, and vertex0 and next0 otherwise, until the
// walk is back at the first edge. All indices count within their object; -1 is none.
// Walked here, not by the viewer's face walk, so that the expected pictures do not share it.
#include "model_faces.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct edge_fields {
    int vertex0, vertex1, next0, next1, face0, face1;
};

struct face_fields {
    int edge, next;
};

int read_int(std::istringstream& in) {
    int value = 0;
    if (!(in >> value)) throw std::runtime_error("model text: a whole number expected");
    return value;
}

template <typename T>
const T& at(const std::vector<T>& table, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        throw std::runtime_error("model text: index " + std::to_string(index) + " out of range");
    return table[static_cast<std::size_t>(index)];
}

polygon walk(int face, const std::vector<face_fields>& faces, const std::vector<edge_fields>& edges,
             const std::vector<vec3>& corners) {
    constexpr std::size_t longest_walk = 100;
    polygon loop;
    int start = at(faces, face).edge;
    int e = start;
    do {
        const edge_fields& record = at(edges, e);
        bool side1 = record.face1 == face;
        loop.push_back(at(corners, side1 ? record.vertex1 : record.vertex0));
        e = side1 ? record.next1 : record.next0;
        if (loop.size() > longest_walk) throw std::runtime_error("model text: a face walk does not close");
    } while (e != start);
    return loop;
}

}  // namespace

std::vector<object_faces> read_model_faces(const std::string& text) {
    std::istringstream in(text);
    std::vector<object_faces> model(static_cast<std::size_t>(read_int(in)));
    for (object_faces& object : model) {
        int first_face = read_int(in);
        std::vector<face_fields> faces(static_cast<std::size_t>(read_int(in)));
        for (face_fields& f : faces) f = {read_int(in), read_int(in)};
        std::vector<edge_fields> edges(static_cast<std::size_t>(read_int(in)));
        for (edge_fields& e : edges)  // a braced list is evaluated left to right
            e = {read_int(in), read_int(in), read_int(in), read_int(in), read_int(in), read_int(in)};
        std::vector<vec3> corners(static_cast<std::size_t>(read_int(in)));
        for (vec3& c : corners)
            if (!(in >> c[0] >> c[1] >> c[2])) throw std::runtime_error("model text: a coordinate expected");
        for (int f = first_face; f != -1; f = at(faces, f).next) {
            if (object.size() > faces.size()) throw std::runtime_error("model text: a face list does not end");
            object.push_back(walk(f, faces, edges, corners));
        }
    }
    return model;
}

std::string read_text_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
