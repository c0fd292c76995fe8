#include <string>

#include "FuzzTargets.h"
#include "platform/ModuleRenderer.h"
#include "platform/XmCheck.h"

// The whole input is a module file, loaded as the music players load it (with the check for a
// file cut short) and rendered for a moment from the start and from a position the sync
// events jump to.
int fuzzModule(const uint8_t* data, size_t size) {
    volatile size_t warned = xmShortfall(data, size).size();
    (void)warned;
    std::string error;
    auto module = ModuleRenderer::fromMemory(data, size, error);
    if (!module) return 0;
    static int16_t samples[2 * 1024];
    for (int chunk = 0; chunk < 4 && module->render(samples, 1024) > 0; ++chunk) {
    }
    module->setPosition(3, 17);
    module->render(samples, 1024);
    volatile int position = module->order() + module->row();
    (void)position;
    return 0;
}
