/*
 * Runs a world for a given number of steps while a list of contributors adds objects to it, and
 * returns one hash per step so that runs can be compared step by step. The begin hooks come first,
 * then in each step the step hooks, the world's own step and the hash, and at the end the end
 * hooks. Two contributors are defined here, and both supply Mover objects: one makes them
 * directly, the other through map records and a builder it swaps in. Movers meet on plane 0, where
 * a feeler's contacts with other movers' solid parts turn into pursuit.
 */
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "engine/vss/sprite.h"
#include "world/core/object_messages.h"
#include "support/world_tables_writer.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"

#include <algorithm>

namespace worldtest {

// The order is part of the result. Hooks run in it, and the movers' salts come from the next
// object id, so moving an entry changes what is spawned and with it the hashes.
const std::vector<SoakContributor>& SoakContributors()
{
    static const std::vector<SoakContributor> list = {
        MoverContributor(),
        TemplateContributor(),
        PainterContributor(),
        UnitContributor(),
        MunitionsContributor(),
        BehaviorContributor(),
        WareContributor(),
        ChopperContributor(),
        GroundUnitContributor(),
        TurretContributor(),
        PlayerContributor(),
    };
    return list;
}

// The step count must not be negative, as the cast would make it a huge size for reserve; 0 gives
// an empty result.
std::vector<uint64_t> RunSoak(const SoakOptions& options)
{
    FixtureWorldOptions worldOptions;
    worldOptions.digitalSound = options.digitalSound;
    worldOptions.seed = options.seed;
    FixtureWorld fixture(worldOptions);
    for (const SoakContributor& c : SoakContributors())
        if (c.begin) c.begin(fixture);
    std::vector<uint64_t> hashes;
    hashes.reserve(static_cast<size_t>(options.steps));
    for (int32_t i = 0; i < options.steps; ++i) {
        for (const SoakContributor& c : SoakContributors())
            if (c.step) c.step(fixture);
        fixture.Step();
        // Taken before the callback, the free draws and the painting, so if one of them altered
        // the world it would show from the next step's hash on.
        hashes.push_back(WorldHash());
        if (options.afterStep) options.afterStep(fixture, i);
        for (int32_t k = 0; k < options.freeRandomDraws; ++k) FreeRandom(0, 1000);
        // With paintEvery at 3, frames are drawn after steps 2, 5 and 8 counted from 0. The test
        // for a positive value also keeps the remainder from dividing by zero.
        if (options.paintEvery > 0 && (i + 1) % options.paintEvery == 0) fixture.Paint();
    }
    for (const SoakContributor& c : SoakContributors())
        if (c.end) c.end(fixture);
    return hashes;
}

namespace {

constexpr int32_t kArena = 2000; // whole pixels on each side
constexpr int32_t kMaxMovers = 60;

class Mover;

// The mover's solid part and its feeler, a rectangle each on plane 0.
class MoverBody : public Body {
public:
    MoverBody() : Body(4) {}
    ShapeRectData box;
    // Points at the box in the same object, so Place can rewrite the box without touching the
    // shape, but a copied object would still point at the old box.
    CollisionShape rectShape{SHAPE_RECT, &box};
};

class MoverSensor : public Sensor {
public:
    MoverSensor() : Sensor(4) {}
    ShapeRectData box;
    CollisionShape rectShape{SHAPE_RECT, &box};
};

// Follows its mover on the world layer; reads it only while linked.
class MoverPainter : public Painter {
public:
    MoverPainter(SattView* view, VOSObject* mover) : Painter(view), view_(view)
    {
        link_.Set(mover, true);
        pattern_.width = 4;
        pattern_.height = 4;
        pattern_.colour = 0x07070707u;
    }
    void OnInsert() override
    {
        sprite_ = new Sprite(&pattern_, 0, 4);
        view_->worldLayer->AddSprite(10, sprite_);
    }
    void Paint() override
    {
        VOSObject* mover = link_.Get();
        if (!mover || !sprite_) return;
        int32_t target[3] = {};
        mover->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
        // The mask wraps both coordinates onto 0 to 1023, negative ones too: -5 is shown at 1019
        // and 2000 at 976.
        sprite_->SetPosition(FixedRound(target[0]) & 1023, FixedRound(target[1]) & 1023, 0);
    }
    void OnRemove() override
    {
        if (sprite_) view_->worldLayer->RemoveSprite(sprite_, 1);
        sprite_ = nullptr;
        link_.Reset();
    }

private:
    SattView* view_;
    ObjectLink link_;
    SolidPattern pattern_;
    Sprite* sprite_ = nullptr;
};

// Wanders in random turns until its feeler touches another mover, then steers at that one and
// loses health while it holds the target. It goes when its lifetime or its health runs out.
class Mover : public ProbeObject {
public:
    Mover(VOS_System* system, int32_t x, int32_t y, int32_t salt) : ProbeObject(system), salt_(salt)
    {
        MissionWorld& m = CurrentMission();
        body.x = IntToFixed(x);
        body.y = IntToFixed(y);
        body.heading = SyncRandom(0, 255 + salt) << 16;
        lifetime_ = SyncRandom(80, 600 + salt);
        altitude = SyncRandom(0, 30 + salt % 7);
        maxHealth = health = IntToFixed(SyncRandom(20, 120 + salt % 13));
        const int32_t move[6] = {1, 0, 0, IntToFixed(1) + salt * 0x1000, 0x2000, -1};
        moveHandle_ = body.AddDirMove(move);
        part_ = new MoverBody;
        feeler_ = new MoverSensor;
        part_->AttachToPlane(m.planes[0]);
        feeler_->AttachToPlane(m.planes[0]);
        // Attaching clears the shape and the user word.
        part_->shape = &part_->rectShape;
        // Step reads this word back as a VOSObject pointer, so VOSObject has to stay at the very
        // start of Mover.
        part_->userWord = reinterpret_cast<intptr_t>(this);
        feeler_->shape = &feeler_->rectShape;
        Place();
        if (m.view) painter_ = new MoverPainter(m.view, this);
        // What only this machine hears and shows.
        if (m.sound) m.sound->Add(FreeRandom(0, 1) ? "SND.Hum" : "SND.Buzz", body.x, body.y, 0x10000, 0, 0, 0, 0, 0);
        if (m.statusBar && FreeRandom(0, 3) == 0) m.statusBar->AddMessageId(this, 1, 100, 0, 0);
    }

