/*
 * Checks how entries from archives and single files are found by name, opened as streams, read,
 * repositioned and closed. Each test makes its own ResourceEngine, whose file system holds a list
 * of sources in the order they were added and a limited set of stream slots. A name leads to a
 * source and an entry, opening gives a slot number, and reads advance that stream's position until
 * the slot is closed. The later tests fill both tables and then open damaged images, expecting a
 * fatal error that names the entry or the archive.
 */
#include "engine/mem_res/resource_archive.h"

#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn::test::ArchiveImage;
using vorn::test::ArchiveWriter;
using vorn::test::ResourceEngine;

// The source name expected with each fatal error that the file system raises.
constexpr const char* kFileres = ".\\mem_res\\fileres";

// Steps by 13 and wraps at 256, so byte 20 with seed 0 is 260 - 256 = 4. Seeds less than 256 apart
// give data that differs at every position, which lets a test tell one entry from another.
std::vector<uint8_t> Bytes(size_t n, int seed = 0)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed);
    return v;
}

// A read length of 0 asks for everything left in the stream, so the count returned must equal the
// entry's size. Closing the stream frees its slot, so repeated calls do not use up the 32 slots.
std::vector<uint8_t> ReadAll(ResourceFileSystem& fs, const char* name)
{
    int32_t s = OpenResourceStream(fs, name);
    std::vector<uint8_t> out(GetResourceStreamSize(fs, s));
    EXPECT_EQ(ReadResourceStream(fs, s, out.data(), 0), out.size());
    CloseResourceStream(fs, s);
    return out;
}

TEST(ResourceArchive, ReadsPlainAndPackedEntriesThroughAPackedDirectory)
{
    ResourceEngine engine;
    ArchiveWriter a;
    a.Add("GAME.Plain", Bytes(1000)).Add("GAME.Packed", Bytes(70000, 5), true).AddText("GAME.Empty", "").PackDirectory();
    engine.Open(a);
    ResourceFileSystem& fs = engine.fs();
    EXPECT_EQ(fs.sourceCount, 1u);
    EXPECT_EQ(ResourceExists(fs, "GAME.Plain"), 1);
    EXPECT_EQ(ResourceExists(fs, "game.plain"), 0); // names are case-sensitive
    EXPECT_EQ(GetResourceSize(fs, "GAME.Packed"), 70000u);
    EXPECT_EQ(ReadAll(fs, "GAME.Plain"), Bytes(1000));
    EXPECT_EQ(ReadAll(fs, "GAME.Packed"), Bytes(70000, 5));
    EXPECT_TRUE(ReadAll(fs, "GAME.Empty").empty());
}

TEST(ResourceArchive, ReadCountsAndSeeksAtTheEnd)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter().Add("A", Bytes(100)).Add("Empty", {}));
    ResourceFileSystem& fs = engine.fs();
    std::vector<uint8_t> buf(200, 0);
    int32_t s = OpenResourceStream(fs, "A");
    EXPECT_EQ(ReadResourceStream(fs, s, buf.data(), 0), 100u);
    // The whole read left the position at 100, so the stream has to go back before it can deliver
    // anything more.
    EXPECT_EQ(SeekResourceStream(fs, s, 0), 0u);
    EXPECT_EQ(ReadResourceStream(fs, s, buf.data(), 150), 100u);
    EXPECT_EQ(SeekResourceStream(fs, s, 80), 80u);
    // Only 100 - 80 = 20 bytes are left, so a request for 40 is cut short and the count tells the
    // caller so.
    EXPECT_EQ(ReadResourceStream(fs, s, buf.data(), 40), 20u);
    const std::vector<uint8_t> data = Bytes(100);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 20), std::vector<uint8_t>(data.begin() + 80, data.end()));
    // A seek stops at the last byte, not behind it: 500 becomes 99 in an entry of 100 bytes.
    EXPECT_EQ(SeekResourceStream(fs, s, 500), 99u);
    EXPECT_EQ(GetResourceStreamSize(fs, s), 100u);

    int32_t e = OpenResourceStream(fs, "Empty");
    // An empty entry has no last byte to stop at, so the limit must be 0 and not size - 1.
    EXPECT_EQ(SeekResourceStream(fs, e, 5), 0u);
    EXPECT_EQ(ReadResourceStream(fs, e, buf.data(), 10), 0u);

    // Handles that name no stream do nothing.
    for (int32_t bad : {-1, 31, 32}) {
        // Slots run from 0 to 31, so -1 and 32 fall outside the table, while 31 lies inside it but
        // has not been opened here.
        EXPECT_EQ(GetResourceStreamSize(fs, bad), 0u);
        EXPECT_EQ(SeekResourceStream(fs, bad, 3), 0u);
        EXPECT_EQ(ReadResourceStream(fs, bad, buf.data(), 10), 0u);
        CloseResourceStream(fs, bad);
    }
}

