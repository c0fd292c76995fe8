#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "assets/music/ShowTiming.h"
#include "assets/music/Soundtrack.h"
#include "platform/OfflineMusicPlayer.h"
#include "script/ActionTable.h"

namespace fs = std::filesystem;

// The show's own player and action tables on the written soundtrack: at the moment each sync
// event is due, the player reports exactly that position, and the part's table, filled from the
// script file as the part fills it, hands back the action the script names.
TEST(ShowPlayback, EverySyncEventFiresAtItsPosition) {
    const fs::path root = fs::path(VT_BUILD_DIR) / "music-show-test" / std::to_string(getpid());
    ASSERT_TRUE(writeSoundtrack(root.string()));

    struct Script {
        const char* file;
        std::vector<const char*> names;  // as the part registers them, in index order
        const std::vector<music::SyncEvent>* events;
    };
    const Script scripts[] = {
        {"part3/Sync.snc", {"CAMERA1", "CAMERA2", "FLYAWAY"}, &music::craterEvents()},
        {"part2/part2.snc",
         {"CAMERA1", "CAMERA2", "CAMERA3", "CAMERA4", "FLASHWHITE", "BIGGERTORUS"},
         &music::particleEvents()},
    };

    testing::internal::CaptureStdout();  // the player and the tables trace what they do
    OfflineMusicPlayer player;
    const bool loaded = player.load((root / "music/demotune18.xm").c_str());
    player.play();
    struct Due {
        double seconds;
        size_t script;
        int order, row, expected, found;
    };
    std::vector<Due> due;
    std::vector<ActionTable> tables(std::size(scripts));
    for (size_t s = 0; s < std::size(scripts); ++s) {
        for (size_t i = 0; i < scripts[s].names.size(); ++i)
            tables[s].setActionName(int(i), scripts[s].names[i]);
        tables[s].load((root / scripts[s].file).c_str());
        for (const music::SyncEvent& e : *scripts[s].events)
            due.push_back({(e.order * music::kRowsPerPattern + e.row) * music::kRowSeconds, s, e.order, e.row,
                           tables[s].findAction(e.action), -1});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.seconds < b.seconds; });
    std::vector<std::pair<int, int>> heard;
    for (Due& d : due) {
        // A few milliseconds into the row, as the show's first frame there would see it.
        player.advanceTo(d.seconds + 0.005);
        heard.push_back({player.currentOrder(), player.currentRow()});
        d.found = tables[d.script].lookup(player.currentOrder(), player.currentRow());
    }
    testing::internal::GetCapturedStdout();
    fs::remove_all(root);

    ASSERT_TRUE(loaded);
    ASSERT_EQ(due.size(), music::craterEvents().size() + music::particleEvents().size());
    for (size_t i = 0; i < due.size(); ++i) {
        SCOPED_TRACE("event at order " + std::to_string(due[i].order) + " row " + std::to_string(due[i].row));
        EXPECT_EQ(heard[i], std::make_pair(due[i].order, due[i].row));
        EXPECT_GE(due[i].expected, 0);
        EXPECT_EQ(due[i].found, due[i].expected);
    }
}
