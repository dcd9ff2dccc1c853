/*
 * Reads the hub's door table, builds the sprites of each door and animates them as the saved
 * cursor enters and leaves their hot rectangles. UpdateHubDoorHover turns a crossing into one
 * OpenHubDoor or CloseHubDoor, which swap the pattern, play the sound and leave a requested state;
 * repeated calls of StepHubDoor then move the frames until the door rests open or closed. Loading,
 * hovering and freeing share one table in the engine context. LoadHubDoors needs a hub that is
 * already loaded, and FreeHubDoors must run while that hub object still exists.
 */
#include "frontend/hub/hub_doors.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/vss/font.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "game/text_table.h"
#include "world/data/random_numbers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kModule = "hub_doors.cpp";
// Door i gets 0x10 + i, at most 0x1F with 16 doors, which stays below the label box; the label's
// text is one above its box.
constexpr int32_t kDoorPriority = 0x10;
constexpr int32_t kLabelBoxPriority = 0xF00;
constexpr int32_t kLabelPriority = 0xF01;
constexpr int32_t kSoundVolume = 0x4000;
constexpr uint8_t kBoxLevel = 0xC0;
constexpr uint8_t kBoxFill = 0xF0;
constexpr uint8_t kBoxFrame = 0xFF;

[[noreturn]] void Broken(const std::string& name)
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken hub data %s!", name.c_str());
    FatalError(text, kModule, __LINE__);
}

std::string DoorName(int32_t variant, int32_t index, const char* suffix)
{
    char name[64];
    std::snprintf(name, sizeof name, "EOM%i_Door%i.%s", static_cast<int>(variant), static_cast<int>(index), suffix);
    return name;
}

// A door remembers one sound. The old one is stopped first, so leaving quickly cuts the opening
// sound short; without a sound system the handle becomes -1.
void PlayDoorSound(HubDoor* door, const char* name)
{
    SoundSystem* sound = FrontendSound();
    if (door->sound != -1 && sound) sound->StopSound(door->sound);
    door->sound = sound ? sound->PlaySample(name, nullptr, kSoundVolume) : -1;
}

void ShowFrame(SprPatternBase* pattern, int32_t frame) { pattern->SetFrame(frame, 1); }

// The frame runs one past the last index to mark the end and is then set back. With 5 frames, no
// closing animation and a start at 0, OpenHubDoor makes it 1, the steps give 2, 3, 4 and 5, and
// the door rests open at 4.
void StepOpening(HubDoor* d)
{
    ++d->frame;
    ShowFrame(d->open, d->frame);
    if (d->frame == d->openFrames) {
        if (d->hasLoops && d->loopCount > 0)
            d->doorSprite->SetPattern(d->loops[FreeRandom(0, d->loopCount - 1)], 0);
        --d->frame;
        d->state = kDoorOpen;
    }
}

// A closing animation counts up through its own frames; without one the opening frames run
// backwards. From rest at 4, CloseHubDoor gives 3, the steps show 2, 1 and 0, and the next one
// reaches -1, which becomes 0 and closed.
void StepClosing(HubDoor* d)
{
    if (d->hasClose) {
        ++d->frame;
        ShowFrame(d->close, d->frame);
        if (d->frame == d->closeFrames) {
            d->state = kDoorClosed;
            --d->frame;
        }
        return;
    }
    --d->frame;
    if (d->frame < 0) {
        // Frame -1 would be "the next frame": the door would stay ajar.
        d->frame = 0;
        d->state = kDoorClosed;
    }
    ShowFrame(d->open, d->frame);
}

} // namespace

bool HubDoorRecord::Contains(int32_t px, int32_t py) const
{
    if (hotWidth == 0 || hotHeight == 0) return false;
    // Widened to 64 bits so that hotX + hotWidth cannot overflow. With hotX 100 and hotWidth 50,
    // px from 100 to 149 is inside.
    const int64_t x0 = hotX, y0 = hotY;
    return x0 <= px && px < x0 + hotWidth && y0 <= py && py < y0 + hotHeight;
}

