#pragma once
#include <cstddef>
#include <cstdint>

// The calls the show makes into its page (web/page.js, through window.vtPage). Outside a
// browser build they do nothing, so the classes that use them also build and test natively.
namespace page {

// Puts a width x height block of RGBA bytes on the canvas.
void present(const uint8_t* rgba, int width, int height);
// Hands the module's bytes to the page's worklet player (copied).
void musicLoad(const uint8_t* bytes, std::size_t size);
// Starts the loaded module at the given song time in seconds.
void musicPlay(double seconds);
void musicStop();
// The song time now reaching the speakers, in seconds; negative before the player has
// reported any progress.
double heardSeconds();
// A line for the page's status line.
void status(const char* text);
// The position the show saw on a frame at show time t.
void position(double t, int order, int row);
// The show is ready at its start time and waits for the page to let it go live.
void ready();
// The show has finished: 0 played to its end, 1 stopped by a key, 2 failed, 3 a still or a
// benchmark is ready.
void finished(int how);

}  // namespace page
