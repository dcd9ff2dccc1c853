/*
 * Writes a complete fixture game to disk: the installed directory and up to two CD directories.
 * BuildFixtureInstallation lays out the directories and passes each archive's path to
 * WriteFixtureArchive, which picks the contents from the file name and, for the flyable maps, the
 * parent directory. The origin string ends up in one text entry, the only difference between
 * copies of an archive in r/. FixtureTexts fills the text table and also gives, as entry 69, the
 * language suffix of the resource names, so the two agree.
 */
#include "support/fixture_install.h"

#include "game/pilot_file.h"
#include "support/archive_writer.h"
#include "support/briefing_room_writer.h"
#include "support/campaign_writer.h"
#include "support/data_base_writer.h"
#include "support/fixture_mission.h"
#include "support/font_writer.h"
#include "support/hub_resources_writer.h"
#include "support/show_resources.h"
#include "support/sound_fixtures.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

namespace fixture {

const std::vector<std::string>& FixtureTexts()
{
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t(400);
        // Each entry gets a text with its own number first, so a wrong index shows up as, say,
        // "Text 57" and not as an empty string.
        for (size_t i = 0; i < t.size(); ++i) t[i] = "Text " + std::to_string(i);
        t[1] = "vorn";
        t[6] = "Vorn fixture installation";
        t[7] = "Please insert the game CD and start the game again.";
        t[9] = "Last mission";
        t[25] = "New pilot";
        t[28] = "vorngame [-fast] [-nos] [-nosound] [-cdrom drive] [-login name] [@file]";
        t[30] = "Run the setup program first.";
        t[41] = "Cadet";
        t[42] = "Pilot";
        t[43] = "Captain";
        t[44] = "Ace";
        t[68] = "Please insert disc %i.";
        t[69] = "Eng";
        return t;
    }();
    return texts;
}

const std::vector<std::string>& FixtureArchiveNames()
{
    static const std::vector<std::string> names = {"sound.rta", "intro.rta", "intro_t.rta",
                                                   "vorn.rta",  "system.rta", "sfx.rta",
                                                   "db.rta",    "eom.rta",    "briefing.rta"};
    return names;
}

std::vector<uint8_t> FixtureXlatTable()
{
    // The alternate layout of the fixture: letters swap case, the rest stays.
    std::vector<uint8_t> t(128);
    // Both tests look at c, not at t[c], so a letter is swapped once: 'a' (97) gives 65 and 'A'
    // (65) gives 97.
    for (size_t c = 0; c < t.size(); ++c) {
        t[c] = static_cast<uint8_t>(c);
        if (c >= 'a' && c <= 'z') t[c] = static_cast<uint8_t>(c - 32);
        if (c >= 'A' && c <= 'Z') t[c] = static_cast<uint8_t>(c + 32);
    }
    return t;
}

void AddFixtureSounds(vorn::test::ArchiveWriter& archive)
{
    // Short tones, each at a pitch of its own.
    const char* names[] = {"SFX.Login_Accept", "SFX.Login_Alt",  "SFX.Login_Esc",   "SFX.Login_Key",  "SFX.MenuOn",
                           "SFX.MenuOff",      "SFX.EOM_Door0",  "SFX.EOM_Door1",   "SFX.EOM_Door2",  "SFX.EOM0_Drop0",
                           "SFX.EOM0_Drop1",   "SFX.EOM1_Drop0", "SFX.EOM1_Drop1",  "SFX.CPT_CWeapon", "SFX.CPT_LOF",
                           "SFX.CPT_LowShield", "SFX.CPT_ObjComp", "SFX.CPT_ScrOff", "SFX.CPT_ScrOn",  "SFX.CPT_TgtFnd",
                           "SFX.CPT_TgtLost",  "SFX.Game_Ambient0", "SFX.Game_BONUS_ON", "SFX.Game_BONUS_UP",
                           "SFX.Game_MineUp",  "SFX.Game_TPAmbient", "SFX.Game_TPIn",  "SFX.Game_TPOut",
                           "SFX.Game_TurrDown", "SFX.Game_TurrUp"};
    double hz = 330;
    for (const char* name : names) {
        archive.Add(name, fixtures::Pcm8Bytes(fixtures::ToneFrames(2205, 1, 22050, hz, 12000)));
        // About a semitone up each time: 330, 349.8, 370.8 and so on. The thirtieth sound is near
        // 1788 Hz, well below half the sample rate. A name put in the middle of the list shifts
        // the pitch of those after it.
        hz *= 1.06;
    }
}

