// The armed unit's bonuses, drops and respawn: what its contact collector
// takes from the bonuses it touches, the five bonus timers, the bonuses a
// dying unit scatters and the spawner that builds it again.
#include "world/objects/vbase_object.h"

#include "common/fixed.h"
#include "engine/system/stack_queue.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/world_services.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/objects/devices/vbonus.h"
#include "world/objects/devices/vnest.h"

#include <algorithm>
#include <vector>

namespace {

// In PreStep's and UpdateContacts' terms this is a count of steps, passed to the status bar with
// each bonus text.
constexpr int32_t kBonusMessageSteps = 200;
constexpr int32_t kMaxRockets = 99;
constexpr int32_t kSpeedWords = 14;      // +0x00 to +0x34 of ObjectPars
constexpr int32_t kSpeedBonus = 0x18000; // 1.5
constexpr int32_t kDropDistance = 16;
constexpr uint32_t kNoDrop = 0x60;
constexpr int32_t kRespawnDefault = 2000;

} // namespace

// Returns 0 only when the other object gives no bonus offer. Otherwise it returns 1, even if
// nothing was taken: OM_TAKE_BONUS goes out only once the unit can use the offer, so full health
// or no matching rocket slot leaves the bonus in place.
int32_t VBaseObject::OnCollide(VOSObject* other)
{
    BonusOffer offer;
    if (other->HandleMessage(OM_GET_BONUS, reinterpret_cast<intptr_t>(&offer)) == 0) return 0;
    VStatusBar* bar = controls ? controls->statusBar : nullptr;
    auto announce = [bar](int32_t text) {
        if (bar) bar->AddMessage(nullptr, nullptr, GetTextString(text), kBonusMessageSteps, 0);
    };
    const int32_t kind = offer.kind;
    if (kind >= 0 && kind < kBonusTimers) {
        other->HandleMessage(OM_TAKE_BONUS, 0);
        if (kind == 1 && !bar) HandleMessage(OM_SET_VIEW_LINK, 1);
        if (kind == 3) {
            // The first 14 parameter words grow by half in 16.16, so 0x20000 becomes 0x30000. The
            // product is formed in 64 bits, and UpdateContacts undoes the change from
            // parametersBackup.
            for (int32_t i = 0; i < kSpeedWords; ++i)
                parameters.words[i] = static_cast<int32_t>((int64_t{parameters.words[i]} * kSpeedBonus) >> 16);
        }
        announce(kTextTimedBonusTaken + kind);
        // Time is added to what is left: 100 remaining steps and an offer of 500 give 600.
        bonusTimers[kind] = WrapAdd(bonusTimers[kind], offer.amount);
    } else if (kind == 32) {
        const int32_t full = parameters.At(0x3C);
        if (think.health == full) return 1;
        other->HandleMessage(OM_TAKE_BONUS, 0);
        // The offer is a percentage of full health. With full at 100.0 (0x640000) an amount of 25
        // gives 0x190000, or 25.0, and the sum is capped at full.
        const int64_t gain = int64_t{full / 100} * offer.amount;
        think.health = std::min(WrapAdd(think.health, static_cast<int32_t>(gain)), full);
        announce(kTextHealthTaken);
    } else if (kind >= 48 && kind <= 51) {
        const int32_t slots = std::min(weapons.At(0x34), 4);
        // Kinds 48 to 51 stand for rocket kinds 0 to 3. The first slot of that kind takes the
        // rockets and ends the search; 95 held plus 10 offered stops at 99.
        for (int32_t slot = 0; slot < slots; ++slot) {
            if (weapons.At(0x38 + 4 * slot) != kind - 48) continue;
            other->HandleMessage(OM_TAKE_BONUS, 0);
            int32_t& rockets = weapons.At(0x48 + 4 * slot);
            rockets = std::min(WrapAdd(rockets, offer.amount), kMaxRockets);
            announce(kTextRocketsTaken);
            break;
        }
    }
    return 1;
}

void VBaseObject::UpdateContacts()
{
    if (Sensor* sensor = think.partSensors[3]) {
        while (PtrRingHasItems(sensor->contacts)) {
            auto* body = static_cast<Body*>(PopPtrRing(sensor->contacts));
            if (!body || body->HandleMessage(BM_GET_MEDIUM, 0) != 5) continue;
            if (auto* owner = reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0))) OnCollide(owner);
        }
    }
    for (int32_t i = 0; i < kBonusTimers; ++i) {
        // A timer at 1 is in its last step, so its effect is undone here, before the decrement
        // brings it to 0.
        if (bonusTimers[i] == 1) {
            if (i == 1 && controls && controls->statusBar) HandleMessage(OM_SET_VIEW_LINK, 0);
            if (i == 3) parameters = parametersBackup;
        }
        if (bonusTimers[i] > 0) --bonusTimers[i];
    }
}

void VBaseObject::DropBonuses()
{
    const int32_t x = FixedRound(motion.x), y = FixedRound(motion.y);
    const int32_t dx[4] = {-kDropDistance, -kDropDistance, kDropDistance, kDropDistance};
    const int32_t dy[4] = {-kDropDistance, kDropDistance, -kDropDistance, kDropDistance};
    for (int i = 0; i < 4; ++i) {
        // The four kinds are packed with the first in the top byte. 0x20FF3001 drops 0x20 at (-16,
        // -16), skips 0xFF, then drops 0x30 at (16, -16) and 0x01 at (16, 16).
        const uint32_t kind = (dropKinds >> (24 - 8 * i)) & 0xFF;
        if (kind >= kNoDrop) continue;
        new VBonus(GetSystem(), static_cast<int32_t>(kind), dropAmount, x + dx[i], y + dy[i], -1, 0);
    }
}

void VBaseObject::LeaveRespawnNest()
{
    std::vector<uint8_t> record(kMaxMapRecordSize, 0);
    SetRecordWord(record.data(), kNestCount, 1);
    // A delay of 1 selects the default of 2000, while other values pass through. Die does not call
    // this for a delay of 0.
    SetRecordWord(record.data(), kNestEntries, respawnDelay == 1 ? kRespawnDefault : respawnDelay);
    SetRecordWord(record.data(), kNestEntries + 4,
                  static_cast<int32_t>(static_cast<uint32_t>(objectId) + static_cast<uint32_t>(kRespawnTemplateOffset)));
    new VNest(GetSystem(), record.data());
}