TEST(ResourceArchive, InterleavedStreamsShareTheirSourcesFile)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter().Add("A", Bytes(300, 1)).Add("B", Bytes(300, 2)));
    ResourceFileSystem& fs = engine.fs();
    int32_t a = OpenResourceStream(fs, "A");
    int32_t b = OpenResourceStream(fs, "B");
    std::vector<uint8_t> ga, gb;
    // Both entries lie in one archive, so each stream has to keep its own position: after the
    // first round both stand at 100, and a read of one must not move the other.
    for (int i = 0; i < 3; ++i) {
        uint8_t chunk[100];
        ReadResourceStream(fs, a, chunk, 100);
        ga.insert(ga.end(), chunk, chunk + 100);
        ReadResourceStream(fs, b, chunk, 100);
        gb.insert(gb.end(), chunk, chunk + 100);
    }
    EXPECT_EQ(ga, Bytes(300, 1));
    EXPECT_EQ(gb, Bytes(300, 2));
}

TEST(ResourceArchive, PackedEntriesAreReadWholeFromTheStart)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter().Add("GAME.Packed", Bytes(4000), true));
    ResourceFileSystem& fs = engine.fs();
    std::vector<uint8_t> buf(4000);
    int32_t s = OpenResourceStream(fs, "GAME.Packed");
    EXPECT_EQ(ReadResourceStream(fs, s, buf.data(), 4000), 4000u);
    EXPECT_EQ(buf, Bytes(4000));
    // The position is now 4000. A packed entry can only be unpacked from its first byte, so a read
    // from anywhere else is fatal, even one that asks for just the rest.
    EXPECT_FATAL(ReadResourceStream(fs, s, buf.data(), 0), "Could not read from middle of compressed stream!", kFileres);
    SeekResourceStream(fs, s, 0);
    EXPECT_FATAL(ReadResourceStream(fs, s, buf.data(), 2000),
                 "Could not read just a part of compressed stream! (GAME.Packed)", kFileres);
    // No seek is needed here, because the refused partial read left the position at 0.
    EXPECT_EQ(ReadResourceStream(fs, s, buf.data(), 0), 4000u);
}

TEST(ResourceArchive, FirstOpenedWinsAndShadowedEntriesStayHidden)
{
    ResourceEngine engine;
    int32_t a = engine.Open(ArchiveWriter().AddText("X", "from A").AddText("OnlyA", "a"), "a.rta");
    engine.Open(ArchiveWriter().AddText("Y", "from B").AddText("X", "from B").PackDirectory(), "b.rta");
    ResourceFileSystem& fs = engine.fs();
    int32_t source = -1, entry = -1;
    ASSERT_EQ(FindResourceEntry(fs, "X", &source, &entry), 1);
    EXPECT_EQ(source, 0);
    // X is entry 1 of the second archive. Opening that archive overwrote the name with the hidden
    // one, since an earlier source already had an X.
    EXPECT_EQ(std::string(fs.sources[1].EntryName(1)), std::string(kHiddenEntryName));
    std::vector<uint8_t> x = ReadAll(fs, "X");
    EXPECT_EQ(std::string(x.begin(), x.end()), "from A");

    CloseArchive(fs, a);
    EXPECT_EQ(fs.sourceCount, 1u);
    // Hiding is permanent: closing the first archive does not give the second one's X its name
    // back, so X is gone while Y is still found.
    EXPECT_EQ(ResourceExists(fs, "X"), 0);
    EXPECT_EQ(ResourceExists(fs, "Y"), 1);
    EXPECT_FATAL(OpenResourceStream(fs, "X"), "Resource/file X not found!", kFileres);
    EXPECT_FATAL(GetResourceSize(fs, "OnlyA"), "Resource/file OnlyA not found!", kFileres);
    CloseArchive(fs, 12345); // no such source
    EXPECT_EQ(fs.sourceCount, 1u);
}