    void Step() override
    {
        MissionWorld& m = CurrentMission();
        // Whom it touched since the last step: the first other mover, when
        // it holds on to none, becomes its target.
        while (void* p = PopPtrRing(feeler_->contacts)) {
            // Bodies of other types are passed over, since their user word need not hold a mover.
            // The mover's own part lies inside its feeler, which is why the test against this is
            // needed. The ring is emptied even while a target is held.
            auto* touched = dynamic_cast<MoverBody*>(static_cast<Body*>(p));
            if (!touched) continue;
            auto* other = reinterpret_cast<VOSObject*>(touched->userWord);
            if (other != this && !target_.Get()) target_.Set(other);
        }
        if (VOSObject* t = target_.Get()) {
            int32_t where[3] = {};
            if (t->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(where))) {
                const int32_t to = DirectionAngle(body.x, body.y, where[0], where[1]);
                // The difference wraps to 0 to 255, which picks the shorter way round: from 250 to
                // 10 gives 16 and a positive turn, from 10 to 200 gives 190 and a negative one.
                const int32_t turn = ((to - FixedRound(body.heading)) & 0xFF) < 128 ? 0x20000 : -0x20000;
                const int32_t p[3] = {turn, 0x20000, 1};
                body.AddTurn(p);
            }
            health -= 0x4000 + (salt_ & 0x3FFF);
            if (((m.frameCounter + static_cast<uint32_t>(salt_)) & 63) == 0) target_.Reset();
        } else if (((m.frameCounter + static_cast<uint32_t>(salt_)) & 15) == 0) {
            const int32_t p[3] = {(SyncRandom(0, 8 + salt_ % 5) - 4) << 15, 0x8000, SyncRandom(4, 20 + salt_ % 3)};
            body.AddTurn(p);
        }
        body.Step();
        if (body.x < IntToFixed(-kArena) || body.x > IntToFixed(kArena) || body.y < IntToFixed(-kArena) ||
            body.y > IntToFixed(kArena)) {
            // Half a turn in the 24-bit angle: 0x400000 becomes 0xC00000, and 0xC00000 wraps back
            // to 0x400000.
            body.heading = WrapAngle24(body.heading + 0x800000);
            body.changed = 1;
        }
        Place();
        part_->MarkMoved();
        feeler_->MarkMoved();
        if (--lifetime_ <= 0 || health <= 0) {
            // A mover whose lifetime alone ran out goes unreported. With a salt of 13 the values
            // passed are 32, 3 and 5.
            if (health <= 0) UpdateMissionState(1 << (salt_ & 7), 3, salt_ & 7);
            Remove();
        }
    }

