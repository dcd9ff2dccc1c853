/*
 * Shows one flash sprite per gun, placed from a table that is parsed and checked in the
 * constructor. GunOn and GunOff only change a gun's state and counter; Paint advances the counters
 * by the frames elapsed, turns state and counter into a picture frame, and places the sprite by
 * the unit's current matrix cell and heading. Pictures and sprites live from OnInsert to OnRemove.
 * OnRemove also drops the description, so a painter that has guns cannot be inserted a second
 * time.
 */
#include "world/painters/guns_painter.h"

#include "common/byte_io.h"
#include "engine/vos/geometry.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "world/core/mission_world.h"
#include "world/core/phys_body.h"
#include "world/core/satt_view.h"
#include "world/core/vobject_l.h"
#include "world/data/world_resource.h"
#include "world/painters/object_painters.h"
#include "world/painters/painter_support.h"

#include <cstring>

namespace {

enum GunState : int32_t { kGunIdle = 0, kGunStart = 1, kGunLoop = 2, kGunEnd = 3 };

// The entries a painter reads: the position index stays 0, so the last one
// read is ((cells x n) - 1) x m.
uint64_t EntriesRead(uint32_t cells, int32_t guns, int32_t positions)
{
    // Without this the subtraction below would wrap. For 81 cells, 4 guns and 3 positions the
    // result is 323 x 3 + 1 = 970, two short of the full table's 972.
    if (guns == 0) return 0;
    return (uint64_t{cells} * static_cast<uint64_t>(guns) - 1) * static_cast<uint64_t>(positions) + 1;
}

} // namespace

std::string ParseGunDescription(const uint8_t* data, size_t size, uint32_t cells, GunDescription* out)
{
    vorn::ByteReader reader(data, size);
    GunDescription d;
    d.guns = reader.u8();
    d.positions = reader.u8();
    if (!reader.ok()) return "no gun count";
    // Must come before the loop, which indexes the fixed array of records by gun.
    if (d.guns > kMaxGuns) return std::to_string(d.guns) + " guns";
    for (int32_t i = 0; i < d.guns; ++i) {
        const uint8_t* rest = data + reader.pos();
        // The search stops at the end of the data, so a name without its zero is reported instead
        // of being read past the end.
        const void* end = std::memchr(rest, 0, reader.remaining());
        if (!end) return "name of gun " + std::to_string(i) + " not ended";
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - rest);
        d.records[i].flashName.assign(reinterpret_cast<const char*>(rest), length);
        reader.skip(length + 1);
        d.records[i].startFrames = reader.u8();
        d.records[i].endFrames = reader.u8();
        if (!reader.ok()) return "record of gun " + std::to_string(i) + " cut short";
    }
    const uint64_t needed = EntriesRead(cells ? cells : 1, d.guns, d.positions);
    if (reader.remaining() / 2 < needed) return "position table too short";
    // Takes all the remaining bytes, even beyond those needed. The caller's description is written
    // only after this, so a failed parse leaves it untouched.
    d.table.assign(data + reader.pos(), data + size);
    *out = std::move(d);
    return {};
}

GunsPainter::GunsPainter(SattView* newView, PhysBody* newBody, const MatrixPainter_PD* newUnitPainter,
                         const char* name, int32_t newPriority)
    : Painter(nullptr), body(newBody), view(newView), unitPainter(newUnitPainter), priority(newPriority),
      descriptionName(name ? name : "")
{
    // Queued once the description is known to be whole.
    const std::vector<uint8_t> bytes = LoadWholeResource(descriptionName);
    description = std::make_unique<GunDescription>();
    const std::string fault = ParseGunDescription(bytes.data(), bytes.size(), UnitCells(), description.get());
    if (!fault.empty()) WorldDataFatal(__LINE__, "Broken gun description %s: %s!", descriptionName.c_str(), fault.c_str());
    guns = description->guns;
    positions = description->positions;
    if (newView) newView->AddPainter(this);
}

uint32_t GunsPainter::UnitCells() const
{
    if (!unitPainter || !unitPainter->matrix) return 1;
    const uint32_t n = unitPainter->matrix->n;
    // Matches PickMatrixCell, which returns cell 0 for sizes up to 2. A 9 x 9 matrix gives 81
    // cells.
    return n <= 2 ? 1 : n * n;
}

void GunsPainter::OnInsert()
{
    for (int32_t i = 0; i < guns; ++i) {
        const GunRecord& record = description->records[i];
        pictures[i] = new Runtime_P_Pattern();
        pictures[i]->Open(record.flashName.c_str());
        const uint32_t count = pictures[i]->GetFrameCount();
        // At least one frame must be left for the loop, or Paint would take a remainder by zero.
        // With 12 frames, 3 of them start and 2 end, the loop is frames 3 to 9 and the end is 10
        // and 11.
        if (count <= uint32_t{record.startFrames} + record.endFrames) {
            WorldDataFatal(__LINE__, "Broken gun description %s: flash %s has %u frames!", descriptionName.c_str(),
                           record.flashName.c_str(), count);
        }
        startFrames[i] = record.startFrames;
        endFrames[i] = record.endFrames;
        loopEnds[i] = static_cast<int32_t>(count) - record.endFrames;
        sprites[i] = MakePainterSprite(pictures[i], false);
        view->screenLayer->AddSprite(priority, sprites[i]);
        frameCounters[i] = 0;
        states[i] = kGunIdle;
        positionIndexes[i] = 0;
    }
    // Keeps the time before the insertion out of the first paint's advance.
    lastClock = FrameCounter();
}

