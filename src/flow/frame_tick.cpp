/*
 * Advances a running mission by one simulation step per timer run, in one of two ways chosen when
 * the timer is installed. The live tick sends the local player's input as a packet at the first
 * run of an exchange, steps the world on the runs between, and at the last run decodes all
 * players' packets before stepping again, so input acts only once it has come back through the
 * exchange. The playback tick takes the same kind of chunks from a film record instead. Both fill
 * the players' state words and command queues, hand the commands to the souls and then step the
 * world. The queues must be created before they can carry commands; code here skips a missing one.
 */
#include "flow/frame_tick.h"

#include "engine/sound/sound_sources.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vos/vos_system.h"
#include "frontend/menus/palette_fade.h"
#include "game/command_line.h"
#include "game/film_file.h"
#include "game/frame_exchange.h"
#include "game/mission_flow.h"
#include "game/mission_setup.h"
#include "game/text_table.h"
#include "flow/mission_run.h"
#include "world/core/object_messages.h"
#include "world/core/world_services.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace {

// One hook for the whole process, unlike the tick state, which is fetched from the current engine.
MissionRunHook g_stepHook = nullptr;

constexpr int32_t kSoundPeriod = 22; // the positional sound every 23rd run
constexpr int32_t kGameClockInterval = 4;
constexpr int32_t kUnitLabelTicks = 500;
constexpr int32_t kTextPlayerQuit = 17;
constexpr int32_t kTextPlayersDropped = 18;
constexpr int32_t kPlayerQuitTicks = 500;
constexpr int32_t kPlayersDroppedTicks = 1000;
constexpr int32_t kFieldByte = 0x200;
constexpr int32_t kFieldWord = 0x400;

// The clamp keeps loops over players within the arrays of kMaxPlayers entries and makes a session
// with count 0 run as a game of one.
int PlayerCount() { return std::clamp(GetSessionPlayers().count, 1, kMaxPlayers); }
int LocalPlayer() { return GetSessionPlayers().localIndex; }

