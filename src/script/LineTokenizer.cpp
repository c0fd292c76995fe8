/*
 * Walks a line with one read position that only moves forward; hasToken looks ahead without moving
 * it.
 */
#include "script/LineTokenizer.h"

LineTokenizer::LineTokenizer(const char* line) : line_(line ? line : "") {}

bool LineTokenizer::hasToken() const {
    for (const char* p = line_ + pos_; *p; ++p) {
        if (*p != ' ') return true;
    }
    return false;
}

std::string LineTokenizer::nextToken() {
    while (line_[pos_] == ' ') ++pos_;
    const std::size_t start = pos_;
    while (line_[pos_] != '\0' && line_[pos_] != ' ') ++pos_;
    std::string token(line_ + start, pos_ - start);
    // At the line's end the position stays on the NUL, so further calls return empty.
    if (line_[pos_] == ' ') ++pos_;  // the one separator after the word
    return token;
}
