/*
 * Loads and releases the screen, sprite system and resources of one hub variant and provides the
 * hub's clock. The constructor sets up input, Load builds the rest from resources named after the
 * variant, and Unload takes it apart; the destructor calls Unload when that is still due. The
 * sprite system is locked from Load to Unload, and Draw opens that lock briefly for a screen
 * update. A malformed name list or a short palette ends in FatalError. HubTick shares nothing with
 * the rest but an atomic counter in the frontend context.
 */
#include "frontend/hub/hub_data.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vesa_screen.h"
#include "engine/vss/vss_system.h"
#include "frontend/cockpit/online_helper.h"
#include "frontend/frontend_context.h"
#include "game/text_table.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPalettePriority = 0;
// The pointer has the highest priority value in the hub, above the tool tips, and the picture has
// the lowest.
constexpr int32_t kCursorPriority = 0x80000;
constexpr int32_t kToolTipPriority = 0x9000;

std::string Format(const char* format, int32_t variant)
{
    char name[64];
    std::snprintf(name, sizeof name, format, variant);
    return name;
}

// A localised name: as written when an open archive holds it, else with the
// language suffix.
std::string Localised(const std::string& name)
{
    const ResourceFileSystem* fs = GetResourceFileSystem();
    if (fs && ResourceExists(*fs, name.c_str())) return name;
    return name + "." + TextString(kTextLanguageSuffix);
}

[[noreturn]] void Broken(const std::string& name)
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken hub data %s!", name.c_str());
    FatalError(text, "hub_data.cpp", __LINE__);
}

// The zero-terminated names of a list resource, up to the empty one.
std::vector<std::string> ReadNameList(const std::string& resource, size_t most)
{
    FileResource f;
    f.Open(resource.c_str(), FileResource::kMemoryMode);
    // The names are copied into strings here, so they outlive the resource closed next.
    std::vector<std::string> names = ParseHubNameList(f.data, f.size, most, resource.c_str());
    f.Close();
    return names;
}

} // namespace

std::vector<std::string> ParseHubNameList(const uint8_t* data, size_t size, size_t most, const char* name)
{
    std::vector<std::string> names;
    size_t at = 0;
    // Traced on the bytes "A", 0, "B", 0, 0 with size 5: A is found at 0, B at 2, and the empty
    // name at 4 ends the list with two names. The empty name is tested before the limit, so a list
    // of exactly `most` names passes.
    for (;;) {
        if (at >= size) Broken(name);
        const char* p = reinterpret_cast<const char*>(data) + at;
        const size_t n = strnlen(p, size - at);
        // strnlen stops at the end of the data, so a length equal to what is left means no
        // terminator was found.
        if (n == size - at) Broken(name);
        if (n == 0) return names;
        if (names.size() == most) Broken(name);
        names.emplace_back(p, n);
        at += n + 1;
    }
}

void HubTick(int32_t) { CurrentFrontend().hubTickCounter.fetch_add(1); }

EOM_Data::EOM_Data()
{
    AddSingleKeyChord(0, 0x01, 1, 0);
    AddSingleKeyChord(5, 0x39, 1, 0);
    AddSingleKeyChord(6, 0x1C, 1, 0);
    AddSingleKeyChord(7, kMouseKeyMove, 1, 0);
    AddSingleKeyChord(8, kMouseKeyLeftButton, 1, 0);
    AddSingleKeyChord(9, kMouseKeyRightButton, 1, 0);
    const uint8_t keys[3] = {0x1D, 0x38, 0x52};
    const uint8_t wanted[3] = {1, 1, 1};
    AddKeyChord(0x7FFF, keys, wanted, 3, 0);
    SetMouseLimits(0, 0, 639, 479);
    SetMouseCursor(320, 240);
    FrontendContext& fe = CurrentFrontend();
    // UpdateHubDoorHover reads this saved position, not the mouse, so both start at the same
    // point.
    fe.savedHubCursorX = 320;
    fe.savedHubCursorY = 240;
}

EOM_Data::~EOM_Data()
{
    if (loaded_) Unload();
    ClearKeyChords();
}

Font* EOM_Data::GetFont(int32_t index) const
{
    if (index < 0 || index >= fontCount) return nullptr;
    return fonts[index];
}

void EOM_Data::Draw()
{
    if (!sprites) return;
    sprites->Unlock();
    sprites->Lock();
}

