// What a PLY or STL file's header promises, against the file's size. A file cut short
// can keep Assimp busy until the reader's deadline (an ASCII PLY whose header never ends
// does); its header says at once that it cannot hold what it should, so it is refused
// before Assimp sees it. Other formats, and files whose header says nothing certain,
// pass unchecked: the reader's limits still hold for them.
#pragma once

#include <cstdint>
#include <string>

namespace mesh {

// False, with why naming the shortfall, if the file at path (of size bytes) is a PLY or
// an STL file too short for what its header promises.
bool header_promise_kept(const std::string& path, std::uint64_t size, std::string& why);

}  // namespace mesh