TEST(ResourceArchive, StreamsFollowTheirArchiveWhenAnEarlierOneCloses)
{
    ResourceEngine engine;
    int32_t a = engine.Open(ArchiveWriter().Add("A.Data", Bytes(50, 1)), "a.rta");
    engine.Open(ArchiveWriter().Add("B.Data", Bytes(50, 2)), "b.rta");
    ResourceFileSystem& fs = engine.fs();
    int32_t onA = OpenResourceStream(fs, "A.Data");
    int32_t onB = OpenResourceStream(fs, "B.Data");
    // This takes away the source in front of the second archive, so anything that refers to a
    // source by its place in the list must be adjusted, or onB would lose its data.
    CloseArchive(fs, a);

    std::vector<uint8_t> buf(50);
    EXPECT_EQ(ReadResourceStream(fs, onB, buf.data(), 0), 50u);
    EXPECT_EQ(buf, Bytes(50, 2));
    // The stream on the closed archive reads nothing but stays taken.
    EXPECT_EQ(ReadResourceStream(fs, onA, buf.data(), 0), 0u);
    EXPECT_EQ(GetResourceStreamSize(fs, onA), 0u);
    // The slot is still occupied, so a new stream must get another one; otherwise the old handle
    // would suddenly read B.Data.
    EXPECT_NE(OpenResourceStream(fs, "B.Data"), onA);
    CloseResourceStream(fs, onA);
    // Once closed, the slot is the lowest free one and is handed out again.
    EXPECT_EQ(OpenResourceStream(fs, "B.Data"), onA);
}

TEST(ResourceArchive, ThirtyTwoStreamsAndThirtyTwoSources)
{
    ResourceEngine engine;
    for (int i = 0; i < kMaxResourceSources; ++i) {
        engine.Open(ArchiveWriter().AddText("N" + std::to_string(i), "x"), "s" + std::to_string(i) + ".rta");
    }
    ResourceFileSystem& fs = engine.fs();
    // Slots are given out from 0 upwards, and one entry may be open in all of them at once.
    for (int i = 0; i < kMaxResourceStreams; ++i) EXPECT_EQ(OpenResourceStream(fs, "N3"), i);
    // Running out of streams returns -1, unlike running out of sources, which is fatal.
    EXPECT_EQ(OpenResourceStream(fs, "N3"), -1);

    // The file is written without engine.Open because the test needs its path for the message and
    // expects the open itself to fail.
    std::string extra = engine.dir().Write("extra.rta", ArchiveWriter().AddText("Z", "z").Build().bytes);
    EXPECT_FATAL(OpenArchive(fs, extra.c_str()), "Too many resource sources! (" + extra + ")", kFileres);
    EXPECT_FATAL(AddResourceFile(fs, extra.c_str(), "Z", 0, 0, -1), "Too many resource sources! (" + extra + ")",
                 kFileres);
    EXPECT_EQ(fs.sourceCount, 32u);
}

TEST(ResourceArchive, SingleFileSources)
{
    ResourceEngine engine;
    ResourceFileSystem& fs = engine.fs();
    const std::vector<uint8_t> film = Bytes(1000);
    std::string path = engine.dir().Write("film.d", film);
    // The last two arguments are the start and the length, and a length of -1 means up to the end
    // of the file: 1000 - 100 = 900 bytes.
    int32_t f = AddResourceFile(fs, path.c_str(), "FILM", 0, 100, -1);
    EXPECT_GE(f, 0);
    EXPECT_EQ(fs.sources[0].kind, ResourceSourceKind::SingleFile);
    EXPECT_EQ(GetResourceSize(fs, "FILM"), 900u);
    std::vector<uint8_t> all = ReadAll(fs, "FILM");
    EXPECT_EQ(all, std::vector<uint8_t>(film.begin() + 100, film.end()));

    // A span past the end is cut to the file; a long name to 31 characters.
    std::string longName(40, 'L');
    AddResourceFile(fs, path.c_str(), longName.c_str(), 7, 990, 50);
    // Starting at 990, only 10 of the 50 bytes asked for exist. The lookup uses the 31 characters
    // that were kept of the 40.
    EXPECT_EQ(GetResourceSize(fs, std::string(31, 'L').c_str()), 10u);
    EXPECT_EQ(fs.sources[1].Entry(0).typeWord, 7u);

    // The later source's name is shadowed by the first.
    AddResourceFile(fs, path.c_str(), "FILM", 0, 0, 10);
    // The result would be 10 if the later source had won.
    EXPECT_EQ(GetResourceSize(fs, "FILM"), 900u);
    EXPECT_FATAL(AddResourceFile(fs, engine.dir().Join("nothere").c_str(), "N", 0, 0, -1),
                 "Resource/file " + engine.dir().Join("nothere") + " not found!", kFileres);
}

TEST(ResourceArchive, EmptyArchiveOpens)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter());
    // A packed directory with no entries must open as well as a plain one.
    engine.Open(ArchiveWriter().PackDirectory(), "packed.rta");
    EXPECT_EQ(engine.fs().sourceCount, 2u);
    EXPECT_EQ(ResourceExists(engine.fs(), ""), 0);
}

