/*
 * Brings the machines of a network game to one mission and one set of start spots.
 * SetUpNetworkMission trades start blocks, lets the other machines play the leader's movie, and
 * then calls ChoosePlayerSpots with the mission archives open. That function alternates between a
 * menu and ExchangeSpotChoices until no two players hold the same spot. All machines must run the
 * same number of passes, because a choice counts only if its packet carries the current pass
 * number. PromptClockCounter paces the waiting, so the timer slot taken at the start has to live
 * until the last pass is over.
 */
#include "frontend/briefing/network_setup.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/briefing/briefing_archive.h"
#include "frontend/briefing/briefing_room.h"
#include "frontend/disc_prompt.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/palette_fade.h"
#include "game/campaign.h"
#include "game/frame_exchange.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/text_table.h"
#include "world/core/mission_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kModule = "vn_brief";
constexpr int32_t kPromptInterval = 100;
constexpr int32_t kMessagePriority = 0x100;
constexpr int32_t kCommandEsc = 0;

void Fade(EOM_Data* hub, int32_t direction)
{
    if (hub && hub->tickCounter) RunPaletteFade(kBriefingFadeSteps, direction, hub->tickCounter);
}

// Callers rely on this not returning: the parsers carry on after a failed check as if the data
// were good.
[[noreturn]] void BrokenMap(const char* name, int line)
{
    std::string text = std::string("Broken map data ") + name + "!";
    FatalError(text.c_str(), kModule, line);
}

std::vector<uint8_t> ReadWhole(const char* name)
{
    FileResource file;
    file.Open(name, FileResource::kMemoryMode);
    // The bytes are copied out before Close, so the result does not depend on the open file.
    std::vector<uint8_t> bytes(file.data, file.data + file.size);
    file.Close();
    return bytes;
}

bool Exists(const char* name)
{
    const ResourceFileSystem* fs = GetResourceFileSystem();
    return fs && ResourceExists(*fs, name);
}

void ShowMessage(EOM_Data* hub, Sprite* message, bool show)
{
    if (!message) return;
    if (show) {
        message->Show();
        if (hub) hub->Draw();
    } else {
        message->Hide();
    }
}

// Players without a spot do not clash with each other. Choices 2, -1, 2 clash; -1, -1 do not.
bool Clash(const SpotChoiceState& s, int players)
{
    for (int a = 0; a < players; ++a)
        for (int b = a + 1; b < players; ++b)
            if (s.choices[static_cast<size_t>(a)] >= 0 && s.choices[static_cast<size_t>(a)] == s.choices[static_cast<size_t>(b)])
                return true;
    return false;
}

// The lower player number wins a spot. With players 0 and 1 both on spot 4, this is true for
// player 1 and false for player 0, who never has to give way.
bool LowerHolds(const SpotChoiceState& s, int local)
{
    const int32_t own = s.choices[static_cast<size_t>(local)];
    if (own < 0) return false;
    for (int p = 0; p < local; ++p)
        if (s.choices[static_cast<size_t>(p)] == own) return true;
    return false;
}

} // namespace

std::array<uint8_t, kSpotBlockSize> WriteSpotStartBlock(int32_t missionId, int32_t difficulty)
{
    vorn::ByteWriter w(kSpotBlockSize);
    w.i32(missionId);
    w.i32(difficulty);
    std::array<uint8_t, kSpotBlockSize> out{};
    // Two 32-bit values fill the eight bytes exactly; a further field needs a larger
    // kSpotBlockSize on all machines.
    std::memcpy(out.data(), w.data().data(), kSpotBlockSize);
    return out;
}

void ReadSpotStartBlock(const uint8_t* block, int32_t* missionId, int32_t* difficulty)
{
    vorn::ByteReader r(block, kSpotBlockSize);
    *missionId = r.i32();
    *difficulty = r.i32();
}

