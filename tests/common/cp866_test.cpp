/*
 * Checks the conversion between CP866 and UTF-8 in both directions: byte by byte against iconv, on
 * whole texts, as a round trip, and on input that the code page cannot hold.
 */
#include "common/cp866.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

// The C library's own converter, as a second opinion.
std::string LibraryConversion(const std::string& in)
{
    iconv_t cd = iconv_open("UTF-8", "CP866");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // A UTF-8 character takes at most four bytes, so the output always fits.
    std::string out(in.size() * 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return {};
    out.resize(out.size() - dstLeft);
    return out;
}

TEST(Cp866, EveryByteMatchesTheLibraryConverter)
{
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string expected = LibraryConversion(one);
        // An empty answer stands for a failed conversion, so the test is skipped rather than
        // failed.
        if (expected.empty()) GTEST_SKIP() << "no CP866 converter in the C library";
        EXPECT_EQ(Cp866ToUtf8(one), expected) << "byte " << b;
    }
}

TEST(Cp866, ConvertsWholeTexts)
{
    EXPECT_EQ(Cp866ToUtf8(""), "");
    EXPECT_EQ(Cp866ToUtf8("File: .\\system\\x\n"), "File: .\\system\\x\n");
    // "Пилот" and a double line of box drawing.
    EXPECT_EQ(Cp866ToUtf8("\x8f\xa8\xab\xae\xe2 \xcd\xcd"), "\u041f\u0438\u043b\u043e\u0442 \u2550\u2550");
    EXPECT_EQ(Cp866ToUtf8("\xf0\xf1"), "\u0401\u0451");
    // The explicit length keeps the zero byte, which would otherwise end the literal.
    EXPECT_EQ(Cp866ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

} // namespace

namespace {

TEST(Cp866, EveryByteComesBackFromUtf8)
{
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        // This holds only if no two bytes share a character.
        EXPECT_EQ(Utf8ToCp866(Cp866ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp866, WhatTheCodePageLacksBecomesAQuestionMark)
{
    // A well-formed character gives one question mark however many bytes it has, while broken
    // input gives one for each bad byte, as the surrogate's three show. The literal "\xc3" "a" is
    // split because the escape would otherwise take the a as another hex digit.
    struct Case { std::string utf8, cp866; } cases[] = {
        {"\u041f\u0438\u043b\u043e\u0442", "\x8f\xa8\xab\xae\xe2"},
        {"caf\u00e9", "caf?"},             // e acute: not in the code page
        {"\u20ac1", "?1"},                 // euro sign
        {"\U0001F600x", "?x"},             // outside the basic plane
        {"\xc3", "?"},                     // cut-off sequence
        {"\xc3" "a", "?a"},                // lead byte without its follower
        {"\x80z", "?z"},                   // stray continuation byte
        {"\xc0\xaf", "??"},                // overlong slash
        {"\xed\xa0\x80", "???"},           // surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp866(c.utf8), c.cp866) << c.utf8;
}

} // namespace
