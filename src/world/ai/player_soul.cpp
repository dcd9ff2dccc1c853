/*
 * Runs a player's craft through its life: flying, death, the wait for a key and either respawn or
 * leaving the game. While flying, each Think lets the eyes act, then runs the queued commands,
 * then an installed behaviour that takes over the control word, and last checks the health. On
 * death the soul moves into a placeholder object and keeps kills, score and camera record itself,
 * so messages can still be answered without a craft. Other code talks to the soul through
 * HandleMessage, which queues commands and behaviours for the next Think.
 */
#include "world/ai/player_soul.h"

#include "common/fixed.h"
#include "engine/system/fatal.h"
#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/ai/behavior.h"
#include "world/ai/behavior_factories.h"
#include "world/ai/eyes_behaviors.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/devices/vbonus.h"
#include "world/objects/devices/vdummy.h"
#include "world/objects/hud_status.h"
#include "world/painters/vbirth.h"

#include <cstring>

namespace {

constexpr int32_t kNullPlayerLine = 88;
constexpr int32_t kNoPlayerLine = 96;
// Closes one step's batch in the command queue, so it can never be a command itself.
constexpr int32_t kEndMarker = -1;
constexpr int32_t kLootRadius = 32;
constexpr int32_t kRocketBonusBase = 48;
constexpr int32_t kRandomBonusBase = 32;

// The player's eyes: they keep the target lock, take the target commands
// and fill the cockpit's target and radar words.
BehaviorA* NewPlayerEyes() { return new BEyesBehaviorA; }

intptr_t Arg(void* p) { return reinterpret_cast<intptr_t>(p); }

} // namespace

PlayerSoul::PlayerSoul(const SoulControls* source)
{
    std::memcpy(&controls, source, sizeof controls);
    controls.name[kSoulNameSize - 1] = 0;
    phase = FLYING;
    // Remembers the player's own word, because controls.controlWord points to autopilotWord while
    // a behaviour steers.
    playerWord = controls.controlWord;
    pending = 0;
    installed = nullptr;
    pendingBehavior = nullptr;
    Spawn();
    // Made once the craft stands, so that a spawn that stops the game
    // leaves nothing behind.
    eyes = NewPlayerEyes();
}

PlayerSoul::~PlayerSoul() { DeleteBehaviors(); }

// Clears each pointer after the delete, so a second call, as from the destructor after Release,
// does nothing.
void PlayerSoul::DeleteBehaviors()
{
    delete eyes;
    eyes = nullptr;
    delete installed;
    installed = nullptr;
    delete pendingBehavior;
    pendingBehavior = nullptr;
    pending = 0;
}

void PlayerSoul::Release()
{
    DeleteBehaviors();
    Soul::Release();
}

void PlayerSoul::Spawn()
{
    MissionWorld& m = CurrentMission();
    const int32_t player = controls.playerIndex;
    if (player == -1) FatalError("ID==-1!!", kSoulModule, kNoPlayerLine);
    // A player index the spot table does not hold has no start place.
    if (player < 0 || player >= kMaxPlayers) FatalError("NULL player!", kSoulModule, kNullPlayerLine);
    const PlayerSpot& spot = m.playerSpots[player];
    auto* craft = reinterpret_cast<VOSObject*>(
        ActivateMapTemplates(spot.shipTemplateId, 0, static_cast<int32_t>(kPlayerShipActivation)));
    if (!craft) FatalError("NULL player!", kSoulModule, kNullPlayerLine);
    int32_t place[3] = {spot.x, spot.y, spot.heading};
    craft->HandleMessage(OM_SET_TARGET, Arg(place));
    craft->HandleMessage(OM_SET_ID, spot.objectId);
    new VBirth(m.objects, spot.x, spot.y, 0);
    Attach(craft);
    // The soul keeps the view link because a respawned craft is a new object and has to be told
    // again.
    if (viewLink != -1) craft->HandleMessage(OM_SET_VIEW_LINK, viewLink);
}

// The difference is negative once the writer has wrapped round. With capacity 16, read index 14
// and write index 2, -12 becomes 4. A queue without capacity counts as empty.
int32_t PlayerSoul::WaitingCommands() const
{
    const int32_t c = commands.capacity;
    return c > 0 ? ((commands.writeIndex - commands.readIndex) % c + c) % c : 0;
}

