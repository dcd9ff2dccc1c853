// The painters' part of the soak: units drawn by every kind of painter, whose
// guns, markers, labels, flashes and altitudes change under SyncRandom, that
// leave a stamped death animation, smoke and a vanishing flash when they
// go; appearance flashes of their own; wares on the ground. The painters
// only read the world, so the hash does not depend on how often frames are
// drawn.
#include "support/soak_scenario.h"

#include "engine/mem_res/shared_data.h"
#include "engine/vss/shared_rtimep.h"
#include "support/archive_writer.h"
#include "support/gun_description_writer.h"
#include "support/runtime_picture_writer.h"
#include "support/world_pictures.h"
#include "world/data/random_numbers.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/static_painters.h"
#include "world/painters/vbirth.h"

#include <memory>
#include <string>

namespace worldtest {
namespace {


std::vector<uint8_t> SoakPicture(uint32_t w, uint32_t h, int frames)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = w;
    desc.height = h;
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(w, h, f * 29 + 3));
    return vorn::test::BuildRuntimePictureResource(desc);
}

} // namespace

// Works once per world: the flag lives in the world's own state, so a second call returns before
// opening the same archives again. It has to run before a PaintedUnit is made, because the
// painters ask for these pictures by name.
void OpenSoakPictures(FixtureWorld& fixture)
{
    struct Opened {
        bool done = false;
    };
    Opened& opened = fixture.world().Get<Opened>();
    if (opened.done) return;
    opened.done = true;
    UseRuntimePictures(fixture);
    // Eighteen entries, with the gun running fastest inside each of the nine cells. Gun 0 gets -3
    // and gun 1 gets 3 as the first number and the cell is the second, so cell 4 gives (-3, 4) and
    // (3, 4).
    std::vector<std::pair<int8_t, int8_t>> table;
    for (int cell = 0; cell < 9; ++cell)
        for (int gun = 0; gun < 2; ++gun) table.push_back({int8_t(gun * 6 - 3), int8_t(cell)});
    fixture.resources.Open(vorn::test::ArchiveWriter()
                               .Add("RTP.SoakUnit", SoakPicture(14, 10, 4))
                               .Add("RTP.SoakShot", SoakPicture(4, 4, 3))
                               .Add("RTP.SoakBlow", SoakPicture(16, 16, 3))
                               .Add("RTP.SoakFlash", SoakPicture(6, 6, 8))
                               .Add("RTP.SoakWare", SoakPicture(8, 8, 2))
                               .Add("SmokeCloud0", SoakPicture(10, 10, 4))
                               .Add("TeleportImage", SoakPicture(12, 12, 4))
                               .Add("BonusSprite32", SoakPicture(8, 8, 2))
                               .Add("BonusSprite256", SoakPicture(8, 8, 3))
                               .Add("Mine", SoakPicture(8, 8, 4))
                               .Add("Mine.Blow", SoakPicture(12, 12, 3))
                               .Add("Soak.Guns", vorn::test::BuildGunDescription(
                                                     {{"RTP.SoakFlash", 2, 2}, {"RTP.SoakFlash", 1, 3}}, 1, table)),
                           "soak_painters.rta");
    // The other bonus pictures.
    vorn::test::ArchiveWriter bonuses;
    for (int kind : {0, 1, 2, 3, 4, 33, 48, 49, 50, 51})
        bonuses.Add("BonusSprite" + std::to_string(kind), SoakPicture(8, 8, 2));
    fixture.resources.Open(bonuses, "soak_bonuses.rta");
}