HubDoorTable& HubDoors() { return CurrentEngine().Get<HubDoorTable>(); }

std::vector<HubDoorRecord> ParseHubDoorTable(const uint8_t* data, size_t size, const char* name)
{
    vorn::ByteReader r(data, size);
    const uint32_t count = r.u32();
    // Checked before the vector is sized; the limit also keeps LoadHubDoors within the table's 16
    // slots.
    if (!r.ok() || count > kHubMaxDoors) Broken(name);
    std::vector<HubDoorRecord> records(count);
    for (HubDoorRecord& d : records) {
        d.choice = r.i32();
        d.flags = r.u32();
        d.x = r.i32();
        d.y = r.i32();
        d.hotX = r.i32();
        d.hotY = r.i32();
        d.hotWidth = r.i32();
        d.hotHeight = r.i32();
        if (!r.ok()) Broken(name);
        const uint8_t* label = data + r.pos();
        const size_t left = r.remaining();
        const void* end = std::memchr(label, 0, left);
        if (!end) Broken(name);
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - label);
        // The label array starts zeroed, so copying at most 63 bytes leaves it terminated. The
        // skip uses the full length: a label of 70 characters stores 63, yet 71 bytes are passed
        // and the next record is read from its true start.
        std::memcpy(d.label, label, std::min<size_t>(n, kHubDoorLabelBytes - 1));
        r.skip(n + 1);
    }
    return records;
}

void CreateHubDoor(HubDoor* d, int32_t index, const HubDoorRecord& record, EOM_Data* hub)
{
    d->hub = hub;
    // Flags of 0x3201 give opening sound 2, closing sound 3 and a closing animation.
    std::snprintf(d->openSound, sizeof d->openSound, "SFX.EOM_Door%u", (record.flags >> 8) & 0xF);
    std::snprintf(d->closeSound, sizeof d->closeSound, "SFX.EOM_Door%u", (record.flags >> 12) & 0xF);
    d->hasClose = (record.flags & kHubDoorHasClose) != 0;
    d->hasLoops = (record.flags & kHubDoorHasLoops) != 0;

    d->open = new SprPatternPNT();
    d->open->Load(DoorName(hub->variant, index, "O").c_str());
    d->openFrames = d->open->FrameCount();
    d->doorSprite = new Sprite(d->open, -1, 4);
    d->doorSprite->SetPosition(record.x, record.y, 0);
    hub->sprites->AddSprite(kDoorPriority + index, d->doorSprite);
    d->closeFrames = d->openFrames;
    if (d->hasClose) {
        d->close = new SprPatternPNT();
        d->close->Load(DoorName(hub->variant, index, "C").c_str());
        d->closeFrames = d->close->FrameCount();
    }
    if (d->hasLoops) {
        const ResourceFileSystem* fs = GetResourceFileSystem();
        for (int32_t n = 0; n < kHubMaxDoorLoops; ++n) {
            const std::string name = DoorName(hub->variant, index, ("L" + std::to_string(n)).c_str());
            // Loop 0 is loaded without this check; later ones end at the first gap, so L0, L1 and
            // L3 give a loopCount of 2.
            if (n > 0 && !(fs && ResourceExists(*fs, name.c_str()))) break;
            d->loops[n] = new SprPatternD();
            d->loops[n]->Load(name.c_str());
            d->loopCount = n + 1;
        }
    }

    Font* font = hub->GetFont(kHubLabelFont);
    if (!font) {
        char name[32];
        std::snprintf(name, sizeof name, "EOM%i_Fonts", static_cast<int>(hub->variant));
        Broken(name);
    }
    d->labelPattern = new TextPattern();
    d->labelPattern->Init(font);
    d->labelPattern->SetText(record.label);
    const int32_t w = d->labelPattern->width;
    const int32_t h = d->labelPattern->height;
    const int32_t hotY = 480 - (h / 2 + 6);

    // The box is 8 wider and 6 higher than the text. A text of 100 x 20 gives a box of 108 x 26,
    // which is 2808 bytes stored row by row, and a hotY of 464 for both.
    const int32_t bw = w + 8, bh = h + 6;
    d->boxPixels.assign(static_cast<size_t>(bw) * bh, kBoxFill);
    for (int32_t x = 0; x < bw; ++x) {
        d->boxPixels[static_cast<size_t>(x)] = kBoxFrame;
        d->boxPixels[static_cast<size_t>(bh - 1) * bw + x] = kBoxFrame;
    }
    for (int32_t y = 0; y < bh; ++y) {
        d->boxPixels[static_cast<size_t>(y) * bw] = kBoxFrame;
        d->boxPixels[static_cast<size_t>(y) * bw + bw - 1] = kBoxFrame;
    }
    d->boxPattern = new MapPatternA(bw, bh, nullptr);
    // The pattern points into boxPixels, so the vector must not be resized while the pattern
    // lives; DeleteHubDoor deletes the pattern before clearing the vector.
    d->boxPattern->pixels = d->boxPixels.data();
    d->boxPattern->level = kBoxLevel;

    // Hidden twice over: the hub's first show leaves the label hidden until
    // the door opens.
    d->labelSprite = new CSprite(d->labelPattern, -2, 4);
    d->labelSprite->SetAlignment(1, 1);
    d->labelSprite->MoveTo(320, hotY, 0);
    d->boxSprite = new CSprite(d->boxPattern, -2, 4);
    d->boxSprite->SetAlignment(1, 1);
    d->boxSprite->MoveTo(320, hotY, 0);
    hub->sprites->AddSprite(kLabelBoxPriority, d->boxSprite);
    hub->sprites->AddSprite(kLabelPriority, d->labelSprite);
    d->state = kDoorClosed;
    d->frame = 0;
    d->sound = -1;
}

