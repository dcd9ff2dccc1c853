/*
 * Tests the two ways to read a resource: FileResource, which holds the data in a memory block or
 * reads it through a stream, and SFileResource, whose readers share one counted item. The tests
 * open named entries of a small archive, read and seek in them, and check the position, the bytes
 * and who owns the block, stream or reference afterwards. The two classes differ in what Read
 * returns: FileResource gives the new position, SFileResource the number of bytes read.
 */
#include "engine/mem_res/file_resource.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/resource_archive.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vorn::test::ArchiveWriter;
using vorn::test::ResourceEngine;

// The byte at position p has the value p + 1, so a value read tells where it came from. This holds
// up to 255 bytes.
std::vector<uint8_t> Bytes(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i + 1);
    return v;
}

class FileResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.Open(ArchiveWriter().Add("R10", Bytes(10)).Add("R100", Bytes(100)).Add("P100", Bytes(100), true).Add("Empty", {}));
    }
    ResourceEngine engine;
};

TEST_F(FileResourceTest, MemoryModeReadsStopAtTheLastByte)
{
    FileResource fr;
    fr.Open("R10", FileResource::kMemoryMode);
    EXPECT_EQ(fr.mode, FileResource::kMemoryMode);
    EXPECT_EQ(fr.stream, -1);
    EXPECT_EQ(fr.size, 10u);
    std::vector<uint32_t> positions;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 12; ++i) {
        uint8_t b = 0;
        positions.push_back(fr.Read(&b, 1));
        bytes.push_back(b);
    }
    // The position never passes size - 1 = 9. The tenth read delivers byte 10 but leaves the
    // position at 9, so later reads deliver the same byte again. A loop that waits for the
    // position to reach the size would not end.
    EXPECT_EQ(positions, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9}));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
}

TEST_F(FileResourceTest, SeeksAreCutToTheLastByte)
{
    for (uint32_t mode : {FileResource::kMemoryMode, FileResource::kStreamMode}) {
        SCOPED_TRACE(mode);
        FileResource fr;
        fr.Open("R100", mode);
        // Origin 2 counts back from the end: 100 - 4 = 96. Origin 1 adds to the current position,
        // so -9 after the cut to 99 gives 90.
        EXPECT_EQ(fr.Seek(4, 2), 96u);
        EXPECT_EQ(fr.Seek(200, 0), 99u);
        EXPECT_EQ(fr.Seek(-9, 1), 90u);
        EXPECT_EQ(fr.Seek(7, 5), 7u); // an unknown origin counts from the start
        // A target before the start also ends on the last byte, not on 0.
        EXPECT_EQ(fr.Seek(-1, 0), 99u);
        fr.Seek(50, 0);
        uint8_t b = 0;
        fr.Read(&b, 1);
        EXPECT_EQ(b, 51);
    }
    FileResource empty;
    empty.Open("Empty", FileResource::kMemoryMode);
    // Without a last byte the position stays 0, and a read leaves the buffer alone.
    EXPECT_EQ(empty.Seek(3, 0), 0u);
    uint8_t b = 0xEE;
    EXPECT_EQ(empty.Read(&b, 1), 0u);
    EXPECT_EQ(b, 0xEE);
}

TEST_F(FileResourceTest, StreamModeReadsTheRestWithCountZero)
{
    FileResource fr;
    fr.Open("R100", FileResource::kStreamMode);
    EXPECT_EQ(fr.mode, FileResource::kStreamMode);
    EXPECT_GE(fr.stream, 0);
    EXPECT_EQ(fr.data, nullptr);
    std::vector<uint8_t> buf(100, 0);
    fr.Read(buf.data(), 30);
    // Count 0 means all that is left, here 70 bytes, so the buffer must have room for them.
    EXPECT_EQ(fr.Read(buf.data() + 30, 0), 99u);
    EXPECT_EQ(buf, Bytes(100));
    // Kept because Close resets the member to -1, and the slot is looked up afterwards.
    int32_t stream = fr.stream;
    fr.Close();
    EXPECT_EQ(fr.stream, -1);
    EXPECT_EQ(engine.fs().streams[stream].source, kStreamFree);
}

