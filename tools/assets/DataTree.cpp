#include "assets/DataTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "assets/Bull.h"
#include "assets/formats/JpegWriter.h"
#include "assets/formats/LwoWriter.h"
#include "assets/formats/PcxWriter.h"
#include "assets/Pictures.h"
#include "assets/Shapes.h"

namespace assets {

namespace {

// The brightest texel of part five's environment map (see chromeStudio).
const float kStudioGain = 0.09f;

bool endsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The objects whose surfaces the show replaces with its own still carry a plain one.
Surface plainSurface(const char* name) {
    Surface s;
    s.name = name;
    s.red = 190;
    s.green = 170;
    s.blue = 220;
    return s;
}

}  // namespace

DataTree buildDataTree() {
    DataTree tree;
    auto picture = [&](const std::string& path, RgbImage image) {
        tree.pictures.push_back({path, std::move(image)});
    };

    picture("transitions/vellatrox512x256.pcx", titlePicture());
    picture("part1/rotomap.pcx", rotoMap());
    for (char letter : std::string("velatrox"))
        picture(std::string("part1/") + letter + ".pcx", glowLetter(letter));
    picture("part1/flare.pcx", lensFlare());
    picture("part1/presents.jpg", presentsPicture());

    picture("part2/purpfla64.pcx", knotFlare());
    picture("part2/grfla32.pcx", smallFlare({0.25f, 1.0f, 0.45f}, 12));
    picture("part2/bluefla32.pcx", smallFlare({0.25f, 0.45f, 1.0f}, 13));
    picture("part2/bolltex.pcx", ballTexture());
    picture("part2/pearltex.pcx", pearlTexture());

    picture("part3/land.pcx", craterLand());
    picture("part3/moln2.jpg", wispyClouds());
    picture("part3/moln.pcx", cloudHeights());
    picture("part3/fong.pcx", phongMap(0.0f, 0.0f));
    picture("part3/partFlare.jpg", softFlare());

    for (const char* word : {"coding", "music", "design"})
        picture(std::string("part4/") + word + ".pcx", captionPicture(word));
    const char* names[4] = {"dunholt", "porvex", "salmira", "ivena"};
    for (int i = 0; i < 4; ++i)
        picture(std::string("part4/") + names[i] + ".jpg", creditPicture(names[i], i));

    picture("part5/envTex.jpg", chromeStudio(kStudioGain));
    picture("part6/envmap.jpg", chromeNight());
    picture("part6/particle.jpg", tunnelFlare());
    picture("part6/greets.pcx", greetingsStrip());
    picture("part7/end.pcx", endRelief());
    picture("part7/fong.jpg", endSheen());

    tree.meshes = ballSceneObjects();
    // The bull of part three is scaled by 8.2 there; part six draws a larger one as it is.
    Mesh bull = makeBull(2.0f, 72, 3600, plainSurface("BumpBull"));
    // Part three's orbit looks down 0.4 rad from 20 units above the bull's origin and 120
    // units out, and climbs faster than the bull rises: a bull hanging 17 units below its
    // origin stays in the frame until the orbit has climbed away (about 9 s in). The orbit
    // turns the bull about the vertical at 2 rad/s, so a bull 48 units out along x runs round
    // the crater's rim, nearer and farther from the camera (from about 100 pixels across to
    // 200), instead of standing at the same spot in every view; the fly-away's spin swings it
    // in wide circles. At 28 units long it reads from any of the orbit's distances.
    Mesh bumpBull = bull;
    bumpBull.scale(kBumpBullLength / 2.0f);
    for (Vec3& p : bumpBull.points) {
        p.y -= kBumpBullDrop;
        p.x += kBumpBullRun;
    }
    tree.meshes.push_back({"part2/bumpbull.lwo", bumpBull});
    // Part six swells its blob up to about seven times this size and swings it 10 units off
    // the axis while the camera comes as near as 40, which brings its centre within a few
    // dozen pixels of the frame's edge: at 4.2 units long the blob keeps most of itself inside
    // the frame there, and still reads as a shape when the camera is far.
    bull.scale(2.1f);
    bull.surfaces[0] = plainSurface("GulBull");
    tree.meshes.push_back({"part2/gulbull.lwo", bull});
    // Part five's chrome knot, drawn at scale 10 from 40 to 160 units away: about 450 pixels
    // across at its nearest, 110 at its farthest. Its blur smooths the facets away, so 72 rings
    // of 6 points keep the part's frame time where the smaller can had it.
    Mesh knot;
    knot.surfaces.push_back(plainSurface("Chrome"));
    addTorusKnot(knot, 2, 3, 1.7f, 0.6f, 0.35f, 72, 6, 0);
    knot.centre();
    tree.meshes.push_back({"part5/burk.lwo", knot});

    const std::vector<SceneDesc> scenes = ballScenes();
    for (size_t i = 0; i < scenes.size(); ++i)
        tree.scenes.push_back({"part2/bollscene" + std::to_string(i + 1) + ".lws", formatLws(scenes[i])});
    return tree;
}

std::vector<uint8_t> encodePicture(const NamedPicture& picture) {
    if (endsWith(picture.path, ".pcx")) return encodePcx(picture.image);
    if (endsWith(picture.path, ".jpg")) return encodeJpeg(picture.image);
    throw std::invalid_argument(picture.path + ": no picture format for this name");
}

void writeFile(const std::string& outDir, const std::string& relativePath,
               const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    const fs::path path = fs::path(outDir) / relativePath;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        throw std::runtime_error(path.parent_path().string() + ": cannot create folder: " + error.message());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot write file");
}

void writeDataTree(const DataTree& tree, const std::string& outDir) {
    for (const NamedPicture& p : tree.pictures) writeFile(outDir, p.path, encodePicture(p));
    for (const NamedMesh& m : tree.meshes) writeFile(outDir, m.path, encodeLwo(m.mesh));
    for (const SceneText& s : tree.scenes)
        writeFile(outDir, s.path, std::vector<uint8_t>(s.text.begin(), s.text.end()));
}

}  // namespace assets
