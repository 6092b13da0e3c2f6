// An arm's objects fitted as import --fit fits them, the model written, read back by the
// viewer's reader and surveyed as `check --strict` does: every way that can go wrong, as
// lines to print.
#pragma once

#include <string>
#include <vector>

#include "mesh/mesh_placement.h"

// None for an arm that fits into a model the viewer loads and the checker finds clean.
std::vector<std::string> fit_problems(const std::vector<mesh::mesh_object>& objects);

struct random_arm_block;
// The same for each arm of a block of random arms, each problem headed "arm N: ".
std::vector<std::string> block_fit_problems(const random_arm_block& block);