namespace {

// Feeds seven painters from one moving body. They exist only when the mission has a view; without
// one the unit still moves, ages and dies.
class PaintedUnit : public ProbeObject {
public:
    // The salt widens the upper bounds of the draws, since equal ranges drawn within one step give
    // equal numbers. A salt of 51 makes the lifetime bound 405 and leaves the altitude bound at
    // 20. The draws come before the test for a view, so a unit without painters starts out the
    // same.
    PaintedUnit(VOS_System* system, int32_t x, int32_t y, int32_t salt) : ProbeObject(system), salt_(salt)
    {
        MissionWorld& m = CurrentMission();
        body.x = IntToFixed(x);
        body.y = IntToFixed(y);
        body.heading = SyncRandom(0, 255 + salt % 5) << 16;
        lifetime_ = SyncRandom(60, 400 + salt % 23);
        altitude = SyncRandom(0, 20 + salt % 3);
        const int32_t move[6] = {1, 0, 0, 0x18000 + (salt & 0x7FFF), 0x2000, -1};
        body.AddDirMove(move);
        SetFrameMatrix(3, 0x20000, 0x20000, 0x10000, 0x8000, 0x8000);
        // Keeps the cells within 0 to 7: a salt of 1 fills them with 1, 4, 7, 2, 5, 0, 3, 6, 1.
        for (int i = 0; i < 9; ++i) frameMatrix.cells[i] = static_cast<uint8_t>((i * 3 + salt) & 7);
        place_ = {FixedRound(body.x), FixedRound(body.y), 0, 0};
        SattView* view = m.view;
        if (!view) return;
        unit_ = new MatrixPainter_OS(view, &body, &frameMatrix, 2, salt % 2 ? 0 : -1, "RTP.SoakUnit", 0x1000, 1,
                                     IntToFixed(altitude));
        guns_ = new GunsPainter(view, &body, unit_, "Soak.Guns", 0x1001);
        bar_ = new LifeBarPainter(view, this);
        bar_->ShowFor(1000000);
        label_ = new TextPainter(view, m.labelFont, this);
        label_->SetText("SOAK");
        shot_ = new SpritePainter(view, this, "RTP.SoakShot", 0x2000, 1, 0x30000);
        bonus_ = new BonusPainter(view, &place_, 5, 0x20000, salt % 3 ? 3 : -1, 0x500);
        ware_ = new StaticPainterI(view, "RTP.SoakWare", 0x300, body.x, body.y, 0, 1, 8, 0, 1, 0x20000);
    }

    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_ORP_PAIR) {
            auto* pair = reinterpret_cast<int32_t*>(argument);
            pair[0] = 16;
            pair[1] = 12;
            return 1;
        }
        return ProbeObject::HandleMessage(code, argument);
    }

    void Step() override
    {
        // The salt shifts the beat, so units with salts 51 and 56 start their turns five frames
        // apart.
        const uint32_t beat = CurrentMission().frameCounter + static_cast<uint32_t>(salt_);
        if ((beat & 15) == 0) {
            // Taking 4 off centres the draw, and the shift turns it into halves in 16.16: a draw
            // of 0 gives -2, 4 gives 0 and 6 gives 1.
            const int32_t p[3] = {(SyncRandom(0, 8 + salt_ % 7) - 4) << 15, 0x8000, SyncRandom(4, 20 + salt_ % 3)};
            body.AddTurn(p);
        }
        body.Step();
        // An eighth of a point in 16.16 each step. Step does not test health; the countdown of
        // lifetime_ below is what ends the unit.
        health -= 0x2000;
        place_ = {FixedRound(body.x), FixedRound(body.y), FixedRound(body.heading) & 0xFF,
                  (beat & 127) < 16 ? 100 : 0};
        if (unit_) {
            // One draw picks at most one event: 0 and 1 switch that gun on, 2 and 3 switch gun 0
            // or 1 off, 4 to 7 touch one painter each, and higher draws do nothing. The result
            // reaches the painters alone, not the body, health or lifetime.
            const int32_t choice = SyncRandom(0, 40 + salt_ % 11);
            if (choice < 2) guns_->GunOn(choice);
            if (choice == 2 || choice == 3) guns_->GunOff(choice - 2);
            if (choice == 4) unit_->ShowMarker(beat & 1);
            if (choice == 5) label_->ShowFor(SyncRandom(10, 200 + salt_ % 5));
            if (choice == 6) bonus_->SetFlash(beat & 1);
            if (choice == 7) unit_->SetPriority((beat & 2) ? 0x60000 : 0x2000);
            // Climbs by one with the beat and falls back after eight: an altitude of 10 is shown
            // as 10 to 17. The altitude member itself is left alone, so the bobbing stays out of
            // the unit's state.
            unit_->SetAltitude(IntToFixed(altitude + static_cast<int32_t>(beat & 7)));
            shot_->SetHeight(IntToFixed(static_cast<int32_t>(beat & 15)));
        }
        if (--lifetime_ <= 0) Die();
    }

    void OnRemove() override
    {
        for (Painter* p : std::initializer_list<Painter*>{unit_, guns_, bar_, label_, shot_, bonus_, ware_}) {
            if (p) p->Remove();
        }
        // Step tests just unit_ before it uses the painters, so clearing this one pointer shuts
        // off the whole group.
        unit_ = nullptr;
        ProbeObject::OnRemove();
    }