// Reads four bytes, lowest first, at any alignment: 34 12 00 00 gives 0x1234. Each byte is widened
// to unsigned before its shift, since a top byte of 0x80 or more would not fit a signed int when
// shifted by 24.
uint32_t Word(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void EmptyQueue(Queue& q)
{
    q.readIndex = -1;
    q.writeIndex = -1;
}

int32_t NextPlace(int32_t index, int32_t capacity) { return index + 1 >= capacity ? 0 : index + 1; }

// A push that would land on an unread entry (or make the queue look empty).
bool WouldWrap(const Queue& q)
{
    const int32_t next = NextPlace(q.writeIndex, q.capacity);
    if (next == q.readIndex) return true;
    // Covers a queue whose read index is still -1 after EmptyQueue. With capacity 4 and four
    // pushes the write index is 3 and the next place is 0; that differs from -1, so the test above
    // passes it, but 0 is also the place after -1 and holds the oldest unread entry. Equal indexes
    // mean an empty queue, which has room.
    return q.readIndex != q.writeIndex && next == NextPlace(q.readIndex, q.capacity);
}

void PushWord(Queue& q, int32_t value) { q.Push(&value); }

void ShowStatusText(const std::string& text, int32_t duration)
{
    if (VStatusBar* bar = CurrentMission().statusBar) bar->AddMessage(nullptr, nullptr, text.c_str(), duration, 0);
}

void ShowUnitLabelsNow()
{
    if (VOS_System* objects = CurrentMission().objects) objects->Broadcast(OM_UPDATE_LABEL, kUnitLabelTicks, 1);
}

void SetPositionalSoundMode(int32_t mode)
{
    if (SoundSources* sound = CurrentMission().sound) sound->SetMode(mode);
}

void TogglePauseNow()
{
    MissionFlow& f = GetMissionFlow();
    f.paused = f.paused ? 0 : 1;
    SetPositionalSoundMode(f.paused);
}

// Strokes that find the menu's queue full are still read here and then dropped, so they do not
// turn up later.
void MoveKeyStrokesToMenu()
{
    FetchKeyStrokes();
    Queue& menuKeys = MenuKeyQueue();
    while (HasKeyStroke()) {
        const int32_t stroke = WaitKeyStroke();
        if (!WouldWrap(menuKeys)) PushWord(menuKeys, stroke);
    }
}

// Offers every player's commands, oldest first, to the souls of its list
// until one takes each.
void HandCommandsOver()
{
    FrameTickState& t = GetFrameTick();
    SessionPlayers& players = GetSessionPlayers();
    for (int p = 0; p < PlayerCount(); ++p) {
        Queue* q = t.commandQueues[p].get();
        if (!q) continue;
        int32_t code;
        while (q->Pop(&code)) {
            const SoulList& list = players.soulLists[p];
            const int32_t souls = std::clamp(list.count, 0, kMaxSoulsPerPlayer);
            for (int32_t i = 0; i < souls; ++i)
                if (list.souls[i] && SendSoulMessage(list.souls[i], kSoulCommand, code) != 0) break;
        }
    }
}

void PeriodicWork(bool clearSlots)
{
    MissionFlow& f = GetMissionFlow();
    // This countdown is tested before it is decremented, so a period of 22 gives an update on the
    // 23rd run; the CD countdown below is decremented first and polls on exactly the
    // kCdPollPeriod-th run.
    if (f.soundCountdown > 0) {
        --f.soundCountdown;
    } else {
        if (SoundSources* sound = CurrentMission().sound) sound->Update();
        f.soundCountdown = kSoundPeriod;
    }
    // The run counter is 0 only right after a decode. While packets are still awaited it is not,
    // so those that have already arrived keep their slots.
    if (clearSlots && f.runCounter == 0) ClearPacketSlots();
    if (--f.cdCountdown <= 0) {
        f.cdCountdown = kCdPollPeriod;
        if (SoundSystem* system = GetGameSoundSystem()) system->PollCdMusic();
    }
}

// The step of the live tick: the frame record of a decode goes into the
// film right after the frame counter.
void LiveStep()
{
    AdvanceFrameCounter();
    FrameTickState& t = GetFrameTick();
    const int players = PlayerCount();
    // Lengths are above 0 only in the step that follows a decode, because the slots are cleared
    // after it. The steps between exchanges, and decodes in which all packets were empty,
    // therefore leave no record in the film.
    if (FilmRecording() && std::any_of(t.lengths, t.lengths + players, [](int32_t n) { return n > 0; })) {
        FilmWriteFrame(FrameCounter());
        for (int p = 0; p < players; ++p)
            if (t.lengths[p] > 0 && t.slots[p]) FilmWritePacket(p, t.lengths[p], t.slots[p]);
        FilmWriteEnd();
    }
    MissionStepAfterCounter();
}

// Builds one packet per exchange, even an empty one while paused. A pause request goes alone:
// commands stay in the outgoing queue for a later packet. A quit request likewise replaces
// commands and controls.
void BuildPacket()
{
    MissionFlow& f = GetMissionFlow();
    FrameTickState& t = GetFrameTick();
    const int local = LocalPlayer();
    f.exchangeFrame += 1;
    BeginFramePacket(f.exchangeFrame);
    if (f.pauseRequest) {
        AppendPacketField(kFieldByte, 1, kChunkPauseToggle);
        AppendPacketField(kFieldByte, 1, local);
        f.pauseRequest = 0;
    } else if (!f.paused) {
        const uint32_t old = static_cast<uint32_t>(GetSessionPlayers().stateWords[local]);
        // With the menu open in a game of several players the ship gets no
        // controls while the game goes on.
        const uint32_t mask = (f.menuOpen && PlayerCount() > 1) ? 0 : GetActionMask(nullptr, 0);
        if (f.endRequest) {
            AppendPacketField(kFieldByte, 1, kChunkPlayerQuits);
            AppendPacketField(kFieldByte, 1, local);
            AppendPacketField(kFieldWord, 4, f.endRequest);
        } else {
            int32_t code;
            while (t.outgoing && t.outgoing->Pop(&code)) {
                AppendPacketField(kFieldByte, 1, kChunkCommand);
                AppendPacketField(kFieldByte, 1, local);
                AppendPacketField(kFieldWord, 4, code);
            }
            // The old word is the one last decoded, not the one last sent, and the decode comes
            // before the next packet is built. A held control is thus sent once, when it changes,
            // and the other players keep using the stored word.
            if (mask != old) {
                AppendPacketField(kFieldByte, 1, kChunkPlayerState);
                AppendPacketField(kFieldByte, 1, local);
                AppendPacketField(kFieldWord, 4, static_cast<intptr_t>(mask));
            }
        }
    }
    EndFramePacket();
    // The reset happens when the countdown reaches 1, after the packet is finished: a start value
    // of 3 resets the exchange at the second packet and falls to 0 at the third.
    if (f.exchangeResetCountdown != 0) {
        f.exchangeResetCountdown -= 1;
        if (f.exchangeResetCountdown == 1) ResetFrameExchange(Options().exchangeTimeout);
    }
}

void RouteLiveCommand(int32_t code)
{
    MissionFlow& f = GetMissionFlow();
    // An open menu swallows all commands but these three, and the pause counts only with several
    // players.
    if (f.menuOpen) {
        if (code == kCmdF2) ShowHelpScreen();
        else if (code == kCmdPause && PlayerCount() > 1) f.pauseRequest = 1;
        else if (code == kCmdUnitLabels) ShowUnitLabelsNow();
        return;
    }
    switch (code) {
    case kCmdClockPage:
        if (f.helpShown) return;
        [[fallthrough]];
    case kCmdEscape:
    case kCmdF1:
    case kCmdF10:
        f.pendingCommand = code;
        // Opening these screens pauses a game of one player. The request is a toggle, so it is
        // made only when the game is not paused yet; otherwise it would resume the game.
        if (PlayerCount() == 1 && !f.paused) f.pauseRequest = 1;
        return;
    case kCmdTab:
    case kCmdF11:
    case kCmdViewSmaller:
    case kCmdViewLarger:
    case kCmdScreen0:
    case kCmdScreen1:
        f.pendingCommand = code;
        return;
    case kCmdF2:
        ShowHelpScreen();
        return;
    case kCmdPause:
        f.pauseRequest = 1;
        return;
    case kCmdUnitLabels:
        ShowUnitLabelsNow();
        return;
    default:
        // Other commands do not act here. They go out in the next packet and reach the souls after
        // the decode, at the same step on each machine.
        if (GetFrameTick().outgoing) PushOutgoingCommand(code);
        return;
    }
}

void RoutePlaybackCommand(int32_t code)
{
    MissionFlow& f = GetMissionFlow();
    if (code == kCmdF1) {
        ShowHelpScreen();
    } else if (code == kCmdPause) {
        // Playback exchanges no packets, so the pause switches at once instead of going through a
        // request.
        TogglePauseNow();
    } else if (code == kCmdUnitLabels) {
        ShowUnitLabelsNow();
    } else if (!f.menuOpen) {
        switch (code) {
        case kCmdClockPage:
            if (!f.helpShown) f.pendingCommand = code;
            break;
        case kCmdEscape:
        case kCmdTab:
        case kCmdF10:
        case kCmdF11:
        case kCmdViewSmaller:
        case kCmdViewLarger:
        case kCmdScreen0:
        case kCmdScreen1:
            f.pendingCommand = code;
            break;
        default:
            break;
        }
    }
}

template <class Route>
void RouteCommandEvents(Route route)
{
    FetchCommandEvents();
    while (HasCommandEvent()) route(WaitCommandEvent(nullptr));
}

// Neither of these returns, which the decoders rely on: after the check they use the player number
// as an index.
[[noreturn]] void UnknownNetChunk() { FatalError("Unknown chunk in net packet!", ".\\game\\vornnet", __LINE__); }
[[noreturn]] void UnknownFilmChunk() { FatalError("Unknown chunk in demo packet!", ".\\game\\vornnet", __LINE__); }

// Decodes one gathered packet of the live game.
void DecodeLivePacket(const uint8_t* chunks, int32_t length)
{
    MissionFlow& f = GetMissionFlow();
    FrameTickState& t = GetFrameTick();
    SessionPlayers& players = GetSessionPlayers();
    const int count = PlayerCount();
    const int local = LocalPlayer();
    int32_t i = 0;
    while (i < length) {
        const uint8_t code = chunks[i];
        const int size = FrameChunkSize(code);
        // The length is tested before the player byte is read, so a chunk cut off at the end is
        // not read past. With 10 bytes in the packet and a 6-byte chunk starting at 6, only 4
        // remain and the packet is rejected.
        if (size == 0 || length - i < size || chunks[i + 1] >= count) UnknownNetChunk();
        const int named = chunks[i + 1];
        switch (code) {
        case kChunkPlayerState:
            // The pause flag does not change until all packets of the exchange are decoded, so the
            // order of the players does not decide whose input counts.
            if (!f.paused) {
                players.stateWords[named] = static_cast<int32_t>(Word(chunks + i + 2));
                if (named == local) f.tipsInputSeen = 1;
            }
            break;
        case kChunkCommand:
            if (!f.paused && t.commandQueues[named]) PushWord(*t.commandQueues[named], static_cast<int32_t>(Word(chunks + i + 2)));
            break;
        case kChunkPauseToggle:
            // Toggles of one exchange cancel in pairs: if two players press pause at once the flag
            // goes 0, 1, 0 and the game's state stays as it was.
            f.pauseToggleSeen ^= 1;
            break;
        default: // the player quits
            MarkPlayerGone(named);
            if (named == local) {
                f.gameOver = 1;
                f.endRequest = static_cast<int32_t>(Word(chunks + i + 2));
            } else {
                // The cast through uint8_t keeps a character code above 127 positive where char is
                // signed: 0xC4 becomes 196, not -60.
                ShowStatusText(FormatTextString(kTextPlayerQuit, {static_cast<int>(static_cast<uint8_t>(players.names[named][0]))}),
                               kPlayerQuitTicks);
            }
            break;
        }
        i += size;
    }
}

// Decodes the packets of the film's record for this step.
void DecodeFilmRecord()
{
    MissionFlow& f = GetMissionFlow();
    FrameTickState& t = GetFrameTick();
    SessionPlayers& players = GetSessionPlayers();
    const int count = PlayerCount();
    for (const FilmPacket& packet : FilmReadRecord()) {
        if (packet.player >= count) UnknownFilmChunk();
        if (t.commandQueues[packet.player]) EmptyQueue(*t.commandQueues[packet.player]);
        int32_t i = 0;
        while (i < packet.length) {
            const uint8_t code = packet.chunks[i];
            // A filler is a single byte with no player byte after it, so it must be skipped before
            // the chunk checks.
            if (code == kChunkFilmFiller) {
                ++i;
                continue;
            }
            const int size = FrameChunkSize(code);
            if (size == 0 || packet.length - i < size || packet.chunks[i + 1] >= count) UnknownFilmChunk();
            const int named = packet.chunks[i + 1];
            // A 6-byte chunk is a code, a player and a 4-byte value; shorter ones carry no value.
            const int32_t value = size == 6 ? static_cast<int32_t>(Word(packet.chunks + i + 2)) : 0;
            if (code == kChunkPlayerState) {
                players.stateWords[named] = value;
            } else if (code == kChunkCommand) {
                if (t.commandQueues[named]) PushWord(*t.commandQueues[named], value);
            } else if (code == kChunkPlayerQuits && packet.player == LocalPlayer()) {
                f.endRequest = value;
                f.gameOver = 1;
            }
            i += size;
        }
    }
}

} // namespace

