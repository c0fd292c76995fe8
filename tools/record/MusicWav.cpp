#include "MusicWav.h"

#include <vector>

#include "WavWriter.h"
#include "core/StopRequest.h"
#include "platform/OfflineMusicPlayer.h"

void renderMusicToWav(const std::string& wavPath, const char* musicPath, double from, double to) {
    OfflineMusicPlayer player;
    player.load(musicPath);
    player.play();
    WavWriter wav(wavPath, OfflineMusicPlayer::kRate, 2);
    std::vector<int16_t> samples;
    // Whole seconds at a time: the memory held stays small however long the show is.
    player.advanceTo(from);
    player.takeSamples(samples);
    for (double t = from; t < to;) {
        checkStop();  // a long soundtrack is a load step a signal may end
        t = t + 1.0 < to ? t + 1.0 : to;
        samples.clear();
        player.advanceTo(t);
        player.takeSamples(samples);
        wav.write(samples.data(), samples.size());
    }
    wav.finish();
}
