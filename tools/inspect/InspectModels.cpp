/*
 * Loads a LightWave object or scene with the show's own loader and turns the result into report
 * lines. Both functions add lines only once the load has succeeded, so a file that fails leaves an
 * error and no facts.
 */
#include <cstdio>

#include "Inspect.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/LwsLoader.h"
#include "lightwave/SurfaceTranslation.h"

bool inspectLwo(const char* path, Report& report) {
    LwoLoader loader;
    if (!loader.load(path)) {
        // The object is still asked for its fault after a failed load; an empty fault falls back
        // to the general message.
        const std::string& why = loader.object()->fault();
        return report.fail(why.empty() ? "not a readable LWOB object" : why);
    }
    LightwaveObject& o = *loader.object();
    int over3 = 0;
    for (int i = 0; i < o.polygonCount(); ++i) over3 += o.polygon(i)->vertexCount() > 3;
    report.line("format", "lwob");
    report.line("points", o.vertexCount());
    report.line("polygons", o.polygonCount());
    report.line("polygons_over_3", over3);
    report.line("surfaces", o.surfaceCount());
    for (int i = 0; i < o.surfaceCount(); ++i) {
        const LightwaveSurface& s = *o.surface(i);
        SurfaceModes modes = surfaceModes(s);
        char facts[96];
        // These four values take at most 71 characters, so the buffer holds them; the name and
        // image, which have no fixed length, are joined as strings below. The cast shows the
        // transparency as a signed number: 0xFFFF prints as -1.
        std::snprintf(facts, sizeof facts, " colour=0x%06X transparency=%d flags=0x%02X mask=%u",
                      unsigned(s.colour.rgb), int(int16_t(s.transparency.word)), unsigned(modes.blendFlags),
                      unsigned(modes.textureMask));
        const char* image = s.colourTexture.hasImage ? s.colourTexture.imageName.text() : "";
        report.line("surface[" + std::to_string(i) + "]", "name=" + s.name + facts + " image=" + image);
    }
    return true;
}

bool inspectLws(const char* path, Report& report) {
    LwsLoader loader;
    if (!loader.load(path)) return report.fail("not a LightWave scene (first line is not LWSC)");
    report.line("format", "lws");
    report.line("objects", loader.objectCount());
    for (int i = 0; i < loader.objectCount(); ++i)
        report.line("object[" + std::to_string(i) + "]",
                    "file=" + loader.object(i).file + " keys=" + std::to_string(loader.object(i).keyCount()));
    report.line("lights", loader.lightCount());
    report.line("camera_keys", loader.cameraKeyCount());
    return true;
}