void PlayerSoul::RunCommands(ThinkBlock* block)
{
    const int32_t marker = kEndMarker;
    // Bounds the batch: a command pushed while these are handled lands behind the marker and waits
    // for the next step.
    commands.Push(&marker);
    for (;;) {
        int32_t code = kEndMarker;
        if (!commands.Pop(&code) || code == kEndMarker) break;
        // Goes on instead of stopping, so that without a craft the commands are still taken out
        // and discarded.
        if (!object || !block) continue;
        const OWPPars* w = block->weapons;
        const int32_t guns = w ? w->At(0x00) : 0;
        const int32_t slots = w ? w->At(0x34) : 0;
        if (code >= PC_GUN_1 && code <= PC_GUN_3) {
            const int32_t g = code - PC_GUN_1;
            // Slots count from 0, so the second gun needs a gun count of at least 2. Choosing the
            // slot already in use sends nothing.
            if (g < guns && g != block->gunSlot) object->HandleMessage(OM_SELECT_GUN, g);
        } else if (code >= PC_ROCKET_1 && code <= PC_ROCKET_4) {
            const int32_t r = code - PC_ROCKET_1;
            if (r < slots && r != block->rocketSlot) object->HandleMessage(OM_SELECT_ROCKET, r);
        } else if (code == PC_FIRE_MODE_0) {
            // Each command flips one bit and keeps the other: mode 2 becomes 3 here, and 0 with
            // the command below.
            object->HandleMessage(OM_SET_FIRE_MODE, block->rocketFireMode ^ 1);
        } else if (code == PC_FIRE_MODE_1) {
            object->HandleMessage(OM_SET_FIRE_MODE, block->rocketFireMode ^ 2);
        } else {
            object->HandleMessage(OM_CHEAT, code);
        }
    }
}

// Lays the rockets left in up to four slots in a circle round the wreck, then one random bonus at
// its centre, which is dropped even by a craft without weapons.
void PlayerSoul::DropLoot(ThinkBlock* block)
{
    MissionWorld& m = CurrentMission();
    if (!block || !block->motion) return;
    const PhysBody& body = *block->motion;
    const int32_t n = block->weapons ? block->weapons->At(0x34) : 0;
    int32_t a = 0;
    for (int32_t i = 0; i < n && i < 4; ++i) {
        const int32_t left = block->weapons->At(0x48 + 4 * i);
        if (left > 0) {
            const int32_t x = FixedRound(WrapAdd(body.x, WrapMul(kLootRadius, Cosine(a))));
            const int32_t y = FixedRound(WrapAdd(body.y, WrapMul(kLootRadius, Sine(a))));
            new VBonus(m.objects, WrapAdd(block->weapons->At(0x38 + 4 * i), kRocketBonusBase), left, x, y, -1, 0);
        }
        // An empty slot still takes its place in the circle. Four slots stand at angles 0, 64, 128
        // and 192. With no slots the loop is not entered, so n is not 0 here.
        a = WrapAdd(a, 256 / n);
    }
    // Two statements fix the order of the draws, which C++ would leave open between arguments of
    // one call. The kind stays below 48, where the rocket kinds begin.
    const int32_t amount = SyncRandom(16, 80);
    const int32_t kind = kRandomBonusBase + SyncRandom(0, 15);
    new VBonus(m.objects, kind, amount, FixedRound(body.x), FixedRound(body.y), -1, 0);
}

// Answers 1 in the steps where the soul changes its object, at death and at respawn, and 0
// otherwise.
int32_t PlayerSoul::Think(ThinkBlock* block)
{
    MissionWorld& m = CurrentMission();
    const int32_t word = controls.controlWord ? *controls.controlWord : 0;
    switch (phase) {
    case FLYING: {
        // The eyes go first because they take the target commands; a code they leave in the queue
        // would reach the craft as OM_CHEAT.
        if (eyes) {
            QueueD* seen = nullptr;
            eyes->Act(block, this, &seen);
        }
        RunCommands(block);
        // The change waits for this point so that a behaviour which causes SM_SET_BEHAVIOR during
        // its own Act is not deleted while it runs. The word starts at 0, free of the last
        // behaviour's bits. A null behaviour also takes the controls from the player.
        if (pending) {
            autopilotWord = 0;
            controls.controlWord = &autopilotWord;
            delete installed;
            installed = pendingBehavior;
            pendingBehavior = nullptr;
            pending = 0;
        }
        if (installed && installed->Act(block, this, nullptr) == 1) {
            delete installed;
            installed = nullptr;
            controls.controlWord = playerWord;
            if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
        }
        if (!block || block->health > 0) return 0;
        // The craft is dead: the soul moves into a placeholder.
        delete eyes;
        eyes = nullptr;
        delete installed;
        installed = nullptr;
        // The phases after death read the player's keys, even if a behaviour was steering when the
        // craft died.
        controls.controlWord = playerWord;
        if (m.respawnMode) DropLoot(block);
        // Must come before Attach, which replaces the craft that knows these values. The pair
        // starts with the old totals, so they survive if the craft writes nothing.
        if (object) {
            object->HandleMessage(OM_GET_TARGET, Arg(viewRecord));
            int32_t pair[2] = {kills, score};
            object->HandleMessage(OM_GET_SCORE, Arg(pair));
            kills = pair[0];
            score = pair[1];
        }
        Attach(new VDummy(m.objects, this));
        phase = DEAD_RELEASE;
        return 1;
    }
    // Release, press and release again are needed, so a fire key held at the moment of death does
    // not skip the wait.
    case DEAD_RELEASE:
        if (word == 0) phase = DEAD_PRESS;
        return 0;
    case DEAD_PRESS:
        if (word & 0x3) phase = DEAD_RETURN;
        return 0;
    case DEAD_RETURN: {
        if (word != 0) return 0;
        if (!m.respawnMode) {
            // Counted once, since nothing leads out of the OUT phase.
            m.playersInGame -= 1;
            phase = OUT;
            return 0;
        }
        // Also drops a behaviour that was handed over while the player was dead.
        DeleteBehaviors();
        eyes = NewPlayerEyes();
        Spawn();
        int32_t pair[2] = {kills, score};
        object->HandleMessage(OM_SET_SCORE, Arg(pair));
        phase = FLYING;
        return 1;
    }
    default:
        return 0;
    }
}

