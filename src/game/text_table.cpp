/*
 * Loads one language's text file into a single buffer, hands out strings as pointers into it, and
 * fills printf-style formats with checked arguments. LoadTextTable unscrambles the text and keeps
 * the offsets apart; TextString then only looks up an offset and tests that the string has an end.
 * FormatText accepts a small set of directives and returns the format unchanged when one does not
 * fit its argument. The state is shared, so a load or a free makes pointers from earlier
 * TextString calls invalid, and ReadXlatTable uses the language of the last load.
 */
#include "game/text_table.h"

#include <cstdio>
#include <cstring>

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "game/game_io.h"

namespace {

constexpr const char* kModule = "vorn_l";
// A text file is never near this size; a larger one is not read.
constexpr size_t kMaxTextFileSize = 16u << 20;

TextTableState& State()
{
    static TextTableState s;
    return s;
}

[[noreturn]] void Damaged(const std::string& file, int line)
{
    std::string msg = "Text table " + file + " is damaged!";
    FatalError(msg.c_str(), kModule, line);
}

// One conversion whose directive was checked against its argument.
template <typename T>
void AppendFormatted(std::string& out, const std::string& directive, T value)
{
    // The first call only measures. One extra byte is reserved for the terminator the second call
    // writes and is then cut off; an empty result or an error appends nothing.
    int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0) return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, directive.c_str(), value);
    out.resize(at + static_cast<size_t>(n));
}

} // namespace

TextTableState& TextTableData() { return State(); }

void ResetTextTable() { State() = TextTableState{}; }

std::string TextTableFileName(int languageNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "%spstr.%03i", ".\\r\\", languageNumber);
    return name;
}

void FreeTextTable()
{
    State().buffer.clear();
    State().buffer.shrink_to_fit();
    State().offsets.clear();
    State().terminatedBelow = 0;
}

void LoadTextTable(int languageNumber)
{
    FreeTextTable();
    const std::string file = TextTableFileName(languageNumber);
    auto bytes = game_io::ReadFile(file, kMaxTextFileSize + 1);
    if (!bytes) {
        std::string msg = "Resource/file " + file + " not found!";
        FatalError(msg.c_str(), kModule, __LINE__);
    }
    vorn::ByteReader header(*bytes);
    const uint32_t total = header.u32();
    const uint32_t count = header.u32();
    // The order matters: total - 8 would wrap if total were below 8. Dividing instead of
    // multiplying count by 4 avoids overflow; a total of 108 leaves room for at most 25 offsets.
    if (!header.ok() || total < 8 || total > bytes->size() || total > kMaxTextFileSize ||
        count > (total - 8) / 4) {
        Damaged(file, __LINE__);
    }

    // Everything after the size and the count is scrambled, the offset table too.
    std::vector<char> buffer(total - 8);
    for (size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<char>((*bytes)[8 + i] ^ kTextTableKey);
    }
    // The table is copied out but also stays in the buffer, so a stored offset needs only the 8
    // header bytes taken off.
    vorn::ByteReader table(buffer.data(), buffer.size());
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) offsets[i] = table.u32();
    // Every string ends at the first zero at or after its start, so one that
    // starts after the last zero of the buffer has no end.
    uint32_t ends = 0;
    // The result is one past the last zero: with that zero at index 99, starts 0 to 99 are
    // accepted. Without any zero it stays 0 and TextString rejects each offset.
    for (size_t p = buffer.size(); p > 0; --p) {
        if (buffer[p - 1] == '\0') {
            ends = static_cast<uint32_t>(p);
            break;
        }
    }
    TextTableState& state = State();
    state.languageNumber = languageNumber;
    state.file = file;
    state.buffer = std::move(buffer);
    state.offsets = std::move(offsets);
    state.terminatedBelow = ends;
}

