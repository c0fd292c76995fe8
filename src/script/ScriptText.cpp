#include "script/ScriptText.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

const char* TextLines::next() {
    if (pos_ >= end_) return nullptr;
    const char* lineEnd = static_cast<const char*>(std::memchr(pos_, '\n', end_ - pos_));
    const char* resume = lineEnd ? lineEnd + 1 : end_;
    if (!lineEnd) lineEnd = end_;
    // Text-mode reading turns "\r\n" into "\n"; a lone carriage return elsewhere is kept.
    else if (lineEnd > pos_ && lineEnd[-1] == '\r') --lineEnd;

    std::size_t length = static_cast<std::size_t>(lineEnd - pos_);
    if (length > kMaxLineLength) length = kMaxLineLength;
    std::memcpy(line_, pos_, length);
    line_[length] = '\0';
    pos_ = resume;
    return line_;
}

bool equalsNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

static const char* skipWhiteSpace(const char* p) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

int parseScriptInt(const char* text) {
    const char* p = skipWhiteSpace(text);
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // Accumulate as a negative number so that INT_MIN itself fits.
    long long value = 0;
    for (; isDigit(*p); ++p) {
        value = value * 10 - (*p - '0');
        if (value < INT_MIN) value = INT_MIN - 1LL;  // keeps the overflow from growing
    }
    if (!negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float parseScriptFloat(const char* text) {
    // Find the longest prefix of the plain decimal form first, so that strtod's extra forms
    // (hexadecimal, infinity, nan) are never taken. The program never changes its locale, so
    // strtod reads the point as the separator.
    const char* start = skipWhiteSpace(text);
    const char* p = start;
    if (*p == '+' || *p == '-') ++p;
    const char* digitsStart = p;
    while (isDigit(*p)) ++p;
    bool anyDigit = p > digitsStart;
    if (*p == '.') {
        const char* fraction = ++p;
        while (isDigit(*p)) ++p;
        anyDigit = anyDigit || p > fraction;
    }
    if (!anyDigit) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (isDigit(*q)) {
            while (isDigit(*q)) ++q;
            p = q;
        }
    }
    char number[TextLines::kMaxLineLength + 1];
    std::size_t length = static_cast<std::size_t>(p - start);
    if (length > TextLines::kMaxLineLength) length = TextLines::kMaxLineLength;
    std::memcpy(number, start, length);
    number[length] = '\0';
    return static_cast<float>(std::strtod(number, nullptr));
}
