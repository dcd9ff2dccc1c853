// The armed unit's guns and rocket slots: the triggers of its step, the
// rocket launch with its guided lock, the gun shot with its looping sound
// and the flashes of the subclasses.
#include "world/objects/vbase_object.h"

#include "common/fixed.h"
#include "engine/sound/sound_sources.h"
#include "engine/vos/geometry.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/objects/hit_record.h"
#include "world/objects/projectiles.h"
#include "world/objects/vrocket.h"

namespace {

constexpr int kWeaponSlots = 4;
// Byte offsets into the weapon block. Ids and ammunition take one word a slot, muzzle and launch
// offsets two, one for each side: slot 2 on side 1 finds its muzzle offset at 0x14 + 4 * (2 * 2 +
// 1) = 0x28.
constexpr int32_t kGunIds = 0x04;
constexpr int32_t kMuzzleOffsets = 0x14;
constexpr int32_t kRocketIds = 0x38;
constexpr int32_t kRocketAmmunition = 0x48;
constexpr int32_t kLaunchOffsets = 0x58;

constexpr int32_t kWeaponTwice = 0x1;   // weapon flags: a second shot in the step
constexpr int32_t kGunLoopsSound = 0x2; // a gun's firing sound loops while it fires
constexpr int32_t kRocketGuided = 0x4;

constexpr int32_t kGrenadeKind = 3;
constexpr int32_t kEmptyLaunchKind = 6;
constexpr int32_t kFireBallKind = 2;
constexpr int32_t kTracerGunKind = 0;
constexpr int32_t kTracerEvery = 3;

constexpr int32_t kLockMinimumSquared = 900; // 30 pixels

bool InSlots(int32_t slot) { return slot >= 0 && slot < kWeaponSlots; }

// Pixels of a 16.16 difference, rounded.
int64_t PixelsBetween(int32_t to, int32_t from) { return FixedRound(WrapSub(to, from)); }

// The weapon's id, with bit 21 while a contact collector's power bonus runs.
int32_t WeaponWordOf(const VBaseObject& unit, int32_t id)
{
    const bool powered = (unit.flags & UF_CONTACT_COLLECTOR) && unit.bonusTimers[0] > 0;
    return static_cast<int32_t>(static_cast<uint32_t>(id) | (powered ? uint32_t{BF_POWERED} : 0u));
}

} // namespace

// A weapon fires only when its counter has gone past its interval, and FireRocket and FireGun
// restart both after a shot. A refused shot restarts neither, so a held trigger tries again on the
// next call.
void VBaseObject::PullTriggers(int32_t word)
{
    // Rockets.
    if ((word & CB_ROCKET) && think.rocketCounter > think.rocketInterval) {
        // Modes 1 and 2 pin the first rocket to one side. Each launch flips the side, so without
        // this the next one would leave from the other launcher.
        if (think.rocketFireMode == 1) think.launcherSide = 0;
        else if (think.rocketFireMode == 2) think.launcherSide = 1;
        const int32_t slot = think.rocketSlot;
        // A slot that fired nothing fires nothing at once again either.
        if (FireRocket(slot) == 1) {
            const int32_t id = weapons.At(kRocketIds + 4 * slot);
            // The second rocket skips the interval test but not FireRocket's own checks: if the
            // first used the last round, this call returns 0. It leaves from the other side, which
            // the first launch has just selected.
            if (think.rocketFireMode == 3 || (RocketWeaponEntry(id).weaponFlags & kWeaponTwice)) FireRocket(slot);
        }
    }
    // Gun release.
    if (gunFiring != -1 && !(word & CB_GUN)) EndGunFiring(false);
    // Guns.
    if ((word & CB_GUN) && think.gunCounter > think.gunInterval) {
        const int32_t slot = think.gunSlot;
        if (FireGun(slot) == 1 && (GunEntry(weapons.At(kGunIds + 4 * slot)).weaponFlags & kWeaponTwice))
            FireGun(slot);
    }
}

// Callers check gunFiring first, as OnGunStopped is called here in any case. Both handles go back
// to -1 even without sound, so the next shot of a looping gun starts its sound anew.
void VBaseObject::EndGunFiring(bool atOnce)
{
    if (SoundSources* sound = CurrentMission().sound) {
        if (gunSound != -1) {
            if (atOnce) sound->Remove(gunSound);
            else sound->RemoveAfterPlay(gunSound);
        }
    }
    gunSound = -1;
    gunFiring = -1;
    // The flash of the gun that lit it, also when another gun is selected now.
    OnGunStopped(gunFiringWeapon);
}