bool LeaderBlockValid(int32_t missionId, int32_t difficulty)
{
    return missionId >= 0 && MissionIdNamesMission(missionId) && difficulty >= 0 && difficulty <= 3;
}

int32_t SpotFromSlot(const uint8_t* slot, int32_t length, int32_t spotCount)
{
    // A missing slot, a field of another length and a number outside the map's spots all count as
    // no choice. With 8 spots, 7 is kept and 8 becomes -1.
    if (!slot || length != 4) return -1;
    vorn::ByteReader r(slot, 4);
    const int32_t v = r.i32();
    return v >= 0 && v < spotCount ? v : -1;
}

std::vector<int32_t> ParsePlayerSpots(const uint8_t* data, size_t size, const char* name)
{
    vorn::ByteReader r(data, size);
    const int32_t count = r.i32();
    // The order of the tests matters: a failed count read stops the check before size - 4 could
    // wrap around on a short file. Dividing the size instead of multiplying the count avoids
    // overflow. A file of 516 bytes holds (516 - 4) / 256 = 2 records, so a count of 3 is broken.
    if (!r.ok() || count < 0 || (size - 4) / kSpotRecordSize < static_cast<size_t>(count)) BrokenMap(name, __LINE__);
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Each record gets its own reader at a fixed 256-byte stride after the count, so the
        // unread rest of a record needs no skipping. Record 2 starts at byte 4 + 512 = 516.
        vorn::ByteReader record(data + 4 + static_cast<size_t>(i) * kSpotRecordSize, kSpotRecordSize);
        record.skip(4);
        values.push_back(record.i32());
    }
    return values;
}

std::vector<std::string> ParseSpotNames(const uint8_t* data, size_t size, int32_t count, const char* name)
{
    std::vector<std::string> names;
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The search is limited to the bytes left, so a last name without its zero is reported
        // instead of read past the end. After a name, at moves over the text and its zero: a
        // two-letter name at 0 puts the next one at 3.
        const void* end = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        if (!end) BrokenMap(name, __LINE__);
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (data + at));
        names.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length + 1;
    }
    return names;
}

std::string WaitingMessageText(const char* text)
{
    std::string s = text ? text : "";
    for (char& ch : s) {
        if (ch == '~') ch = 9;
        if (ch == '|') ch = 10;
    }
    return s;
}

// The caller must have set this player's entry in choices. The packet is built once, then the
// function polls until there is a slot for each player. Esc leaves early with the pass counter and
// the choices unchanged.
int ExchangeSpotChoices(SpotChoiceState& state)
{
    const int players = std::clamp(ExchangePlayerCount(), 1, kMaxExchangePlayers);
    const int local = ExchangeLocalPlayer();
    ResetFrameExchange(kSpotPassResendCount);
    // What the menu left (the Esc that ended it also queued its command).
    FlushInput();
    const uint8_t* slots[kMaxExchangePlayers] = {};
    int32_t frames[kMaxExchangePlayers] = {};
    int32_t lengths[kMaxExchangePlayers] = {};

    // The packet is numbered with the counter before it is raised.
    BeginFramePacket(state.passes);
    AppendPacketField(0x400, 4, state.choices[static_cast<size_t>(local)]);
    EndFramePacket();

    for (;;) {
        // Between clock ticks only input is handled, and queued events are drained before the loop
        // idles. When the counter leaves zero, the packets are gathered once.
        while (PromptClockCounter.load() == 0) {
            if (HasCommandEvent()) {
                MouseState mouse{};
                if (WaitCommandEvent(&mouse) == kCommandEsc) return 0;
                continue;
            }
            FetchCommandEvents();
            if (HasCommandEvent()) continue;
            IdleWait();
        }
        GatherFramePackets(slots, frames, lengths, GatherShape::SpotChoice);
        bool all = true;
        for (int p = 0; p < players; ++p) all = all && slots[p] != nullptr;
        if (all) break;
        // Only an incomplete gather clears the counter and waits for another tick. After a
        // complete one it stays nonzero, so a pass that follows directly gathers without waiting.
        PromptClockCounter.store(0);
    }
    ++state.passes;
    // In the first pass the packets carry 0 and the counter is now 1, so only frame 0 is accepted;
    // a packet from another pass becomes -1. This player's own entry is also replaced by what came
    // through the exchange.
    for (int p = 0; p < players; ++p)
        state.choices[static_cast<size_t>(p)] =
            frames[p] == state.passes - 1 ? SpotFromSlot(slots[p], lengths[p], state.spotCount) : -1;
    return 1;
}