// An entry whose data lies outside the file is refused when it is opened, by
// its name; the archive opens and its other entries read.
TEST(ResourceArchive, ABrokenEntryIsFatalWhenOpenedAndTheOthersRead)
{
    ArchiveWriter base;
    base.Add("First", Bytes(64)).Add("Second", Bytes(64, 3), true).Add("Third", Bytes(64, 7));
    const ArchiveImage good = base.Build();
    struct Case {
        const char* what;
        uint32_t entry;
        uint32_t field;
        uint32_t value;
    };
    // Each case overwrites one 32-bit field of a directory record: 32 is the data offset, 36 the
    // size and 44 the stored size of a packed entry.
    const Case cases[] = {{"entry past the end", 0, 36, 1u << 20},
                          {"entry offset past the end", 0, 32, 0xFFFFFF00},
                          {"packed entry past the end", 1, 44, 1u << 20},
                          {"packed entry claims too much", 1, 36, 0x40000000}};
    const char* names[] = {"First", "Second", "Third"};
    const std::vector<uint8_t> data[] = {Bytes(64), Bytes(64, 3), Bytes(64, 7)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the intact image each time keeps the damage to one field, so the other two
        // entries must still give their exact data.
        ArchiveImage image = good;
        image.PutU32(image.RecordOffset(c.entry) + c.field, c.value);
        ResourceEngine engine;
        std::string path = engine.dir().Write("one-bad.rta", image.bytes);
        OpenArchive(engine.fs(), path.c_str());
        ResourceFileSystem& fs = engine.fs();
        ASSERT_EQ(fs.sourceCount, 1u);
        for (uint32_t k = 0; k < 3; ++k) {
            if (k == c.entry) {
                EXPECT_FATAL(OpenResourceStream(fs, names[k]), std::string("Broken resource ") + names[k] + "!", kFileres);
            } else {
                EXPECT_EQ(ReadAll(fs, names[k]), data[k]) << names[k];
            }
        }
    }
}

TEST(ResourceArchive, BrokenArchivesAreFatalAndLeaveNothingOpen)
{
    ArchiveWriter base;
    base.Add("First", Bytes(64)).Add("Second", Bytes(64), true);
    const ArchiveImage good = base.Build();
    // Packing the directory is done on a copy of the writer, so base keeps its plain one.
    ArchiveImage packedGood = ArchiveWriter(base).PackDirectory().Build();

    struct Case {
        const char* what;
        ArchiveImage image;
    };
    std::vector<Case> cases;
    // Takes the image by value, so an edit damages only this case's copy and the good images can
    // be used again.
    auto add = [&](const char* what, ArchiveImage img, auto&& edit) {
        edit(img);
        cases.push_back({what, std::move(img)});
    };
    add("truncated header", good, [](ArchiveImage& i) { i.bytes.resize(20); });
    add("truncated directory", good, [](ArchiveImage& i) { i.bytes.resize(i.bytes.size() - 10); });
    add("directory past the end", good, [](ArchiveImage& i) { i.PutU32(ArchiveImage::kDirectoryOffsetField, 0x7FFFFFF0); });
    // With records of at least 48 bytes this count gives a directory size that does not fit in 32
    // bits, so the check must not let it wrap to something small.
    add("entry count past the end", good, [](ArchiveImage& i) { i.PutU32(ArchiveImage::kCountField, 0xFFFFFFFF); });
    // Fills all 32 bytes of the first name, leaving no room for the zero that ends it.
    add("unterminated name", good, [](ArchiveImage& i) {
        for (uint32_t k = 0; k < 32; ++k) i.bytes[i.RecordOffset(0) + k] = 'N';
    });
    add("packed directory past the end", packedGood, [](ArchiveImage& i) {
        i.PutU32(ArchiveImage::kStoredDirectoryField, i.directoryStoredSize + 1000);
    });
    // The stored bytes are intact here, but they cannot unpack to 16777216 records.
    add("packed directory claims too many entries", packedGood, [](ArchiveImage& i) {
        i.PutU32(ArchiveImage::kCountField, 0x01000000);
    });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        std::string path = engine.dir().Write("broken.rta", c.image.bytes);
        EXPECT_FATAL(OpenArchive(engine.fs(), path.c_str()), "Broken resource archive " + path + "!", kFileres);
        // The source must not stay in the list half opened after the error.
        EXPECT_EQ(engine.fs().sourceCount, 0u);
    }

    ResourceEngine engine;
    std::string missing = engine.dir().Join("missing.rta");
    // A path that names no file gets its own message, different from the one for a damaged
    // archive.
    EXPECT_FATAL(OpenArchive(engine.fs(), missing.c_str()), "Resource/file " + missing + " not found!", kFileres);
}

} // namespace
