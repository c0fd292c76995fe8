// vellatrox: plays the show full screen with its music, from the data files in the current
// directory. Command-line arguments are ignored.
#include <cstdio>
#include <exception>

#include "platform/DisplayDriver.h"
#include "platform/PtcError.h"
#include "platform/SdlMusicPlayer.h"
#include "runtime/DemoRunner.h"
#include "core/FatalError.h"
#include "core/StopRequest.h"
#include "app/Show.h"

int main(int, char**) {
    installStopHandlers();  // before SDL, which leaves handlers it finds in place
    try {
        Demo* demo = buildShow();
        // Never destroyed, like the show itself; the driver is released after a natural end.
        DisplayDriver* display = new DisplayDriver;
        SdlMusicPlayer* music = new SdlMusicPlayer;
        DemoRunner runner(display, music);
        runner.run(demo, kTimeScriptPath, kMusicPath);

        // A key pressed during the show returns with the music still playing: stop the audio
        // thread before the process tears down what it renders from.
        music->release();
        if (!display->console().isOpen()) delete display;  // the natural end closed it
    } catch (const StopRequested& stop) {
        std::fprintf(stderr, "vellatrox: stopped by %s\n", stop.name());
        return stop.exitStatus();
    } catch (ptc::DynamicError& e) {
        e.report();
        return 1;
    } catch (FatalError& e) {
        std::fprintf(stderr, "vellatrox: %s\n", e.what());
        return 1;
    } catch (std::exception& e) {
        std::fprintf(stderr, "vellatrox: unexpected failure: %s\n", e.what());
        return 1;
    }
    return 0;
}
