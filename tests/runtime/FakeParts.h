#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "runtime/DemoPart.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"
#include "support/CallLog.h"

// A part that paints its whole target one colour and remembers every call: the times it was
// asked to draw, into which bitmap, and the actions it received.
class PaintPart : public DemoPart {
public:
    struct Render {
        float t;
        Bitmap* target;
    };

    PaintPart(std::string name, uint32_t colour, CallLog* log = nullptr)
        : name_(std::move(name)), colour_(colour), log_(log) {}
    ~PaintPart() override { delete actions; }

    // Registers an action at a music position; the table is made in init, as parts do.
    void actionAt(int order, int row, int action) { planned_.push_back({order, row, action}); }

    void init(Bitmap* frame) override {
        initFrame = frame;
        actions = new ActionTable;
        static const char* names[] = {"a0", "a1", "a2"};
        for (int i = 0; i < 3; ++i) actions->setActionName(i, names[i]);
        for (auto& p : planned_) actions->setAction(p.order, p.row, p.action);
        if (log_) log_->add("init " + name_);
    }
    void render(Bitmap* target, float t) override {
        renders.push_back({t, target});
        std::fill_n(target->pixels, size_t(target->width) * size_t(target->height), colour_);
    }
    // Events arrive before the frame they belong to is drawn: each remembers that frame's
    // index in renders.
    void onAction(int action) override { received.push_back({action, renders.size()}); }

    struct Received {
        int action;
        size_t frame;
        bool operator==(const Received& o) const { return action == o.action && frame == o.frame; }
    };
    std::vector<Render> renders;
    std::vector<Received> received;
    Bitmap* initFrame = nullptr;

private:
    struct Planned {
        int order, row, action;
    };
    std::string name_;
    uint32_t colour_;
    CallLog* log_;
    std::vector<Planned> planned_;
};

// A transition that only records how it was set up and when it drew.
class RecordingTransition : public Transition {
public:
    explicit RecordingTransition(CallLog* log = nullptr) : log_(log) {}

    void init(float s, float e, DemoPart* f, DemoPart* t, Bitmap* frame) override {
        if (log_) log_->add("init transition");
        start = s;
        end = e;
        from = f;
        to = t;
        ++inits;
    }
    void render(DemoPart*, DemoPart*, float t, Bitmap*) override { renders.push_back(t); }

    DemoPart* from = nullptr;
    DemoPart* to = nullptr;
    int inits = 0;
    std::vector<float> renders;

private:
    CallLog* log_;
};
