/*
 * Scrolls the entries of a text resource up the screen as sprites, starting over until input ends
 * the show. RunCreditsRoll prepares the palette, a black background and the music, then calls Step
 * for the ticks it notices. Step reads a further entry when the lower edge reaches the end of the
 * layout, drops items that have passed the top and moves the rest. Sprites are changed between
 * Lock and Unlock, and the brief Unlock after each step lets the system at them, so the caller is
 * expected to hold the lock.
 */
#include "frontend/shows/credits_roll.h"

#include "engine/mem_res/file_resource.h"
#include "engine/sound/sound_system.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/shows/show_support.h"
#include "game/text_table.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kModule = "vn_slides";
constexpr int32_t kItemPriority = 32;
constexpr int32_t kBackgroundPriority = 1;
constexpr int32_t kCreditsMusic = 7; // the five mission pieces + 2

} // namespace

// ---- Items ---------------------------------------------------------------------

CreditsItem::CreditsItem(VSS_System* system, VSS_Pattern* pattern, int32_t at)
    : position(at), system_(system), pattern_(pattern)
{
    sprite = new CSprite(pattern, -1, 4);
    sprite->SetAlignment(1, 0);
    // y 1000 is below the 480-line screen, so the item stays out of sight until Step first moves
    // it.
    sprite->MoveTo(320, 1000, 0);
    sprite->Show();
    if (system_) system_->AddSprite(kItemPriority, sprite);
}

CreditsItem::~CreditsItem()
{
    // With a system, the pattern is handed over to be freed after an update instead of being
    // deleted at once. Without one, the sprite goes before the pattern it was built on.
    if (system_) {
        system_->RemoveSprite(sprite, 1);
        system_->FreePatternAfterUpdate(pattern_);
    } else {
        delete sprite;
        delete pattern_;
    }
}

void CreditsItem::MoveTo(int32_t top) { sprite->MoveTo(320, position - top, 0); }

namespace {

VSS_Pattern* TextPatternOf(Font* font, const std::string& text)
{
    auto* p = new TextPattern();
    p->Init(font);
    p->SetText(text.c_str());
    return p;
}

VSS_Pattern* PictureOf(const std::string& name)
{
    auto p = std::make_unique<SprPattern_>();
    p->Load(name.c_str());
    return p.release();
}

} // namespace

CreditsTextItem::CreditsTextItem(VSS_System* system, Font* font, const std::string& text, int32_t at)
    : CreditsItem(system, TextPatternOf(font, text), at)
{
    // The 3 added here, and the 4 for pictures, are the gap to the next entry, since Step advances
    // the layout by height alone.
    height = font->TextHeight(text.c_str()) + 3;
}

CreditsCelItem::CreditsCelItem(VSS_System* system, const std::string& spriteName, int32_t at)
    : CreditsItem(system, PictureOf(spriteName), at)
{
    int32_t w = 0, h = 0;
    pattern_->GetSize(&w, &h);
    height = h + 4;
}

// ---- The roll --------------------------------------------------------------------

CreditsRoll::CreditsRoll(const char* textName, Font* const* fonts, VSS_System* system, int32_t rollSpeed)
    : speed(rollSpeed), name_(textName), fonts_(fonts), system_(system)
{
    text_ = ReadWholeResource(textName);
}

CreditsRoll::~CreditsRoll() = default;

void CreditsRoll::Broken() const
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken credits %s!", name_.c_str());
    FatalError(text, kModule, __LINE__);
}

std::unique_ptr<CreditsItem> CreditsRoll::ReadItem()
{
    if (cursor_ + 1 >= text_.size()) Broken();
    // The ending entry is a code byte followed directly by zero; its code is not looked at, and
    // the cursor stays on it.
    if (text_[cursor_ + 1] == 0) return nullptr;
    const uint8_t code = text_[cursor_];
    size_t end = cursor_ + 1;
    while (end < text_.size() && text_[end] != 0) ++end;
    if (end >= text_.size()) Broken();
    const std::string s(reinterpret_cast<const char*>(text_.data() + cursor_ + 1), end - cursor_ - 1);
    std::unique_ptr<CreditsItem> item;
    if (code == 'C') {
        item = std::make_unique<CreditsCelItem>(system_, s, layoutPosition);
    } else if (code <= 1) {
        if (!fonts_ || !fonts_[code]) Broken();
        item = std::make_unique<CreditsTextItem>(system_, fonts_[code], s, layoutPosition);
    } else {
        Broken();
    }
    // Skips the zero: an entry 'C', 'a', 0 at cursor 0 has end = 2, and the next one starts at 3.
    cursor_ = end + 1;
    return item;
}

