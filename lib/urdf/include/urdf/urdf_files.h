// Where the mesh files a URDF names are: a plain name is relative to the URDF's folder,
// file:// names an absolute (or, without a leading slash, relative) path, and
// package://NAME/REST is REST inside package NAME, looked for in the --package-path
// folders and then in those of ROS_PACKAGE_PATH.
//
// In each such folder, the folder itself and then the folders below it, nearest first
// and by name, are searched. A folder holding a package.xml is the package that file
// names, and is not searched further; any other folder is the package of its own name.
// Hidden folders are skipped. A folder given as ".", ".." or any relative path is the
// folder of that name: "." in a package's own folder is that package.
// A package may also be named outright (--package-path NAME=DIR), for a URDF that names
// its package otherwise than its folder is named. Last of all, the folder that holds the
// URDF's own package (the nearest folder above it with a package.xml) is searched: where
// a repository or a workspace keeps its packages side by side.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace urdf {

class mesh_files {
public:
    // package_folders: the --package-path folders, in order; ROS_PACKAGE_PATH follows them.
    // named: packages given by name, looked at first.
    mesh_files(const std::string& urdf_path, std::vector<std::string> package_folders,
               std::map<std::string, std::string> named = {});

    // The path of the file name, as the URDF writes it. False, with why, for a package
    // that is not found or a kind of address that names no local file.
    bool resolve(const std::string& name, std::string& path, std::string& why);
    // The folder of package NAME, as package://NAME/ finds it; false with why.
    bool package_folder(const std::string& package, std::string& folder, std::string& why);

    // Every package.xml read so far while looking for packages.
    const std::vector<std::string>& manifests_read() const { return manifests_; }

private:
    std::string urdf_folder_;
    std::vector<std::string> roots_;
    std::string own_workspace_;                    // the folder holding the URDF's own package, or ""
    std::map<std::string, std::string> packages_;  // found so far, by name
    std::vector<std::string> manifests_;
};

}  // namespace urdf
