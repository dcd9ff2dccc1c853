/*
 * Tests the numbered text table, the formatting of texts taken from data, and the character
 * translation table. A table file holds its size, its string count, scrambled offsets and
 * scrambled string bytes; the tests write such files, damage known places and check whether the
 * load fails or only the lookup of the affected string. Fatal errors arrive as exceptions whose
 * text names the file. LoadTextTable fills one shared table that TextString reads, so lookups
 * refer to the latest load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/text_table.h"
#include "game_test_base.h"
#include "support/resource_fixture.h"

namespace {

using fixture::PutI32;
using fixture::TextTableBytes;
using fixture::WriteBytes;

class TextTableTest : public GameDirTest {
protected:
    std::filesystem::path File() { return dir() / "r" / "pstr.001"; }
    // Passes only if run raises the fatal error for a damaged table. Just the start of the message
    // is compared, so the line number at its end may change.
    static void ExpectDamaged(const std::function<void()>& run)
    {
        try {
            run();
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalErrorException& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Text table .\\r\\pstr.001 is damaged!\nFile: vorn_l, Line: "))
                << e.what();
        }
    }
};

TEST_F(TextTableTest, StringsAreFoundByNumberThroughTheScrambledOffsets)
{
    const std::vector<std::string> strings = {"zero", "", "two \x8f\xe0\xa8", "three"};
    const std::vector<uint8_t> bytes = TextTableBytes(strings);
    // Nothing after the count stands in the file as plain text.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), strings[3].begin(), strings[3].end()), bytes.end());
    EXPECT_EQ(fixture::GetI32(bytes, 0), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(fixture::GetI32(bytes, 4), 4);
    WriteBytes(File(), bytes);

    LoadTextTable(1);
    ASSERT_EQ(TextStringCount(), 4);
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(TextString(static_cast<int>(i)), strings[i]);
    // A number outside 0 to count - 1 gives an empty string, not a fatal error.
    EXPECT_STREQ(TextString(4), "");
    EXPECT_STREQ(TextString(-1), "");
    EXPECT_EQ(TextTableData().languageNumber, 1);

    // A file longer than its stated size: the tail is not read.
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end(), 100, 0x55);
    WriteBytes(File(), longer);
    LoadTextTable(1);
    EXPECT_EQ(TextString(3), std::string("three"));

    FreeTextTable();
    EXPECT_EQ(TextStringCount(), 0);
    EXPECT_STREQ(TextString(0), "");
}

TEST_F(TextTableTest, MissingOrDamagedFileIsAFatalErrorNamingIt)
{
    // The inner handler checks the message and throws again, so that EXPECT_THROW also fails when
    // nothing was thrown at all.
    EXPECT_THROW(
        try { LoadTextTable(1); } catch (const FatalErrorException& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Resource/file .\\r\\pstr.001 not found!\nFile: vorn_l, Line: "))
                << e.what();
            throw;
        },
        FatalErrorException);

    const std::vector<uint8_t> good = TextTableBytes({"a", "bc"});  // strings at 16 and 18, size 21
    using Mutate = std::function<void(std::vector<uint8_t>&)>;
    // Each case breaks one rule that is checked at load time. The header takes 8 bytes, so a
    // length of 6 or a stated size of 7 is too small. A count of 4 needs 8 + 4 * 4 = 24 bytes,
    // more than the 21 there are.
    struct Case {
        const char* what;
        Mutate mutate;
    } cases[] = {
        {"shorter than its header", [](auto& b) { b.resize(6); }},
        {"shorter than its stated size", [](auto& b) { b.pop_back(); }},
        {"stated size below the header", [](auto& b) { PutI32(b, 0, 7); }},
        {"more offsets than fit", [](auto& b) { PutI32(b, 4, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.mutate(bytes);
        WriteBytes(File(), bytes);
        ExpectDamaged([] { LoadTextTable(1); });
    }
}

TEST_F(TextTableTest, ABadStringIsAFatalErrorOnlyWhenItIsAskedFor)
{
    const std::vector<uint8_t> good = TextTableBytes({"a", "bc"});  // strings at 16 and 18, size 21
    using Mutate = std::function<void(std::vector<uint8_t>&)>;
    // Offsets are stored XORed with 0xA5A5A5A5 and text bytes with 0xA5, so the replacements are
    // scrambled the same way. String 0 has its offset at byte 8 and string 1 at byte 12. Offset 21
    // is the first byte past the end, and offset 4 falls inside the 8-byte header.
    struct Case {
        const char* what;
        Mutate mutate;
        int bad;  // the string that cannot be shown
    } cases[] = {
        {"offset past the end", [](auto& b) { PutI32(b, 12, 21 ^ 0xA5A5A5A5); }, 1},
        {"offset far past the end", [](auto& b) { PutI32(b, 8, 0x7FFFFFFF ^ 0xA5A5A5A5); }, 0},
        {"offset inside the header", [](auto& b) { PutI32(b, 8, 4 ^ 0xA5A5A5A5); }, 0},
        {"last string not terminated", [](auto& b) { b.back() = 'x' ^ 0xA5; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.mutate(bytes);
        WriteBytes(File(), bytes);
        LoadTextTable(1);
        ASSERT_EQ(TextStringCount(), 2);
        // The load accepts the file and the undamaged string can still be read: 1 - bad selects
        // the other of the two.
        EXPECT_STREQ(TextString(1 - c.bad), c.bad == 1 ? "a" : "bc");
        ExpectDamaged([&] { TextString(c.bad); });
    }

    // An offset into the offset table reads the bytes there, as the original did.
    std::vector<uint8_t> intoTable = good;
    PutI32(intoTable, 8, 12 ^ 0xA5A5A5A5);
    WriteBytes(File(), intoTable);
    LoadTextTable(1);
    EXPECT_STREQ(TextString(0), "\x12");  // the second offset, 18, up to its zero byte
}

TEST_F(TextTableTest, ManyOffsetsIntoOneLongStringLoadInLinearTime)
{
    // Every string starts in one long text: finding each end by scanning from
    // its start would take count times length.
    constexpr uint32_t kCount = 50000;
    constexpr uint32_t kLength = 800000;
    // The text follows the 8-byte header and 50000 offsets of 4 bytes, so it starts at 200008.
    // String i begins i characters into it, and all strings share the one terminator at its end.
    const uint32_t textStart = 8 + 4 * kCount;
    std::vector<uint32_t> offsets(kCount);
    for (uint32_t i = 0; i < kCount; ++i) offsets[i] = textStart + i;
    std::vector<uint8_t> text(kLength, 'w');
    text.push_back(0);
    WriteBytes(File(), fixture::CraftedTextTableBytes(offsets, text));

    LoadTextTable(1);
    ASSERT_EQ(TextStringCount(), static_cast<int>(kCount));
    EXPECT_EQ(std::strlen(TextString(0)), kLength);
    // Only the first and last strings are measured. The last starts 49999 characters in and is
    // 800000 - 49999 = 750001 long.
    EXPECT_EQ(std::strlen(TextString(kCount - 1)), kLength - (kCount - 1));
}

TEST(FormatText, ATextFromDataIsFormattedOnlyWithTheArgumentsItMatches)
{
    struct Case {
        std::string format;
        std::string expected;
        std::function<std::string(const std::string&)> run;
    };
    // The inner lambda copies the argument, because it runs after the parameter a has gone.
    auto one = [](TextArg a) { return [a](const std::string& f) { return FormatText(f, {a}); }; };
    auto none = [](const std::string& f) { return FormatText(f, {}); };
    // A format is used only if its conversions agree with the arguments in number and type;
    // otherwise the text comes back unchanged. Also left alone are %n, a * width, a huge width,
    // and combinations C leaves undefined, such as %#d, %05s and %.2c.
    Case cases[] = {
        {"Insert disc %i.", "Insert disc 2.", one(2)},
        {"%-4i|", "7   |", one(7)},
        {"%08lx", "000000ff", one(255)},
        {"%c!", "A!", one(65)},
        {"%s.Txt", "GAME.Txt", one("GAME")},
        {"100%%", "100%", none},
        {"plain", "plain", none},
        // mismatches: the text as it stands
        {"Insert disc %s.", "Insert disc %s.", one(2)},
        {"%i", "%i", one("text")},
        {"%i and %i", "%i and %i", one(1)},
        {"no conversion", "no conversion", one(1)},
        {"%n", "%n", one(1)},
        {"%*d", "%*d", one(1)},
        {"%99999d", "%99999d", one(1)},
        {"%f", "%f", one(1)},
        {"%#x", "0xff", one(255)},
        {"%#d", "%#d", one(1)},
        {"%05s", "%05s", one("a")},
        {"%-3s|", "a  |", one("a")},
        {"%.2c", "%.2c", one(65)},
        {"trailing %", "trailing %", one(1)},
        {"%s", "%s", none},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(c.format), c.expected) << c.format;
    EXPECT_EQ(FormatText("%s.%s", {"a", "b"}), "a.b");
    // One argument too many also counts as a mismatch.
    EXPECT_EQ(FormatText("%i", {1, 2}), "%i");
    // The result is 5002 characters long, which shows that it is not cut to a small fixed buffer.
    const std::string big(5000, 'x');
    EXPECT_EQ(FormatText("<%s>", {big.c_str()}), "<" + big + ">");
}

} // namespace

namespace {

TEST(XlatTable, TheTranslationTableIsReadWhenTheArchivesHoldIt)
{
    ResetTextTable();
    vorn::test::ResourceEngine engine;
    uint8_t table[kXlatTableSize];
    for (size_t i = 0; i < sizeof table; ++i) table[i] = static_cast<uint8_t>(i);
    // With no archive open the call returns 0 and leaves the caller's table as it was, so entry
    // 100 is still 100.
    EXPECT_EQ(ReadXlatTable(table), 0);
    EXPECT_EQ(table[100], 100);

    vorn::test::ArchiveWriter archive;
    std::vector<uint8_t> xlat(200, 0x41);
    archive.Add("XLATTable.002", std::vector<uint8_t>(128, 0x42));
    archive.Add("XLATTable.001", xlat, true);
    engine.Open(archive);
    ASSERT_EQ(ReadXlatTable(table), 1);
    // Only the first 128 bytes of the 200-byte resource are taken, and the .001 entry is chosen
    // although .002 was added before it.
    EXPECT_EQ(std::vector<uint8_t>(table, table + sizeof table), std::vector<uint8_t>(128, 0x41));

    vorn::test::ArchiveWriter shorter;
    shorter.Add("XLATTable.003", std::vector<uint8_t>(10, 0x43));
    engine.Open(shorter, "short.rta");
    // The language number selects the resource's extension, here .003.
    TextTableData().languageNumber = 3;
    ASSERT_EQ(ReadXlatTable(table), 1);
    // A resource of 10 bytes replaces entries 0 to 9 only; entry 10 keeps 0x41 from the previous
    // read.
    EXPECT_EQ(table[9], 0x43);
    EXPECT_EQ(table[10], 0x41);
    // Puts the shared language number back, so that later tests do not inherit 3.
    ResetTextTable();
}

} // namespace