FrameTickState& GetFrameTick() { return CurrentEngine().Get<FrameTickState>(); }

void CreateFrameTickQueues()
{
    FrameTickState& t = GetFrameTick();
    // Queues are made for kMaxPlayers players, whatever the session's count is.
    for (int p = 0; p < kMaxPlayers; ++p) t.commandQueues[p] = std::make_unique<Queue>(4, kCommandQueueSize, nullptr);
    t.outgoing = std::make_unique<Queue>(4, kCommandQueueSize, nullptr);
    ClearPacketSlots();
}

void FreeFrameTickQueues()
{
    FrameTickState& t = GetFrameTick();
    for (int p = 0; p < kMaxPlayers; ++p) t.commandQueues[p].reset();
    t.outgoing.reset();
    ClearPacketSlots();
}

// Drops only the pointers and lengths; the buffers behind them stay allocated for the next
// exchange.
void ClearPacketSlots()
{
    FrameTickState& t = GetFrameTick();
    for (int p = 0; p < kMaxPlayers; ++p) {
        t.slots[p] = nullptr;
        t.lengths[p] = 0;
    }
}

// The command is dropped silently when the queue is full or does not exist.
void PushOutgoingCommand(int32_t code)
{
    FrameTickState& t = GetFrameTick();
    if (t.outgoing && !WouldWrap(*t.outgoing)) PushWord(*t.outgoing, code);
}