const char* TextString(int n)
{
    const TextTableState& s = State();
    // A number outside the table is not an error, unlike a bad offset: it yields an empty string,
    // as does every number before a load.
    if (n < 0 || static_cast<size_t>(n) >= s.offsets.size()) return "";
    // Offsets count from the start of the file; the buffer starts at 8. A
    // string outside the file or without its end is checked only when used.
    const uint32_t stored = s.offsets[static_cast<size_t>(n)];
    // Testing for less than 8 first keeps the subtraction from wrapping.
    if (stored < 8 || stored - 8 >= s.terminatedBelow) Damaged(s.file, __LINE__);
    return s.buffer.data() + (stored - 8);
}

int TextStringCount() { return static_cast<int>(State().offsets.size()); }

std::string FormatText(std::string_view format, std::initializer_list<TextArg> args)
{
    const std::string unformatted(format);
    std::string out;
    auto arg = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        std::string flags;
        size_t p = i + 1;
        while (p < format.size() && std::string_view("-+ #0").find(format[p]) != std::string_view::npos) {
            flags += format[p++];
        }
        // For example, "%05d" with 42 collects the flag 0 and the width 5, builds "%05lld" and
        // appends "00042".
        std::string directive = "%" + flags;
        auto digits = [&]() -> bool {
            size_t n = 0;
            while (p < format.size() && format[p] >= '0' && format[p] <= '9') {
                // Three digits at most, so a width or precision cannot ask for more than 999
                // characters.
                if (++n > 3) return false;
                directive += format[p++];
            }
            return true;
        };
        if (!digits()) return unformatted;
        if (p < format.size() && format[p] == '.') {
            directive += format[p++];
            if (!digits()) return unformatted;
        }
        while (p < format.size() && (format[p] == 'h' || format[p] == 'l')) ++p;  // sizes are ours
        // A format that ends inside a directive or has more directives than arguments is returned
        // whole, dropping what was built so far. A '*' width is refused further down, as it is
        // taken for the conversion.
        if (p >= format.size() || arg == args.end()) return unformatted;
        const char conv = format[p];
        // Only the flags each conversion defines: '#' for o, x and X; '-' alone
        // for s and c; no precision for c.
        const bool textLike = conv == 's' || conv == 'c';
        if ((flags.find('#') != std::string::npos && std::string_view("oxX").find(conv) == std::string_view::npos) ||
            (textLike && flags.find_first_not_of('-') != std::string::npos) ||
            (conv == 'c' && directive.find('.') != std::string::npos)) {
            return unformatted;
        }
        if (std::string_view("diuxXoc").find(conv) != std::string_view::npos) {
            if (arg->kind != TextArg::Kind::Int) return unformatted;
            if (conv == 'c') {
                AppendFormatted(out, directive + 'c', static_cast<int>(arg->number));
            } else if (conv == 'd' || conv == 'i') {
                // The format's own length letters were skipped; "ll" is put in to match the
                // argument passed.
                AppendFormatted(out, directive + "ll" + conv, arg->number);
            } else {
                AppendFormatted(out, directive + "ll" + conv, static_cast<unsigned long long>(arg->number));
            }
        } else if (conv == 's') {
            if (arg->kind != TextArg::Kind::Text) return unformatted;
            AppendFormatted(out, directive + 's', arg->text);
        } else {
            return unformatted;
        }
        ++arg;
        i = p + 1;
    }
    // Spare arguments count as a mismatch too.
    if (arg != args.end()) return unformatted;
    return out;
}

std::string FormatTextString(int n, std::initializer_list<TextArg> args)
{
    return FormatText(TextString(n), args);
}

std::string XlatTableName(int languageNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "XLATTable.%03i", languageNumber);
    return name;
}

int ReadXlatTable(uint8_t* table)
{
    const std::string name = XlatTableName(State().languageNumber);
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (!fs || !ResourceExists(*fs, name.c_str())) return 0;
    FileResource resource;
    resource.Open(name.c_str(), FileResource::kMemoryMode);
    // The table must hold kXlatTableSize bytes; a shorter resource leaves the rest of it as the
    // caller set it.
    if (resource.data) std::memcpy(table, resource.data, resource.size < kXlatTableSize ? resource.size : kXlatTableSize);
    resource.Close(true);
    return 1;
}