private:
    // The blow and the smoke are not kept in the unit's members, so OnRemove does not take them
    // away with it. The VBirth is a world object and is made with or without a view. The place is
    // read from the body before Remove.
    void Die()
    {
        MissionWorld& m = CurrentMission();
        if (m.view) {
            new StaticPainterS(m.view, "RTP.SoakBlow", 0xFFF, body.x, body.y, FixedRound(body.heading) & 0xFF, 0, 4,
                               -SyncRandom(1, 3 + salt_ % 2));
            new StaticPainterA(m.view, "SmokeCloud0", 0x1010, 0x90, body.x, body.y, 0, 0, 16, 0);
        }
        new VBirth(m.objects, body.x, body.y, 1);
        Remove();
    }

    int32_t salt_;
    int32_t lifetime_ = 0;
    BonusPlace place_;
    MatrixPainter_OS* unit_ = nullptr;
    GunsPainter* guns_ = nullptr;
    LifeBarPainter* bar_ = nullptr;
    TextPainter* label_ = nullptr;
    SpritePainter* shot_ = nullptr;
    BonusPainter* bonus_ = nullptr;
    StaticPainterI* ware_ = nullptr;
};

// The painted units and the flashes in the world.
int32_t CountPainterObjects(const FixtureWorld& fixture)
{
    int32_t n = 0;
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) {
        n += dynamic_cast<PaintedUnit*>(o) != nullptr || dynamic_cast<VBirth*>(o) != nullptr;
    }
    return n;
}

void SpawnPaintedUnit(FixtureWorld& fixture)
{
    // A next id of 10 gives a salt of 51 and bounds of 212 for x and 200 for y. Different ranges
    // keep the two draws from being tied to each other.
    const int32_t salt = static_cast<int32_t>(fixture.objects->NextId()) * 5 + 1;
    const int32_t x = SyncRandom(-200, 200 + salt % 13);
    const int32_t y = SyncRandom(-200, 200 + salt % 17);
    new VBirth(fixture.objects.get(), IntToFixed(x), IntToFixed(y), 0);
    new PaintedUnit(fixture.objects.get(), x, y, salt);
}

} // namespace

SoakContributor PainterContributor()
{
    return {"painters",
            [](FixtureWorld& f) {
                OpenSoakPictures(f);
                for (int i = 0; i < 4; ++i) SpawnPaintedUnit(f);
            },
            [](FixtureWorld& f) {
                // A unit and its flash come together; a unit that goes
                // leaves a flash in its place.
                if (SyncRandom(0, 28) == 0 && CountPainterObjects(f) < kSoakPainterObjects - 2) {
                    // This adds two counted objects, so starting under the limit less 2 keeps the
                    // total below the limit. A dying unit is replaced by a single flash, which
                    // does not raise the count once the unit is gone.
                    SpawnPaintedUnit(f);
                }
            }};
}

} // namespace worldtest
