/*
 * Checks the two stages that turn a command line into game options. ReadOptionsFile fills the
 * global list behind Arguments() with the program name, the words of r/vorn.opt and then the typed
 * words, putting the content of a response file where its "@name" stood. ParseOptions walks that
 * list and sets the global Options(), starting from defaults that depend on a byte of
 * configuration flags. The first fixture tests the list with real files; the second fills the list
 * directly, so that parsing is tested without files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <functional>

#include "game/command_line.h"
#include "game/options_file.h"
#include "game/text_table.h"
#include "game_test_base.h"

namespace {

using fixture::WriteBytes;

// Read runs the whole first stage and copies the global list out. The list starts anew with each
// call, so one test can call Read several times.
class ArgumentListTest : public GameDirTest {
protected:
    void WriteFile(const std::string& rel, const std::string& text)
    {
        WriteBytes(dir() / rel, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<std::string> Read(std::vector<const char*> argv)
    {
        ReadOptionsFile(static_cast<int>(argv.size()), argv.data());
        std::vector<std::string> words;
        for (int i = 0; i < Arguments().Count(); ++i) words.push_back(Arguments().Word(i));
        return words;
    }
    using Words = std::vector<std::string>;
};

TEST_F(ArgumentListTest, OptionsFileComesFirstThenCommandLineWithResponseFilesInPlace)
{
    // The words of the options file come right after the program name, so typed words follow them
    // in the list. The response file uses CR LF, and the pair counts as one gap without an empty
    // word between.
    WriteFile("r/vorn.opt", "-nos -cdrom e");
    WriteFile("resp.txt", "-cdrom\r\ne\r\n-nos\r\n");
    EXPECT_EQ(Read({"vorngame", "-fast", "@resp.txt", "-bonus"}),
              (Words{"vorngame", "-nos", "-cdrom", "e", "-fast", "-cdrom", "e", "-nos", "-bonus"}));
}

TEST_F(ArgumentListTest, WordsOfFilesAreSplitOutsideTheWordRange)
{
    // Spaces, tabs, control characters, "{" to 0x7F and everything from 0x80 up separate words. A
    // run of them makes one gap, and only a separator at the very start yields an empty word. Some
    // literals are split in two because a following c, d or e would otherwise be read as a further
    // hex digit of the escape.
    struct Case {
        std::string content;
        Words words;
    } cases[] = {
        {"", {""}},                                  // an empty file gives one empty word
        {" -fast", {"", "-fast"}},                   // a leading separator gives an empty first word
        {"ab~cd", {"ab", "cd"}},                     // "~" is outside the word range
        {"ab\x80\x81" "cd", {"ab", "cd"}},           // so is every byte from 0x80 up
        {"a{b|c}d\x7F" "e", {"a", "b", "c", "d", "e"}},
        {"-x\t\t-y   ", {"-x", "-y"}},               // trailing separators give no word
        {"@nested", {"@nested"}},                    // words of files are not examined for "@"
    };
    for (const Case& c : cases) {
        WriteFile("r/vorn.opt", c.content);
        Words expected = {"vorngame"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Read({"vorngame"}), expected) << "content: " << c.content;
    }
}

TEST_F(ArgumentListTest, ResponseFilesAreOpenedAsTypedAndWhatCannotBeReadIsSaid)
{
    // A path the user typed may lead anywhere, up and out of the game too.
    std::filesystem::create_directories(dir() / "sub");
    WriteFile("up.txt", "-nos");
    // Named after the game folder but lying beside it, so the test has to delete this file itself
    // further down.
    const std::filesystem::path outside = dir().parent_path() / (dir().filename().string() + "-resp.txt");
    WriteBytes(outside, {'-', 'f', 'a', 's', 't'});
    const std::string upAndOut = "@../" + outside.filename().string();
    const std::string absolute = "@" + outside.string();
    EXPECT_EQ(Read({"vorngame", "@sub/../up.txt", upAndOut.c_str(), absolute.c_str()}),
              (Words{"vorngame", "-nos", "-fast", "-fast"}));
    std::filesystem::remove(outside);

    // Missing, a folder or a pipe (which must not block): nothing added, the name said.
    std::filesystem::create_directories(dir() / "adir");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A plain
    // blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir() / "pipe").c_str(), 0600), 0);
    for (const char* name : {"missing.txt", "adir", "pipe"}) {
        SCOPED_TRACE(name);
        const std::string word = std::string("@") + name;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Read({"vorngame", word.c_str(), "-fast"}), (Words{"vorngame", "-fast"}));
        // Ends the capture begun in this round; GoogleTest allows only one capture of stderr at a
        // time, so the next round could not start its own without this.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("\"") + name + "\""), std::string::npos) << said;
    }
    // The options file is the game's own: a pipe there adds nothing and blocks nothing.
    std::filesystem::create_directories(dir() / "r");
    ASSERT_EQ(::mkfifo((dir() / "r" / "vorn.opt").c_str(), 0600), 0);
    EXPECT_EQ(Read({"vorngame"}), (Words{"vorngame"}));
}

TEST_F(ArgumentListTest, MissingFilesAddNothingAndTheListHoldsAHundredEntries)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Read({"vorngame", "@missing.txt", "-fast"}), (Words{"vorngame", "-fast"}));
    ::testing::internal::GetCapturedStderr();

    std::string many;
    // The program name takes entry 0 and w0 to w98 take entries 1 to 99, which fills the list at
    // 100. The rest of the file and the typed "-fast" are dropped, and asking for a word past the
    // end gives an empty string.
    for (int i = 0; i < 150; ++i) many += "w" + std::to_string(i) + " ";
    WriteFile("many.txt", many);
    Words words = Read({"vorngame", "@many.txt", "-fast"});
    ASSERT_EQ(words.size(), 100u);
    EXPECT_EQ(words[99], "w98");
    EXPECT_EQ(Arguments().Word(100), "");
    EXPECT_EQ(Arguments().Word(5000), "");
}

TEST_F(ArgumentListTest, ResponseFileIsReadUpTo65536Bytes)
{
    // The cut falls exactly after the last 'a', so the separator and "tail" are not read and a
    // single word of 65536 characters remains.
    WriteFile("big.txt", std::string(65536, 'a') + " tail");
    Words words = Read({"vorngame", "@big.txt"});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].size(), 65536u);
}

// Parse rebuilds the argument list from the given words, with the program name in entry 0, and
// returns the result of ParseOptions: 1 to go on, 0 after the help text.
class OptionsTest : public GameDirTest {
protected:
    int Parse(std::vector<std::string> words, uint8_t flags = 0xFF)
    {
        Arguments().Reset("vorngame");
        for (const std::string& w : words) Arguments().Append(w);
        return ParseOptions(flags);
    }
};

TEST_F(OptionsTest, DefaultsFollowTheConfigurationFlags)
{
    // A cleared bit switches the matching option on: bit 0 for fastStart, bit 1 for loadMeter, bit
    // 4 for fourSpeed. 0xEF lacks only bit 4, so only fourSpeed is true.
    struct Case {
        uint8_t flags;
        bool loadMeter, fastStart, fourSpeed;
    } cases[] = {
        {0xFF, false, false, false},
        {0x00, true, true, true},
        {0xEF, false, false, true},  // a new record with SVGA and the intro on
        {0xFE, false, true, false},  // intro off
        {0xFD, true, false, false},  // load meter allowed
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Parse({}, c.flags), 1);
        const GameOptions& o = Options();
        EXPECT_EQ(o.loadMeter, c.loadMeter) << int(c.flags);
        EXPECT_EQ(o.fastStart, c.fastStart) << int(c.flags);
        EXPECT_EQ(o.fourSpeed, c.fourSpeed) << int(c.flags);
        EXPECT_EQ(o.cdDrive, -1);
        EXPECT_TRUE(o.joystick);
        EXPECT_TRUE(o.mouse);
        EXPECT_FALSE(o.noSound || o.noShortCredits || o.bonusObjects || o.hiddenMode);
        EXPECT_EQ(o.loginName, "");
        EXPECT_EQ(o.networkMode, -1);
        EXPECT_EQ(o.leaderIndex, 0);
        EXPECT_EQ(o.exchangeTimeout, 100);
        EXPECT_EQ(o.cdRootDir, "\\");
    }
}

TEST_F(OptionsTest, EveryOptionAndItsValues)
{
    using Check = std::function<void(const GameOptions&)>;
    // Names match in any case after "-" or "/", and as whole words: "-nos" and "-nosound" are
    // different options. The exception is "-xKv", which must match in case but may have more
    // letters behind it. A drive letter becomes its place in the alphabet, E giving 4 and z 25,
    // and anything else leaves -1. A login name that starts with a quote loses its first and last
    // character whatever the last one is, so "bob without a closing quote becomes bo; names are
    // cut at 31 characters.
    struct Case {
        std::vector<std::string> words;
        Check check;
    } cases[] = {
        {{"-dummy", "-unknown", "word"}, [](const GameOptions& o) { EXPECT_TRUE(o == GameOptions{}); }},
        {{"-dp"}, [](const GameOptions& o) { EXPECT_TRUE(o.loadMeter); }},
        {{"-DP"}, [](const GameOptions& o) { EXPECT_TRUE(o.loadMeter); }},
        {{"/FAST"}, [](const GameOptions& o) { EXPECT_TRUE(o.fastStart); }},
        {{"-cdrom", "E"}, [](const GameOptions& o) { EXPECT_EQ(o.cdDrive, 4); }},
        {{"-cdrom", "z:"}, [](const GameOptions& o) { EXPECT_EQ(o.cdDrive, 25); }},
        {{"-cdrom", "1"}, [](const GameOptions& o) { EXPECT_EQ(o.cdDrive, -1); }},
        {{"-cdrom"}, [](const GameOptions& o) { EXPECT_EQ(o.cdDrive, -1); }},
        {{"-nojoy", "-nomouse"}, [](const GameOptions& o) { EXPECT_FALSE(o.joystick || o.mouse); }},
        {{"-nosound"}, [](const GameOptions& o) { EXPECT_TRUE(o.noSound && !o.noShortCredits); }},
        {{"-nos"}, [](const GameOptions& o) { EXPECT_TRUE(o.noShortCredits && !o.noSound); }},
        {{"-login", "\"bob\""}, [](const GameOptions& o) { EXPECT_EQ(o.loginName, "bob"); }},
        {{"-LN", "Alice"}, [](const GameOptions& o) { EXPECT_EQ(o.loginName, "Alice"); }},
        {{"-login", "\"bob"}, [](const GameOptions& o) { EXPECT_EQ(o.loginName, "bo"); }},
        {{"-login", "\""}, [](const GameOptions& o) { EXPECT_EQ(o.loginName, ""); }},
        {{"-login", std::string(40, 'n')},
         [](const GameOptions& o) { EXPECT_EQ(o.loginName, std::string(31, 'n')); }},
        {{"-login"}, [](const GameOptions& o) { EXPECT_EQ(o.loginName, ""); }},
        {{"-login", "-fast"},
         [](const GameOptions& o) {
             // The word after "-login" is taken as the name whatever it looks like, so it is not
             // examined as an option again.
             EXPECT_EQ(o.loginName, "-fast");
             EXPECT_FALSE(o.fastStart);
         }},
        {{"-login", "\x7F" "x", "-login", "bob"},
         [](const GameOptions& o) { EXPECT_EQ(o.loginName, "\x7F" "x"); }},
        {{"-multiplay", "2", "9", "1"},
         [](const GameOptions& o) {
             // Up to three numbers follow "-multiplay": mode, local player and leader. Those left
             // out count as 0, so the bare option gives mode 0 instead of the default -1.
             EXPECT_EQ(o.networkMode, 2);
             EXPECT_EQ(o.localPlayerNumber, 9);
             EXPECT_EQ(o.leaderIndex, 1);
         }},
        {{"-multiplay", "3"},
         [](const GameOptions& o) {
             EXPECT_EQ(o.networkMode, 3);
             EXPECT_EQ(o.localPlayerNumber, 0);
             EXPECT_EQ(o.leaderIndex, 0);
         }},
        {{"-multiplay"},
         [](const GameOptions& o) {
             EXPECT_EQ(o.networkMode, 0);
             EXPECT_EQ(o.leaderIndex, 0);
         }},
        {{"-multiplay", "1", "2", "3", "-bonus"}, [](const GameOptions& o) { EXPECT_TRUE(o.bonusObjects); }},
        {{"-timeout", "250"}, [](const GameOptions& o) { EXPECT_EQ(o.exchangeTimeout, 250); }},
        {{"-timeout", "abc"}, [](const GameOptions& o) { EXPECT_EQ(o.exchangeTimeout, 0); }},
        {{"-timeout"}, [](const GameOptions& o) { EXPECT_EQ(o.exchangeTimeout, 0); }},
        {{"-4speed"}, [](const GameOptions& o) { EXPECT_TRUE(o.fourSpeed); }},
        {{"-bonus"}, [](const GameOptions& o) { EXPECT_TRUE(o.bonusObjects); }},
        {{"-xKv"}, [](const GameOptions& o) { EXPECT_TRUE(o.hiddenMode); }},
        {{"/xKvmore"}, [](const GameOptions& o) { EXPECT_TRUE(o.hiddenMode); }},
        {{"-xkv"}, [](const GameOptions& o) { EXPECT_FALSE(o.hiddenMode); }},
        {{"-xK"}, [](const GameOptions& o) { EXPECT_FALSE(o.hiddenMode); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ASSERT_EQ(Parse(c.words), 1);
        c.check(Options());
    }
    // None of these words, unknown ones and bad values included, may bring up a message box.
    EXPECT_TRUE(CapturedBoxes().empty());
}

TEST_F(OptionsTest, HelpShowsStringTwentyEightAndStopsParsing)
{
    // All other strings are "x", so a wrong index would show in the box text. The table is written
    // over the fixture's file and has to be loaded again to take effect.
    std::vector<std::string> texts(40, "x");
    texts[28] = "usage: vorngame [options]";
    WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(texts));
    LoadTextTable(1);

    // Options before "/?" keep their effect and those after it are not reached, which is why
    // noShortCredits is set and fastStart is not.
    EXPECT_EQ(Parse({"-nos", "/?", "-fast"}), 0);
    EXPECT_TRUE(Options().noShortCredits);
    EXPECT_FALSE(Options().fastStart);
    ASSERT_EQ(CapturedBoxes().size(), 1u);
    EXPECT_EQ(CapturedBoxes()[0].caption, "VORN");
    EXPECT_EQ(CapturedBoxes()[0].text, "usage: vorngame [options]");
}

// Reads an optional blank and sign, then digits up to the first other character: "-3x" gives -3,
// and "x1" gives 0 because no digit comes first. Values beyond 32 bits stop at the nearest limit
// and do not wrap around.
TEST(OptionNumber, SignDigitsAndJunk)
{
    EXPECT_EQ(OptionNumber(" 42"), 42);
    EXPECT_EQ(OptionNumber("+7"), 7);
    EXPECT_EQ(OptionNumber("-3x"), -3);
    EXPECT_EQ(OptionNumber("x1"), 0);
    EXPECT_EQ(OptionNumber(""), 0);
    EXPECT_EQ(OptionNumber("99999999999"), INT32_MAX);
    EXPECT_EQ(OptionNumber("-99999999999"), INT32_MIN);
}

} // namespace
