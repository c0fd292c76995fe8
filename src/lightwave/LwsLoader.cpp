#include "lightwave/LwsLoader.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/DataDamage.h"
#include "core/DataPath.h"
#include "script/LineTokenizer.h"
#include "script/ScriptText.h"

// The file's lines, read by the rules of the show's other text files (at most 255 characters,
// "\r\n" or "\n"). Reading past the end gives empty lines, so a block cut short reads its
// missing numbers as 0.
class LwsLoader::Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)), lines_(text_.data(), text_.size()) {}

    bool ranOut() const { return ranOut_; }

    // The next line of the block loop; false at the end of the text.
    bool next(std::string& line) {
        const char* text = lines_.next();
        if (!text) return false;
        line = text;
        return true;
    }
    // A line inside a block; past the end, an empty one.
    std::string read() {
        std::string line;
        if (!next(line)) ranOut_ = true;
        return line;
    }
    void skip(int n) {
        for (int i = 0; i < n; ++i) read();
    }

private:
    std::string text_;
    TextLines lines_;
    bool ranOut_ = false;
};

namespace {

// Token n of the line, counting from 1; "" when the line has fewer.
std::string token(const std::string& line, int n) {
    LineTokenizer words(line.c_str());
    std::string word;
    for (int i = 0; i < n; ++i) {
        word = words.nextToken();
        if (word.empty()) return word;
    }
    return word;
}

float single(const std::string& line, int n) { return parseScriptFloat(token(line, n).c_str()); }

// Truncated toward zero; values beyond the 32-bit range saturate instead of being undefined.
int32_t integer(const std::string& line, int n) {
    double v = std::trunc(double(single(line, n)));
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

LwsLoader::LwsLoader(int objectCapacity, int lightCapacity)
    : objectCapacity_(objectCapacity), lightCapacity_(lightCapacity) {}

LwsLoader::~LwsLoader() { std::printf("deallocating an lws loader \n"); }

bool LwsLoader::load(const char* path) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxSceneFileBytes)) {
        reportDamagedData(path, "cannot read the scene file: %s", error.c_str());
        std::printf("exiting load function \n");
        return false;
    }
    return loadFromText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path);
}

bool LwsLoader::loadFromText(const char* text, size_t size, const char* name) {
    Lines lines(std::string(text, size));
    const bool scene = lines.read() == "LWSC";
    if (scene) {
        version = integer(lines.read(), 1);
        lines.skip(1);
        firstFrame = integer(lines.read(), 2);
        lastFrame = integer(lines.read(), 2);
        frameStep = integer(lines.read(), 2);
        fourthHeaderValue = integer(lines.read(), 2);
        readBlocks(lines, name);
    } else {
        reportDamagedData(name, "not a LightWave scene (first line is not LWSC)");
    }
    std::printf("exiting load function \n");
    return scene;
}

void LwsLoader::readBlocks(Lines& lines, const char* name) {
    std::string line;
    while (lines.next(line)) {
        std::string keyword = token(line, 1);
        if (keyword == "LoadObject") {
            LwsObject object;
            object.file = token(line, 2);
            if (!staysInsideDataFolder(object.file.c_str())) {
                reportDamagedData(name, "LoadObject \"%s\" leaves the data folder; the object stays empty", object.file.c_str());
                object.refused = true;
            }
            std::printf("reading object data for  %s \n", object.file.c_str());
            lines.skip(3);  // show line, motion name, channel count
            readKeys(lines, object.keys, name);
            if (int(objects_.size()) < objectCapacity_) objects_.push_back(std::move(object));
            else
                reportDamagedData(name, "more than %d objects: %s is ignored", objectCapacity_,
                             object.file.c_str());
        } else if (keyword == "AddLight") {
            LwsLight light;
            lines.skip(4);  // light name, show line, motion name, channel count
            readKeys(lines, light.keys, name);
            lines.skip(1);  // end behaviour
            lines.skip(1);  // colour: not kept
            light.intensity = single(lines.read(), 2);
            lines.skip(1);  // light type
            light.value = single(lines.read(), 2);
            if (int(lights_.size()) < lightCapacity_) lights_.push_back(std::move(light));
            else
                reportDamagedData(name, "more than %d lights: the further ones are ignored",
                             lightCapacity_);
        } else if (keyword == "ShowCamera") {
            lines.skip(2);  // motion name, channel count
            readKeys(lines, cameraKeys_, name);
        }
    }
    if (lines.ranOut())
        reportDamagedData(name, "the file ends inside a block; missing numbers read as 0");
}

// A key count line, then two lines per key. Keys are read only while the file lasts, so a
// hostile count cannot ask for more keys than the file has lines.
void LwsLoader::readKeys(Lines& lines, std::vector<LwsKey>& keys, const char* name) {
    int32_t count = integer(lines.read(), 1);
    keys.clear();
    for (int32_t i = 0; i < count; ++i) {
        LwsKey k;
        std::string first = lines.read();
        if (lines.ranOut()) break;
        k.positionX = single(first, 1);
        k.positionY = single(first, 2);
        k.positionZ = single(first, 3);
        k.heading = single(first, 4);
        k.pitch = single(first, 5);
        k.bank = single(first, 6);
        k.scaleX = single(first, 7);
        k.scaleY = single(first, 8);
        k.scaleZ = single(first, 9);
        std::string second = lines.read();
        k.frame = integer(second, 1);
        k.linear = integer(second, 2);
        k.tension = single(second, 3);
        k.continuity = single(second, 4);
        k.bias = single(second, 5);
        keys.push_back(k);
    }
    if (int32_t(keys.size()) < count)
        reportDamagedData(name, "a block promises %d keys but the file ends after %d", int(count),
                     int(keys.size()));
}
