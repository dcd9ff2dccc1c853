/*
 * Checks the name checksum against fixed results, against a table rebuilt from the usual CRC-32
 * polynomial, and on names padded, exactly as wide as the field, or longer.
 */
#include "engine/mem_res/name_checksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Works out one reflected CRC-32 entry by taking a step for each of the index's 8 bits; index 0
// stays 0.
uint32_t StandardCrcEntry(uint32_t n)
{
    for (int k = 0; k < 8; ++k) n = (n & 1) ? (n >> 1) ^ 0xEDB88320u : n >> 1;
    return n;
}

TEST(NameChecksum, KnownValues)
{
    EXPECT_EQ(Crc32PaddedName("", 32, 0), 0u);
    EXPECT_EQ(Crc32Buffer("abc", 3, 0), 0x55BACCFBu);
    EXPECT_EQ(Crc32PaddedName("abc", 32, 0), 0xAB3FFF76u);
    // The initializer zeroes the 29 bytes after abc, so equal sums show that the padding is zero
    // bytes.
    char field[32] = "abc";
    EXPECT_EQ(Crc32Buffer(field, 32, 0), 0xAB3FFF76u);
}

TEST(NameChecksum, TableIsTheCrcTableWithSevenBytesInsertedAtEntry236)
{
    for (uint32_t n = 0; n < 236; ++n) ASSERT_EQ(NameChecksumTable[n], StandardCrcEntry(n)) << n;

    std::vector<uint8_t> standard;
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t v = StandardCrcEntry(n);
        for (int i = 0; i < 4; ++i) standard.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> expected(standard.begin(), standard.begin() + 236 * 4);
    for (uint8_t b : {0x0A, 0xA0, 0x54, 0x00, 0x05, 0xB0, 0x03}) expected.push_back(b);
    // Seven bytes are not a whole number of entries, so later words straddle two standard ones and
    // bytes are compared. Dropping the last 7 keeps the size at 1024.
    expected.insert(expected.end(), standard.begin() + 236 * 4, standard.end() - 7);

    std::vector<uint8_t> actual;
    for (uint32_t v : NameChecksumTable) {
        for (int i = 0; i < 4; ++i) actual.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    EXPECT_EQ(actual, expected);
}

TEST(NameChecksum, PaddingAndLongNames)
{
    // A name of the full width or longer is taken whole, without padding.
    const char* exact = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(Crc32PaddedName(exact, 32, 0), Crc32Buffer(exact, 32, 0));
    const char* longer = "0123456789abcdef0123456789abcdefXY";
    EXPECT_EQ(Crc32PaddedName(longer, 32, 0), Crc32Buffer(longer, std::strlen(longer), 0));
    // The start value carries on from an earlier checksum.
    EXPECT_EQ(Crc32Buffer("bc", 2, Crc32Buffer("a", 1, 0)), 0x55BACCFBu);
}

} // namespace
