/*
 * Sets up munitions for tests: weapon tables, pictures and something to hit. InstallWeapons
 * overwrites the mission's gun and rocket tables together with matching sound records.
 * OpenMunitionPictures registers a picture manager that is tied to the fixture's world and takes
 * itself down with it. A TargetObject puts a body on the first plane while it is inserted, keeps
 * that body in line with its own position and stores the hits sent to it.
 */
#include "support/test_weapons.h"

#include "common/fixed.h"
#include "engine/mem_res/shared_data.h"
#include "engine/vss/shared_rtimep.h"
#include "support/archive_writer.h"
#include "support/runtime_picture_writer.h"
#include "world/objects/collision_parts.h"

#include <cstdio>
#include <memory>

namespace worldtest {

WeaponPars TestWeapon(int32_t kind, int32_t flags)
{
    WeaponPars w;
    // Speeds are 16.16, so this is 2 pixels a step; the equal acceleration reaches it in one step.
    w.speed = 0x20000;
    w.acceleration = 0x20000;
    w.flightTime = 20;
    w.reload = 2;
    w.blastWidth = 16;
    w.blastHeight = 16;
    w.hitWidth = 6;
    w.hitLength = 6;
    w.weaponFlags = flags;
    w.kind = kind;
    return w;
}

void InstallWeapons(const std::vector<WeaponPars>& guns, const std::vector<WeaponPars>& rockets)
{
    GameTables& t = CurrentGameTables();
    t.guns = guns;
    t.rocketWeapons = rockets;
    // Builds one flat list with kSoundsPerWeapon records per weapon. With six per weapon, record 7
    // belongs to weapon 1 and is named "Gun1.1".
    auto sounds = [](const char* prefix, size_t count, std::vector<WeaponSoundRec>* out) {
        out->assign(count * kSoundsPerWeapon, WeaponSoundRec{});
        for (size_t i = 0; i < out->size(); ++i) {
            WeaponSoundRec& r = (*out)[i];
            std::snprintf(r.name, sizeof r.name, "%s%zu.%zu", prefix, i / kSoundsPerWeapon, i % kSoundsPerWeapon);
            // Only the first record of each weapon gets the words; the others stay
            // zero-initialised apart from their name.
            if (i % kSoundsPerWeapon == 0) {
                r.a = 11;
                r.b = 22;
            }
        }
    };
    sounds("Gun", guns.size(), &t.gunFx);
    sounds("Rocket", rockets.size(), &t.rocketFx);
    ObjectPars homing;
    homing.At(0x00) = 0x30000; // forward step
    homing.At(0x04) = 0x30000; // fast forward
    homing.At(0x08) = 0x10000; // forward
    homing.At(0x14) = 0x40000; // turn step
    homing.At(0x1C) = 0x40000; // turn rate
    homing.At(0x20) = 0x10000; // sideways step
    // The lock radius is stored squared: 200 pixels become 40000.
    homing.At(0x58) = kTestLockRadius * kTestLockRadius;
    t.rocketsPars.assign(1, homing);
}

namespace {

std::vector<uint8_t> MunitionPicture(uint32_t size, int frames)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = desc.height = size;
    // Frame f uses seed 23 x f + 7, so the frames of a picture differ: 7, 30, 53.
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(size, size, f * 23 + 7));
    return vorn::test::BuildRuntimePictureResource(desc);
}

// Owns the picture manager for one world. The destructor body runs before its members are
// destroyed, so the manager still exists while the cache is purged and the type unregistered.
struct MunitionPictureManager {
    std::unique_ptr<SharedRTimeP> manager;
    ~MunitionPictureManager()
    {
        // Null when the pictures were never opened, in which case nothing was registered.
        if (!manager) return;
        // Cached pictures go first, while their manager is still registered.
        PurgeSharedCache(kPurgeEverything);
        UnregisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP));
    }
};

} // namespace

vorn::test::ArchiveWriter MunitionPictures(bool launchSmoke)
{
    vorn::test::ArchiveWriter archive;
    archive.Add("RocketBody0", MunitionPicture(6, 2))
        .Add("RocketBody1", MunitionPicture(6, 3))
        .Add("RocketBody2", MunitionPicture(6, 4))
        .Add("SmokeCloudF", MunitionPicture(4, 3))
        .Add("TraceBullet", MunitionPicture(2, 1))
        .Add("FireBall", MunitionPicture(6, 3))
        .Add("Grenade", MunitionPicture(4, 2));
    if (launchSmoke) archive.Add("SmokeCloud0", MunitionPicture(8, 4));
    return archive;
}

void OpenMunitionPictures(FixtureWorld& fixture)
{
    MunitionPictureManager& pictures = fixture.world().Get<MunitionPictureManager>();
    // A second call for the same world returns here, so the archive is opened and the manager
    // registered once.
    if (pictures.manager) return;
    fixture.resources.Open(MunitionPictures(), "munitions.rta");
    pictures.manager = std::make_unique<SharedRTimeP>();
    // The registry gets a bare pointer; ownership stays with the world's MunitionPictureManager.
    RegisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP), pictures.manager.get());
}

TargetObject::TargetObject(VOS_System* system, int32_t x, int32_t y, int32_t newMedium, int32_t newAltitude,
                           int32_t newSize)
    : ProbeObject(system), medium(newMedium), size(newSize)
{
    // Positions are kept in fixed point, while the part's rectangle uses whole pixels.
    body.x = IntToFixed(x);
    body.y = IntToFixed(y);
    altitude = newAltitude;
}

void TargetObject::OnInsert()
{
    part = new ObjectBody;
    // The rectangle is taken from the current position, so a MoveTo made before insertion still
    // counts.
    part->rect = ShapeRectData{FixedRound(body.x), FixedRound(body.y), size, size};
    part->AttachWithOwner(CurrentMission().planes[0], this);
}

void TargetObject::OnRemove()
{
    if (part) part->RemoveFromPlane();
    // Cleared so that a later MoveTo does not reach for a body that has left the plane.
    part = nullptr;
    ProbeObject::OnRemove();
}

void TargetObject::MoveTo(int32_t x, int32_t y)
{
    body.x = IntToFixed(x);
    body.y = IntToFixed(y);
    // Outside the plane only the stored position changes.
    if (!part) return;
    part->rect.x = x;
    part->rect.y = y;
    // The plane is told after the rectangle holds its new place.
    part->MarkMoved();
}

intptr_t TargetObject::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_MEDIUM) return medium;
    if (code == OM_HIT) {
        // The record is copied, so the log stays valid after the sender's record is gone.
        hits.push_back(*reinterpret_cast<const HitRecord*>(argument));
        return 1;
    }
    return ProbeObject::HandleMessage(code, argument);
}

} // namespace worldtest
