/*
 * Replays scripted positions in place of music and logs the transport calls, which all report
 * success.
 */
#include "support/ScriptedMusicPlayer.h"

#include "support/CallLog.h"

void ScriptedMusicPlayer::positionsPerFrame(std::vector<Position> positions) {
    script_ = std::move(positions);
    next_ = 0;
    // The function reads this object's own list and index. With entries A and B, successive order
    // queries give A, B, B; an empty list gives order 0, row 0.
    source_ = [this] {
        if (script_.empty()) return Position{0, 0};
        Position p = script_[next_ < script_.size() ? next_ : script_.size() - 1];
        ++next_;
        return p;
    };
}

bool ScriptedMusicPlayer::load(const char* path) {
    if (log_) log_->add(std::string("load ") + (path ? path : "(null)"));
    return true;
}

bool ScriptedMusicPlayer::play() {
    if (log_) log_->add("play");
    return true;
}

bool ScriptedMusicPlayer::playFrom(int order, int row) {
    if (log_) log_->add("playFrom " + std::to_string(order) + " " + std::to_string(row));
    return true;
}

bool ScriptedMusicPlayer::stop() {
    if (log_) log_->add("stop");
    return true;
}

bool ScriptedMusicPlayer::release() {
    if (log_) log_->add("release");
    return true;
}

int ScriptedMusicPlayer::currentOrder() {
    ++queries_;
    if (source_) current_ = source_();
    return current_.order;
}

// Belongs to the latest currentOrder() call, so the order must be asked first.
int ScriptedMusicPlayer::currentRow() { return current_.row; }
