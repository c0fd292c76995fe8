#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assets/BallScenes.h"
#include "assets/Picture.h"

// The whole generated data tree of pictures, objects and scenes, first computed in memory and
// then written under one output folder.
namespace assets {

// Part three's bull ("part2/bumpbull.lwo"): its length along z, and how far its bounding box's
// centre lies below the origin and how far out along x, in object units (the part scales all
// three by 8.2).
constexpr float kBumpBullLength = 3.4f;
constexpr float kBumpBullDrop = 2.1f;
constexpr float kBumpBullRun = 5.8f;

struct SceneText {
    std::string path;
    std::string text;
};

struct DataTree {
    std::vector<NamedPicture> pictures;  // .pcx or .jpg, by the path's extension
    std::vector<NamedMesh> meshes;       // .lwo
    std::vector<SceneText> scenes;       // .lws
};

DataTree buildDataTree();

// The bytes of a picture in the format its path names (PCX or JPEG).
std::vector<uint8_t> encodePicture(const NamedPicture& picture);

// Writes every file under outDir, creating the folders it needs. Throws std::runtime_error
// naming the file that could not be written.
void writeDataTree(const DataTree& tree, const std::string& outDir);

// Writes one file below outDir (folders created). Throws std::runtime_error on failure.
void writeFile(const std::string& outDir, const std::string& relativePath, const std::vector<uint8_t>& bytes);

}  // namespace assets