void DeleteHubDoor(HubDoor* d)
{
    VSS_System* sprites = d->hub ? d->hub->sprites : nullptr;
    // The sprites go first because they use the patterns deleted below.
    for (Sprite* s : {static_cast<Sprite*>(d->labelSprite), static_cast<Sprite*>(d->boxSprite), d->doorSprite}) {
        if (!s) continue;
        if (sprites) sprites->RemoveSprite(s, 1);
        else delete s;
    }
    d->labelSprite = d->boxSprite = nullptr;
    d->doorSprite = nullptr;
    delete d->boxPattern;
    d->boxPattern = nullptr;
    d->boxPixels.clear();
    delete d->labelPattern;
    d->labelPattern = nullptr;
    delete d->open;
    d->open = nullptr;
    delete d->close;
    d->close = nullptr;
    for (SprPatternD*& l : d->loops) {
        delete l;
        l = nullptr;
    }
    d->loopCount = 0;
    if (d->sound != -1)
        if (SoundSystem* sound = FrontendSound()) sound->StopSound(d->sound);
    d->sound = -1;
}

void StepHubDoor(HubDoor* d)
{
    d->divider ^= 1;
    if (d->divider) return; // the second of every two calls acts
    switch (d->state) {
    case kDoorOpen:
        // All loaded loops are advanced, not just the one on show; -1 asks for the next frame.
        if (d->hasLoops)
            for (int32_t i = 0; i < d->loopCount; ++i) d->loops[i]->SetFrame(-1, 1);
        break;
    case kDoorOpening: StepOpening(d); break;
    case kDoorClosing: StepClosing(d); break;
    case kDoorOpenRequested:
        d->state = kDoorOpening;
        StepOpening(d);
        break;
    case kDoorCloseRequested:
        d->state = kDoorClosing;
        StepClosing(d);
        break;
    default: break;
    }
}