void GunsPainter::GunOn(int32_t gun)
{
    if (gun < 0 || gun >= guns) return;
    if (states[gun] == kGunIdle) {
        states[gun] = kGunStart;
        frameCounters[gun] = 0;
    } else if (states[gun] == kGunEnd) {
        // A gun switched on again during its end frames skips into the start: with 5 start and 2
        // end frames it resumes at frame 2. A gun already starting or looping is left alone, so
        // repeated shots do not restart its flash.
        states[gun] = kGunStart;
        frameCounters[gun] = endFrames[gun];
    }
}

void GunsPainter::GunOff(int32_t gun)
{
    if (gun < 0 || gun >= guns) return;
    states[gun] = kGunEnd;
    frameCounters[gun] = 0;
}

void GunsPainter::Advance(int32_t steps)
{
    if (steps <= 0) return;
    accumulator = WrapAdd(accumulator, steps);
    for (int32_t i = 0; i < guns; ++i) frameCounters[i] = WrapAdd(frameCounters[i], accumulator / 5);
    accumulator %= 20;
}

void GunsPainter::Paint()
{
    const uint32_t now = FrameCounter();
    // The unsigned difference stays right when the frame clock wraps round.
    Advance(static_cast<int32_t>(now - lastClock));
    lastClock = now;
    const int32_t heading = WrapAngle256(WrapAdd(body->heading, kFixedHalf) >> 16);
    // This is the cell the unit painter stored when it last chose a frame, so the flash follows
    // the picture shown.
    const uint32_t cell = unitPainter ? unitPainter->cell : 0;
    for (int32_t i = 0; i < guns; ++i) {
        int32_t frame = 0;
        switch (states[i]) {
        case kGunIdle:
            SetSpriteVisible(sprites[i], false);
            continue;
        case kGunStart:
            frame = frameCounters[i];
            if (frameCounters[i] >= startFrames[i]) states[i] = kGunLoop;
            break;
        case kGunLoop:
            // The counter is not reset on entering the loop. With 3 start frames and a loop of 7,
            // a counter of 11 becomes 4 and shows frame 7.
            frameCounters[i] %= loopEnds[i] - startFrames[i];
            frame = startFrames[i] + frameCounters[i];
            break;
        default:
            if (frameCounters[i] < endFrames[i]) {
                frame = loopEnds[i] + frameCounters[i];
            } else {
                // The last end frame is shown once more here, and the next paint hides the sprite.
                // With no end frames this is the last frame of the loop.
                frame = loopEnds[i] + endFrames[i] - 1;
                states[i] = kGunIdle;
            }
            break;
        }
        SetSpriteVisible(sprites[i], true);
        Runtime_P_Pattern* picture = pictures[i];
        picture->SetAngle(static_cast<uint32_t>(WrapAngle256(view->viewAngle - heading)));
        picture->SetFrame(frame);

        const uint64_t entry = (uint64_t{cell} * static_cast<uint64_t>(guns) + static_cast<uint64_t>(i)) *
                                   static_cast<uint64_t>(positions) +
                               static_cast<uint64_t>(positionIndexes[i]);
        // The constructor checked the table against the matrix size of that time; this guards the
        // read below against a cell outside it.
        if (entry >= description->Entries()) {
            WorldDataFatal(__LINE__, "Broken gun description %s: no position for cell %u!", descriptionName.c_str(),
                           cell);
        }
        const int32_t side = static_cast<int8_t>(description->table[entry * 2]);
        int32_t baseWidth = 0;
        int32_t baseHeight = 0;
        picture->GetBaseSize(&baseWidth, &baseHeight);
        // Half the picture's height is added, so a longer flash sits further forward: an offset of
        // 10 with a height of 24 gives 22.
        const int32_t forward = static_cast<int8_t>(description->table[entry * 2 + 1]) + baseHeight / 2;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        RotateByAngle(forward, side, heading, &offsetX, &offsetY);
        int32_t sx = 0;
        int32_t sy = 0;
        WorldToScreenPixel(view, WrapAdd(body->x, offsetX), WrapAdd(body->y, offsetY), &sx, &sy);
        sprites[i]->MoveTo(sx, sy, 0);
    }
}

intptr_t GunsPainter::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    for (int32_t i = 0; i < guns; ++i) {
        if (pictures[i]) pictures[i]->Refresh();
    }
    return 1;
}

void GunsPainter::OnRemove()
{
    for (int32_t i = 0; i < guns; ++i) {
        // The sprite was made from the picture, so it goes before the picture is closed and
        // deleted.
        DropSprite(sprites[i]);
        if (pictures[i]) {
            pictures[i]->Close();
            delete pictures[i];
            pictures[i] = nullptr;
        }
    }
    description.reset();
}
