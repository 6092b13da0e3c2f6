// PLY headers are text: "element NAME COUNT" lines, each followed by the properties of
// one such element, and "end_header". A binary PLY element takes at least the bytes of
// its scalar properties and of its lists' counts (a list may be empty); an ASCII one at
// least two characters a value. A binary STL file is 84 bytes of header and count, then
// 50 bytes a triangle.
#include "mesh/mesh_header_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace mesh {

namespace {

// PLY headers are short; one longer than this is not checked.
constexpr std::size_t max_header_bytes = 64 * 1024;
constexpr std::uint64_t stl_header_bytes = 84;
constexpr std::uint64_t stl_triangle_bytes = 50;
// Assimp takes an STL file that starts with "solid" for ASCII if this much of it is.
constexpr std::size_t stl_ascii_probe = 500;

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Bytes of a PLY scalar type; 0 if the type is unknown.
std::uint64_t type_bytes(const std::string& type) {
    static const std::pair<const char*, std::uint64_t> types[] = {
        {"char", 1},   {"int8", 1},    {"uchar", 1},  {"uint8", 1},  {"short", 2}, {"int16", 2},
        {"ushort", 2}, {"uint16", 2},  {"int", 4},    {"int32", 4},  {"uint", 4},  {"uint32", 4},
        {"float", 4},  {"float32", 4}, {"double", 8}, {"float64", 8}};
    for (const auto& [name, bytes] : types)
        if (type == name) return bytes;
    return 0;
}

std::string bytes_text(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string head_of(const std::string& path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string text(bytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(bytes));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

struct ply_element {
    std::string name;
    std::uint64_t count = 0;
    std::uint64_t least_bytes = 0;  // binary: of one element
    std::uint64_t values = 0;       // ASCII: the fewest values one element writes
};

bool check_ply(const std::string& head, std::uint64_t size, std::string& why) {
    std::size_t end = head.find("end_header");
    if (end == std::string::npos) {
        if (size > head.size()) return true;  // a header too long to look at: not checked
        why = "the PLY header never ends (no end_header line): the file is cut short or is not PLY";
        return false;
    }
    std::size_t body = head.find('\n', end);
    body = body == std::string::npos ? head.size() : body + 1;
    std::istringstream lines(head.substr(0, end));
    std::string line, format;
    std::vector<ply_element> elements;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "format") {
            words >> format;
        } else if (keyword == "element") {
            ply_element e;
            if (!(words >> e.name >> e.count)) return true;  // not understood: not checked
            elements.push_back(e);
        } else if (keyword == "property") {
            if (elements.empty()) return true;
            std::string type;
            words >> type;
            if (type == "list") words >> type;  // the list's count type; its items may be none
            std::uint64_t bytes = type_bytes(type);
            if (bytes == 0) return true;
            elements.back().least_bytes += bytes;
            elements.back().values += 1;
        }
    }
    bool ascii = format == "ascii";
    if (!ascii && format != "binary_little_endian" && format != "binary_big_endian") return true;
    std::uint64_t least = 0;
    std::string promised;
    for (const ply_element& e : elements) {
        // ASCII: a value and a space or line break each, but the file's last value may end it.
        std::uint64_t each = ascii ? 2 * e.values : e.least_bytes;
        least = saturating_add(least, saturating_multiply(e.count, each));
        promised += (promised.empty() ? "" : ", ") + std::to_string(e.count) + " " + e.name;
    }
    if (ascii && least > 0) --least;
    std::uint64_t held = size - std::min<std::uint64_t>(size, body);
    if (held >= least) return true;
    why = "the PLY header promises " + promised + " elements, at least " + bytes_text(least) +
          " after the header, but the file holds only " + bytes_text(held) + " there: it is at least " +
          bytes_text(least - held) + " short";
    return false;
}

bool check_stl(const std::string& head, std::uint64_t size, std::string& why) {
    std::size_t start = 0;
    while (start < head.size() && std::isspace(static_cast<unsigned char>(head[start]))) ++start;
    bool text =
        head.compare(start, 5, "solid") == 0 &&
        std::all_of(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(head.size(), stl_ascii_probe)),
                    [](char c) { return static_cast<unsigned char>(c) < 128; });
    if (text) return true;  // ASCII STL says nothing of its size
    if (size < stl_header_bytes) {
        why = "a binary STL file starts with 84 bytes of header and triangle count, but this one holds only " +
              bytes_text(size);
        return false;
    }
    std::uint64_t triangles = 0;  // little-endian, as the format writes it
    for (std::size_t k = 4; k-- > 0;) triangles = triangles << 8 | static_cast<unsigned char>(head[80 + k]);
    std::uint64_t promised = stl_header_bytes + triangles * stl_triangle_bytes;
    if (size >= promised) return true;
    why = "the binary STL header promises " + std::to_string(triangles) + " triangles, " + bytes_text(promised) +
          ", but the file holds only " + bytes_text(size) + ": it is " + bytes_text(promised - size) + " short";
    return false;
}

bool named_stl(const std::string& path) {
    std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "stl";
}

}  // namespace

bool header_promise_kept(const std::string& path, std::uint64_t size, std::string& why) {
    std::string head = head_of(path, max_header_bytes);
    if (head.compare(0, 4, "ply\n") == 0 || head.compare(0, 5, "ply\r\n") == 0) return check_ply(head, size, why);
    if (named_stl(path)) return check_stl(head, size, why);
    return true;
}

}  // namespace mesh