// One round is a menu and a pass. A player who loses a clash goes back to the menu while the
// others repeat passes until the clash is gone. With choices 2, 2, 5, player 1 picks again while
// players 0 and 2 keep sending; their next pass completes when player 1's new choice arrives.
int32_t ChoosePlayerSpots(int32_t mission, MissionParams* params, EOM_Data* hub, Sprite* message,
                          TextPattern* messagePattern)
{
    BriefingState& b = Briefing();
    const Campaign* c = b.campaign;
    const int players = std::clamp(ExchangePlayerCount(), 1, kMaxExchangePlayers);
    const int local = ExchangeLocalPlayer();
    const bool bonus = c && (c->flags & kCampaignBonusMode);
    const char* map = c ? GetMissionMapNameIn(*c, mission) : CampaignMissionMapName(kDefaultMission);

    SpotChoiceState state;
    // -1 means no choice yet. The initial zeros would read as everybody holding spot 0.
    state.choices.fill(-1);
    char spotsName[96];
    std::snprintf(spotsName, sizeof spotsName, "%s.MapPlayerSpots", map);
    const std::vector<uint8_t> spotFile = ReadWhole(spotsName);
    const std::vector<int32_t> spots = ParsePlayerSpots(spotFile.data(), spotFile.size(), spotsName);
    state.spotCount = static_cast<int32_t>(spots.size());
    // With fewer spots than players the clashes could never be settled.
    if (state.spotCount < players) FatalError("Lack of player spots!", kModule, __LINE__);

    char namesName[128];
    std::snprintf(namesName, sizeof namesName, "%s.MapPlayerNames.%s", map, TextString(kTextLanguageSuffix));
    // The names file is optional. Without it there is no menu and no pass, and all ship choices
    // are set to -1.
    if (Exists(namesName)) {
        // The menu offers at most 15 spots: a map with 20 offers the first 15, one with 6 offers
        // all 6.
        const int32_t offered = std::min(state.spotCount, kOfferedSpots);
        const std::vector<uint8_t> namesFile = ReadWhole(namesName);
        const std::vector<std::string> names = ParseSpotNames(namesFile.data(), namesFile.size(), offered, namesName);

        b.fields[0] = BriefingField(MFK_STATIC, -1, -1, 25, 0, 440, true);
        SetBriefingFieldText(0, FormatText("%s", {TextString(63)}));
        for (int32_t i = 0; i < offered; ++i) SetBriefingFieldText(1 + i, names[static_cast<size_t>(i)]);
        b.fieldCount = 1 + offered;
        b.fadeInPending = false;
        if (messagePattern) messagePattern->SetText(WaitingMessageText(TextString(64)).c_str());

        for (bool chosen = false; !chosen;) {
            int32_t& own = state.choices[static_cast<size_t>(local)];
            // Field 0 is the title, so spot n is field n + 1. The first menu starts on the spot
            // with the player's own number, later ones on the spot chosen last.
            const int32_t initial = own >= 0 ? own + 1 : local + 1;
            // The entries are rebuilt for each menu, since the last pass may have changed who
            // holds what. Spots held by others become static text, so the losing player cannot
            // pick them again.
            for (int32_t i = 0; i < offered; ++i) {
                bool held = false;
                for (int p = 0; p < players; ++p)
                    held = held || (p != local && state.choices[static_cast<size_t>(p)] == i);
                MenuFieldRec f = BriefingField(held ? MFK_STATIC : MFK_BUTTON, i + 1, -1, i == 0 ? 50 : 7,
                                               held ? 2 : 1, 440, false);
                // The new record has no text of its own yet, so the name set before the loop is
                // carried over from the old one.
                f.text = b.fields[static_cast<size_t>(1 + i)].text;
                b.fields[static_cast<size_t>(1 + i)] = f;
            }
            MenuHeader header = BriefingMenuHeader(hub, initial);
            int32_t tag = 0;
            int32_t command = -1;
            {
                Menu menu(b.fieldCount, b.fields.data(), &header);
                RunBriefingMenu(&tag, &command, &menu, hub, 0);
                menu.Close();
            }
            // Leaving the menu without picking an entry still yields a choice, the spot with the
            // player's own number, so there is always something to send.
            own = command >= 1 && command <= offered ? command - 1 : local;

            ShowMessage(hub, message, true);
            const int ok = ExchangeSpotChoices(state);
            ShowMessage(hub, message, false);
            if (!ok) return -1;
            // In bonus mode one pass is enough, and players may share a spot.
            if (bonus) break;
            if (local != 0 && LowerHolds(state, local)) continue;
            // Players with no need to choose again stay here, sending the same choice each pass so
            // that the pass numbers stay equal on all machines.
            while (Clash(state, players)) {
                ShowMessage(hub, message, true);
                const int again = ExchangeSpotChoices(state);
                ShowMessage(hub, message, false);
                if (!again) return -1;
                // A player sent back to the menu may have picked the spot of a higher-numbered
                // one. That player now loses it, leaves this loop and goes round to the menu.
                if (local != 0 && LowerHolds(state, local)) break;
            }
            chosen = !(local != 0 && LowerHolds(state, local));
        }
        if (params)
            for (int p = 0; p < players; ++p) {
                const int32_t held = state.choices[static_cast<size_t>(p)];
                // What the mission gets is the value from the map's spot record, not the position
                // in the menu. A player whose choice was lost gets -1.
                params->shipChoice[p] = held >= 0 ? spots[static_cast<size_t>(held)] : -1;
            }
    } else if (params) {
        for (int32_t& spot : params->shipChoice) spot = -1;
    }
    if (params) params->bonusFlag = bonus ? 1 : 0;
    return 1;
}

