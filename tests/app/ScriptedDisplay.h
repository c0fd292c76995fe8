#pragma once
// The screen of a viewer under test, with a script that runs on each frame shown: it reads the
// frame, posts keys and clicks, and ends the run.
#include <cstdint>
#include <functional>

#include "platform/DisplayDriver.h"

class ScriptedDisplay : public DisplayDriver {
public:
    std::function<void(int64_t shown, ScriptedDisplay&)> script;
    void show() override {
        DisplayDriver::show();
        if (script) script(++shown_, *this);
    }

private:
    int64_t shown_ = 0;
};
