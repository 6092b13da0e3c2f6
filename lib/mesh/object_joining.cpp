// Joining each file's parts into one object.
#include "mesh/object_joining.h"

#include "model/robot_store.h"

namespace mesh {

// Sums the parts of every file; an empty list gives 0.
std::size_t part_count(const std::vector<file_objects>& files) {
    std::size_t count = 0;
    for (const file_objects& file : files) count += file.parts.size();
    return count;
}

bool more_parts_than_objects(const std::vector<file_objects>& files) {
    // True when the parts, taken one object each, would not fit the store's MAX_OBJECT slots: 11
    // parts over 10 slots, for example.
    return part_count(files) > static_cast<std::size_t>(MAX_OBJECT);
}

mesh_object joined_parts(const file_objects& file) {
    mesh_object whole;
    whole.name = file.name;
    for (const mesh_object& o : file.parts) {
        // Each part's triangle indices are shifted by the corners already gathered: after a
        // 4-corner part, a triangle {0, 1, 2} of the next part becomes {4, 5, 6}.
        int first = static_cast<int>(whole.corners.size());
        whole.corners.insert(whole.corners.end(), o.corners.begin(), o.corners.end());
        for (const auto& t : o.triangles) whole.triangles.push_back({t[0] + first, t[1] + first, t[2] + first});
        whole.reduced = whole.reduced || o.reduced;
        whole.source_triangles += o.source_triangles;
        end_group(whole);
    }
    return whole;
}

std::vector<mesh_object> objects_of_files(const std::vector<file_objects>& files, bool join_each_file) {
    std::vector<mesh_object> objects;
    for (const file_objects& file : files) {
        // Unjoined, every part stays its own object; joined, each file gives one object, and a
        // file without parts gives none.
        if (!join_each_file)
            objects.insert(objects.end(), file.parts.begin(), file.parts.end());
        else if (!file.parts.empty())
            objects.push_back(joined_parts(file));
    }
    return objects;
}

}  // namespace mesh
