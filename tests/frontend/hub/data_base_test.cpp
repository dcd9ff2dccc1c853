// The data-base viewer: the menu of entries and its keys, the pages and
// their fields, and the fatal error of every broken resource.
#include "frontend/hub/data_base.h"

#include "engine/system/fatal.h"
#include "engine/vss/spr_pattern.h"
#include "frontend/hub/hub_data.h"
#include "game/startup.h"
#include "support/archive_writer.h"
#include "support/data_base_writer.h"
#include "support/fatal_expect.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/sprite_res_writer.h"

#include <gtest/gtest.h>

namespace {

// The module that the viewer's own "Broken data base" errors must come from; a resource that is
// absent altogether is reported by the resource system's module instead.
constexpr const char* kModule = "vn_database";

// Input is queued on drive_ first and played back while Run blocks inside the viewer's loops.
// Members are destroyed in reverse order, so hub_ goes before the screen and the resource engine
// it was used with.
class DataBaseTest : public ::testing::Test {
protected:
    DataBaseTest() { ResetStartupState(); }
    // The hub's resources, a three-frame animation and the given data base.
    void Open(std::vector<std::pair<std::string, std::vector<uint8_t>>> resources, const std::string& file = "")
    {
        // A named file gets just the given resources, and hub_ is not reloaded: it keeps what an
        // earlier Open without a name gave it, so that call has to come first.
        if (!file.empty()) {
            vorn::test::ArchiveWriter a;
            for (auto& [name, bytes] : resources) a.Add(name, bytes);
            engine_.Open(a, file);
            return;
        }
        vorn::test::ArchiveWriter a;
        fixture::HubResourceDesc desc;
        desc.languageSuffix = ""; // no text table: the language suffix is empty
        fixture::AddHubResources(a, desc);
        vorn::test::SpriteResDesc flic;
        flic.frames = {vorn::test::MakePatternFrame(8, 6, 1), vorn::test::MakePatternFrame(8, 6, 2),
                       vorn::test::MakePatternFrame(8, 6, 3)};
        a.Add("DB.Flic", vorn::test::BuildSpriteResource(flic));
        for (auto& [name, bytes] : resources) a.Add(name, bytes);
        engine_.Open(a);
        // Load follows Open because the hub takes its resources from the archive opened just
        // before.
        hub_.Load(0);
    }
    // The name is a prefix: the viewer appends "_MainData." and "_Entry0.", "_Entry1." and so on
    // to it.
    void Run(const char* name = "WeaponDB") { RunDataBase(name, &hub_); }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

TEST_F(DataBaseTest, TheFirstButtonOpensEntryZeroAndTheSecondEntryOne)
{
    const auto main = fixture::BuildDataBaseMain(2, 0, 1, {"Gun", "Rocket"});
    // The names end in a dot because the language suffix after it is empty. Entry 0 is left out on
    // purpose, so each button fails with its own message and the message tells which entry was
    // opened.
    Open({{"WeaponDB_MainData.", main},
          {"WeaponDB_Entry1.", fixture::DataBaseEntryWriter().Bytes(1)}}); // a field announced, none there
    drive_.Wait(60).Press(0x1C);
    EXPECT_FATAL(Run(), "Resource/file WeaponDB_Entry0. not found!", ".\\mem_res\\fileres");
    // Down moves from the first button to the second before Enter; entry 1 exists, so the error is
    // now about its contents.
    drive_.Wait(60).Press(0x50).Press(0x1C);
    EXPECT_FATAL(Run(), "Broken data base WeaponDB_Entry1.!", kModule);
}

TEST_F(DataBaseTest, PagesEndOnAKeyOrButtonAndEscLeavesTheMenu)
{
    const auto page = fixture::DataBaseEntryWriter()
                          .Text(320, 100, 200, 50, 7, 3, "A text wrapped into its box")
                          .Header(100, 100, "DB.Flic")
                          .Flic(400, 300, 0, "DB.Flic")
                          .Bytes();
    Open({{"WeaponDB_MainData.", fixture::BuildDataBaseMain(2, 0, 1, {"Gun", "Rocket"})},
          {"WeaponDB_Entry0.", page},
          {"WeaponDB_Entry1.", page}});
    // Entry 0, a key ends it; entry 1, the right button ends it; Esc leaves.
    drive_.Wait(60).Press(0x1C).Wait(60).Press(0x39).Wait(60).Press(0x50).Press(0x1C).Wait(60).Mouse(0x08)
        .Wait(60).Press(0x01);
    Run();
    // Steps left over would mean that a page or the menu ended sooner than the script expects.
    EXPECT_TRUE(drive_.ScriptDone());
}

TEST_F(DataBaseTest, BrokenResourcesAreFatalNamingThem)
{
    // An empty entry means that the main data is the broken part and no entry resource is written.
    struct Case {
        std::vector<uint8_t> main;
        std::vector<uint8_t> entry;
    };
    // The count overrides the number of fields the entry announces. Since -1 is the default here,
    // the case that wants a byte of all ones passes -1 & 0xFF, which is 255.
    auto entry = [](fixture::DataBaseEntryWriter w, int count = -1) { return w.Bytes(count); };
    const auto good = fixture::BuildDataBaseMain(1, 0, 1, {"Gun"});
    std::vector<uint8_t> cut = good;
    cut.pop_back(); // the last name unterminated
    std::vector<uint8_t> cutNumber = entry(fixture::DataBaseEntryWriter().Flic(1, 2, 3, "DB.Flic"));
    // Eight bytes cut a well-formed entry short, which has to be reported as broken instead of
    // being read past its end.
    cutNumber.resize(8);
    // The first five cases break the main data, the other five pair good main data with a broken
    // entry 0.
    const Case cases[] = {
        {fixture::BuildDataBaseMain(0, 0, 1, {}), {}},
        {fixture::BuildDataBaseMain(-3, 0, 1, {}), {}},
        {fixture::BuildDataBaseMain(1, 0, fixture::kHubFixtureFonts, {"Gun"}), {}},
        {fixture::BuildDataBaseMain(2, 0, 1, {"Gun"}), {}},
        {cut, {}},
        {good, entry(fixture::DataBaseEntryWriter(), 33)},
        {good, entry(fixture::DataBaseEntryWriter(), -1 & 0xFF)},
        {good, std::vector<uint8_t>{1, 3}},
        {good, entry(fixture::DataBaseEntryWriter().Text(0, 0, 100, 10, fixture::kHubFixtureFonts, 0, "x"))},
        {good, cutNumber},
    };
    // Loads the hub once; the archives opened in the loop hold only the data base under test.
    Open({});
    int i = 0;
    for (const Case& c : cases) {
        const std::string base = "DB" + std::to_string(i++);
        SCOPED_TRACE(base);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> res{{base + "_MainData.", c.main}};
        if (!c.entry.empty()) res.push_back({base + "_Entry0.", c.entry});
        Open(res, base + ".rta");
        const bool page = !c.entry.empty();
        // Enter matters to the entry cases: their main data passes, the menu appears and Enter
        // opens entry 0.
        drive_.Wait(60).Press(0x1C);
        EXPECT_FATAL(Run(base.c_str()), "Broken data base " + base + (page ? "_Entry0" : "_MainData") + ".!",
                     kModule);
    }
}

TEST_F(DataBaseTest, AnAnimationAdvancesEveryDelaySteps)
{
    Open({});
    // With delay 3, steps 1 to 3 show frame 1, steps 4 to 6 frame 2, and step 7 wraps to frame 0.
    // The first step leaves frame 0 at once whatever the delay, and delays 0 and 1 behave alike.
    struct Case {
        int32_t delay;
        std::vector<int32_t> frames; // after steps 1, 2, ...
    } cases[] = {{0, {1, 2, 0, 1}}, {1, {1, 2, 0, 1}}, {3, {1, 1, 1, 2, 2, 2, 0}}};
    for (const Case& c : cases) {
        const auto bytes = fixture::DataBaseEntryWriter().Flic(100, 100, c.delay, "DB.Flic").Bytes();
        // Starts past the leading count byte, where the first field begins.
        DBCursor cursor{bytes.data() + 1, bytes.size() - 1, 0, "test"};
        DBFieldFlic flic(cursor, &hub_);
        // The constructor must consume exactly its own field, or the next field of a page would be
        // read from the wrong place.
        EXPECT_EQ(cursor.pos, cursor.size);
        for (size_t s = 0; s < c.frames.size(); ++s)
            EXPECT_EQ((flic.Step(), flic.pattern->CurrentFrame()), c.frames[s]) << c.delay << " step " << s + 1;
    }
}

} // namespace
