/*
 * Checks how pilot records are encoded, named, loaded, saved, listed and deleted in the players
 * directory of a test game directory. Files come either from the fixture's byte builder or from
 * the pilot functions themselves, and are compared byte for byte or field by field. Loading works
 * on one shared current pilot: a dirty pilot is written before another replaces it, and a refused
 * file leaves it unchanged. Tests therefore copy the current pilot, or reset the shared state,
 * before they compare it with what a later load produces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "game/pilot_file.h"
#include "game_test_base.h"

namespace {

using fixture::GetI32;
using fixture::PilotBytes;
using fixture::PilotDesc;
using fixture::PutI32;
using fixture::ReadBytes;
using fixture::WriteBytes;

class PilotFileTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        std::filesystem::create_directories(dir() / "players");
    }
    // Turns a DOS path into a host path by keeping what follows the last backslash:
    // ".\players\ab3fff76.plr" becomes players/ab3fff76.plr under dir(). Without a backslash rfind
    // gives npos, npos + 1 wraps to 0 and the whole name is kept.
    std::filesystem::path HostFile(const std::string& dosName)
    {
        return dir() / "players" / dosName.substr(dosName.rfind('\\') + 1);
    }
};

TEST_F(PilotFileTest, FileNamesComeFromTheChecksumOfTheZeroFilledNameField)
{
    EXPECT_EQ(PilotFileName("abc"), ".\\players\\ab3fff76.plr");
    EXPECT_EQ(PilotBackupName("abc"), ".\\players\\ab3fff76.bak");
    EXPECT_EQ(PilotFileName(""), ".\\players\\00000000.plr");
    // The checksum is taken over the name as typed, so names that differ only in case get separate
    // files.
    EXPECT_NE(PilotFileName("Abc"), PilotFileName("abc"));
    // Only the first 31 characters fit the name field.
    EXPECT_EQ(PilotFileName(std::string(31, 'q') + "xyz"), PilotFileName(std::string(31, 'q')));
}

TEST_F(PilotFileTest, RecordLayoutMatchesTheFileByteForByte)
{
    EXPECT_EQ(EncodePilotRecord(DefaultPilotRecord()), PilotBytes(PilotDesc{}));

    PilotDesc desc;
    desc.name = "Vasya";
    desc.resolution = 0;
    desc.option405 = 2;
    desc.viewSizeLevel = 12;
    desc.musicVolume = 14;
    desc.effectsVolume = 0;
    desc.mouseShift = 4;
    // 15 is the last of the 16 campaigns, and the builder writes the grade, day, mission,
    // difficulty and score into that campaign's block. A wrong block size would show most clearly
    // there.
    desc.currentCampaign = 15;
    desc.grade = 3;
    desc.currentDay = 7;
    desc.currentMission = 2;
    desc.difficulty = 3;
    desc.totalScore = 1234567;
    std::vector<uint8_t> bytes = PilotBytes(desc);
    auto pilot = DecodePilotRecord(bytes);
    ASSERT_TRUE(pilot);
    EXPECT_EQ(PilotName(*pilot), "Vasya");
    EXPECT_EQ(pilot->options.resolution, 0);
    EXPECT_EQ(pilot->options.option405, 2);
    EXPECT_EQ(pilot->options.viewSizeLevel, 12);
    EXPECT_EQ(pilot->options.musicVolume, 14);
    EXPECT_EQ(pilot->options.effectsVolume, 0);
    EXPECT_EQ(pilot->options.mouseShift, 4);
    EXPECT_EQ(pilot->options.currentCampaign, 15);
    const CampaignProgress& c = pilot->campaigns[15];
    EXPECT_EQ(c.grade, 3);
    EXPECT_EQ(c.currentDay, 7);
    EXPECT_EQ(c.currentMission, 2);
    EXPECT_EQ(c.difficulty, 3);
    EXPECT_EQ(c.totalScore, 1234567);
    EXPECT_EQ(EncodePilotRecord(*pilot), bytes);

    // Every byte survives a round trip, reserved ones included.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    // The fill pattern gives 31 * 7 + 3 = 220 for byte 31, the last of the 32-byte name field, so
    // the terminator has to be set by hand.
    bytes[31] = 0;                              // a terminated name
    // The decoder refuses a record with a field out of range, and the pattern would produce such
    // values, so each checked field gets an accepted one. Offset 68, for instance, gets 1, while 6
    // there is refused.
    PutI32(bytes, 68, 1);                       // fields with ranges
    PutI32(bytes, 72, 3);
    PutI32(bytes, 76, 4);
    PutI32(bytes, 80, 5);
    bytes[160] = 1;
    PutI32(bytes, 177, 6);
    // The same goes for all 16 campaign blocks: the grade stands at the block's start, the day at
    // 828, the mission at 832 and the difficulty at 836.
    for (size_t k = 0; k < 16; ++k) {
        const size_t at = fixture::kCampaignOffset + fixture::kCampaignBytes * k;
        PutI32(bytes, at, 2);
        PutI32(bytes, at + 828, 200);
        PutI32(bytes, at + 832, 9);
        PutI32(bytes, at + 836, 1);
    }
    pilot = DecodePilotRecord(bytes);
    ASSERT_TRUE(pilot);
    EXPECT_EQ(EncodePilotRecord(*pilot), bytes);
    // A round trip alone would not notice two fields swapped in both directions, so one value is
    // also checked at its absolute place: 189 + 840 * 3 + 336 + 4 = byte 3049, entry 1 of
    // playRecord in campaign 3.
    EXPECT_EQ(pilot->campaigns[3].playRecord[1], static_cast<uint32_t>(GetI32(bytes, 189 + 840 * 3 + 336 + 4)));
}

TEST_F(PilotFileTest, LoadingAMissingPilotCreatesItsFileAtOnce)
{
    EXPECT_EQ(PilotFileExists("newbie"), 0);
    EXPECT_EQ(LoadPilotFile("newbie"), kPilotCreated);
    EXPECT_EQ(PilotFileExists("newbie"), 1);
    EXPECT_EQ(PilotName(CurrentPilot()), "newbie");
    PilotRecord expected = DefaultPilotRecord();
    SetPilotName(expected, "newbie");
    EXPECT_EQ(CurrentPilot(), expected);
    // No save is called in this test, so the file can only have been written by LoadPilotFile.
    EXPECT_EQ(ReadBytes(HostFile(PilotFileName("newbie"))), EncodePilotRecord(expected));
}

TEST_F(PilotFileTest, ALongerFileIsReadAsFarAsTheRecordGoes)
{
    PilotDesc bob;
    bob.name = "bob";
    bob.musicVolume = 4;
    std::vector<uint8_t> bytes = PilotBytes(bob);
    bytes.insert(bytes.end(), 5000, 0xEE);  // the rest of a longer file is never looked at
    const std::filesystem::path file = HostFile(PilotFileName("bob"));
    WriteBytes(file, bytes);
    ASSERT_EQ(LoadPilotFile("bob"), kPilotLoaded);
    EXPECT_EQ(CurrentPilot().options.musicVolume, 4);
    EXPECT_EQ(LoadPilotRoster().size(), 1u);
    // Neither loading nor listing rewrites the file; the 5000 extra bytes are still there.
    EXPECT_EQ(ReadBytes(file), bytes);
}

TEST_F(PilotFileTest, TheNamelessDefaultPilotIsNeverWritten)
{
    MarkPilotDirty();
    // Saving without a pilot name reports success although nothing is written, so callers need no
    // special case for the default pilot.
    EXPECT_TRUE(SavePilotFile());
    EXPECT_EQ(LoadPilotFile(""), kPilotCreated);
    EXPECT_EQ(CurrentPilot(), DefaultPilotRecord());
    EXPECT_TRUE(std::filesystem::is_empty(dir() / "players"));
}

TEST_F(PilotFileTest, SaveAndLoadRoundTripAndTheOutgoingDirtyPilotIsSavedFirst)
{
    ASSERT_EQ(LoadPilotFile("alice"), kPilotCreated);
    CurrentPilot().options.musicVolume = 3;
    CurrentPilot().campaigns[2].bestScore[5] = 777;
    // This must be a copy, because CurrentPilot() refers to the shared pilot that the next load
    // replaces.
    const PilotRecord alice = CurrentPilot();
    MarkPilotDirty();

    ASSERT_EQ(LoadPilotFile("bob"), kPilotCreated);  // saves alice on the way
    EXPECT_EQ(PilotName(CurrentPilot()), "bob");
    // With the flag cleared, the switch back has nothing pending to save. The alice compared below
    // must therefore come from the file written when bob was loaded.
    Pilots().dirty = false;
    ASSERT_EQ(LoadPilotFile("alice"), kPilotLoaded);
    EXPECT_EQ(CurrentPilot(), alice);

    // The change is not followed by MarkPilotDirty, yet the reload must find day 4: an explicit
    // save does not depend on that call.
    CurrentPilot().campaigns[0].currentDay = 4;
    EXPECT_TRUE(SavePilotFile());
    EXPECT_FALSE(Pilots().dirty);
    // Dropping the pilot held in memory forces the next load to take its values from disk.
    ResetPilots();
    ASSERT_EQ(LoadPilotFile("alice"), kPilotLoaded);
    EXPECT_EQ(CurrentPilot().campaigns[0].currentDay, 4);
    // Nothing is left under a temporary name.
    for (auto& e : std::filesystem::directory_iterator(dir() / "players")) {
        EXPECT_EQ(e.path().extension(), ".plr") << e.path();
    }
}

TEST_F(PilotFileTest, CorruptOrShortFilesAreRefusedAndNothingElseIsLost)
{
    ASSERT_EQ(LoadPilotFile("alice"), kPilotCreated);
    // This change exists only in memory, so the comparison in the loop would reveal a refused load
    // that had replaced or reloaded the current pilot.
    CurrentPilot().campaigns[1].totalKills = 55;
    const PilotRecord alice = CurrentPilot();

    PilotDesc bobDesc;
    bobDesc.name = "bob";
    // Start of campaign block 7, used to show that a bad field in any block, not just the first,
    // makes the whole file unacceptable.
    const size_t camp7 = fixture::kCampaignOffset + fixture::kCampaignBytes * 7;
    using Mutate = std::function<void(std::vector<uint8_t>&)>;
    // Each case puts a single defect into a valid record for bob. Several numbers are one step
    // past a value accepted elsewhere: music volume 15 after 14, view size 13 after 12, campaign
    // 16 after 15. The last case stores "Bob" in the file named for "bob", so the name inside must
    // match the one asked for.
    struct Case {
        const char* what;
        Mutate mutate;
    } cases[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"music volume 15", [](auto& b) { PutI32(b, 76, 15); }},
        {"effects volume -1", [](auto& b) { PutI32(b, 80, -1); }},
        {"view size 13", [](auto& b) { PutI32(b, 72, 13); }},
        {"option 405 at 6", [](auto& b) { PutI32(b, 68, 6); }},
        {"mouse shift 5", [](auto& b) { b[160] = 5; }},
        {"campaign 16", [](auto& b) { PutI32(b, 177, 16); }},
        {"grade 4", [camp7](auto& b) { PutI32(b, camp7, 4); }},
        {"difficulty -1", [camp7](auto& b) { PutI32(b, camp7 + 836, -1); }},
        {"day 256", [camp7](auto& b) { PutI32(b, camp7 + 828, 256); }},
        {"mission index -1", [camp7](auto& b) { PutI32(b, camp7 + 832, -1); }},
        {"another pilot's name", [](auto& b) { b[0] = 'B'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is built afresh for each case, so defects do not add up.
        std::vector<uint8_t> bytes = PilotBytes(bobDesc);
        c.mutate(bytes);
        const std::filesystem::path file = HostFile(PilotFileName("bob"));
        WriteBytes(file, bytes);
        // PilotFileExists only reports that the file is there; whether its content is acceptable
        // is decided by the load.
        EXPECT_EQ(PilotFileExists("bob"), 1);
        EXPECT_EQ(LoadPilotFile("bob"), kPilotRefused);
        EXPECT_EQ(CurrentPilot(), alice);
        // A refused file stays as it was. Only a missing file leads to a new record being written.
        EXPECT_EQ(ReadBytes(file), bytes);
    }
    // An unterminated name can never be the pilot asked for; it is refused in
    // the roster too.
    std::vector<uint8_t> unterminated = PilotBytes(bobDesc);
    // Filling all 32 bytes of the name field leaves no room for a terminating zero.
    std::fill(unterminated.begin(), unterminated.begin() + 32, 'b');
    EXPECT_FALSE(DecodePilotRecord(unterminated));
}

TEST_F(PilotFileTest, RosterListsTheValidPilotFilesOnly)
{
    // With no pilot files the roster is not empty but holds the default pilot alone.
    EXPECT_EQ(LoadPilotRoster(), std::vector<PilotRecord>{DefaultPilotRecord()});

    PilotDesc a, b;
    a.name = "alice";
    b.name = "bob";
    fixture::WritePilotFile(dir(), PilotBytes(a));
    fixture::WritePilotFile(dir(), PilotBytes(b));
    // Two files that must be skipped for different reasons: one has the right extension but only
    // 100 bytes, the other has a valid record under the wrong extension.
    std::vector<uint8_t> shortFile = PilotBytes(a);
    shortFile.resize(100);
    WriteBytes(dir() / "players" / "0badf11e.plr", shortFile);
    WriteBytes(dir() / "players" / "notes.txt", PilotBytes(a));
    // A listed name that would lead out of the players directory is not followed.
    PilotDesc outside;
    outside.name = "outside";
    WriteBytes(dir() / "x.plr", PilotBytes(outside));
    // On a host where a backslash is an ordinary character this is one file inside players. Read
    // as a DOS path it would lead to the valid x.plr one level up, and "outside" would then appear
    // in the roster.
    WriteBytes(dir() / "players" / "..\\x.plr", {1, 2, 3});

    // A set makes the comparison independent of the order in which the directory is listed.
    std::set<std::string> names;
    for (const PilotRecord& p : LoadPilotRoster()) names.insert(PilotName(p));
    EXPECT_EQ(names, (std::set<std::string>{"alice", "bob"}));
}

TEST_F(PilotFileTest, RosterHoldsAtMostSixtyFourPilots)
{
    for (int i = 0; i < 70; ++i) {
        PilotDesc p;
        p.name = "pilot" + std::to_string(i);
        fixture::WritePilotFile(dir(), PilotBytes(p));
    }
    EXPECT_EQ(LoadPilotRoster().size(), 64u);
}

TEST_F(PilotFileTest, DeletingMovesTheFileToItsBakForm)
{
    ASSERT_EQ(LoadPilotFile("alice"), kPilotCreated);
    const std::vector<uint8_t> saved = ReadBytes(HostFile(PilotFileName("alice")));
    // A backup under the same name is already present, so the delete has to replace it rather than
    // fail.
    WriteBytes(HostFile(PilotBackupName("alice")), {9, 9, 9});  // an older deleted alice
    CurrentPilot().options.effectsVolume = 1;
    MarkPilotDirty();

    EXPECT_EQ(DeletePilot("alice"), 1);
    // Were the flag left set, the next switch of pilot would save alice again and bring the
    // deleted file back.
    EXPECT_FALSE(Pilots().dirty);
    EXPECT_EQ(PilotFileExists("alice"), 0);
    std::vector<uint8_t> bak = ReadBytes(HostFile(PilotBackupName("alice")));
    ASSERT_TRUE(DecodePilotRecord(bak));
    EXPECT_EQ(DecodePilotRecord(bak)->options.effectsVolume, 1);  // saved before it was moved
    EXPECT_NE(bak, saved);
    // A second delete finds no .plr file and returns 0; the backup does not count as a pilot, in
    // the roster either.
    EXPECT_EQ(DeletePilot("alice"), 0);
    EXPECT_EQ(LoadPilotRoster(), std::vector<PilotRecord>{DefaultPilotRecord()});
}

} // namespace