TEST_F(FileResourceTest, PackedResourcesReadWholeInMemoryMode)
{
    FileResource fr;
    fr.Open("P100", FileResource::kMemoryMode);
    EXPECT_EQ(std::vector<uint8_t>(fr.data, fr.data + fr.size), Bytes(100));
    fr.Open("R10", FileResource::kMemoryMode); // closes and frees first
    EXPECT_EQ(fr.size, 10u);
}

TEST_F(FileResourceTest, CloseWithoutFreeingHandsTheBlockOver)
{
    uint8_t* block = nullptr;
    {
        FileResource fr;
        fr.Open("R10", FileResource::kMemoryMode);
        block = fr.data;
        // The caller now owns the block. The pointer is taken before this call, which clears it,
        // and the destructor at the end of the scope must leave the block alone.
        fr.Close(false);
        EXPECT_EQ(fr.data, nullptr);
        uint8_t b = 0xEE;
        fr.Read(&b, 1); // the object is empty now
        EXPECT_EQ(b, 0xEE);
    }
    EXPECT_EQ(block[9], 10);
    MemFree(block);
}

TEST_F(FileResourceTest, AllStreamsBusyGiveAnEmptyResource)
{
    std::vector<int32_t> held;
    for (int i = 0; i < kMaxResourceStreams; ++i) held.push_back(OpenResourceStream(engine.fs(), "R10"));
    FileResource streamed;
    streamed.Open("R100", FileResource::kStreamMode);
    EXPECT_EQ(streamed.stream, -1);
    EXPECT_EQ(streamed.size, 0u);
    uint8_t b = 0xEE;
    EXPECT_EQ(streamed.Read(&b, 1), 0u);
    EXPECT_EQ(b, 0xEE);
    FileResource whole;
    // Memory mode needs a free stream for loading too, so it also comes back empty.
    whole.Open("R100", FileResource::kMemoryMode);
    EXPECT_EQ(whole.size, 0u);
    for (int32_t s : held) CloseResourceStream(engine.fs(), s);
    // A missing name is fatal, while a lack of streams only gives size 0.
    EXPECT_FATAL(whole.Open("Nothing", FileResource::kMemoryMode), "Resource/file Nothing not found!", ".\\mem_res\\fileres");
}

TEST_F(FileResourceTest, SharedFileReadersShareOneItem)
{
    SFileResource a, b;
    a.Attach("R100");
    b.Attach("R100");
    SharedKey key = Crc32PaddedName("R100", 32);
    EXPECT_EQ(a.key, key);
    EXPECT_EQ(a.record, b.record);
    EXPECT_EQ(FindSharedManager(4)->FindItem(key)->referenceCount, 2);

    std::vector<uint8_t> buf(100, 0);
    EXPECT_EQ(a.Read(buf.data(), 80), 80u);
    // Only 20 of the 50 bytes are left after the first 80. The position then reaches the full size
    // of 100, unlike in FileResource, and b still starts at byte 1.
    EXPECT_EQ(a.Read(buf.data(), 50), 20u);
    EXPECT_EQ(buf[0], 81);
    EXPECT_EQ(a.position, 100u);
    EXPECT_EQ(a.Read(buf.data(), 50), 0u);
    EXPECT_EQ(b.Read(buf.data(), 1), 1u);
    EXPECT_EQ(buf[0], 1);

    a.Detach();
    EXPECT_EQ(a.record, nullptr);
    EXPECT_EQ(a.Read(buf.data(), 1), 0u);
    b.Detach(false); // keeps its reference
    EXPECT_EQ(FindSharedManager(4)->FindItem(key)->referenceCount, 1);
    // Gives back the reference that b left behind. The count falls from 1 to 0 and the item goes
    // to the unused list.
    ReleaseSharedData(SharedTypeId::File, key);
    EXPECT_EQ(SharedUnusedList().size(), 1u);
}

} // namespace
