// Nothing the show does per frame may allocate: every part and transition is driven through a
// spread of frames over its time range, with its sync events, while this binary's global
// operator new counts every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "../parts/PartTestSupport.h"
#include "core/Bitmap.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "app/Show.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"

namespace {

// Counted only while a test holds the window open, so GoogleTest's own bookkeeping between
// frames does not count.
bool counting = false;
long allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Allocations made by fn.
template <class Fn>
long allocationsDuring(Fn fn) {
    allocations = 0;
    counting = true;
    fn();
    counting = false;
    return allocations;
}

// The actions a part's sync script uses, found by reading its whole table.
std::vector<int> actionsOf(const DemoPart& part) {
    std::vector<int> found;
    if (!part.actions) return found;
    for (int order = 0; order < ActionTable::kOrders; ++order)
        for (int row = 0; row < ActionTable::kRows; ++row) {
            const int action = part.actions->lookup(order, row);
            if (action >= 0 && std::find(found.begin(), found.end(), action) == found.end())
                found.push_back(action);
        }
    return found;
}

// The whole show, built and initialised once for every test (the show never destroys it).
struct InitialisedShow {
    Demo* demo = nullptr;
    Bitmap frame{512, 256};

    InitialisedShow() {
        demo = buildShow();
        demo->loadTimeScript(kTimeScriptPath);
        demo->initAll(&frame);
    }
};

InitialisedShow& show() {
    static InitialisedShow* built = new InitialisedShow;
    return *built;
}

constexpr int kFrames = 24;

class FrameAllocation : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(parttest::enterDataTree(&why)) << why;
    }
};

TEST_F(FrameAllocation, PartsAllocateNothingWhileTheyDraw) {
    InitialisedShow& s = show();
    ASSERT_EQ(s.demo->partCount, kShowParts);
    for (int i = 0; i < s.demo->partCount; ++i) {
        DemoPart* part = s.demo->parts[i];
        ASSERT_LT(part->start, part->end) << "part " << i << " has no time range";
        const std::vector<int> actions = actionsOf(*part);
        // Frames spread over the whole range, each action fired once along the way, as the
        // music would fire them between frames.
        for (int n = 0; n < kFrames; ++n) {
            const float t = part->start + (part->end - part->start) * float(n) / kFrames;
            const long made = allocationsDuring([&] {
                if (!actions.empty()) part->onAction(actions[size_t(n) % actions.size()]);
                part->render(&s.frame, t);
            });
            ASSERT_EQ(made, 0) << "part " << i << " at t = " << t;
        }
    }
}

TEST_F(FrameAllocation, TransitionsAndTheIntroAllocateNothingWhileTheyDraw) {
    InitialisedShow& s = show();
    Demo& demo = *s.demo;
    for (int n = 0; n < kFrames; ++n) {
        const float t = Demo::kIntroEnd * float(n) / kFrames;
        EXPECT_EQ(allocationsDuring([&] { demo.intro->render(demo.parts[0], demo.parts[0], t, &s.frame); }),
                  0)
            << "intro at t = " << t;
    }
    int drawn = 0;
    for (int i = 0; i < demo.transitionCount; ++i) {
        Transition* transition = demo.outgoing(i);
        if (!transition) continue;
        ++drawn;
        for (int n = 0; n < kFrames; ++n) {
            const float t = transition->start + (transition->end - transition->start) * float(n) / kFrames;
            EXPECT_EQ(
                allocationsDuring([&] { transition->render(demo.parts[i], demo.parts[i + 1], t, &s.frame); }),
                0)
                << "transition " << i << " at t = " << t;
        }
    }
    EXPECT_EQ(drawn, 5);
}

// The counter itself: a window that allocates must see it, or the tests above prove nothing.
TEST(AllocationCounter, SeesAnAllocation) {
    EXPECT_EQ(allocationsDuring([] { delete new Bitmap(4, 4); }), 2);
}

}  // namespace
