// The baseline for importing a mesh: Assimp reading the file, with the post-processing the
// import asks of it (checking the data it builds, triangles only), and nothing else.
//   assimp_read_only MESH
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(argv[1], aiProcess_ValidateDataStructure | aiProcess_Triangulate);
    if (scene == nullptr) {
        std::fprintf(stderr, "assimp_read_only: %s\n", importer.GetErrorString());
        return 1;
    }
    return 0;
}
