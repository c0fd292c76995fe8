#include "platform/web/PageBridge.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
EM_JS(void, vt_js_present, (const uint8_t* rgba, int width, int height), {
    vtPage.present(rgba, width, height);
});
// slice makes a copy that the page can keep; a view into the heap would go stale once the memory
// grows or the caller frees the bytes.
EM_JS(void, vt_js_music_load, (const uint8_t* bytes, int size), {
    vtPage.musicLoad(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, vt_js_music_play, (double seconds), { vtPage.musicPlay(seconds); });
EM_JS(void, vt_js_music_stop, (), { vtPage.musicStop(); });
EM_JS(double, vt_js_heard_seconds, (), { return vtPage.heardSeconds(); });
EM_JS(void, vt_js_status, (const char* text), { vtPage.status(UTF8ToString(text)); });
EM_JS(void, vt_js_position, (double t, int order, int row), { vtPage.position(t, order, row); });
EM_JS(void, vt_js_finished, (int how), { vtPage.finished(how); });
EM_JS(void, vt_js_ready, (), { vtPage.ready(); });
// clang-format on

namespace page {
void present(const uint8_t* rgba, int width, int height) { vt_js_present(rgba, width, height); }
// The JavaScript side takes an int, so the size must fit in 31 bits.
void musicLoad(const uint8_t* bytes, std::size_t size) { vt_js_music_load(bytes, int(size)); }
void musicPlay(double seconds) { vt_js_music_play(seconds); }
void musicStop() { vt_js_music_stop(); }
double heardSeconds() { return vt_js_heard_seconds(); }
void status(const char* text) { vt_js_status(text); }
void position(double t, int order, int row) { vt_js_position(t, order, row); }
void finished(int how) { vt_js_finished(how); }
void ready() { vt_js_ready(); }
}  // namespace page

#else

namespace page {
void present(const uint8_t*, int, int) {}
void musicLoad(const uint8_t*, std::size_t) {}
void musicPlay(double) {}
void musicStop() {}
// Negative means no progress reported, so a native caller sees a song that is not yet heard.
double heardSeconds() { return -1.0; }
void status(const char*) {}
void position(double, int, int) {}
void finished(int) {}
void ready() {}
}  // namespace page

#endif
