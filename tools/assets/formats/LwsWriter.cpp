/*
 * Builds a scene as LightWave text in one string. Objects, the single light and the camera share
 * one motion writer, so their keys have the same layout; the remaining light and camera settings
 * are constants.
 */
#include "assets/formats/LwsWriter.h"

#include <cstdarg>
#include <cstdio>

namespace assets {

namespace {

// Declared separately because GCC rejects this attribute on a definition; it lets the compiler
// check arguments against the format.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string line(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf keeps at most 255 characters; the newline is added afterwards, so even a shortened
    // line is terminated.
    return std::string(buffer) + "\n";
}

// Two keys give eight lines: keyword, channel count, key count, two lines per key and the end
// behaviour. An empty list writes a count of 0 and no key lines.
std::string motion(const char* keyword, const std::vector<MotionKey>& keys) {
    std::string s = line("%s (unnamed)", keyword);
    s += line("  9");
    s += line("  %d", int(keys.size()));
    for (const MotionKey& k : keys) {
        // These nine values must match the channel count of 9 written above.
        s += line("  %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", k.position.x, k.position.y, k.position.z,
                  k.heading, k.pitch, k.bank, k.scale.x, k.scale.y, k.scale.z);
        s += line("  %d 0 0 0 0", k.frame);
    }
    s += line("EndBehavior 1");
    return s;
}

}  // namespace

std::string formatLws(const SceneDesc& scene) {
    std::string s = "LWSC\n1\n\n";
    s += line("FirstFrame %d", scene.firstFrame);
    s += line("LastFrame %d", scene.lastFrame);
    s += line("FrameStep 1");
    // The preview range repeats the scene's own frame range.
    s += line("PreviewFirstFrame %d", scene.firstFrame);
    s += line("PreviewLastFrame %d", scene.lastFrame);
    s += line("PreviewFrameStep 1");
    s += line("FramesPerSecond %.6f", scene.framesPerSecond);
    s += "\n";
    for (const SceneObjectDesc& object : scene.objects) {
        s += line("LoadObject %s", object.file.c_str());
        s += line("ShowObject 8 7");
        s += motion("ObjectMotion", object.keys);
        s += line("ShadowOptions 7");
        s += "\n";
    }
    s += line("AmbientColor 255 255 255");
    s += line("AmbIntensity 0.250000");
    s += "\n";
    s += line("AddLight");
    s += line("LightName Light");
    s += line("ShowLight 1 7");
    s += motion("LightMotion", scene.light);
    s += line("LightColor 255 255 255");
    s += line("LgtIntensity 1.000000");
    s += line("LightType 0");
    s += line("ShadowType 1");
    s += "\n";
    s += line("ShowCamera 1 7");
    s += motion("CameraMotion", scene.camera);
    s += line("ZoomFactor 3.200000");
    s += "\n";
    return s;
}

}  // namespace assets
