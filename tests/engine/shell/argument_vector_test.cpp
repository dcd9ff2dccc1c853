/*
 * Checks how a command line is split into a fixed-size argument vector, and how host arguments are
 * joined into such a line. The program name VORN_WIN takes the first entry, even for an empty
 * line.
 */
#include "engine/shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line)
{
    ArgumentVector v;
    BuildArgumentVector(line.c_str(), v);
    // Copies the words out before the vector they point into goes away. The entry after the last
    // word must be null, also when the vector is full.
    std::vector<std::string> words(v.entries, v.entries + v.count);
    EXPECT_EQ(v.entries[v.count], nullptr);
    return words;
}

std::string Words(int n)
{
    std::string line;
    for (int i = 1; i <= n; ++i) line += "w" + std::to_string(i) + " ";
    return line;
}

TEST(ArgumentVector, SplitsAtBytesOneToThirtyTwo)
{
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // Quotes and @ have no special meaning, and bytes from 0x7F up belong to words. The literals
    // are broken after \x01 and \x1f because a hex escape would otherwise take in the following b
    // or c.
    const std::vector<Case> cases = {
        {"", {"VORN_WIN"}},
        {"   \t  ", {"VORN_WIN"}},
        {"-login", {"VORN_WIN", "-login"}},
        {"-login\tpilot  -fast", {"VORN_WIN", "-login", "pilot", "-fast"}},
        {"  lead and trail  ", {"VORN_WIN", "lead", "and", "trail"}},
        {"a\x01" "b\x1f" "c d", {"VORN_WIN", "a", "b", "c", "d"}},
        {"\"quoted words\"", {"VORN_WIN", "\"quoted", "words\""}},
        {"-ln \x8f\xa8\xab\xae\xe2 x\x7f" "y", {"VORN_WIN", "-ln", "\x8f\xa8\xab\xae\xe2", "x\x7fy"}},
        {"@resp.txt", {"VORN_WIN", "@resp.txt"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.words) << c.line;
}

TEST(ArgumentVector, KeepsTheProgramNameAndTheFirst31Words)
{
    std::vector<std::string> words = Split(Words(40));
    ASSERT_EQ(words.size(), 32u);
    EXPECT_EQ(words.front(), "VORN_WIN");
    EXPECT_EQ(words[1], "w1");
    EXPECT_EQ(words.back(), "w31");

    // 31 words plus the program name just fill the 32 entries.
    EXPECT_EQ(Split(Words(31)).size(), 32u);
    EXPECT_EQ(Split(Words(30)).size(), 31u);
}

TEST(ArgumentVector, LongWordsFitTheBuffer)
{
    std::string line(5000, 'x');
    line += " y";
    std::vector<std::string> words = Split(line);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].size(), 5000u);
    EXPECT_EQ(words[2], "y");
}

TEST(ArgumentVector, HostArgumentsJoinWithBlanks)
{
    char a0[] = "vorngame", a1[] = "-login", a2[] = "pilot";
    char* argv[] = {a0, a1, a2};
    // The host's program name is dropped.
    EXPECT_EQ(CommandLineFromArguments(3, argv), "-login pilot");
    EXPECT_EQ(CommandLineFromArguments(1, argv), "");
}

} // namespace
