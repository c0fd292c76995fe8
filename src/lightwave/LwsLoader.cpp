#include "lightwave/LwsLoader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/DataPath.h"
#include "script/LineTokenizer.h"

// The file as a sequence of lines of at most 255 characters (a longer line goes on as the next
// one, as a 256-byte line buffer would read it); "\r\n" and "\n" both end a line. Reading past
// the end gives empty lines, so a block cut short reads its missing numbers as 0.
class LwsLoader::Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    bool ranOut() const { return ranOut_; }

    std::string read() {
        if (atEnd()) {
            ranOut_ = true;
            return {};
        }
        size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) end = text_.size();
        size_t length = end - pos_;
        if (length > 255) {
            std::string part = text_.substr(pos_, 255);
            pos_ += 255;
            return part;
        }
        std::string line = text_.substr(pos_, length);
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    void skip(int n) {
        for (int i = 0; i < n; ++i) read();
    }

private:
    std::string text_;
    size_t pos_ = 0;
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

// A decimal number at the start of the token: optional sign, digits, optional fraction and
// exponent. Conversion stops at the first other character; no digits give 0. Hex, "inf" and
// "nan", which strtod would also accept, are not numbers in a scene file.
double number(const std::string& word) {
    const char* s = word.c_str();
    size_t i = 0, digits = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    while (std::isdigit((unsigned char)s[i])) ++i, ++digits;
    if (s[i] == '.') {
        ++i;
        while (std::isdigit((unsigned char)s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    size_t end = i;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        if (std::isdigit((unsigned char)s[j])) {
            while (std::isdigit((unsigned char)s[j])) ++j;
            end = j;
        }
    }
    return std::strtod(std::string(s, end).c_str(), nullptr);
}

float single(const std::string& line, int n) { return float(number(token(line, n))); }

// Truncated toward zero; values beyond the 32-bit range saturate instead of being undefined.
int32_t integer(const std::string& line, int n) {
    double v = std::trunc(number(token(line, n)));
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

LwsLoader::LwsLoader(int objectCapacity, int lightCapacity)
    : objectCapacity_(objectCapacity), lightCapacity_(lightCapacity) {}

LwsLoader::~LwsLoader() { std::printf("deallocating an lws loader \n"); }

void LwsLoader::load(const char* path) {
    std::FILE* f = openDataFile(path, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open the scene file\n", path);
        std::printf("exiting load function \n");
        return;
    }
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
    std::fclose(f);
    loadFromText(text.data(), text.size(), path);
}

void LwsLoader::loadFromText(const char* text, size_t size, const char* name) {
    Lines lines(std::string(text, size));
    if (lines.read() == "LWSC") {
        version = integer(lines.read(), 1);
        lines.skip(1);
        firstFrame = integer(lines.read(), 2);
        lastFrame = integer(lines.read(), 2);
        frameStep = integer(lines.read(), 2);
        fourthHeaderValue = integer(lines.read(), 2);
        readBlocks(lines, name);
    } else {
        std::fprintf(stderr, "%s: not a LightWave scene (first line is not LWSC)\n", name);
    }
    std::printf("exiting load function \n");
}

void LwsLoader::readBlocks(Lines& lines, const char* name) {
    while (!lines.atEnd()) {
        std::string line = lines.read();
        std::string keyword = token(line, 1);
        if (keyword == "LoadObject") {
            LwsObject object;
            object.file = token(line, 2);
            std::printf("reading object data for  %s \n", object.file.c_str());
            lines.skip(3);  // show line, motion name, channel count
            readKeys(lines, object.keys, name);
            if (int(objects_.size()) < objectCapacity_)
                objects_.push_back(std::move(object));
            else
                std::fprintf(stderr, "%s: more than %d objects: %s is ignored\n", name,
                             objectCapacity_, object.file.c_str());
        } else if (keyword == "AddLight") {
            LwsLight light;
            lines.skip(4);  // light name, show line, motion name, channel count
            readKeys(lines, light.keys, name);
            lines.skip(1);  // end behaviour
            lines.skip(1);  // colour: not kept
            light.intensity = single(lines.read(), 2);
            lines.skip(1);  // light type
            light.value = single(lines.read(), 2);
            if (int(lights_.size()) < lightCapacity_)
                lights_.push_back(std::move(light));
            else
                std::fprintf(stderr, "%s: more than %d lights: the further ones are ignored\n",
                             name, lightCapacity_);
        } else if (keyword == "ShowCamera") {
            lines.skip(2);  // motion name, channel count
            readKeys(lines, cameraKeys_, name);
        }
    }
    if (lines.ranOut())
        std::fprintf(stderr, "%s: the file ends inside a block; missing numbers read as 0\n",
                     name);
}

// A key count line, then two lines per key. Keys are read only while the file lasts, so a
// hostile count cannot ask for more keys than the file has lines.
void LwsLoader::readKeys(Lines& lines, std::vector<LwsKey>& keys, const char* name) {
    int32_t count = integer(lines.read(), 1);
    keys.clear();
    for (int32_t i = 0; i < count && !lines.atEnd(); ++i) {
        LwsKey k;
        std::string first = lines.read();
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
        std::fprintf(stderr, "%s: a block promises %d keys but the file ends after %d\n", name,
                     int(count), int(keys.size()));
}
