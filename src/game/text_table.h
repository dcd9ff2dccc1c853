// The language text table: the numbered strings every text the player reads
// comes from, and the language's character translation table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Every byte of the text file from offset 8 on is stored combined with this
// key by exclusive or.
inline constexpr uint8_t kTextTableKey = 0xA5;

// Text-table strings the start-up uses.
enum TextId : int {
    kTextInitSystem = 1,
    kTextStartBanner = 6,
    kTextNoGameCd = 7,
    kTextFilmTitle = 9,
    kTextEmptyName = 25,
    kTextHelp = 28,
    kTextNoConfig = 30,
    kTextGradeFirst = 41,
    kTextInsertDisc = 68,
    kTextLanguageSuffix = 69,
};

struct TextTableState {
    int32_t languageNumber = 1;     // `LanguageNumber`
    std::string file;               // the text file's DOS path
    std::vector<char> buffer;       // the file from offset 8 on, unscrambled
    std::vector<uint32_t> offsets;  // as stored: string i starts at buffer[offsets[i] - 8]
    uint32_t terminatedBelow = 0;   // a string starting below this index has its end in the buffer
};
TextTableState& TextTableData();
void ResetTextTable();

// ".\r\pstr.NNN" for a language number.
std::string TextTableFileName(int languageNumber);

// Replaces the `TextTable` with the language's text file, in time linear in
// its size. A file that is missing, or whose header or offset table does not
// lie inside it, stops the game with a fatal error naming the file.
void LoadTextTable(int languageNumber);
void FreeTextTable();

// Text-table string n; "" for a number the table does not hold. A string
// whose offset lies outside the file or which has no terminator stops the
// game with a fatal error naming the file when it is asked for.
const char* TextString(int n);
int TextStringCount();

// One argument of a formatted text.
struct TextArg {
    enum class Kind { Int, Text } kind;
    long long number = 0;
    const char* text = nullptr;
    TextArg(int v) : kind(Kind::Int), number(v) {}
    TextArg(long v) : kind(Kind::Int), number(v) {}
    TextArg(long long v) : kind(Kind::Int), number(v) {}
    TextArg(unsigned v) : kind(Kind::Int), number(v) {}
    TextArg(const char* s) : kind(Kind::Text), text(s ? s : "") {}
};

// printf-style formatting of a text that comes from data. Each conversion
// (d i u x X o c, s, with flags, width and precision digits, h/l/ll) must take
// the argument of its kind in order, "%%" none, and every argument must be
// used; otherwise the text is returned as it stands, unformatted.
std::string FormatText(std::string_view format, std::initializer_list<TextArg> args);
// The same over text-table string n.
std::string FormatTextString(int n, std::initializer_list<TextArg> args);

// "XLATTable.NNN": the language's translation table resource.
std::string XlatTableName(int languageNumber);

inline constexpr size_t kXlatTableSize = 128;
// When the open archives hold the translation table of the `LanguageNumber`,
// copies its first 128 bytes into table (a shorter entry fills only its own
// length) and returns 1; else leaves the table and returns 0.
int ReadXlatTable(uint8_t* table);
