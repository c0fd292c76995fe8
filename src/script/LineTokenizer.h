#pragma once
#include <cstddef>
#include <string>

// Splits one script or scene line into words. Only the space character separates words: a tab
// is part of a word. The tokenizer reads the line but does not own it; the line must outlive it.
class LineTokenizer {
public:
    explicit LineTokenizer(const char* line);

    // True while a character other than a space remains after the read position.
    bool hasToken() const;

    // Skips spaces and returns a copy of the next word, moving past it and the one separator
    // after it. A word is never empty, so an empty result means no word was left.
    std::string nextToken();

private:
    const char* line_;
    std::size_t pos_ = 0;
};
