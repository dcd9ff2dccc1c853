/*
 * Fills a menu with the campaign list, one button per campaign under a title, and keeps three text
 * lines beside it in step with the selected entry. RunIntercomRoom creates the lines in the
 * engine-held state before the menu runs, because IntercomNotify writes into them while the menu
 * is up. Field numbers, menu commands and list positions are tied together by an offset of one:
 * campaign i sits in field i + 1 and returns command i + 1. The pilot's record changes only after
 * the menu has closed.
 */
#include "frontend/briefing/intercom_room.h"

#include "engine/system/engine_context.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/briefing/briefing_room.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "game/campaign.h"
#include "game/frame_exchange.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/text_table.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kLinePriority = 0x100;
constexpr int32_t kLinePlaces[3][2] = {{75, 300}, {100, 430}, {310, 430}};

struct IntercomState {
    TextPattern* lines[3] = {};
    Sprite* sprites[3] = {};
};
IntercomState& State() { return CurrentEngine().Get<IntercomState>(); }

// The number of players lies within the campaign's range.
bool Available(const Campaign& c)
{
    // The two low bytes of flags are the inclusive minimum and maximum. With flags 0x0402, two to
    // four players pass and a single player does not. A player count below 1 is taken as 1.
    const int players = std::max(1, ExchangePlayerCount());
    return players >= static_cast<int>(c.flags & 0xFF) && players <= static_cast<int>((c.flags >> 8) & 0xFF);
}

} // namespace

const char* IntercomLine(int line)
{
    TextPattern* p = State().lines[line];
    return p && p->Text() ? p->Text() : "";
}

int IntercomNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t)
{
    if (event != MNE_SELECTED || !records) return 1;
    const int32_t command = records[fieldIndex].id;
    const auto& list = Campaigns();
    // Commands start at 1, so the title's id of -1 is turned away here along with anything past
    // the end of the list.
    if (command < 1 || command > 16 || command > static_cast<int32_t>(list.size())) return 1;
    const Campaign& c = *list[static_cast<size_t>(command - 1)];
    IntercomState& s = State();
    const std::string texts[3] = {
        c.description ? c.description : "",
        FormatTextString(56, {static_cast<int>(c.flags & 0xFF), static_cast<int>((c.flags >> 8) & 0xFF)}),
        std::string(TextString(57)) + ": " + TextString((c.flags & kCampaignBonusMode) ? 58 : 59),
    };
    for (int i = 0; i < 3; ++i)
        if (s.lines[i]) s.lines[i]->SetText(texts[i].c_str());
    return 1;
}

void RunIntercomRoom(EOM_Data* hub, CSprite*)
{
    GameGeometry().screenWidth = 640;
    GameGeometry().screenHeight = 480;
    BriefingState& b = Briefing();
    PilotRecord& pilot = CurrentPilot();
    const auto& list = Campaigns();
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(list.size()), kIntercomCampaigns);
    int32_t current = 0;
    // A stored campaign id that is not in the list leaves current at 0, so the menu starts on the
    // first campaign.
    for (int32_t i = 0; i < count; ++i)
        if (list[static_cast<size_t>(i)]->id == pilot.options.currentCampaign) current = i;
    b.fadeInPending = true;

    b.fields[0] = BriefingField(MFK_STATIC, -1, -1, 25, 0, 440, true);
    SetBriefingFieldText(0, FormatText("%s", {TextString(55)}));
    for (int32_t i = 0; i < count; ++i) {
        const Campaign& c = *list[static_cast<size_t>(i)];
        MenuFieldRec f = BriefingField(MFK_BUTTON, i + 1, -1, i == 0 ? 70 : 7, 1, 300, false);
        if (!Available(c)) {
            // A campaign outside the player range stays in the list as static text, which keeps
            // field and command numbers equal to list position plus one.
            f.kind = MFK_STATIC;
            f.font = 2;
        }
        b.fields[static_cast<size_t>(1 + i)] = f;
        SetBriefingFieldText(1 + i, c.name ? c.name : "");
    }
    b.fieldCount = 1 + count;

    IntercomState& s = State();
    const char* first[3] = {" ", "0", "0"};
    for (int i = 0; i < 3; ++i) {
        s.lines[i] = new TextPattern;
        s.lines[i]->Init(hub ? hub->GetFont(8) : nullptr);
        s.lines[i]->SetText(first[i]);
        s.sprites[i] = new Sprite(s.lines[i], 0, 4);
        s.sprites[i]->SetPosition(kLinePlaces[i][0], kLinePlaces[i][1], 0);
        if (hub && hub->sprites) hub->sprites->AddSprite(kLinePriority, s.sprites[i]);
    }

    MenuHeader header = BriefingMenuHeader(hub, current + 1);
    header.notifyCallback = IntercomNotify;
    int32_t tag = 0;
    int32_t command = -1;
    {
        Menu menu(b.fieldCount, b.fields.data(), &header);
        RunBriefingMenu(&tag, &command, &menu, hub, 0);
        menu.Close();
    }
    // Any other command leaves the pilot's campaign as it was.
    if (command >= 1 && command <= count) pilot.options.currentCampaign = list[static_cast<size_t>(command - 1)]->id;

    // Sprites go before the text patterns they show. Clearing the pointers makes IntercomLine
    // return an empty string and IntercomNotify skip the lines once the room is closed.
    for (int i = 0; i < 3; ++i) {
        if (hub && hub->sprites && s.sprites[i]->owner)
            hub->sprites->RemoveSprite(s.sprites[i], 1);
        else
            delete s.sprites[i];
        delete s.lines[i];
        s.lines[i] = nullptr;
        s.sprites[i] = nullptr;
    }
}