    void OnRemove() override
    {
        // The part's user word points at this object, so it has to leave the plane before the
        // object goes, or another feeler could still find it.
        part_->RemoveFromPlane();
        feeler_->RemoveFromPlane();
        if (painter_) painter_->Remove();
        target_.Reset();
        ProbeObject::OnRemove();
    }

private:
    void Place()
    {
        // Moves the arena's -2000 to 2000 onto 0 to 4000. A body at 100 gets a part from 2100 to
        // 2108 and a feeler from 2080 to 2128, 20 pixels more on each side.
        const int32_t x = FixedRound(body.x) + kArena, y = FixedRound(body.y) + kArena;
        part_->box = ShapeRectData{x, y, 8, 8};
        feeler_->box = ShapeRectData{x - 20, y - 20, 48, 48};
    }

    int32_t salt_;
    int32_t lifetime_ = 0;
    int32_t moveHandle_ = -1;
    MoverBody* part_ = nullptr;
    MoverSensor* feeler_ = nullptr;
    MoverPainter* painter_ = nullptr;
    ObjectLink target_;
};

int32_t CountMovers(const FixtureWorld& fixture)
{
    int32_t n = 0;
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) n += dynamic_cast<Mover*>(o) != nullptr;
    return n;
}

void SpawnMovers(FixtureWorld& fixture, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t salt = static_cast<int32_t>(fixture.objects->NextId()) * 7 + i;
        new Mover(fixture.objects.get(), SyncRandom(-300, 300 + salt % 11) , SyncRandom(-300, 300 + salt % 17), salt);
    }
}

} // namespace

void TopUpSoakMovers(FixtureWorld& fixture, int32_t count)
{
    const int32_t have = CountMovers(fixture);
    if (have < count) SpawnMovers(fixture, count - have);
}

namespace {

// Carries the builder from the begin hook to the end hook, which must run in pairs: a second begin
// would store BuildTemplateMover here and lose the one to restore.
MapObjectBuilder g_previousMi24 = nullptr;

VOSObject* BuildTemplateMover(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    // Adding the next id gives movers built from the same record at different times different
    // salts.
    const int32_t salt = RecordWord(record, MR_OBJECT_ID) * 13 + static_cast<int32_t>(system->NextId());
    return new Mover(system, RecordWord(record, MR_X), RecordWord(record, MR_Y), salt);
}

} // namespace

SoakContributor TemplateContributor()
{
    return {"templates",
            [](FixtureWorld&) {
                g_previousMi24 = SetMapObjectBuilder(MAP_MI24, BuildTemplateMover);
                CurrentGameTables().objectsPars.resize(11);
                for (int32_t i = 0; i < 4; ++i) {
                    MapRecord r(MAP_MI24, 0x290);
                    r.Set(MR_PLAYER_SLOT, -1).Set(MR_X, -200 + 130 * i).Set(MR_Y, 150 - 90 * i);
                    // Templates 100 to 103 carry object ids 50 to 53, and the second and fourth
                    // get a respawn delay of 1.
                    r.Set(MR_TEMPLATE_ID, 100 + i).Set(MR_OBJECT_ID, 50 + i).Set(MR_RESPAWN_DELAY, i & 1);
                    r.bytes.resize(kMaxMapRecordSize);
                    BuildMapObjects(r.kind, 0x290, r.bytes.data(), nullptr, nullptr, -1);
                }
            },
            [](FixtureWorld& f) {
                if (CountMovers(f) >= kMaxMovers) return;
                // Within a step SyncRandom is a function of its range: the
                // template is chosen with a range prime to the first one.
                if (SyncRandom(0, 23) == 0) ActivateMapTemplates(100 + SyncRandom(0, 4) % 4, 0, 0x20);
                // Here 51 is the object id of the second record, one of the two with a respawn
                // delay.
                if (SyncRandom(0, 61) == 0) ActivateMapTemplates(kRespawnTemplateOffset + 51, 1, -1);
            },
            [](FixtureWorld&) { SetMapObjectBuilder(MAP_MI24, g_previousMi24); }};
}

SoakContributor MoverContributor()
{
    return {"movers", [](FixtureWorld& f) { SpawnMovers(f, 24); },
            [](FixtureWorld& f) {
                if (SyncRandom(0, 6) == 0 && CountMovers(f) < kMaxMovers) SpawnMovers(f, SyncRandom(1, 4));
            }};
}

} // namespace worldtest
