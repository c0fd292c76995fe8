#pragma once
#include <cstddef>

// The reading rules shared by the show's text files: lines of at most 255 characters, a
// carriage return before the line feed dropped, magics compared without regard to letter
// case, and numbers read the way the C library's atoi and atof read them.

// Walks a text held in memory line by line.
class TextLines {
public:
    static constexpr std::size_t kMaxLineLength = 255;

    TextLines(const char* text, std::size_t n) : end_(text + n), pos_(text) {}

    // The next line without its line feed (and without a carriage return just before it),
    // cut to kMaxLineLength characters; the rest of an over-long line is skipped so that the
    // lines after it stay in step. Null once the text is used up: a final line without a line
    // feed is still a line, but nothing after the last line feed is not.
    const char* next();

private:
    const char* end_;
    const char* pos_;
    char line_[kMaxLineLength + 1];
};

// True when a and b are the same text without regard to letter case (ASCII).
bool equalsNoCase(const char* a, const char* b);

// Leading white space, an optional sign, then decimal digits up to the first non-digit;
// 0 when there are no digits. Values beyond the int range saturate.
int parseScriptInt(const char* text);

// Leading white space, then a decimal number with a point as separator and an optional
// exponent (12.5, -.5, 1e3); anything after it is ignored; 0.0 when the text does not start
// with a number. Hexadecimal, "inf" and "nan" are not numbers here.
float parseScriptFloat(const char* text);