// The tests on the name are independent, so one file can match several: maps/M01.rta gets both the
// mission and the start spots. A name that matches none, such as patch_fx.rta, still becomes an
// archive with its text entry.
void WriteFixtureArchive(const std::filesystem::path& file, const std::string& origin)
{
    vorn::test::ArchiveWriter archive;
    // Which copy of an archive was opened shows in its one text entry.
    archive.AddText("FIXTURE." + file.filename().string(), origin);
    if (file.filename() == "patch.rta") archive.Add("XLATTable.001", FixtureXlatTable());
    if (file.filename() == "vorn.rta") AddCampaign(archive, BuildCampaign(TinyCampaign(0), FixtureTexts()[69]));
    // The default mission and the first mission can be flown: every
    // resource of the mission but the loading screens (in intro.rta), and
    // two start places; the first mission's map names them as spots.
    const std::string map = file.stem().string();
    // The directory must be called "maps" and the name must match in case; M01_i.rta has the stem
    // "M01_i" and gets no mission.
    if (file.parent_path().filename() == "maps" && (map == "DL01" || map == "M01")) {
        FixtureMissionSpec mission;
        mission.map = map;
        mission.language = FixtureTexts()[69];
        mission.players = 2;
        mission.heroShips = true;
        // The loading screens are added to intro.rta below, so each map archive does without these
        // large pictures.
        mission.loadingScreens = false;
        AddFixtureMission(archive, mission);
    }
    if (file.filename() == "M01.rta") AddMapSpots(archive, "M01", {0, 1}, {"North", "South"}, FixtureTexts()[69]);
    if (file.filename() == "system.rta") {
        AddDiscPromptResources(archive);
        AddShortCreditsResources(archive);
        // The in-game menu's fonts, at 320 x 240 and at 640 x 480.
        archive.Add("MenuFont", vorn::test::BuildFontResource(testsupport::MakeTestFont()));
        archive.Add("MenuFont.HR", vorn::test::BuildFontResource(testsupport::MakeBodyFont()));
        // The exit pictures and logo, read while only these archives are open.
        AddExitResources(archive);
        // The campaigns are loaded at start-up, from the archives open then.
        AddCampaign(archive, BuildCampaign(TinyCampaign(0), FixtureTexts()[69]));
    }
    if (file.filename() == "sfx.rta") AddFixtureSounds(archive);
    if (file.filename() == "intro.rta") {
        AddIntroResources(archive, FixtureTexts()[69], {"M01", "M02", "M03", "M04", "DL01"});
        AddLoadingScreens(archive);
    }
    // The login screen's resources (the hub family of variant 999), and the
    // two hub variants with seven doors, their rooms and transitions.
    if (file.filename() == "eom.rta") {
        HubResourceDesc login;
        login.variant = 999;
        // The tips of variants 0 and 1 are asked for here together with the login's own, which is
        // why the two hubs below turn theirs off.
        login.tipVariants = {999, 0, 1};
        AddHubResources(archive, login);
        for (int32_t v : {0, 1}) {
            HubResourceDesc hub;
            hub.variant = v;
            hub.writeToolTips = false;
            hub.languageSuffix = FixtureTexts()[69];
            hub.doors = SevenHubDoors();
            AddHubResources(archive, hub);
        }
        AddHubRooms(archive, false);
        AddFilmLibraryResources(archive, FixtureTexts()[69]);
        // The hub's music: two seconds of a low tone, looped.
        archive.Add("EOM0_Music", fixtures::Pcm8Bytes(fixtures::ToneFrames(44100, 1, 22050, 110, 6000)));
    }
    if (file.filename() == "db.rta") AddFixtureDataBases(archive, FixtureTexts()[69]);
    // Outside eom.rta: the briefing room runs while the hub's archive is closed.
    if (file.filename() == "briefing.rta") {
        archive.Add("Briefing_BackPicture", HubRoomBackground(5));
        AddBriefingRoomResources(archive, FixtureTexts()[69]);
        AddBriefingMovieFallbacks(archive, FixtureTexts()[69]);
    }
    // Makes the parent directory if needed, so the function can also be called alone. The path
    // must have a parent part.
    std::filesystem::create_directories(file.parent_path());
    archive.Write(file.string());
}

