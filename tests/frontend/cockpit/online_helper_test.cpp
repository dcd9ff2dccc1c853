/*
 * Drives OnlineHelper, which shows timed help tips, through resources built in memory. Fixture
 * tests pass a HelpDesc to Open, which writes it as a description and a text list and constructs a
 * helper on them; ShowTopic then picks a topic and Update moves its clock on. SetPosition has to
 * come before a tip falls due, or no sprites appear. The tests read the helper's fields, sprites
 * and pattern pixels, so no screen is needed until the last test, which draws a whole scene and
 * compares a checksum.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/vss/game_patterns.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/solid_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/cockpit/online_helper.h"
#include "support/fatal_expect.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"
#include "support/help_tip_scene.h"
#include "support/help_writer.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

namespace {

using fixture::HelpDesc;
using fixture::HelpItemDesc;
using fixture::HelpTopicDesc;

class OnlineHelperTest : public ::testing::Test {
protected:
    void Open(const HelpDesc& desc)
    {
        vorn::test::ArchiveWriter archive;
        archive.Add("TEST", vorn::test::BuildFontResource(testsupport::MakeTestFont()));
        archive.Add("BODY", vorn::test::BuildFontResource(testsupport::MakeBodyFont()));
        vorn::test::SpriteResDesc picture;
        picture.frames.push_back(vorn::test::MakePatternFrame(12, 8, 1));
        archive.Add("PIC", vorn::test::BuildSpriteResource(picture));
        // Each opening with resources of its own names: the first archive opened wins.
        const std::string name = "Tips" + std::to_string(opened_++);
        archive.Add(name, fixture::HelpDescriptionBytes(desc));
        archive.Add(name + "_TXT", fixture::HelpTextsBytes(desc));
        engine_.Open(archive, name + ".rta");
        // Without this reset the new helper would be constructed while the old one still had its
        // tip on screen.
        help_.reset();
        help_ = std::make_unique<OnlineHelper>(name.c_str(), (name + "_TXT").c_str());
    }
    // Update(1) n times.
    void Tick(int n)
    {
        for (int i = 0; i < n; ++i) help_->Update(1);
    }
    // The box sprite exists only while a tip is on screen. Without a sprite system this stays
    // false even in state kShown.
    bool Shown() const { return help_->boxSprite != nullptr; }
    // The rows follow each other without padding, so pixel (x, y) is at y * width + x. The copy
    // outlives the pattern, which goes with its tip.
    static std::vector<uint8_t> Pixels(const MapPattern* p)
    {
        return std::vector<uint8_t>(p->pixels, p->pixels + static_cast<size_t>(p->width) * p->height);
    }

    vorn::test::ResourceEngine engine_;
    VSS_System sprites_{{0, 0, 4, 4}, 8, 256, 20};  // no screen: nothing is drawn
    // Declared after sprites_ and so destroyed before it: the helper's destructor still has to
    // take a tip's sprites out of that system.
    std::unique_ptr<OnlineHelper> help_;
    int opened_ = 0;
};

// Item fields in order: delay, duration, box x, y, width and height, kind, target x and y, the two
// base x values, font and text. A topic has a name, an optional item count in place of the real
// one, an initial delay and its items.
HelpDesc TwoItems()
{
    HelpTopicDesc topic{"Mission_Tips.Eng", {}, 3, {}};
    topic.items.push_back({2, 4, 100, 50, 40, 20, 4, 0, 0, 0, 0, "", "First"});
    topic.items.push_back({5, 1, 10, 10, 30, 12, 4, 0, 0, 0, 0, "BODY", "Second"});
    HelpDesc desc;
    desc.topics = {{"Other", {}, 0, {{}}}, topic};
    return desc;
}

// Item indices run on across the topics: the one item of "Other" is index 0, so the second topic
// starts at 1 and "Second" is at 2.
TEST_F(OnlineHelperTest, TheDescriptionGivesTopicsAndItemsWithTheirTexts)
{
    Open(TwoItems());
    EXPECT_STREQ(help_->defaultFont, "TEST");
    ASSERT_EQ(help_->topicCount, 2);
    EXPECT_STREQ(help_->topics[1].name, "Mission_Tips.Eng");
    EXPECT_EQ(help_->topics[1].itemCount, 2);
    EXPECT_EQ(help_->topics[1].firstItem, 1);
    EXPECT_EQ(help_->topics[1].initialDelay, 3);
    ASSERT_EQ(help_->items.size(), 3u);
    EXPECT_STREQ(help_->items[2].fontName, "BODY");
    EXPECT_STREQ(help_->items[2].text, "Second");
    EXPECT_EQ(help_->items[2].boxWidth, 30);
    EXPECT_EQ(help_->ShowTopic("mission_tips.eng", 0), 0) << "names compare exactly";
    EXPECT_EQ(help_->state, OnlineHelper::kOff);

    // Many items: the array grows past its first room.
    HelpDesc many;
    many.topics = {{"Many", {}, 0, std::vector<HelpItemDesc>(70, HelpItemDesc{})}};
    Open(many);
    EXPECT_EQ(help_->items.size(), 70u);

    HelpDesc none;
    Open(none);
    EXPECT_EQ(help_->topicCount, 0);
    EXPECT_EQ(help_->ShowTopic("Other", 1), 0);
}

// Waits and showings last one unit more than their number: a delay of 3 shows the tip at the
// fourth unit, a duration of 4 ends it at the fifth, a delay of 5 shows the next at the sixth. The
// test walks through both items and back to the first.
TEST_F(OnlineHelperTest, TipsWaitTheirDelayShowForTheirDurationAndLoop)
{
    Open(TwoItems());
    help_->SetPosition(&sprites_, 0x81800);
    ASSERT_EQ(help_->ShowTopic("Mission_Tips.Eng", 1), 1);
    // The topic's initial delay of 3: the tip shows after 4 units.
    Tick(3);
    EXPECT_FALSE(Shown());
    Tick(1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(help_->state, OnlineHelper::kShown);
    EXPECT_EQ(help_->boxSprite->x, 100);
    EXPECT_EQ(help_->boxSprite->priority, 0x81800);
    EXPECT_EQ(help_->textSprite->priority, 0x81801);
    // Duration 4, then the second item's own delay of 5, its duration 1.
    Tick(4);
    EXPECT_TRUE(Shown());
    Tick(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(help_->currentItem, 1);
    Tick(6);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(help_->boxSprite->x, 10);
    Tick(2);
    // Round again: item 0 waits its own delay of 2, not the topic's.
    EXPECT_EQ(help_->currentItem, 0);
    Tick(2);
    EXPECT_FALSE(Shown());
    Tick(1);
    EXPECT_TRUE(Shown());

    // Advance ends a shown tip at the next Update; in waiting it restarts the wait.
    help_->Advance();
    EXPECT_EQ(help_->state, OnlineHelper::kEnding);
    EXPECT_TRUE(Shown());
    help_->Update(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(help_->state, OnlineHelper::kWaiting);
    help_->Advance();
    EXPECT_EQ(help_->timer, 3);
    // A null name with 0 stops the topic. Fifty units exceed its longest delay, so a tip still
    // waiting would have appeared by then.
    EXPECT_EQ(help_->ShowTopic(nullptr, 0), 0);
    Tick(50);
    EXPECT_FALSE(Shown());
}

TEST_F(OnlineHelperTest, OneItemRepeatsAndTimingRunsWithoutASpriteSystem)
{
    HelpDesc desc;
    desc.topics = {{"One", {}, 0, {{1, 2, 0, 0, 10, 10, 4, 0, 0, 0, 0, "", "x"}}}};
    Open(desc);
    help_->ShowTopic("One", 1);
    std::string states;
    for (int i = 0; i < 12; ++i) {
        help_->Update(1);
        // One digit per update: 1 is waiting, 2 is shown. Delay 1 and duration 2 make a round of
        // two units waiting and three shown, so twelve updates end two units into the third
        // showing.
        states += static_cast<char>('0' + help_->state);
    }
    // Shown after 1 unit, for 3 units, then waits 2 units for itself again.
    EXPECT_EQ(states, "222112221122");
    EXPECT_FALSE(Shown()) << "nothing is drawn without a sprite system";
}

// SetViewSize acts as an offset added to the item's positions: box x is 20 + 100 = 120, then 20 +
// 110 = 130; box y is 30 + 7 = 37 and wedge y 5 + 7 = 12.
TEST_F(OnlineHelperTest, AMovedViewMovesTheShownTipAtTheNextUpdate)
{
    HelpDesc desc;
    desc.topics = {{"T", {}, 0, {{0, 100, 20, 30, 40, 20, 0, 25, 5, 24, 50, "", "Hi"}}}};
    Open(desc);
    help_->SetPosition(&sprites_, 0x9000);
    help_->SetViewSize(100, 0);  // before any tip: only where the next goes
    help_->ShowTopic("T", 1);
    Tick(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(help_->boxSprite->x, 120);
    EXPECT_EQ(help_->outlineSprite->x, 124);  // the wedge's rectangle: x 24 to 50
    EXPECT_EQ(help_->outlineSprite->y, 5);
    help_->SetViewSize(110, 7);
    EXPECT_EQ(help_->boxSprite->x, 120);
    help_->Update(1);
    for (Sprite* s : {help_->boxSprite, help_->textSprite, help_->fillSprite, help_->outlineSprite}) {
        SCOPED_TRACE(s->priority);
        EXPECT_EQ(s->y, s == help_->boxSprite || s == help_->textSprite ? 37 : 12);
    }
    EXPECT_EQ(help_->boxSprite->x, 130);
    // The four sprites take consecutive priorities: box, text, fill, outline.
    EXPECT_EQ(help_->fillSprite->priority, 0x9002);
    EXPECT_EQ(help_->outlineSprite->priority, 0x9003);
    // Showing a topic again ends the tip on screen.
    EXPECT_EQ(help_->ShowTopic("T", 1), 1);
    // Even with an initial delay of 0 the restarted topic needs an Update before its tip returns.
    EXPECT_FALSE(Shown());
}

// The three items are shown in turn. Advance with one Update takes a tip down and the next Update
// brings up its successor, since all delays are 0.
TEST_F(OnlineHelperTest, FrameGapWedgeAndTextDrawTheirPixels)
{
    HelpDesc desc;
    desc.topics = {{"T", {}, 0,
                    {
                        // Base points outside the box: no gap, a wedge all the same.
                        {0, 9, 20, 30, 16, 8, 0, 60, 2, 50, 70, "", ""},
                        // Base points on the top edge: a gap from 4 to 9.
                        {0, 9, 20, 30, 16, 8, 0, 26, 10, 29, 24, "", ""},
                        // A text larger than its box: clipped to 15 x 7, from column and row 0.
                        {0, 9, 0, 0, 16, 8, 4, 0, 0, 0, 0, "", "AAAAAAAAAA\nA\nA"},
                    }}};
    Open(desc);
    help_->SetPosition(&sprites_, 0);
    help_->ShowTopic("T", 1);
    Tick(1);
    ASSERT_TRUE(Shown());
    std::vector<uint8_t> frame = Pixels(help_->framePattern);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(frame[static_cast<size_t>(x)], 254) << x;
    EXPECT_EQ(frame[7 * 16 + 5], 254);
    EXPECT_EQ(frame[3 * 16 + 5], 0);
    EXPECT_EQ(help_->boxPattern->colour & 0xFF, 239u);
    EXPECT_EQ(help_->boxPattern->level, 0x90);
    // The wedge over (50..70) x (2..29).
    ASSERT_NE(help_->outlinePattern, nullptr);
    EXPECT_EQ(help_->outlinePattern->width, 21);
    EXPECT_EQ(help_->outlinePattern->height, 28);
    EXPECT_EQ(help_->fillPattern->level, 0x90);
    const std::vector<uint8_t> outline = Pixels(help_->outlinePattern);
    const std::vector<uint8_t> fill = Pixels(help_->fillPattern);
    EXPECT_EQ(outline[10], 254) << "the target";
    EXPECT_EQ(outline[27 * 21 + 0], 254) << "a base point";
    EXPECT_EQ(outline[27 * 21 + 20], 254) << "the other";
    EXPECT_EQ(testsupport::FrameChecksum(outline.data(), 21, 28, 21), 0xb204a138u)
        << testsupport::ChecksumText(testsupport::FrameChecksum(outline.data(), 21, 28, 21));
    EXPECT_EQ(testsupport::FrameChecksum(fill.data(), 21, 28, 21), 0x9fe01d24u)
        << testsupport::ChecksumText(testsupport::FrameChecksum(fill.data(), 21, 28, 21));

    help_->Advance();
    help_->Update(1);
    Tick(1);
    ASSERT_TRUE(Shown());
    frame = Pixels(help_->framePattern);
    std::string top;
    // Base x values 29 and 24, less the box's 20, give columns 9 and 4. Columns 4 to 8 are open
    // and 9 is painted again; the larger value may come first.
    for (int x = 0; x < 16; ++x) top += frame[static_cast<size_t>(x)] ? '#' : '.';
    EXPECT_EQ(top, "####.....#######");

    help_->Advance();
    help_->Update(1);
    Tick(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(help_->outlinePattern, nullptr) << "kind 4 has no wedge";
    // Frame and text share one pattern, and the text is drawn over the frame, so pixel 0 has the
    // text's colour instead of 254.
    frame = Pixels(help_->framePattern);
    EXPECT_EQ(frame[0], 10) << "the text from column and row 0 ('A' in colour 10)";
    EXPECT_EQ(frame[7 * 16 + 15], 254) << "the last row and column stay the frame's";
    EXPECT_EQ(testsupport::FrameChecksum(frame.data(), 16, 8, 16), 0xd88e7067u)
        << testsupport::ChecksumText(testsupport::FrameChecksum(frame.data(), 16, 8, 16));
}

// For kind 5 the text names a sprite resource and the target gives its position. The picture takes
// the place of the text sprite, and neither frame nor wedge is made.
TEST_F(OnlineHelperTest, APictureTipShowsItsSpriteAtTheTarget)
{
    HelpDesc desc;
    desc.topics = {{"P", {}, 0, {{0, 5, 10, 10, 50, 30, 5, 14, 12, 0, 0, "", "PIC"}}}};
    Open(desc);
    help_->SetPosition(&sprites_, 0x100);
    help_->ShowTopic("P", 1);
    Tick(1);
    ASSERT_TRUE(Shown());
    ASSERT_NE(help_->picturePattern, nullptr);
    EXPECT_EQ(help_->textSprite->x, 14);
    EXPECT_EQ(help_->textSprite->width, 12);
    EXPECT_EQ(help_->framePattern, nullptr);
    EXPECT_EQ(help_->fillSprite, nullptr);
    help_.reset();  // the destructor ends the tip on screen
    // One pass over the sprite system without the helper: a sprite it had left behind would be
    // reached here.
    sprites_.Lock();
    sprites_.Unlock();
}

TEST_F(OnlineHelperTest, BrokenHelpDataEndsInTheFatalErrorNamingTheResource)
{
    auto withTopics = [](int n) {
        HelpDesc d;
        for (int i = 0; i < n; ++i) d.topics.push_back({"t" + std::to_string(i), {}, 0, {{}}});
        return d;
    };
    // edit changes the description bytes, its first argument, or the text bytes in place. Where it
    // does nothing, the description itself is at fault. resource tells which of the two the fatal
    // message has to name.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&, std::vector<uint8_t>&)> edit;
        HelpDesc desc;
        const char* resource;
    } cases[] = {
        {"no end of the topic list", [](auto& d, auto&) { d.pop_back(); }, withTopics(1), "desc"},
        {"a cut item", [](auto& d, auto&) { d.resize(d.size() - 10); }, withTopics(1), "desc"},
        {"a cut font name", [](auto& d, auto&) { d.resize(3); }, withTopics(1), "desc"},
        {"a negative item count", [](auto&, auto&) {}, HelpDesc{"TEST", {{"n", -5, 0, {}}}}, "desc"},
        {"a 17th topic", [](auto&, auto&) {}, withTopics(17), "desc"},
        {"fewer texts than items", [](auto&, auto& t) { t.pop_back(); }, withTopics(2), "texts"},
        {"a box of no width", [](auto&, auto&) {}, HelpDesc{"TEST", {{"z", {}, 0, {{0, 1, 0, 0, 0, 5, 4, 0, 0, 0, 0, "", ""}}}}}, "desc"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the last byte of d cuts the end of the topic list; dropping the last byte of t
        // leaves two items with fewer than two whole texts.
        std::vector<uint8_t> d = fixture::HelpDescriptionBytes(c.desc), t = fixture::HelpTextsBytes(c.desc);
        c.edit(d, t);
        // Each case's resources under names of their own.
        const std::string desc = "Bad" + std::to_string(n), texts = desc + "_TXT";
        vorn::test::ArchiveWriter archive;
        archive.Add(desc, d).Add(texts, t);
        engine_.Open(archive, "case" + std::to_string(n++) + ".rta");
        const std::string named = std::string(c.resource) == "desc" ? desc : texts;
        EXPECT_FATAL(OnlineHelper(desc.c_str(), texts.c_str()), "Broken help data " + named + "!", "vornmisc");
    }
    // Sixteen topics are allowed.
    HelpDesc sixteen = withTopics(16);
    Open(sixteen);
    EXPECT_EQ(help_->topicCount, 16);
}

// Box and wedge are limited separately. The target at (90000, -90000) stretches both sides of the
// wedge past kHelpMaxSide, whatever the size of the box.
TEST_F(OnlineHelperTest, BoxesAndWedgesLargerThanTheLimitAreCut)
{
    HelpDesc desc;
    desc.topics = {{"B", {}, 0, {{0, 5, 0, 0, 5000, 3000, 1, 90000, -90000, 10, 20, "", "big"}}}};
    Open(desc);
    help_->SetPosition(&sprites_, 0);
    help_->ShowTopic("B", 1);
    Tick(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(help_->boxPattern->width, kHelpMaxSide);
    EXPECT_EQ(help_->framePattern->height, kHelpMaxSide);
    EXPECT_EQ(help_->outlinePattern->width, kHelpMaxSide);
    EXPECT_EQ(help_->outlinePattern->height, kHelpMaxSide);
}

// The two single pixels, one on the tip and one off it, tell a missing or misplaced tip from a
// small drawing difference; the checksum covers the rest. The frame is dumped only on a mismatch,
// because gtest evaluates streamed text on failure alone.
TEST(HelpTipRendered, TheTipOnAMemoryScreenMatchesItsGoldenChecksum)
{
    testsupport::FrameScreen screen(640, 480, 0, 0, 0);
    testsupport::HelpTipScene scene(&screen);
    scene.Show();
    ASSERT_NE(scene.help().outlineSprite, nullptr);
    testsupport::RenderedFrame frame{640, 480, screen.frame};
    EXPECT_EQ(frame.At(400, 60), 254) << "the wedge's point";
    EXPECT_EQ(frame.At(10, 10), testsupport::HelpTipScene::kBackground);
    EXPECT_EQ(frame.Checksum(), testsupport::HelpTipScene::kShownFrameChecksum)
        << testsupport::ChecksumText(frame.Checksum()) << " " << frame.Dump("help_tip");
}

} // namespace
