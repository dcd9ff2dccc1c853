/*
 * Makes sure that the disc a mission needs is in the drive and keeps the handles of that mission's
 * two map archives. OpenMissionArchives first goes through PromptForMissionDisc, which returns at
 * once if the disc is in and otherwise hands over to RunPrompt; after that the archives are looked
 * for. RunPrompt shares one atomic counter with the timer thread to pace its key loop.
 * CloseMissionArchives has to run before the next open, because opening overwrites the stored
 * handles.
 */
#include "frontend/disc_prompt.h"

#include <cstring>
#include <string>

#include "engine/mem_res/resource_archive.h"
#include "engine/sound/cd_audio.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "game/data_location.h"
#include "game/disc_label.h"
#include "game/game_archives.h"
#include "game/game_io.h"
#include "game/text_table.h"

std::atomic<int32_t> PromptClockCounter{0};

namespace {

constexpr int32_t kPromptInterval = 100;
constexpr int32_t kPicturePriority = 0x1000;
constexpr int32_t kTextPriority = 0x2000;
constexpr int32_t kCentreX = 320;
constexpr int32_t kCentreY = 240;
constexpr int32_t kKeyEsc = 0x01;
constexpr int32_t kKeyEnter = 0x1C;
constexpr int32_t kKeySpace = 0x39;
constexpr const char* kLocalMapsDir = ".\\maps\\";

MissionArchiveHandles g_mapArchives;

// A CD-ROM drive that holds no disc.
bool DriveEmpty(int drive)
{
    const char letter = static_cast<char>('a' + drive);
    return drive >= 0 && drive < 26 && IsCdRomDrive(letter) && !CdAudioMediaPresent(drive);
}

// The needed disc is in the drive; a disc without a label is another disc.
bool NeededDiscIn(int drive, int need)
{
    if (DriveEmpty(drive)) return false;
    return DiscLabelPresent() && ReadDiscNumber() == need;
}

// One update of the sprite system, however deeply its owner holds it locked.
void Draw(VSS_System* sprites)
{
    // LockCount runs below zero while the system is locked: at -2 the depth is 2, so two unlocks
    // let the update through and two locks restore the owner's state.
    const int32_t depth = -sprites->LockCount();
    if (depth <= 0) {
        sprites->Lock();
        sprites->Unlock();
        return;
    }
    for (int32_t i = 0; i < depth; ++i) sprites->Unlock();
    for (int32_t i = 0; i < depth; ++i) sprites->Lock();
}

CSprite* CentredSprite(VSS_System* sprites, VSS_Pattern* pattern, int32_t priority)
{
    auto* sprite = new CSprite(pattern, 0, 4);
    sprite->SetAlignment(1, 1);
    sprite->MoveTo(kCentreX, kCentreY, 0);
    sprites->AddSprite(priority, sprite);
    return sprite;
}

// The prompt itself: 1 when the needed disc went in, 0 on Esc.
int RunPrompt(VSS_System* sprites, int drive, int need)
{
    Font font;
    font.Load("Font_CDIn");
    PromptClockCounter.store(0);
    const int slot = AddTimerSlot(PromptClockTick, kPromptInterval);

    auto* picture = new SprPatternNT();
    picture->Load("CD_InsertPicture");
    auto* text = new TextPattern();
    text->Init(&font);
    // Disc numbers count from 0 in the flag word, so a need of 1 is shown as 2.
    text->SetText(FormatTextString(kTextInsertDisc, {need + 1}).c_str());
    CSprite* pictureSprite = CentredSprite(sprites, picture, kPicturePriority);
    CSprite* textSprite = CentredSprite(sprites, text, kTextPriority);
    Draw(sprites);

    // The font, the picture and the first drawing come before this, since nothing can be read from
    // these archives until they are reopened below.
    CloseGameArchivesForDiscChange();

    int result = 0;
    for (;;) {
        // At most one key per clock unit; without a timer slot, every key.
        if (slot >= 0) {
            while (PromptClockCounter.load() <= 0) IdleWait();
            PromptClockCounter.store(0);
        }
        // Drops strokes made during the wait, so a held key cannot queue up repeated disc checks.
        FlushInput();
        const int32_t key = WaitKeyStroke();
        if (key & kKeyReleaseBit) continue;
        if (key == kKeyEsc) {
            result = 0;
            break;
        }
        // With the wrong disc or none, the stroke is ignored and the prompt keeps waiting.
        if ((key == kKeySpace || key == kKeyEnter) && NeededDiscIn(drive, need)) {
            result = 1;
            break;
        }
    }

    if (slot >= 0) FreeTimerSlot(slot);
    FlushInput();
    // The sprites draw from the patterns, so they leave the layer before the patterns are deleted.
    sprites->RemoveSprite(pictureSprite, 1);
    sprites->RemoveSprite(textSprite, 1);
    delete picture;
    delete text;
    font.Release();
    Draw(sprites);

    ReopenGameArchivesAfterDiscChange();
    return result;
}

// A name that stays inside the maps directory.
bool PlainFileName(const char* name)
{
    if (!name || !*name) return false;
    if (std::strpbrk(name, "\\/:")) return false;
    return std::strstr(name, "..") == nullptr;
}

int32_t OpenMapArchive(const char* archive, const char* suffix)
{
    if (!PlainFileName(archive)) return -1;
    const std::string file = std::string(archive) + suffix + ".rta";
    std::string path = kLocalMapsDir + file;
    if (!game_io::Exists(path)) {
        const std::string& cdMaps = DataLocation().cdMapsDir;
        if (cdMaps.empty()) return -1;
        // Joined without a separator, so the configured directory has to end in one.
        path = cdMaps + file;
        if (!game_io::Exists(path)) return -1;
    }
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (!fs) return -1;
    return OpenArchive(*fs, path.c_str());
}

} // namespace

MissionArchiveHandles& MissionArchives() { return g_mapArchives; }

void PromptClockTick(int32_t count) { PromptClockCounter.fetch_add(count); }

int PromptForMissionDisc(MissionId mission, VSS_System* sprites)
{
    if (mission == kDefaultMission) return 1;
    // Bits 4 to 7 hold the disc number: a flag word of 0x25 gives 2.
    const int need = static_cast<int>((GetMissionFlags(mission) >> 4) & 0xF);
    const std::string& label = DataLocation().labelPath;
    // The drive letter becomes an index: 'D' | 0x20 is 'd', giving 3. An empty label path gives
    // -1, for which DriveEmpty is false, so the disc label alone decides.
    const int drive = label.empty() ? -1 : (label[0] | 0x20) - 'a';
    if (NeededDiscIn(drive, need)) return 1;
    if (!sprites) return 0;
    return RunPrompt(sprites, drive, need);
}

int OpenMissionArchives(MissionId mission, VSS_System* sprites)
{
    if (sprites && !PromptForMissionDisc(mission, sprites)) return 0;
    const char* archive = GetMissionArchiveName(mission);
    g_mapArchives.map = OpenMapArchive(archive, "");
    g_mapArchives.second = OpenMapArchive(archive, "_i");
    return 1;
}

void CloseMissionArchives()
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    for (int32_t* handle : {&g_mapArchives.map, &g_mapArchives.second}) {
        // The handle is reset even with no file system, so a second call closes nothing.
        if (*handle != -1 && fs) CloseArchive(*fs, *handle);
        *handle = -1;
    }
}
