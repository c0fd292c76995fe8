// vellatrox: plays the show full screen with its music, from the show's data folder. The
// options (vellatrox --help) choose a window, a start time, no sound, a status line or keys
// that steer; without any the show plays as it always does.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/Show.h"
#include "app/Viewer.h"
#include "app/ViewerOptions.h"
#include "core/CommandLine.h"
#include "core/DataFolder.h"
#include "core/FatalError.h"
#include "core/StopRequest.h"
#include "platform/DisplayDriver.h"
#include "platform/PtcError.h"

namespace {
const char* const kProgram = "vellatrox";

// A display still open when the program ends (a key quit the show, or an error came while it
// was up) is left to the process, as the show leaves it; one closed (the natural end, a signal)
// is deleted.
DisplayDriver* leftToTheProcess = nullptr;

struct DisplayOwner {
    std::unique_ptr<DisplayDriver> display;
    ~DisplayOwner() {
        if (display && display->console().isOpen()) leftToTheProcess = display.release();
    }
};
}  // namespace

int main(int argc, char** argv) {
    ViewerOptions options = parseViewerOptions(argc, argv);
    switch (options.action) {
        case ViewerOptions::Action::Help: return cli::help(kProgram, viewerUsage());
        case ViewerOptions::Action::Version: return cli::version(kProgram);
        case ViewerOptions::Action::Error: return cli::usageError(kProgram, options.error, viewerUsage());
        case ViewerOptions::Action::Play: break;
    }

    // Screenshots go where the viewer started the program, not into the data folder.
    char started[4096];
    std::string startFolder = ::getcwd(started, sizeof started) ? started : "";
    std::string folder, error;
    if (!findDataFolder(options.data.empty() ? nullptr : options.data.c_str(), kTimeScriptPath, folder,
                        error)) {
        std::fprintf(stderr, "vellatrox: %s\n", error.c_str());
        return 1;
    }
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "vellatrox: %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }

    installStopHandlers();  // before SDL, which leaves handlers it finds in place
    DisplayOwner owner;  // outlives the viewer, which draws on it and owns the show
    try {
        owner.display = std::make_unique<DisplayDriver>();
        Viewer viewer(options, *owner.display);
        viewer.setScreenshotFolder(startFolder);
        viewer.run();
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
    // A key that quits early leaves the trace lines unchecked: a standard output that could not
    // take them is a failure all the same.
    return cli::finish(kProgram, 0);
}