void OpenHubDoor(HubDoor* d)
{
    PlayDoorSound(d, d->openSound);
    d->doorSprite->SetPattern(d->open, 0);
    if (d->hasClose) d->frame = 1;
    // At the last frame nothing is added: with 5 frames, 4 would become 5 here and 6 in
    // StepOpening, whose test for 5 would then never match.
    if (d->frame != d->openFrames - 1) ++d->frame;
    // Shown only when hidden, so repeated opens do not pile up show levels that one close could
    // not undo.
    if (d->labelSprite->IsHidden()) {
        d->labelSprite->Show();
        d->boxSprite->Show();
    }
    d->state = kDoorOpenRequested;
}

void CloseHubDoor(HubDoor* d)
{
    PlayDoorSound(d, d->closeSound);
    if (!d->labelSprite->IsHidden()) {
        d->labelSprite->Hide();
        d->boxSprite->Hide();
    }
    if (d->hasClose) {
        d->frame = 1;
        d->doorSprite->SetPattern(d->close, 0);
    } else {
        // The sprite may be showing a loop, so the opening pattern has to come back before it runs
        // backwards.
        d->doorSprite->SetPattern(d->open, 0);
        if (d->frame != 0) --d->frame;
    }
    d->state = kDoorCloseRequested;
}

// Show levels add up: on a new door the label goes from -2 to -1 and stays hidden, while the door
// sprite goes from -1 to 0 and appears. OpenHubDoor later brings the label to 0.
void ShowHubDoor(HubDoor* d)
{
    d->labelSprite->Show();
    d->boxSprite->Show();
    d->doorSprite->Show();
}

void HideHubDoor(HubDoor* d)
{
    d->labelSprite->Hide();
    d->boxSprite->Hide();
    d->doorSprite->Hide();
}

void LoadHubDoors(EOM_Data* hub)
{
    HubDoorTable& t = HubDoors();
    char name[64];
    std::snprintf(name, sizeof name, "EOM%i_DoorsData.%s", static_cast<int>(hub->variant),
                  TextString(kTextLanguageSuffix));
    FileResource f;
    f.Open(name, FileResource::kMemoryMode);
    const std::vector<HubDoorRecord> records = ParseHubDoorTable(f.data, f.size, name);
    f.Close();
    t.count = 0;
    std::memset(t.hovered, 0, sizeof t.hovered);
    for (size_t i = 0; i < records.size(); ++i) {
        t.records[i] = records[i];
        t.doors[i] = new HubDoor();
        CreateHubDoor(t.doors[i], static_cast<int32_t>(i), t.records[i], hub);
        // Raised only once the door is complete, so the loops over the table do not meet an empty
        // slot.
        t.count = static_cast<int32_t>(i + 1);
    }
}

void FreeHubDoors()
{
    HubDoorTable& t = HubDoors();
    for (int32_t i = 0; i < t.count; ++i) {
        DeleteHubDoor(t.doors[i]);
        delete t.doors[i];
        t.doors[i] = nullptr;
    }
    t.count = 0;
    std::memset(t.hovered, 0, sizeof t.hovered);
}

void UpdateHubDoorHover()
{
    HubDoorTable& t = HubDoors();
    const FrontendContext& fe = CurrentFrontend();
    // The hovered flag makes this react to crossings alone; otherwise a resting cursor would
    // restart the sound and the opening on each call. Where hot rectangles overlap, several doors
    // can be open, and GetHoveredHubDoor gives the lowest index.
    for (int32_t i = 0; i < t.count; ++i) {
        const bool inside = t.records[i].Contains(fe.savedHubCursorX, fe.savedHubCursorY);
        if (inside && !t.hovered[i]) {
            OpenHubDoor(t.doors[i]);
            t.hovered[i] = 1;
        } else if (!inside && t.hovered[i]) {
            CloseHubDoor(t.doors[i]);
            t.hovered[i] = 0;
        }
    }
}

int32_t GetHoveredHubDoor()
{
    const HubDoorTable& t = HubDoors();
    for (int32_t i = 0; i < t.count; ++i)
        if (t.hovered[i]) return i;
    return -1;
}
