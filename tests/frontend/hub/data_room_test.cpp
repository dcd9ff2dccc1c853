// The data room: its menu's hot keys and answers, the library opened at once
// after a film, the data bases' archive open only while one runs, and golden
// frames of the menu, the top-gun view and a data-base page.
#include "frontend/hub/data_room.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/system/mouse.h"
#include "engine/vss/palette_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/film_library.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/room_forms.h"
#include "game/data_location.h"
#include "game/film_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "support/data_base_writer.h"
#include "support/film_writer.h"
#include "support/fixture_install.h"
#include "support/frame_checksum.h"
#include "support/game_files_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/png_dump.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Keyboard scan codes, which name key positions and not characters.
constexpr int kEsc = 0x01, kEnter = 0x1C, kDown = 0x50, kSpace = 0x39;
constexpr int kKeyT = 0x14, kKeyL = 0x26, kKeyW = 0x11, kKeyM = 0x32;
// Passes to wait after a screen change before looking at it or sending the next key.
constexpr int kSettle = 150;

// The fixture keeps two archives: the hub's, open from the start, and the data bases', which is
// just written to disk and registered by path. Checks made while a screen is up are queued as
// calls on drive_ and run inside Run.
class DataRoomTest : public ::testing::Test {
protected:
    // cwd_ is built from dir_ and so must be declared after it; the relative paths FILMS and R
    // then lead into the temporary folder.
    DataRoomTest() : cwd_(dir_.Path())
    {
        ResetStartupState();
        dir_.MakeDir("FILMS");
        dir_.MakeDir("R");
        dir_.Write("R/pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        // Must follow the write above: table 1 is the file R/pstr.001.
        LoadTextTable(1);
        vorn::test::ArchiveWriter a;
        fixture::AddHubResources(a, fixture::HubResourceDesc{});
        fixture::AddFilmLibraryResources(a, "Eng");
        engine_.Open(a);
        vorn::test::ArchiveWriter db;
        fixture::AddFixtureDataBases(db, "Eng");
        dbPath_ = dir_.Join("db.rta");
        db.Write(dbPath_);
        // Registers the path without opening the archive, so that DataBasesOpen can tell whether
        // the data room opened it.
        DataLocation().archivePaths[static_cast<size_t>(GameArchive::Db)] = dbPath_;
        hub_.Load(0);
        // These two flags are shared by the whole process and would otherwise carry over from an
        // earlier test. Mode 0 starts in the menu, mode 2 in the film library.
        CurrentFrontend().hubEntryMode = 0;
        RoomFadeInPending() = false;
    }
    ~DataRoomTest() override
    {
        FreeFilmList();
        FreeTextTable();
    }

    void Film(const std::string& file, const std::string& title)
    {
        fixture::FilmDesc d;
        d.title = title;
        d.fileName = file;
        dir_.Write("FILMS/" + file, fixture::FilmBytes(d));
    }
    int32_t Run()
    {
        // Builds the list from the folder, so a test must write its films before calling Run.
        ListFilms();
        return DataRoomDoor("DataRoom", &hub_, nullptr);
    }
    bool DataBasesOpen() const
    {
        // Probes for a resource that was put only into the data bases' archive; no resource system
        // at all counts as not open.
        const ResourceFileSystem* fs = GetResourceFileSystem();
        return fs && ResourceExists(*fs, "WeaponDB_MainData.Eng");
    }
    static int32_t MenuSelection()
    {
        // Answers -1 while a screen without a room menu is up.
        Menu* m = RoomFormMenu();
        return m ? m->Current() : -1;
    }
    bool FadedIn() const
    {
        // 768 bytes are 256 colours of three components. The palette on display equals its source
        // once a fade in has finished.
        return std::equal(screen_.palette.Current(), screen_.palette.Current() + 768, screen_.palette.Source());
    }
    uint32_t FrameSum(const char* name, uint32_t golden) const
    {
        const std::vector<uint8_t> f = screen_.display.Frame();
        const uint32_t sum = testsupport::FrameChecksum(f.data(), 640, 480, 640);
        if (sum != golden) {
            platform::PaletteEntry pal[256];
            screen_.display.GetPalette(pal);
            testsupport::DumpIndexedPng(std::string(name) + ".png", f.data(), 640, 480, 640, pal);
        }
        return sum;
    }

    TempDir dir_;
    ScopedWorkingDir cwd_;
    std::string dbPath_;
    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

TEST_F(DataRoomTest, HotKeysOpenTheirScreensAndTheMenuKeepsTheLastChoice)
{
    // The script is only queued here; its checks run during the call to Run near the end.
    drive_.Wait(kSettle).Call([&] {
        EXPECT_EQ(MenuSelection(), 0);
        EXPECT_FALSE(DataBasesOpen());
    });
    // T: the top-gun view, until a key.
    drive_.Press(kKeyT).Wait(kSettle).Call([] { EXPECT_EQ(RoomFormMenu(), nullptr); }).Press(kSpace);
    // The top-gun view is entry 0, where the menu started, so this check alone proves little; M, W
    // and L below must leave the selection on 3, 2 and 1.
    drive_.Wait(kSettle).Call([] { EXPECT_EQ(MenuSelection(), 0); });
    // M and W: the data bases, with their archive open only meanwhile.
    drive_.Press(kKeyM).Wait(kSettle).Call([&] { EXPECT_TRUE(DataBasesOpen()); }).Press(kEsc);
    drive_.Wait(kSettle).Call([&] {
        EXPECT_FALSE(DataBasesOpen());
        EXPECT_EQ(MenuSelection(), 3);
        EXPECT_TRUE(FadedIn());
    });
    drive_.Press(kKeyW).Wait(kSettle).Call([&] { EXPECT_TRUE(DataBasesOpen()); }).Press(kEsc);
    drive_.Wait(kSettle).Call([&] { EXPECT_EQ(MenuSelection(), 2); });
    // L: the film library (no films: its message).
    drive_.Press(kKeyL).Wait(kSettle).Call([] { EXPECT_EQ(RoomFormMenu(), nullptr); }).Press(kSpace);
    drive_.Wait(kSettle).Call([] { EXPECT_EQ(MenuSelection(), 1); }).Press(kEsc);
    EXPECT_EQ(Run(), 0); // not faded: the hub fades the room out
    EXPECT_TRUE(drive_.ScriptDone());
    // Checked again after the return, because leaving with Esc must not darken the palette.
    EXPECT_TRUE(FadedIn());
    EXPECT_FALSE(DataBasesOpen());
}

TEST_F(DataRoomTest, AfterAFilmTheLibraryOpensAtOnceAndThenTheMenuFadesIn)
{
    // With a film present the library shows its list; without one there would be just a message
    // and RunningFilmLibrary would stay null.
    Film("A.d", "a film");
    CurrentFrontend().hubEntryMode = 2;
    drive_.Wait(kSettle).Call([] {
        EXPECT_EQ(RoomFormMenu(), nullptr);
        EXPECT_NE(RunningFilmLibrary(), nullptr);
        // The mode is used up on entry, so that leaving the library leads to the menu and not back
        // into the library.
        EXPECT_EQ(CurrentFrontend().hubEntryMode, 0);
    });
    drive_.Press(kEsc).Wait(kSettle).Call([&] {
        EXPECT_EQ(MenuSelection(), 0);
        EXPECT_TRUE(FadedIn());
    });
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
}

TEST_F(DataRoomTest, AChosenFilmAnswersItsIndexFadedOut)
{
    Film("A.d", "a film");
    Film("B.d", "b film");
    // The first Down and Enter pick the library in the menu, the second pair picks row 1 in its
    // list.
    drive_.Wait(kSettle).Press(kDown).Press(kEnter).Wait(kSettle).Press(kDown).Press(kEnter);
    // The value is 0x10101: 0x100 plus film index 1, with 0x10000 added on this exit, which leaves
    // the screen faded out, unlike the plain 0 of Esc.
    EXPECT_EQ(Run(), 0x10000 | (0x100 + 1));
    EXPECT_FALSE(FadedIn());
    GameSetup chosen;
    ASSERT_TRUE(FilmListRecord(1, &chosen));
    EXPECT_EQ(FieldText(chosen.fileName), "B.d");
}

TEST_F(DataRoomTest, GoldenFramesOfTheMenuTheTopGunViewAndADataBasePage)
{
    const uint32_t golden[3] = {0xd0ce94e9, 0x6b4b0959, 0x12d12c90};
    const char* names[3] = {"data_room_menu", "data_room_top_gun", "data_room_data_base_page"};
    // Zeros remain if a frame is not taken, which then fails the comparison at the end.
    uint32_t sums[3] = {};
    // The index is captured by value because the call runs later, inside Run; the arrays are
    // captured by reference and outlive it.
    auto take = [&](int i) { return [&, i] { sums[i] = FrameSum(names[i], golden[i]); }; };
    drive_.Wait(kSettle).Call(take(0)).Press(kKeyT).Wait(kSettle).Call(take(1)).Press(kSpace);
    drive_.Wait(kSettle).Press(kKeyW).Wait(kSettle).Press(kEnter).Wait(kSettle).Call(take(2)).Press(kSpace);
    // One Esc leaves the data base's menu, the next the data room.
    drive_.Wait(kSettle).Press(kEsc).Wait(kSettle).Press(kEsc);
    EXPECT_EQ(Run(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(testsupport::ChecksumText(sums[i]), testsupport::ChecksumText(golden[i])) << names[i];
}

} // namespace
