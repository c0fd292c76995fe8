/*
 * Checks the reading helpers for script text: splitting text into lines, splitting a line into
 * words, and turning a word into a number. The two collecting functions run a reader to its end
 * and return what it gave, so a test compares whole lists. Malformed numbers have defined results
 * here, with no error reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <string>
#include <vector>

#include "script/LineTokenizer.h"
#include "script/ScriptText.h"

namespace {

std::vector<std::string> allLines(const std::string& text) {
    TextLines lines(text.data(), text.size());
    // Each line is copied before next() is called again, so the lists do not depend on how long
    // the returned pointer stays valid.
    std::vector<std::string> out;
    while (const char* line = lines.next()) out.push_back(line);
    return out;
}

std::vector<std::string> allTokens(const char* line) {
    LineTokenizer words(line);
    std::vector<std::string> out;
    while (words.hasToken()) out.push_back(words.nextToken());
    EXPECT_EQ(words.nextToken(), "") << "no word after hasToken() turned false";
    return out;
}

}  // namespace

TEST(TextLines, SplitsOnLineFeedsDroppingTheCarriageReturnBeforeThem) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(allLines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(allLines("a\r\nb"), (Lines{"a", "b"})) << "a last line without a line feed still counts";
    EXPECT_EQ(allLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(allLines("a\rb\n"), (Lines{"a\rb"})) << "only a carriage return before a line feed goes";
    // Empty text has no lines at all, not one empty line.
    EXPECT_EQ(allLines(""), Lines{});
}

TEST(TextLines, CutsLongLinesAndKeepsTheFollowingLinesInStep) {
    const std::string longLine(300, 'x');
    const auto lines = allLines(longLine + "\nnext\n");
    ASSERT_EQ(lines.size(), 2u);
    // The 45 characters beyond 255 are dropped, not returned as a line of their own.
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "next");
}

TEST(ScriptNumbers, IntegersReadLikeAtoi) {
    // Values out of range stop at the int limits, a case that C leaves undefined for atoi(). A
    // sign counts only with a digit right behind it, so "- 4" is 0.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"7", 7},
        {"  -12", -12},
        {"+5", 5},
        {"7 parts", 7},
        {"12abc", 12},
        {"\t3", 3},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 4", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(parseScriptInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ScriptNumbers, FloatsReadAsPlainDecimals) {
    // strtof() would accept "inf", "nan" and "0x10"; here they give 0, the last because reading
    // stops at the x. An exponent without digits is ignored, so "2e" is 2.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"12.5", 12.5f},  {"  20.5 seconds", 20.5f},
        {"-.5", -0.5f},   {"41", 41.0f},
        {"3.", 3.0f},     {"1e3", 1000.0f},
        {"2e", 2.0f},     {"1.5E-1x", 0.15f},
        {"+0.25", 0.25f}, {"abc", 0.0f},
        {"", 0.0f},       {".", 0.0f},
        {"inf", 0.0f},    {"nan", 0.0f},
        {"0x10", 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(parseScriptFloat(c.text), c.value) << '"' << c.text << '"';
}

TEST(LineTokenizer, OnlyTheSpaceSeparatesWords) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(allTokens("a b"), (Words{"a", "b"}));
    EXPECT_EQ(allTokens("  4  32  flashwhite  "), (Words{"4", "32", "flashwhite"}));
    // A tab stays inside the word.
    EXPECT_EQ(allTokens("a\tb c"), (Words{"a\tb", "c"}));
    EXPECT_EQ(allTokens(""), Words{});
    EXPECT_EQ(allTokens("   "), Words{});
}