void PlayerSoul::FillStatus(HudStatus* r)
{
    if (!controls.statusBar || !r) return;
    if (phase == FLYING && object) {
        object->HandleMessage(OM_GET_STATUS, Arg(r));
    } else {
        r->paused = r->objective = r->heading = r->gunKind = 0;
        r->rocketKind = r->rocketMode = r->life = r->rocketSlot = 0;
    }
    // The eyes are deleted at death, so from then on the target words get their empty values, with
    // -1 for no image.
    if (eyes && object) {
        BehaviorHudRequest request;
        request.soul = this;
        request.object = object;
        request.status = r;
        eyes->HandleMessage(BM_FILL_HUD, Arg(&request));
    } else {
        r->targetImage = -1;
        r->light1 = 0;
        r->light2 = 0;
        r->aimingLine = 0;
    }
    if (phase == FLYING && object) {
        int32_t pair[2] = {};
        object->HandleMessage(OM_GET_SCORE, Arg(pair));
        r->kills = pair[0];
        r->score = pair[1];
    } else {
        r->kills = kills;
        r->score = score;
    }
}

intptr_t PlayerSoul::HandleMessage(int32_t code, intptr_t argument)
{
    auto* words = reinterpret_cast<int32_t*>(argument);
    const bool flying = phase == FLYING && object;
    switch (code) {
    case SM_COMMAND: {
        // The end marker itself, or more than the ring holds beside the two
        // markers, is dropped.
        const auto command = static_cast<int32_t>(argument);
        // Outside FLYING nothing empties the queue, so a command accepted then would run only
        // after the respawn. The answer is 1 even for a dropped command.
        if (phase == FLYING && command != kEndMarker && WaitingCommands() < kPlayerCommandsWaiting)
            commands.Push(&command);
        return 1;
    }
    case SM_GET_CAMERA:
        // Refreshes the record only in flight; after death the camera keeps the craft's last one.
        if (flying) object->HandleMessage(OM_GET_TARGET, Arg(viewRecord));
        if (words) std::memcpy(words, viewRecord, sizeof viewRecord);
        return 1;
    case SM_CONTROLS:
        return Arg(&controls);
    case SM_GET_TARGET:
        return eyes ? eyes->HandleMessage(BM_GET_TARGET, 0) : 0;
    case SM_GET_SCORE:
        if (flying) {
            int32_t pair[2] = {kills, score};
            object->HandleMessage(OM_GET_SCORE, Arg(pair));
            kills = pair[0];
            score = pair[1];
        }
        if (words) {
            words[0] = kills;
            words[1] = score;
        }
        return 1;
    case SM_GET_STATUS:
        FillStatus(reinterpret_cast<HudStatus*>(argument));
        return 1;
    case SM_NOTIFY:
        return 1;
    case SM_SET_VIEW_LINK:
        viewLink = static_cast<int32_t>(argument);
        return Soul::HandleMessage(code, argument);
    case SM_GET_POSITION:
        if (flying && words) object->HandleMessage(OM_GET_POSITION, argument);
        return 1;
    case SM_SET_BEHAVIOR:
        // The soul owns what it is given. A behaviour replaced before Think installed it is
        // deleted here, while the installed one runs on until then.
        if (pending && pendingBehavior) delete pendingBehavior;
        pendingBehavior = reinterpret_cast<BehaviorA*>(argument);
        pending = 1;
        return 1;
    case SM_GET_CONTROL_WORD:
        // Gives the word in force, which is autopilotWord while a behaviour steers.
        return Arg(controls.controlWord);
    case SM_GET_COMMANDS:
        return Arg(&commands);
    case SM_IS_HOSTILE:
    case SM_FLAGS:
        return 0;
    case SM_OBJECT:
        return Arg(object);
    default:
        return Soul::HandleMessage(code, argument);
    }
}