// The caller must have advanced the frame counter. The two are separate so that film recording and
// playback can work between them with the new frame number.
void MissionStepAfterCounter()
{
    MissionFlow& f = GetMissionFlow();
    MissionWorld& m = CurrentMission();
    // The countdown starts once, on leaving idle, and already loses one in the same step, so it
    // stands at kFailingSteps - 1 afterwards.
    if ((m.missionState & m.failingMask) != 0 && f.failingCountdown == kFailingIdle) f.failingCountdown = kFailingSteps;
    if (f.failingCountdown != kFailingIdle) f.failingCountdown -= 1;
    StepWorldObjects();
    if (VStatusBar* bar = m.statusBar) bar->Tick();
    if (g_stepHook) g_stepHook();
}

// Returns the previous hook so that the caller can put it back; null turns the call off.
MissionRunHook SetMissionStepHook(MissionRunHook hook)
{
    MissionRunHook old = g_stepHook;
    g_stepHook = hook;
    return old;
}

void MissionStep()
{
    AdvanceFrameCounter();
    MissionStepAfterCounter();
}

void LiveFrameTick(int32_t /*ticks*/)
{
    MissionFlow& f = GetMissionFlow();
    FrameTickState& t = GetFrameTick();
    f.runCounter += 1;
    if (f.runCounter == 1) {
        if (f.gameOver) {
            PeriodicWork(true);
            return;
        }
        BuildPacket();
    }
    // Only run 1 builds a packet and only the runs below this limit step freely. From the limit
    // on, each run tries to complete the exchange, and the world stands still until it succeeds.
    if (f.runCounter < kRunsPerExchangeFrame) {
        if (!f.paused) LiveStep();
        PeriodicWork(true);
        return;
    }

    if (f.menuOpen) f.tipsInputSeen = 1;
    RouteCommandEvents(RouteLiveCommand);
    if (f.menuOpen) MoveKeyStrokesToMenu();

    const int count = PlayerCount();
    bool filled[kMaxPlayers];
    // Remembers which slots were filled by an earlier run of the same wait, so that only newly
    // arrived packets are copied below.
    for (int p = 0; p < count; ++p) filled[p] = t.slots[p] != nullptr;
    GatherFramePackets(t.slots, t.frames, t.lengths);
    for (int p = 0; p < count; ++p) {
        if (filled[p] || !t.slots[p]) continue;
        std::vector<uint8_t>& buffers = SetupState().frameBuffers;
        const size_t room = static_cast<size_t>(count) * kFrameBufferSize;
        // Room for all players is made at once, because growing the vector for a later player
        // would move the storage that earlier slots point into.
        if (buffers.size() < room) buffers.resize(room, 0);
        uint8_t* buffer = buffers.data() + static_cast<size_t>(p) * kFrameBufferSize;
        const int32_t n = std::clamp(t.lengths[p], 0, kFrameBufferSize);
        if (n > 0) std::memcpy(buffer, t.slots[p], static_cast<size_t>(n));
        // An empty packet still gets a non-null slot with length 0, and so counts as arrived; a
        // missing one has a null slot.
        t.lengths[p] = n;
        t.slots[p] = buffer;
    }

    bool missing = false;
    for (int p = 0; p < count; ++p) missing = missing || !t.slots[p];
    if (missing) {
        if (f.runCounter > kDropPlayersAfterRuns) {
            ShowStatusText(TextString(kTextPlayersDropped), kPlayersDroppedTicks);
            // Only those still missing: the others are in step with this machine.
            for (int p = 0; p < count; ++p)
                if (!t.slots[p]) MarkPlayerGone(p);
        }
        PeriodicWork(true);
        return;
    }

    if (GetSessionPlayers().stateWords[LocalPlayer()] == 0) f.tipsIdle += 1;
    f.pauseToggleSeen = 0;
    for (int p = 0; p < count; ++p) {
        if (t.commandQueues[p]) EmptyQueue(*t.commandQueues[p]);
        DecodeLivePacket(t.slots[p], t.lengths[p]);
    }
    // Must come before PeriodicWork, which clears the slots only at 0; the next run then counts as
    // 1 and builds a new packet.
    f.runCounter = 0;
    // The run that ends a pause takes no step, while the run that begins one still does. Its
    // packets were decoded as unpaused, and their commands would be emptied from the queues at the
    // next decode if they were not handed over now.
    if (f.paused) {
        if (f.pauseToggleSeen) {
            SetPositionalSoundMode(0);
            f.paused = 0;
        }
        PeriodicWork(true);
        return;
    }
    if (f.pauseToggleSeen) {
        SetPositionalSoundMode(1);
        f.paused = 1;
    }
    HandCommandsOver();
    LiveStep();
    PeriodicWork(true);
}

