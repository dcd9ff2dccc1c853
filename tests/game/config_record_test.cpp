/*
 * Checks how the 128-byte record in r/vorn.cfg is decoded, encoded and written back, and how
 * reading it picks the current pilot. The file tests put bytes on disk, call ReadConfig, change
 * Config() or the pilot, call WriteConfig and compare the file with what was there. The
 * configuration and the current pilot are shared program state, so a test that reads several files
 * in a row has to reset them or rewrite the file between steps. Byte 92 holds the drive, byte 93
 * the flags, and the pilot name runs from byte 96 to the end of the record.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "game/config_record.h"
#include "game/pilot_file.h"
#include "game_test_base.h"
#include "platform/file_replace.h"

namespace {

using fixture::ConfigBytes;
using fixture::ConfigDesc;
using fixture::ReadBytes;
using fixture::WriteBytes;

class ConfigTest : public GameDirTest {
protected:
    std::filesystem::path CfgFile() { return dir() / "r" / "vorn.cfg"; }
};

TEST_F(ConfigTest, RecordRoundTripsFieldByField)
{
    ConfigDesc desc;
    desc.cdDrive = 4;
    desc.flags = 0xEF;
    desc.swapChannels = 1;
    desc.pilotName = "Alice";
    std::vector<uint8_t> bytes = ConfigBytes(desc);
    // The byte is patched in after building to show that the field is signed: 0xFE is 254, and 254
    // - 256 = -2.
    bytes[0] = 0xFE;  // CD music state -2
    auto record = DecodeConfigRecord(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cdMusicState, -2);
    EXPECT_EQ(record->swapChannels, 1);
    EXPECT_EQ(record->cdDrive, 4);
    EXPECT_EQ(record->flags, 0xEF);
    EXPECT_EQ(record->byte94, 0);
    EXPECT_EQ(record->reserved95, 0xFF);
    // Five bytes take in the terminator, so a text that merely begins with "None" would fail.
    EXPECT_EQ(std::memcmp(record->text28.data(), "None", 5), 0);
    EXPECT_EQ(std::memcmp(record->text60.data(), "None", 5), 0);
    EXPECT_EQ(ConfigPilotName(*record), "Alice");
    // Encoding must give back the same 128 bytes, including those that have no check of their own
    // above.
    auto encoded = EncodeConfigRecord(*record);
    EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.end()), bytes);

    bytes.pop_back();
    EXPECT_FALSE(DecodeConfigRecord(bytes));
    std::vector<uint8_t> unterminated = ConfigBytes(desc);
    // With no zero in bytes 96 to 127 the record still decodes, hence the unchecked dereference
    // below. The name is judged when it is asked for, and comes back empty-handed instead of
    // running past the field.
    std::fill(unterminated.begin() + 96, unterminated.end(), 'x');
    EXPECT_FALSE(ConfigPilotName(*DecodeConfigRecord(unterminated)));
}

TEST_F(ConfigTest, MissingOrShortFileIsRefused)
{
    EXPECT_EQ(ReadConfig(), 0);
    std::vector<uint8_t> bytes = ConfigBytes({});
    // One byte short of a full record gives the same answer as no file at all.
    bytes.resize(127);
    WriteBytes(CfgFile(), bytes);
    EXPECT_EQ(ReadConfig(), 0);
}

TEST_F(ConfigTest, ThePilotItNamesIsLoadedWhenItsFileExists)
{
    fixture::PilotDesc alice;
    alice.name = "alice";
    alice.musicVolume = 2;
    fixture::WritePilotFile(dir(), fixture::PilotBytes(alice));
    std::vector<uint8_t> corrupt = fixture::PilotBytes({.name = "carol"});
    // The cut leaves a file that exists but cannot be loaded, which is a different case from
    // "nobody", who has no file.
    corrupt.resize(200);
    fixture::WritePilotFile(dir(), corrupt);

    struct Case {
        std::string configName;
        bool unterminated;
        std::string pilot;
        std::string nameKept;
    } cases[] = {
        {"alice", false, "alice", "alice"},
        {"", false, "", ""},
        {"nobody", false, "", ""},     // no file: the default pilot, the name cleared
        {"carol", false, "", "carol"}, // a corrupt file is not taken, and not forgotten
        {"", true, "", ""},            // a name without its terminator is no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configName);
        // Without the reset, alice from the first case would still be the current pilot when the
        // later cases expect the default one.
        ResetStartupState();
        std::vector<uint8_t> bytes = ConfigBytes({.pilotName = c.configName});
        if (c.unterminated) std::fill(bytes.begin() + 96, bytes.end(), 'z');
        WriteBytes(CfgFile(), bytes);
        ASSERT_EQ(ReadConfig(), 1);
        EXPECT_EQ(PilotName(CurrentPilot()), c.pilot);
        // A name without a terminator would show up here as "?". The last case expects an empty
        // text, so ReadConfig must have turned the bad field into a valid empty name.
        EXPECT_EQ(ConfigPilotName(Config()).value_or("?"), c.nameKept);
        if (c.pilot.empty()) EXPECT_EQ(CurrentPilot(), DefaultPilotRecord());
        else EXPECT_EQ(CurrentPilot().options.musicVolume, 2);
        // Choosing a pilot while reading is no change to that pilot, so nothing is left waiting to
        // be saved.
        EXPECT_FALSE(Pilots().dirty);
    }
    // Reading a name that has no file must not create one, whereas LoadPilotFile does start a new
    // pilot, as "bob" shows in the next test.
    EXPECT_EQ(PilotFileExists("nobody"), 0);
}

TEST_F(ConfigTest, WritingBackReplacesTheFirst128BytesAndKeepsTheRest)
{
    // The name is longer than "bob" on purpose, so that its leftover bytes can be seen after the
    // shorter name is written over it.
    std::vector<uint8_t> bytes = ConfigBytes({.cdDrive = 2, .flags = 0xEF, .pilotName = "alexander"});
    const std::vector<uint8_t> tail = {1, 2, 3, 4, 5};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    WriteBytes(CfgFile(), bytes);
    ASSERT_EQ(ReadConfig(), 1);  // no such pilot: the name is cleared

    ASSERT_EQ(LoadPilotFile("bob"), kPilotCreated);
    Config().cdDrive = 4;  // the CD was found on E:
    WriteConfig();

    std::vector<uint8_t> written = ReadBytes(CfgFile());
    // 128 bytes of record and 5 of tail.
    ASSERT_EQ(written.size(), 133u);
    EXPECT_EQ(written[92], 4);
    EXPECT_EQ(written[93], 0xEF);
    // "bob" and its terminator take bytes 96 to 99, where "alex" stood, so "ander" is still found
    // from byte 100.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&written[96])), "bob");
    // After the terminator the old name's bytes stay.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&written[100])), "ander");
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), written.end() - 5));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 92, written.begin()));
}

TEST_F(ConfigTest, ARefusedPilotKeepsItsNameAndNoNamelessPilotIsSaved)
{
    std::vector<uint8_t> carol = fixture::PilotBytes({.name = "carol"});
    carol.resize(200);
    fixture::WritePilotFile(dir(), carol);
    const std::vector<uint8_t> bytes = ConfigBytes({.pilotName = "carol"});
    WriteBytes(CfgFile(), bytes);
    ASSERT_EQ(ReadConfig(), 1);
    EXPECT_EQ(CurrentPilot(), DefaultPilotRecord());

    // The end of the game: a dirty default pilot and the record written back.
    MarkPilotDirty();
    // The default pilot has no name to save under, so even when dirty it must leave no file
    // behind.
    SavePilotFile();
    WriteConfig();
    // The whole file is compared: had the refused name been cleared, the player's choice would be
    // lost on disk as well.
    EXPECT_EQ(ReadBytes(CfgFile()), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir() / "players" / "00000000.plr"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir() / "players"), {}), 1);
}

TEST_F(ConfigTest, APipeInPlaceOfTheFileIsNoConfiguration)
{
    std::filesystem::create_directories(dir() / "r");
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open in
    // ReadConfig would hang the test here.
    ASSERT_EQ(::mkfifo(CfgFile().c_str(), 0600), 0);
    EXPECT_EQ(ReadConfig(), 0);  // at once: nothing waits for a writer
    WriteConfig();
    EXPECT_TRUE(std::filesystem::is_fifo(CfgFile()));
}

// How the record is written back keeps what the file was: its link, its
// permission bits, and its place in a folder that may not be written.
TEST_F(ConfigTest, WritingBackKeepsTheFilesLinkModeAndPlace)
{
    const std::vector<uint8_t> bytes = ConfigBytes({.cdDrive = 2});
    // Each call needs a file that still holds drive 2. If the 4 of an earlier call were left in
    // it, the check of byte 92 would pass even when nothing was written.
    auto expectWritten = [&](const std::filesystem::path& file) {
        ASSERT_EQ(ReadConfig(), 1);
        Config().cdDrive = 4;
        WriteConfig();
        EXPECT_EQ(ReadBytes(file)[92], 4);
    };

    WriteBytes(dir() / "setup" / "vorn.cfg", bytes);
    std::filesystem::create_directories(dir() / "r");
    // The target is relative to the link's own folder, so from r/ it leads to setup/vorn.cfg.
    std::filesystem::create_symlink("../setup/vorn.cfg", CfgFile());
    expectWritten(dir() / "setup" / "vorn.cfg");
    EXPECT_TRUE(std::filesystem::is_symlink(CfgFile()));

    // The link goes first, because writing through it would put the bytes in setup/ and leave no
    // plain file to test.
    std::filesystem::remove(CfgFile());
    WriteBytes(CfgFile(), bytes);
    ASSERT_EQ(::chmod(CfgFile().c_str(), 0600), 0);
    expectWritten(CfgFile());
    struct stat st;
    ASSERT_EQ(::stat(CfgFile().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // r/ may not be written (root would write it anyway, so the check is
    // stood in for), the file may: it is written in place.
    WriteBytes(CfgFile(), bytes);
    const auto previous = platform::SetFolderWritableCheck([](const std::string&) { return false; });
    const ino_t inode = st.st_ino;
    expectWritten(CfgFile());
    platform::SetFolderWritableCheck(previous);
    ASSERT_EQ(::stat(CfgFile().c_str(), &st), 0);
    // A new file moved over the old one would have another inode number; the same number means the
    // old file was written into.
    EXPECT_EQ(st.st_ino, inode);
}

TEST_F(ConfigTest, WritingBackDoesNotCreateAMissingFile)
{
    // The folder is there, so the file's absence afterwards cannot be put down to a missing
    // folder.
    std::filesystem::create_directories(dir() / "r");
    WriteConfig();
    EXPECT_FALSE(std::filesystem::exists(CfgFile()));
}

} // namespace
