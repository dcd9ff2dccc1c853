/*
 * Sets up, shows and takes down one help tip. The constructor packs the tip's resources into an
 * archive and opens it before creating the OnlineHelper, which is given them by name; Show then
 * starts the topic and updates the screen through an empty Lock and Unlock pair. The screen must
 * outlive the scene.
 */
#include "support/help_tip_scene.h"

#include "engine/vss/color_tables.h"
#include "support/color_table_writer.h"
#include "support/help_writer.h"
#include "support/test_fonts.h"

namespace testsupport {

HelpTipScene::Background::Background()
{
    // The product repeats the colour in all four bytes: 0x28282828 for colour 40.
    colour = 0x01010101u * kBackground;
    width = 640;
    height = 480;
}

HelpTipScene::HelpTipScene(VSS_Screen* screen)
{
    fixture::HelpDesc desc;
    desc.defaultFont = "BODY";
    fixture::HelpTopicDesc topic{"Mission_Tips.Eng", {}, 0, {}};
    topic.items.push_back({0, 1000, 220, 200, 200, 60, 0, 400, 60, 250, 300, "", "Press F1 for help\n\tand more"});
    desc.topics = {topic};
    vorn::test::ArchiveWriter archive;
    archive.Add("BODY", vorn::test::BuildFontResource(MakeBodyFont()));
    archive.Add("Tips", fixture::HelpDescriptionBytes(desc));
    archive.Add("Tips_TXT", fixture::HelpTextsBytes(desc));
    engine_.Open(archive);
    InitColorTables();
    SetColorTables(BuildColorTableResource(GreyColorTables()).data());

    sprites_.SetScreen(screen);
    sprites_.AddSprite(0, &back_);
    sprites_.Lock();
    sprites_.Unlock();
    help_ = std::make_unique<OnlineHelper>("Tips", "Tips_TXT");
    help_->SetPosition(&sprites_, 0x9000);
}

HelpTipScene::~HelpTipScene()
{
    help_->Advance();
    help_->Update(1);
    help_.reset();
    // back_ is a member, so it is not handed over for deletion, and the update below runs while it
    // still exists.
    sprites_.RemoveSprite(&back_, 0);
    sprites_.Lock();
    sprites_.Unlock();
    sprites_.SetScreen(nullptr);
    FreeColorTables();
}

void HelpTipScene::Show()
{
    help_->ShowTopic("Mission_Tips.Eng", 1);
    help_->Update(1);
    sprites_.Lock();
    sprites_.Unlock();
}

} // namespace testsupport