FixtureInstall BuildFixtureInstallation(const std::filesystem::path& root, const FixtureOptions& o)
{
    namespace fs = std::filesystem;
    // cdDir is filled in even when no CD is asked for; the directory itself then does not exist.
    // cd2Dir stays empty until the second CD is written.
    FixtureInstall install{root / "game", root / "cd", {}};
    const fs::path& g = install.gameDir;
    // These directories are made whatever the options say, so an installation without pilots still
    // has an empty players directory.
    for (const char* d : {"r", "players", "films", "maps"}) fs::create_directories(g / d);
    if (o.config) WriteBytes(g / "r" / "vorn.cfg", ConfigBytes(o.configDesc));
    // An empty string still writes the options file; only nullopt leaves it out.
    if (o.optionsLine) WriteOptionsFile(g, *o.optionsLine);
    if (o.textTable) WriteBytes(g / "r" / "pstr.001", TextTableBytes(FixtureTexts()));
    // The two patch archives do not depend on the options, unlike the other archives of r/.
    WriteFixtureArchive(g / "r" / "patch.rta", "local");
    WriteFixtureArchive(g / "r" / "patch_fx.rta", "local");
    for (const std::string& name : o.localArchives) WriteFixtureArchive(g / "r" / name, "local");
    for (const PilotDesc& p : o.pilots) WritePilotFile(g, PilotBytes(p));

    for (const std::string& name : FixtureLocalMaps()) WriteFixtureArchive(g / "maps" / name, "local");

    // Writes one CD. The disc number goes into the label and selects the maps, while the archives
    // of r/ have the same names on both discs.
    auto writeCd = [&](const fs::path& c, int disc, const std::string& origin) {
        fs::create_directories(c / "r");
        fs::create_directories(c / "maps");
        if (o.cdLabel) WriteBytes(c / "vorn_cd.lbl", DiscLabelBytes(disc));
        for (const std::string& name : FixtureArchiveNames()) WriteFixtureArchive(c / "r" / name, origin);
        for (const std::string& name : FixtureCdMaps(disc)) WriteFixtureArchive(c / "maps" / name, origin);
    };
    if (o.cd) writeCd(install.cdDir, 0, "cd");
    // The second CD needs the first: with cd off, secondCd has no effect.
    if (o.cd && o.secondCd) {
        install.cd2Dir = root / "cd2";
        writeCd(install.cd2Dir, 1, "cd2");
    }
    return install;
}

const std::vector<std::string>& FixtureLocalMaps()
{
    static const std::vector<std::string> maps = {"M01.rta", "DL01.rta"};
    return maps;
}

const std::vector<std::string>& FixtureCdMaps(int disc)
{
    // M02 is the second disc's mission; the others are on the first.
    static const std::vector<std::string> first = {"M01.rta", "M01_i.rta", "M03.rta", "M03_i.rta", "M04.rta"};
    static const std::vector<std::string> second = {"M01.rta", "M02X.rta", "M02X_i.rta"};
    // Every number but 0 means the second disc. M01.rta is on both lists, so that map is found
    // whichever disc is in.
    return disc == 0 ? first : second;
}

void AddDiscPromptResources(vorn::test::ArchiveWriter& archive)
{
    archive.Add("Font_CDIn", vorn::test::BuildFontResource(testsupport::MakeBodyFont()));
    vorn::test::SpriteResDesc picture;
    vorn::test::SpriteFrameDesc frame;
    frame.width = 240;
    frame.height = 120;
    frame.pixels.resize(size_t{240} * 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 240; ++x) {
            // A frame four pixels wide in colour 15 surrounds diagonal bands of 8 x 8 squares in
            // colours 32 to 39. At x = 16, y = 8 the sum is 2 + 1, which gives colour 35.
            const bool border = x < 4 || y < 4 || x >= 236 || y >= 116;
            frame.pixels[static_cast<size_t>(y) * 240 + x] = static_cast<uint8_t>(border ? 15 : 32 + (x / 8 + y / 8) % 8);
        }
    }
    picture.frames.push_back(frame);
    archive.Add("CD_InsertPicture", vorn::test::BuildSpriteResource(picture));
}

std::filesystem::path WritePilotFile(const std::filesystem::path& gameDir, const std::vector<uint8_t>& bytes)
{
    // The name is the start of the record up to a zero byte, at most 32 bytes. A shorter record
    // ends the search too, so cut-off pilot files can be written.
    size_t len = 0;
    while (len < 32 && len < bytes.size() && bytes[len] != 0) ++len;
    const std::string name(reinterpret_cast<const char*>(bytes.data()), len);
    std::string file = PilotFileName(name);  // ".\players\xxxxxxxx.plr"
    // The game's name has backslashes, which are not separators on every platform, so only the
    // part after the last one is used. Two records with the same name lead to the same path.
    const std::filesystem::path path = gameDir / "players" / file.substr(file.rfind('\\') + 1);
    WriteBytes(path, bytes);
    return path;
}

} // namespace fixture