// The start block exchange comes first, and a failure there skips straight to the cleanup.
// Otherwise the other machines play the movie with the archives open, close them, and all machines
// open them again for the spot choice. The result stays -1 until a mission has been accepted, and
// the cleanup runs on every path that returns.
int32_t SetUpNetworkMission(EOM_Data* hub, CSprite*, int32_t missionId, int32_t difficulty, MissionParams* params)
{
    BriefingState& b = Briefing();
    FrontendContext& fe = CurrentFrontend();
    BriefingServices& services = CurrentBriefingServices();
    const int32_t slot = AddTimerSlot(PromptClockTick, kPromptInterval);
    const MouseCursor saved = GetMouseCursor();
    const bool openedArchive = OpenSharedBriefingArchive();
    GameGeometry().screenWidth = 640;
    GameGeometry().screenHeight = 480;
    if (hub && hub->cursorSprite) hub->cursorSprite->Hide();

    const bool leader = ExchangeLocalPlayer() == ExchangeLeader();
    auto* pattern = new TextPattern;
    pattern->Init(hub ? hub->GetFont(0) : nullptr);
    pattern->SetText(WaitingMessageText(TextString(leader ? 62 : 61)).c_str());
    auto* message = new CSprite(pattern, 0, 4);
    message->SetAlignment(1, 1);
    message->MoveTo(320, 240, 0);
    if (hub && hub->sprites) hub->sprites->AddSprite(kMessagePriority, message);
    if (hub) hub->Draw();
    Fade(hub, 1);

    // The other machines borrow the leader's campaign for the set-up. Their own is remembered here
    // and put back at the end, in both the briefing state and the frontend context.
    const Campaign* ownCampaign = b.campaign;
    int32_t result = -1;
    int32_t dayMission = -1;
    MissionId chosen = missionId;
    PromptClockCounter.store(0);
    const std::array<uint8_t, kSpotBlockSize> own = WriteSpotStartBlock(missionId, difficulty);
    uint8_t table[kSpotBlockSize * kMaxExchangePlayers] = {};
    const int exchanged = ExchangeStartBlock(own.data(), kSpotBlockSize, table, &PromptClockCounter);
    message->Hide();
    if (exchanged == 1) {
        if (!leader) {
            int32_t id = -1;
            int32_t level = -1;
            // The leader's number selects a block in the table, so it is held to the table's
            // range.
            const int lead = std::clamp(ExchangeLeader(), 0, kMaxExchangePlayers - 1);
            ReadSpotStartBlock(table + static_cast<size_t>(lead) * kSpotBlockSize, &id, &level);
            // The block came from another machine, so its id and level are checked before they
            // select a campaign or are stored in the pilot's progress.
            if (LeaderBlockValid(id, level)) {
                const Campaign* c = FindCampaign((id >> 16) & 0xFF);
                b.campaign = c;
                fe.briefingCampaign = c;
                // The id holds campaign, day and mission in one byte each. 0x030205 is campaign 3,
                // day 2, mission 5, and gives the result 0x0205, or 517.
                const int32_t day = (id >> 8) & 0xFF, m = id & 0xFF;
                if (services.openMissionArchives(id, hub)) {
                    BuildDayBar(hub);
                    PilotRecord& pilot = CurrentPilot();
                    pilot.options.currentCampaign = (id >> 16) & 0xFF;
                    Fade(hub, 0);
                    services.playMovie(1, day, m, hub);
                    FreeDayBar(hub);
                    services.closeMissionArchives();
                    CampaignProgress& progress = pilot.campaigns[static_cast<size_t>(c->id & 0xF)];
                    progress.currentDay = day;
                    progress.currentMission = m;
                    progress.difficulty = level;
                    result = (day << 8) | m;
                    dayMission = result;
                    chosen = id;
                }
            }
        } else {
            if (!b.campaign) b.campaign = FindCampaign((missionId >> 16) & 0xFF);
            // The leader returns the full id, but ChoosePlayerSpots takes only day and mission, so
            // the campaign byte is masked off for it.
            result = missionId;
            dayMission = missionId & 0xFFFF;
        }
    }

    if (result != -1) {
        SetMouseCursor(saved.x, saved.y);
        if (hub && hub->cursorSprite) hub->cursorSprite->Show();
        if (!services.openMissionArchives(chosen, hub)) {
            result = -1;
        } else {
            if (ChoosePlayerSpots(dayMission, params, hub, message, pattern) != 1) result = -1;
            // The position is read again because the menus may have moved the mouse, and restored
            // after the archives have closed.
            const MouseCursor kept = GetMouseCursor();
            if (hub && hub->cursorSprite) hub->cursorSprite->Hide();
            services.closeMissionArchives();
            SetMouseCursor(kept.x, kept.y);
        }
    }

    // The message sprite goes before its pattern, which is deleted in both cases.
    if (hub && hub->sprites && message->owner)
        hub->sprites->RemoveSprite(message, 1);
    else
        delete message;
    delete pattern;
    if (slot != -1) FreeTimerSlot(slot);
    // The archive is closed only if this call opened it, so a caller that already had it open
    // keeps it.
    if (openedArchive) CloseSharedBriefingArchive();
    if (!leader) {
        b.campaign = ownCampaign;
        fe.briefingCampaign = ownCampaign;
    }
    return result;
}
