// Real arms that nobody here wrote, as robotics tools ship them: the KUKA KR5 and the
// Barrett WAM of Debian's dart-doc, the UR10, Panda, ABB IRB 120 and PUMA 560 of the
// shared robots folder (ROBOTS_DIR), and the vendor descriptions in xacro of its xacro/
// folder, as its manifest lists them, each with what its import must show. The corpus
// tests and the docs' gallery both take them from here.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

struct real_robot {
    std::string name;                             // short, for file and test names
    std::string title;                            // as the docs name it
    std::string urdf;                             // path: a URDF, or a description in xacro
    std::string arguments;                        // xacro's NAME:=VALUE arguments, if any
    std::string reference;                        // the URDF the reference renderer reads: urdf, or its expansion
    std::string package_option;                   // the --package-path option the import is given, if any
    std::map<std::string, std::string> packages;  // the same packages by name, for the reference renderer
    std::array<std::string, 3> joints;            // the base, joint 1 and joint 2 the import must choose
    std::vector<std::string> lines;               // more lines its report must hold
    std::array<int, 3> pose;                      // a pose that shows it well
    std::string source;                           // where it comes from, and its licence
};

// The robots, those of robots_dir only if that folder holds them.
std::vector<real_robot> real_robots(const std::string& robots_dir);

// "the viewer's base, joint 1 and joint 2 are its joints A, B and C": the three names, or
// none if the report has no such line.
std::vector<std::string> chosen_joints(const std::string& report);

// A vendor description in xacro as the shared robots folder's xacro/manifest lists it.
struct vendor_xacro {
    std::string name;                   // short, as the manifest names it
    std::string repository;             // the folder of the vendor's repository, as published
    std::string xacro;                  // the description's top file
    std::string arguments;              // xacro's NAME:=VALUE arguments, if any
    std::string expanded;               // xacro's own expansion of it, in expanded/
    std::array<std::string, 3> joints;  // the base, joint 1 and joint 2 the import must choose
};

// The manifest's descriptions, each line whole (the files themselves are not looked for).
std::vector<vendor_xacro> vendor_xacros(const std::string& xacro_folder);