void FilmPlaybackTick(int32_t /*ticks*/)
{
    MissionFlow& f = GetMissionFlow();
    if (f.endRequest) {
        f.gameOver = 1;
        return;
    }
    if (f.gameOver) return;
    RouteCommandEvents(RoutePlaybackCommand);
    if (f.menuOpen) MoveKeyStrokesToMenu();
    if (!f.paused) {
        AdvanceFrameCounter();
        uint32_t next = 0;
        // The film stores the number the counter had after its advance, so the comparison has to
        // follow the advance here too. Steps without a record go on with the state words of the
        // last one.
        if (FilmNextFrame(next) && next == FrameCounter()) DecodeFilmRecord();
        HandCommandsOver();
        MissionStepAfterCounter();
    }
    PeriodicWork(false);
}

// Does not look at the pause, so this clock keeps running while the mission stands still. The
// addition is atomic, so no units are lost to access from another thread.
void GameClockTick(int32_t units) { GetMissionFlow().gameClock.fetch_add(units); }

void InstallFrameTick()
{
    FrameTickState& t = GetFrameTick();
    t.clockSlot = AddTimerSlot(GameClockTick, kGameClockInterval);
    t.enable = 1;
    // The tick is chosen once, here, so film playback must have been started before this call.
    t.tickTimer = AddSoftTimer(FilmPlaying() ? FilmPlaybackTick : LiveFrameTick, &t.enable, 1);
}

void RemoveFrameTick()
{
    FrameTickState& t = GetFrameTick();
    // A slot of -1 means none is held, so a repeated call does not free the clock slot twice.
    if (t.clockSlot >= 0) FreeTimerSlot(t.clockSlot);
    FreeSoftTimer(t.tickTimer);
    t.clockSlot = -1;
    t.tickTimer = -1;
}