// Does not look at loaded_: a second Load would overwrite the pointers and append to the font and
// effect arrays, so Unload has to come between two variants.
void EOM_Data::Load(int32_t newVariant)
{
    SetMouseCursor(320, 240);
    timerSlot = AddTimerSlot(HubTick, 4);
    tickCounter = &CurrentFrontend().hubTickCounter;

    sprites = new VSS_System({-1, -1, 3, 3}, 16, 0x10000, 100);
    sprites->Lock();
    PaletteSystem* pal = GetGamePalette();
    screen = new VESAScreen(pal);
    screen->SetVesaMode(0x101, 1);
    sprites->SetScreen(screen);
    if (pal) pal->Black();

    {
        FileResource f;
        f.Open(Format("EOM%i_Palette", newVariant).c_str(), FileResource::kMemoryMode);
        if (f.size < 768) Broken(Format("EOM%i_Palette", newVariant));
        // A copy of its own, because the resource is closed below while the palette system is
        // given these 768 bytes, 3 for each of 256 colours.
        palette = AllocPoolBytes(768);
        std::memcpy(palette.get(), f.data, 768);
        f.Close();
        if (pal) pal->SetSource(palette.get(), 256);
    }

    std::snprintf(alphaName, sizeof alphaName, "EOM%i_Alpha", static_cast<int>(newVariant));
    alpha = new SFileResource();
    alpha->Attach(alphaName);
    LoadColorTables(alphaName);

    picture = new SprPatternNT();
    picture->Load(Localised(Format("EOM%i_Picture", newVariant)).c_str());
    pictureSprite = new Sprite(picture, 0, 4);
    sprites->AddSprite(kPalettePriority, pictureSprite);

    cursor = new SprPattern_();
    cursor->Load(Format("EOM%i_Cursor", newVariant).c_str());
    // Starts at show level -1, so one Show is needed before the pointer appears; the picture
    // starts at 0.
    cursorSprite = new Sprite(cursor, -1, 4);
    sprites->AddSprite(kCursorPriority, cursorSprite);

    // The limit passed here is the size of the fonts array, so the index stays inside it; the
    // effects below work alike.
    for (const std::string& name : ReadNameList(Localised(Format("EOM%i_Fonts", newVariant)), kHubMaxFonts)) {
        fonts[fontCount] = new Font();
        fonts[fontCount]->Load(name.c_str());
        ++fontCount;
    }
    for (const std::string& name : ReadNameList(Localised(Format("EOM%i_FXSounds", newVariant)), kHubMaxEffects)) {
        void* record = nullptr;
        effects[effectCount++] = GetSharedData(static_cast<int32_t>(SharedTypeId::LockedFile), name.c_str(), &record);
    }
    toolTips = new OnlineHelper("IH_Tips", (std::string("IH_Tips_TXT.") + TextString(kTextLanguageSuffix)).c_str());
    toolTips->SetPosition(sprites, kToolTipPriority);
    variant = newVariant;
    loaded_ = true;
}

void EOM_Data::Unload()
{
    if (!loaded_) return;
    loaded_ = false;
    if (timerSlot != -1) FreeTimerSlot(timerSlot);
    timerSlot = -1;
    palette.reset();
    // The sprite system lets go of the screen before the screen is deleted.
    sprites->SetScreen(nullptr);
    delete screen;
    screen = nullptr;
    // The sprite leaves the system before the pattern it draws is deleted; the pointer below
    // follows the same order.
    sprites->RemoveSprite(pictureSprite, 1);
    pictureSprite = nullptr;
    delete picture;
    picture = nullptr;
    sprites->RemoveSprite(cursorSprite, 1);
    cursorSprite = nullptr;
    delete cursor;
    cursor = nullptr;
    Draw();
    for (int32_t i = 0; i < fontCount; ++i) {
        delete fonts[i];
        fonts[i] = nullptr;
    }
    fontCount = 0;
    // Playback ends before the effects' shared data is released.
    if (SoundSystem* sound = FrontendSound()) sound->StopAllSounds();
    for (int32_t i = 0; i < effectCount; ++i) ReleaseSharedData(static_cast<int32_t>(SharedTypeId::LockedFile), effects[i]);
    effectCount = 0;
    // The tool-tip window takes its sprites out of the hub's sprite system:
    // it goes before that system does.
    delete toolTips;
    toolTips = nullptr;
    sprites->Unlock();
    delete sprites;
    sprites = nullptr;
    delete alpha;
    alpha = nullptr;
}
