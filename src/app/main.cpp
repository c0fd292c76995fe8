// vellatrox: plays the show full screen with its music, from the show's data folder. The
// options (vellatrox --help) choose a window, a start time, no sound, a status line or keys
// that steer; without any the show plays as it always does.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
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
}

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
    try {
        // Released after a natural end (which closed it); otherwise the process ends with it.
        DisplayDriver* display = new DisplayDriver;
        Viewer viewer(options, *display);
        viewer.setScreenshotFolder(startFolder);
        viewer.run();
        if (!display->console().isOpen()) delete display;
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
