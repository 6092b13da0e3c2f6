// Writing an import's model file, and its report.
#include "model_writing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/framing_warnings.h"
#include "fit/table_counts.h"
#include "model/robot_store.h"
#include "modelfile/model_output.h"
#include "modelfile/solid_writer.h"
#include "tool_common.h"

namespace quorvane_model {

using namespace geometry;
using namespace check;
using namespace modelfile;

namespace {

void print_framing(const std::vector<solid>& solids, const framing_hint& hint) {
    std::vector<std::vector<vec3>> corners;
    std::vector<std::vector<loop>> loops;
    for (const solid& s : solids) {
        corners.emplace_back();
        for (const auto& c : s.corners) corners.back().push_back(to_vec3(c));
        loops.push_back(s.loops);
    }
    for (const std::string& line : framing_warnings(corners, loops, hint)) std::printf("%s\n", line.c_str());
}

}  // namespace

int write_model_from(std::vector<mesh_object> meshes, bool fit, const std::string& out_path, const framing_hint& hint,
                     const std::function<void()>& before_report) {
    if (fit)
        for (mesh_object& m : meshes) reduce_for_fitting(m);  // here, where the objects are ours to change
    std::vector<solid> solids;
    std::vector<fit_note> notes;
    std::vector<std::string> messages;
    bool made = make_solids(meshes, fit, solids, notes, messages);
    for (const std::string& line : messages) std::printf("%s\n", line.c_str());
    if (!made) return status_refused;
    auto write = [&solids](std::FILE* fp, std::string& why) {
        write_solids(fp, solids);
        if (std::fflush(fp) == 0 && std::ferror(fp) == 0) return true;
        why = std::strerror(errno);
        return false;
    };
    table_counts total;
    auto check_and_report = [&](const std::string& temporary) {
        if (std::string fault = written_model_fault(temporary, fit, solids); !fault.empty()) {
            tool_failure("internal fault: %s", fault.c_str());
            return false;
        }
        if (before_report) before_report();
        for (std::size_t i = 0; i < solids.size(); ++i) {
            std::vector<vec3> corners;
            for (const auto& c : solids[i].corners) corners.push_back(to_vec3(c));
            table_counts c = counts_of(corners.size(), solids[i].loops);
            total += c;
            box3 b = box_of(corners);
            std::printf("object %zu (%s): %zu faces, %zu edges, %zu vertices, %s; box %s to %s\n", i,
                        meshes[i].name.c_str(), c.faces, c.edges, c.vertices, notes[i].summary.c_str(),
                        point_text(b.low).c_str(), point_text(b.high).c_str());
            if (!notes[i].against_hull.empty())
                std::printf("object %zu (%s): %s\n", i, meshes[i].name.c_str(), notes[i].against_hull.c_str());
        }
        print_framing(solids, hint);
        return true;
    };
    if (int status = write_output(out_path, write, check_and_report); status != status_ok) return status;
    std::printf("%s: %zu object%s, %zu of %d faces, %zu of %d edges, %zu of %d vertices\n", out_path.c_str(),
                solids.size(), solids.size() == 1 ? "" : "s", total.faces, MAX_FACE, total.edges, MAX_EDGE,
                total.vertices, MAX_VERTEX);
    return status_ok;
}

}  // namespace quorvane_model
