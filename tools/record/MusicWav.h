#pragma once
#include <string>

// Renders the show's music from show time `from` to `to` into a 16-bit stereo WAV file with the
// device-less player, cutting it exactly where the capture's stepped player would: the player
// renders up to the sample nearest each time. Loader failures throw FatalError (after the
// player's own error line); so does a file that cannot be written.
void renderMusicToWav(const std::string& wavPath, const char* musicPath, double from, double to);