int32_t CreditsRoll::Step()
{
    top += speed;
    bottom += speed;
    if (done) return 1;
    // The first step makes top -478 and bottom 1, so the first entry is read at once and placed at
    // y 0 + 478, just inside the screen. One entry at most is read per step.
    if (!endOfText && bottom >= layoutPosition) {
        if (std::unique_ptr<CreditsItem> item = ReadItem()) {
            layoutPosition += item->height;
            items.push_front(std::move(item));
        } else {
            endOfText = 1;
        }
    }
    items.remove_if([this](const std::unique_ptr<CreditsItem>& i) { return i->position + i->height < top; });
    // Items end at or before layoutPosition, so the removal above has emptied the list by now.
    // With a layout 200 high this happens at top 201.
    if (endOfText && top > layoutPosition) {
        done = 1;
        return 1;
    }
    for (auto& i : items) i->MoveTo(top);
    return 0;
}

// ---- The screen ------------------------------------------------------------------

void RunCreditsRoll(const char* name, VSS_System* system, Font* const* fonts, std::atomic<int32_t>* tickCounter)
{
    PaletteSystem* palette = GetGamePalette();
    char resource[160];
    if (palette) {
        palette->Black();
        std::snprintf(resource, sizeof resource, "%s.Pal", name);
        palette->Load(resource);
    }
    auto* black = new SolidPattern();
    black->colour = 0;
    black->width = 640;
    black->height = 480;
    auto* background = new Sprite(black, -1, 4);
    background->SetPosition(0, 0, 0);
    background->Show();
    if (system) {
        system->AddSprite(kBackgroundPriority, background);
        system->Unlock();
        system->Lock();
    }
    // The colours are copied only after the black background has been added.
    if (palette) palette->CopyRange(0, 0, 255);

    SoundSystem* sound = GetGameSoundSystem();
    // Remembers whether music was started here, so that the exit stops only that.
    const bool music = sound && sound->GetCdState() == -2;
    if (music) {
        std::snprintf(resource, sizeof resource, "MM%02i", kCreditsMusic);
        sound->PlayCdMusic(resource, 1);
    }

    std::snprintf(resource, sizeof resource, "%s.Txt.%s", name, TextString(kTextLanguageSuffix));
    // A null table stays null instead of becoming an offset pointer, so ReadItem's check catches
    // it at the first text line.
    Font* const* creditsFonts = fonts ? fonts + 5 : nullptr;
    auto roll = std::make_unique<CreditsRoll>(resource, creditsFonts, system, 1);
    tickCounter->store(0);
    // Counts handled ticks, not loop passes: the first poll comes after 55, later ones after 25
    // each.
    int32_t pollIn = 55;
    while (!ShowInputEnds()) {
        PollPoint();
        if (tickCounter->load() > 0) {
            // Ticks that piled up count as one step, so a delay slows the roll instead of making
            // it jump.
            tickCounter->store(0);
            if (roll->Step()) {
                // The old roll is destroyed first, so its sprites leave the system before the new
                // roll adds its own.
                roll.reset();
                roll = std::make_unique<CreditsRoll>(resource, creditsFonts, system, 1);
                tickCounter->store(0);
            } else if (system) {
                system->Unlock();
                system->Lock();
            }
            if (music && sound->GetCdState() == -2 && --pollIn == 0) {
                sound->PollCdMusic();
                pollIn = 25;
            }
        } else {
            IdleWaitWithoutPoll();
        }
    }
    if (music) sound->StopCdMusic();
    roll.reset();
    if (system) {
        system->RemoveSprite(background, 1);
        system->FreePatternAfterUpdate(black);
    } else {
        delete background;
        delete black;
    }
    FlushInput();
}