int32_t VBaseObject::FireRocket(int32_t slot)
{
    if (!InSlots(slot)) return 0;
    // A reference into the weapon block, so the decrement below lasts beyond this call.
    int32_t& ammunition = weapons.At(kRocketAmmunition + 4 * slot);
    if (ammunition <= 0) return 0;
    const int32_t w = weapons.At(kRocketIds + 4 * slot);
    const int32_t offset = weapons.At(kLaunchOffsets + 4 * (2 * slot + (think.launcherSide & 1)));
    const WeaponPars& e = RocketWeaponEntry(w);
    const int32_t word = WeaponWordOf(*this, w);
    // Each refusal in this branch returns before the ammunition and the counter are touched: a
    // failed lock costs neither a round nor waiting time.
    if (e.weaponFlags & kRocketGuided) {
        auto* target = soul ? reinterpret_cast<VOSObject*>(soul->HandleMessage(SM_GET_TARGET, 0)) : nullptr;
        if (!target) return 0;
        int32_t place[3] = {};
        target->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(place));
        const int64_t dx = PixelsBetween(place[0], motion.x);
        const int64_t dy = PixelsBetween(place[1], motion.y);
        // Squared in 64 bits, since 32768 pixels on both axes would already sum to 2^31, too much
        // for int32_t. A target at exactly 30 pixels is refused as well.
        if (dx * dx + dy * dy <= kLockMinimumSquared) return 0;
        const int32_t toTarget = DirectionAngle(FixedRound(motion.x), FixedRound(motion.y), FixedRound(place[0]),
                                                FixedRound(place[1]));
        const int32_t rel = WrapAngle256(toTarget - FixedRound(motion.heading));
        // The bearing from the nose wraps into 0 to 255, so the cone lies at both ends of that
        // range. With a lockCone of 20, 19 and 237 lock while 20 and 236 do not.
        if (!(rel < e.lockCone || rel > 256 - e.lockCone)) return 0;
        new VRocketG(GetSystem(), offset, this, e, word, target);
    } else if (e.kind == kGrenadeKind) {
        new VGrenade(GetSystem(), offset, this, e, word);
    } else if (e.kind != kEmptyLaunchKind) {
        new VRocketB(GetSystem(), offset, this, e, word);
    }
    // Reached for kEmptyLaunchKind too: it creates no projectile but still uses a round and the
    // waiting time.
    think.rocketCounter = 0;
    think.rocketInterval = WrapAdd(e.delay, e.reload);
    if (!(hiddenSwitches & HS_ENDLESS_ROCKETS)) --ammunition;
    think.launcherSide ^= 1;
    return 1;
}

int32_t VBaseObject::FireGun(int32_t slot)
{
    // A negative slot means no gun: one still firing is cut off at once.
    if (slot < 0) {
        if (gunFiring != -1) EndGunFiring(true);
        return 0;
    }
    if (!InSlots(slot)) return 0;
    MissionWorld& m = CurrentMission();
    const int32_t w = weapons.At(kGunIds + 4 * slot);
    const int32_t offset = weapons.At(kMuzzleOffsets + 4 * (2 * slot + (think.muzzleSide & 1)));
    const int32_t h = WrapAngle256(FixedRound(motion.heading));
    const WeaponPars& e = GunEntry(w);
    const int32_t word = WeaponWordOf(*this, w);
    // The firing sound.
    if (e.weaponFlags & kGunLoopsSound) {
        // Only the first shot of a burst starts the sound and calls OnGunFired. gunFiring is set
        // even when no sound could be added, so the flash does not depend on sound.
        if (gunFiring == -1) {
            const WeaponSoundRec& r = GunSounds(w)[0];
            gunSound = m.sound ? m.sound->Add(r.name, motion.x, motion.y, 0x10000, 1, static_cast<int32_t>(r.a),
                                              static_cast<int32_t>(r.b), motion.dx, motion.dy)
                               : -1;
            gunFiring = 1;
            gunFiringWeapon = w;
            OnGunFired(w);
        }
    } else if (gunFiring != -1) {
        // A gun without a looping sound was fired while an earlier one still counted as firing;
        // that one's loop ends first.
        EndGunFiring(false);
    }
    // The muzzle.
    int32_t mx = 0;
    int32_t my = 0;
    // The muzzle offset is turned by the heading in whole angle units, while the projectile below
    // gets the full 16.16 heading.
    RotateByAngle(0, offset, h, &mx, &my);
    const int32_t x = WrapAdd(motion.x, mx);
    const int32_t y = WrapAdd(motion.y, my);
    if (e.kind == kFireBallKind) {
        new VFireBall(GetSystem(), x, y, motion.heading, this, e, word);
    } else {
        // Shots of kind 0 count 1, 2, 3 and the third is the tracer. Other bullet kinds restart
        // from 0 each time, so they reach 1 and never trace.
        if (e.kind != kTracerGunKind) bulletCounter = 0;
        int32_t tracer = 0;
        if (++bulletCounter >= kTracerEvery) {
            tracer = 1;
            bulletCounter = 0;
        }
        new VBullet(GetSystem(), x, y, motion.heading, this, e, word, tracer);
    }
    think.gunCounter = 0;
    think.gunInterval = WrapAdd(e.delay, e.reload);
    think.muzzleSide ^= 1;
    return 1;
}
