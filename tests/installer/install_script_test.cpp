// The install script's readers and the archive directory over written bytes.
#include <gtest/gtest.h>

#include "installer/install_archive.h"
#include "installer/install_script.h"
#include "installer/install_wizard.h"
#include "support/install_script_writer.h"
#include "support/recording_wizard_view.h"
#include "support/temp_dir.h"

namespace {

using namespace installer;
using vorn::ByteWriter;
using vorn::test::AskDirectory;
using vorn::test::Command;
using vorn::test::InstallItemDesc;
using vorn::test::InstallScriptDesc;

std::vector<uint8_t> Bytes(ByteWriter& w) { return w.take(); }

// A long string is a 16-bit length, low byte first, followed by scrambled characters; a short one
// has a single scrambled length byte. In each row the reader must also stop exactly at the end of
// the stored bytes, even where the text ends earlier at a zero.
TEST(InstallScriptStrings, LongAndShortStringsTable)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> stored; // as written (lengths raw for long strings)
        bool longString;
        std::string expected;        // the receiver starts as "kept"
    };
    // Scrambles plain bytes the way the script stores them, so the rows can be written as readable
    // characters.
    auto s = [](std::initializer_list<int> plain) {
        std::vector<uint8_t> v;
        for (int b : plain) v.push_back(Scramble(static_cast<uint8_t>(b)));
        return v;
    };
    auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"long, zero length keeps", {0, 0}, true, "kept"},
        {"long, negative length keeps", {0xFF, 0xFF}, true, "kept"},
        {"long, text and zero", cat({3, 0}, s({'a', 'b', 0})), true, "ab"},
        {"long, text ends at first zero", cat({4, 0}, s({'a', 0, 'b', 0})), true, "a"},
        {"long, no zero ends at its length", cat({2, 0}, s({'a', 'b'})), true, "ab"},
        {"long, code page 866 becomes UTF-8", cat({3, 0}, s({0x8F, 0xE0, 0})), true, "\xD0\x9F\xD1\x80"},
        {"short, zero length keeps", s({0}), false, "kept"},
        {"short, text", s({4, 'x', 'y', 'z', 0}), false, "xyz"},
    };
    for (const Case& c : cases) {
        ScriptFile file(c.stored);
        // A preset text tells a length of zero, which leaves the receiver alone, from a string
        // that was read as empty.
        std::string text = "kept";
        const bool ok = c.longString ? ReadLongString(file, text, false) : ReadShortString(file, text);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(file.pos(), c.stored.size()) << c.what;
    }
}

// The limit counts stored bytes with the closing zero: 255 letters make 256 and pass, 256 letters
// make 257 and are refused. The last argument says that the length is scrambled too.
TEST(InstallScriptStrings, ScrambledLengthAndLimit)
{
    ByteWriter w;
    vorn::test::PutLongString(w, std::string(255, 'a'), true); // 256 bytes stored: the limit
    std::vector<uint8_t> atLimit = Bytes(w);
    ScriptFile file(atLimit);
    std::string text;
    EXPECT_TRUE(ReadLongString(file, text, true));
    EXPECT_EQ(text.size(), 255u);

    ByteWriter over;
    vorn::test::PutLongString(over, std::string(256, 'a'), true);
    std::vector<uint8_t> tooLong = Bytes(over);
    ScriptFile file2(tooLong);
    EXPECT_FALSE(ReadLongString(file2, text, true));
    EXPECT_NE(file2.error().find("257 bytes"), std::string::npos);
}

TEST(InstallScriptCommands, EachTypeCarriesItsTextsAndNothingElse)
{
    // Each command is followed by a directory command: if a type read too
    // much or too little, the next one comes out wrong.
    const COMMAND marker = AskDirectory("L", "D", "X", 8);
    // Types 0, 9 and 42 are given no texts here, so the reader must go on after an unknown type as
    // well instead of failing or skipping bytes.
    std::vector<COMMAND> commands = {
        AskDirectory("label", "desc", "C:\\VORN", 3),
        Command(2, "ignored"),
        Command(3, "group", "title", "@0\\icon", "@0\\vorngame.exe"),
        Command(4, "ignored too"),
        Command(5, "setup.exe"),
        Command(6, "message"),
        Command(7, "@DATA", "ignored s2"),
        Command(8, "@0"),
        Command(9),
        Command(10, "vorn.mrk", "@0"),
        Command(0),
        Command(42),
    };
    for (const COMMAND& c : commands) {
        ByteWriter w;
        vorn::test::PutCommand(w, c);
        vorn::test::PutCommand(w, marker);
        std::vector<uint8_t> bytes = Bytes(w);
        ScriptFile file(bytes);
        COMMAND got, next;
        ASSERT_TRUE(ReadCommand(got, file)) << c.type;
        ASSERT_TRUE(ReadCommand(next, file)) << c.type;
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.s1, c.s1) << c.type;
        EXPECT_EQ(got.s2, c.s2) << c.type;
        EXPECT_EQ(got.s3, c.s3) << c.type;
        EXPECT_EQ(got.s4, c.s4) << c.type;
        EXPECT_EQ(got.value, c.value) << c.type;
        // The second command arrives whole only if the first took exactly its own bytes.
        EXPECT_EQ(next.s3, "X") << c.type;
        EXPECT_EQ(next.value, 8) << c.type;
        EXPECT_EQ(file.pos(), bytes.size()) << c.type;
    }
}

