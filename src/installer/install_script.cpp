/*
 * Decodes the script's bytes into choices and commands, and prepares their texts for use. The
 * ScriptFile cursor is shared by the readers, which must take the fields in stored order because
 * nothing in the data marks where one begins. Its first fault sticks and turns later reads into
 * zeros and failures, so a reader can take several fields in a row and test ok() once before
 * relying on them.
 */
#include "installer/install_script.h"

#include "common/cp866.h"

namespace installer {

// reason must not be empty, because an empty error_ is what ok() takes for no fault.
bool ScriptFile::Fail(std::string reason)
{
    if (error_.empty()) error_ = std::move(reason);
    return false;
}

bool ScriptFile::Has(size_t n)
{
    if (!ok()) return false;
    // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could for a
    // large n.
    if (n > bytes_.size() - pos_) return Fail("it ends early");
    return true;
}

// After a fault the result is 0, which is also a valid value; only ok() tells them apart.
uint8_t ScriptFile::Raw8() { return Has(1) ? bytes_[pos_++] : uint8_t{0}; }

uint16_t ScriptFile::Raw16()
{
    if (!Has(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint8_t ScriptFile::Scrambled8() { return Has(1) ? Unscramble(bytes_[pos_++]) : uint8_t{0}; }

uint16_t ScriptFile::Scrambled16()
{
    if (!Has(2)) return 0;
    // Each byte is unscrambled by itself before they are joined: 0x3E, 0x3D becomes 2, 1 and so
    // 258.
    const uint16_t v = static_cast<uint16_t>(Unscramble(bytes_[pos_]) | (Unscramble(bytes_[pos_ + 1]) << 8));
    pos_ += 2;
    return v;
}

uint32_t ScriptFile::Scrambled32()
{
    if (!Has(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Unscramble(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
}

bool ScriptFile::Skip(size_t n)
{
    if (!Has(n)) return false;
    pos_ += n;
    return true;
}

bool ScriptFile::Seek(size_t offset)
{
    if (!ok()) return false;
    // An offset equal to the size is allowed; the next read of a byte then fails.
    if (offset > bytes_.size()) return Fail("it ends early");
    pos_ = offset;
    return true;
}

bool ScriptFile::Take(size_t n, std::string& out)
{
    if (!Has(n)) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
}

namespace {

// The stored bytes of a string: unscrambled, cut at the first zero, converted.
bool ReadStringBody(ScriptFile& file, size_t length, std::string& text)
{
    std::string stored;
    // All length bytes are consumed even when the text ends at an earlier zero, so the next field
    // is read from its proper place.
    if (!file.Take(length, stored)) return false;
    size_t end = 0;
    for (; end < stored.size(); ++end) {
        stored[end] = static_cast<char>(Unscramble(static_cast<uint8_t>(stored[end])));
        if (stored[end] == '\0') break;
    }
    stored.resize(end);
    text = Cp866ToUtf8(stored);
    return true;
}

} // namespace

bool ReadLongString(ScriptFile& file, std::string& text, bool scrambledLength)
{
    // The length is signed: 0x8000 and above become negative and count as no text, not as a fault.
    const int16_t length = static_cast<int16_t>(scrambledLength ? file.Scrambled16() : file.Raw16());
    if (!file.ok()) return false;
    if (length <= 0) return true;
    if (static_cast<size_t>(length) > kLongStringLimit)
        return file.Fail("a text is " + std::to_string(length) + " bytes long, more than " +
                         std::to_string(kLongStringLimit));
    return ReadStringBody(file, static_cast<size_t>(length), text);
}

bool ReadShortString(ScriptFile& file, std::string& text)
{
    // One byte gives at most 255, below kLongStringLimit, so no limit is tested.
    const uint8_t length = file.Scrambled8();
    if (!file.ok()) return false;
    if (length == 0) return true;
    return ReadStringBody(file, length, text);
}

bool ReadCommand(COMMAND& command, ScriptFile& file)
{
    command.type = file.Scrambled8();
    switch (command.type) {
    case kCmdAskDirectory:
        ReadShortString(file, command.s1);
        ReadShortString(file, command.s2);
        ReadShortString(file, command.s3);
        command.value = file.Scrambled8();
        // The wizard uses this value as an index into its variables, so it is checked before a
        // command can run.
        if (file.ok() && command.value >= kVariableCount)
            file.Fail("a directory page names variable " + std::to_string(command.value) + " (0 to 8 exist)");
        break;
    case kCmdNothing:
    case kCmdDirectXPage:
    case kCmdRunProgram:
    case kCmdMessagePage:
    case kCmdChangeDirectory:
        ReadShortString(file, command.s1);
        break;
    case kCmdStartMenuGroup:
        ReadShortString(file, command.s1);
        ReadShortString(file, command.s2);
        ReadShortString(file, command.s3);
        ReadShortString(file, command.s4);
        break;
    case kCmdCopyArchive:
    case kCmdWriteMarker:
        ReadShortString(file, command.s1);
        ReadShortString(file, command.s2);
        break;
    default: // the stop command and unknown types carry nothing
        break;
    }
    return file.ok();
}

bool ReadMenuItem(MENU_ITEM& item, ScriptFile& file)
{
    file.Skip(2);
    ReadLongString(file, item.name, true);
    ReadLongString(file, item.description, true);
    FilterText(item.description);
    item.commandCount = file.Scrambled8();
    if (!file.ok()) return false;
    // Fresh commands start with empty texts, so a string of length zero stays empty.
    item.commands.assign(static_cast<size_t>(item.commandCount), COMMAND{});
    for (COMMAND& command : item.commands)
        if (!ReadCommand(command, file)) return false;
    return file.Skip(1);
}

void FilterText(std::string& text)
{
    for (char& c : text) {
        if (c == '|') c = '\n';
        else if (c == '#') c = ' ';
    }
}

bool ExpandVariables(std::string_view text, const std::string (&variables)[kVariableCount], std::string& output)
{
    output.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // "@@1" copies the first "@" and replaces "@1"; "@9" and an "@" at the end are copied.
        if (text[i] == '@' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '8') {
            output += variables[text[i + 1] - '0'];
            ++i;
        } else {
            output += text[i];
        }
        // Tested after every step, so output grows past the limit by one variable at most before
        // it is dropped.
        if (output.size() > kExpandLimit) {
            output.clear();
            return false;
        }
    }
    return true;
}

} // namespace installer