TEST(InstallScriptText, FilterTurnsBarsIntoLinesAndHashesIntoBlanks)
{
    std::string text = "Line one|Line two#x";
    FilterText(text);
    EXPECT_EQ(text, "Line one\nLine two x");
}

// Only an @ followed by a digit from 0 to 8 is replaced; any other @ is copied as it stands. Thus
// "@@1" gives "@" and then the value of variable 1.
TEST(InstallScriptText, ExpansionTable)
{
    std::string vars[kVariableCount];
    vars[0] = "C:\\GAMES";
    vars[1] = "one";
    // An inserted value is not expanded again, so the @1 inside it must survive.
    vars[2] = "has @1 inside";
    vars[8] = "eight";
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"@0\\maps", "C:\\GAMES\\maps"},
        {"@0@0", "C:\\GAMESC:\\GAMES"},
        {"@2", "has @1 inside"},
        {"@8", "eight"},
        {"@9 @x @", "@9 @x @"},
        {"100% @@1", "100% @one"},
        {"@3", ""},
    };
    for (const Case& c : cases) {
        // The old content must be replaced, also where the result is empty.
        std::string out = "old";
        EXPECT_TRUE(ExpandVariables(c.text, vars, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

// The limit applies to the expanded text: 4000 + 95 bytes just fit, one more fails. On failure the
// output is empty, so no caller is left with a shortened path.
TEST(InstallScriptText, ExpansionStopsAt4095Bytes)
{
    std::string vars[kVariableCount];
    vars[0] = std::string(4000, 'a');
    std::string out;
    EXPECT_TRUE(ExpandVariables("@0" + std::string(95, 'b'), vars, out));
    EXPECT_EQ(out.size(), 4095u);
    EXPECT_FALSE(ExpandVariables("@0" + std::string(96, 'b'), vars, out));
    EXPECT_TRUE(out.empty());
}

// Loading whole scripts through the wizard.
class InstallScriptLoad : public ::testing::Test {
protected:
    bool Load(const std::vector<uint8_t>& bytes) { return dlg_.LoadInstallScript(bytes); }

    vorn::test::RecordingWizardView view_;
    vorn::test::RecordingCommands commands_;
    // The dialog is built from the view and the commands, so they have to be declared before it.
    CInstallDlg dlg_{view_, commands_};
};

// A valid script without a marker, which other tests extend with a marker, a program or flags.
InstallScriptDesc TwoItems()
{
    InstallScriptDesc d;
    d.keptText = "kept";
    d.items = {{"Full", "Line one|Line two#x", {AskDirectory("Dir", "Where", "C:\\VORN", 0), Command(9)}},
               {"Small", "", {Command(6, "hello")}}};
    return d;
}

TEST_F(InstallScriptLoad, HeaderWithoutMarkerHasNoProgramOrFlags)
{
    ASSERT_TRUE(Load(vorn::test::WriteInstallScript(TwoItems())));
    EXPECT_EQ(dlg_.KeptText(), "kept");
    EXPECT_TRUE(dlg_.MarkerPath().empty());
    ASSERT_EQ(dlg_.Items().size(), 2u);
    EXPECT_EQ(dlg_.Items()[0].description, "Line one\nLine two x");
    EXPECT_EQ(dlg_.Items()[0].commands[0].s3, "C:\\VORN");
    EXPECT_EQ(dlg_.Items()[1].commands[0].s1, "hello");
    // The dialog was built with the recording commands, so a check would have left a line in this
    // log.
    EXPECT_TRUE(commands_.log.empty()); // no check without a marker
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(InstallScriptLoad, HeaderWithMarkerRunsTheCheckBeforeTheRest)
{
    InstallScriptDesc d = TwoItems();
    d.markerPath = "C:\\WINDOWS\\VORN.MRK";
    d.programPath = "vorngame.exe";
    d.flags = 1;
    ASSERT_TRUE(Load(vorn::test::WriteInstallScript(d)));
    // The marker and program reach the check as written in the script, with the DOS path
    // unconverted.
    EXPECT_EQ(commands_.log, std::vector<std::string>{"check C:\\WINDOWS\\VORN.MRK vorngame.exe 1"});
    EXPECT_EQ(dlg_.KeptText(), "kept");
    EXPECT_EQ(dlg_.Items().size(), 2u);

    // An installation found ends it; nothing after the flags is read, so a
    // script cut there still ends quietly.
    commands_.installed = true;
    std::vector<uint8_t> bytes = vorn::test::WriteInstallScript(d);
    ByteWriter head;
    // With an empty kept text the header ends in that text's two length bytes. Taking these two
    // off gives the position right after the flags, where the script is cut.
    d.keptText.clear();
    vorn::test::PutScriptHeader(head, d);
    bytes.resize(head.size() - 2);
    CInstallDlg again(view_, commands_);
    // False without a message is the quiet end. The same result with a message means that the
    // script was refused.
    EXPECT_FALSE(again.LoadInstallScript(bytes));
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(InstallScriptLoad, MoreThanSevenItemsAreRead)
{
    InstallScriptDesc d;
    for (int n = 0; n < 9; ++n) d.items.push_back({"item " + std::to_string(n), "", {Command(9)}});
    ASSERT_TRUE(Load(vorn::test::WriteInstallScript(d)));
    EXPECT_EQ(dlg_.Items().size(), 9u);
    // The ninth item must be complete, not merely counted.
    EXPECT_EQ(dlg_.Items()[8].name, "item 8");
}

TEST_F(InstallScriptLoad, EveryCutOfAScriptIsRefusedWithAMessage)
{
    InstallScriptDesc d = TwoItems();
    // Filling marker and program brings these texts and the flags into the script, so the cuts go
    // through them too.
    d.markerPath = "m";
    d.programPath = "p";
    const std::vector<uint8_t> whole = vorn::test::WriteInstallScript(d);
    // Goes through each proper prefix, from the empty file to the one that lacks a single byte.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        // A new dialog for each cut keeps one attempt from affecting the next, and the shared view
        // is cleared for the same reason.
        CInstallDlg dlg(view_, commands_);
        view_.messages.clear();
        EXPECT_FALSE(dlg.LoadInstallScript(cut)) << n;
        ASSERT_EQ(view_.messages.size(), 1u) << n;
        EXPECT_EQ(view_.messages[0], "Install: install.dat cannot be used: it ends early.") << n;
    }
}

TEST_F(InstallScriptLoad, RefusalsNameTheFault)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    InstallScriptDesc noItems;
    InstallScriptDesc badVariable;
    badVariable.items = {{"x", "", {AskDirectory("a", "b", "c", 9)}}};
    InstallScriptDesc longName;
    // 300 letters and the closing zero make the 301 bytes that the message reports.
    longName.items = {{std::string(300, 'n'), "", {}}};
    const Case cases[] = {
        {"no item", vorn::test::WriteInstallScript(noItems), "it offers no choice"},
        {"variable 9", vorn::test::WriteInstallScript(badVariable),
         "a directory page names variable 9 (0 to 8 exist)"},
        {"long string", vorn::test::WriteInstallScript(longName), "a text is 301 bytes long, more than 256"},
    };
    for (const Case& c : cases) {
        view_.messages.clear();
        CInstallDlg dlg(view_, commands_);
        EXPECT_FALSE(dlg.LoadInstallScript(c.bytes)) << c.what;
        ASSERT_EQ(view_.messages.size(), 1u) << c.what;
        EXPECT_EQ(view_.messages[0], std::string("Install: install.dat cannot be used: ") + c.message + ".")
            << c.what;
        // A refused script leaves no items behind, not even those read before the refusal.
        EXPECT_TRUE(dlg.Items().empty());
    }
}

TEST_F(InstallScriptLoad, MissingScriptEndsSilently)
{
    TempDir dir;
    ScopedWorkingDir wd(dir.Path());
    // A missing script ends the wizard without a word, unlike a damaged one, which is reported.
    EXPECT_FALSE(dlg_.OnInitDialog());
    EXPECT_TRUE(dlg_.Ended());
    EXPECT_TRUE(view_.messages.empty());

    // Found in any letter case.
    dir.Write("INSTALL.DAT", vorn::test::WriteInstallScript(TwoItems()));
    // The first dialog has already ended, so the second attempt needs its own.
    CInstallDlg dlg(view_, commands_);
    EXPECT_TRUE(dlg.OnInitDialog());
    EXPECT_FALSE(dlg.Ended());
}

// The archive directory.
TEST(InstallArchiveDirectory, EntriesAndRepeatedStrings)
{
    using vorn::test::InstallArchiveFile;
    std::vector<InstallArchiveFile> files = {
        {"@0\\r\\a.rta", "first", "third one", {1, 2, 3}, 0x1234, 0x5678},
        {"@0\\b.txt", "", "", {}, 0, 0},   // description of length 0: the target as stored
        {"", "desc", "", {9}, 0, 0},       // target of length 0: the string read before it
    };
    vorn::test::InstallArchiveImage image = vorn::test::WriteInstallArchive(files);
    ArchiveDirectory dir;
    std::string error;
    ASSERT_TRUE(ReadArchiveDirectory(image.bytes, image.bytes.size(), dir, error)) << error;
    ASSERT_EQ(dir.entries.size(), 3u);
    EXPECT_EQ(dir.entries[0].size, 3);
    EXPECT_EQ(dir.entries[0].dosTime, 0x1234);
    EXPECT_EQ(dir.entries[0].dosDate, 0x5678);
    EXPECT_EQ(dir.entries[0].target, "@0\\r\\a.rta");
    EXPECT_EQ(dir.entries[0].description, "first");
    EXPECT_EQ(dir.entries[1].size, 0);
    EXPECT_EQ(dir.entries[1].description, "@0\\b.txt");
    // Strings of length 0 keep what was read last. The second file's target was followed only by
    // empty strings, so it is still there when the third file's target is read.
    EXPECT_EQ(dir.entries[2].target, "@0\\b.txt");
    EXPECT_EQ(dir.entries[2].description, "desc");
    // The offset counts from the start of the archive and leads straight to the file's data.
    EXPECT_EQ(image.bytes[dir.entries[2].dataOffset], 9);
}

// Each case damages its own copy of a valid archive in one respect. The messages count the files
// from 1, while the offsets of the entries are indexed from 0.
TEST(InstallArchiveDirectory, RefusalsTable)
{
    using vorn::test::InstallArchiveFile;
    using vorn::test::InstallArchiveImage;
    const std::vector<InstallArchiveFile> files = {{"a", "", "", {1, 2}, 0, 0}, {"b", "", "", {3}, 0, 0}};
    const InstallArchiveImage good = vorn::test::WriteInstallArchive(files);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = good.bytes;
        // As a signed number this is -1.
        vorn::test::PutScrambled32At(b, good.entryOffsets[1] + InstallArchiveImage::kSizeField, 0xFFFFFFFF);
        cases.push_back({"negative size", b, "file 2 has a negative size"});
    }
    {
        std::vector<uint8_t> b = good.bytes;
        // Without the cut below, a size of 3 would still fit by running over the second file's
        // byte. Both changes together push the first file past the end.
        vorn::test::PutScrambled32At(b, good.entryOffsets[0] + InstallArchiveImage::kSizeField, 3);
        b.resize(b.size() - 1); // the second file's byte is gone, the first now reaches past the end
        cases.push_back({"data past the end", b, "file 1's data lies past the end"});
    }
    {
        std::vector<uint8_t> b = good.bytes;
        // Read without a sign, the offset lies far beyond the archive; it must not pass as a small
        // negative number.
        vorn::test::PutScrambled32At(b, good.entryOffsets[1] + InstallArchiveImage::kOffsetField, 0xFFFFFFF0);
        cases.push_back({"offset past the end", b, "file 2's data lies past the end"});
    }
    cases.push_back({"directory cut", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 40),
                     "its directory ends early"});
    cases.push_back({"no header", {}, "its directory ends early"});
    for (const Case& c : cases) {
        ArchiveDirectory dir;
        std::string error;
        EXPECT_FALSE(ReadArchiveDirectory(c.bytes, c.bytes.size(), dir, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // The caller gets no partial directory, even where the first entry was valid.
        EXPECT_TRUE(dir.entries.empty());
    }
}

} // namespace
