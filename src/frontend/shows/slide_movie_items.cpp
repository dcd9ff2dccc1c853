/*
 * Turns the codes of a slide-movie script into live effects: palette fades, sounds, texts and
 * pictures. MakeMovieItem picks the class, whose constructor takes its parameters off the script
 * cursor in stored order, so the order of the reads is the script format. What an item shows goes
 * through MovieItemSprites, which hands sprites and patterns to the shared movie sprite system and
 * takes them back when the item is deleted. From then on a Step call is one frame's work, and its
 * answer 0 asks for deletion.
 */
#include "frontend/shows/slide_movie_items.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxLines = 16;
constexpr int32_t kBoxPriority = 16;
constexpr int32_t kLinePriority = 17;
// 8209, above the 4096 to 4351 that SMovieBSpr can give its pictures.
constexpr int32_t kPlainLinePriority = 0x2011;
constexpr int32_t kPicturePriority = 4096;
constexpr uint8_t kBoxColour = 239;
constexpr uint8_t kBoxLevel = 0x90;

// Counters read from scripts count down in 32 bits and wrap.
int32_t Decrement(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); }

// Without a game palette nothing happens, so the items still count their frames and end on time.
void FadePalette(int32_t level)
{
    if (PaletteSystem* palette = GetGamePalette()) palette->Fade(level, 0);
}

// Loop 0 serves the one-shot sound and -1 the looping one; the two calls differ in nothing else
// but the volume.
PlayParams EffectParams(int32_t volume, int32_t loop)
{
    PlayParams p;
    p.loop = loop;
    p.loopStart = 0;
    p.loopLength = 0;
    p.panMode = -1;
    p.volume = volume;
    p.frequency = -1;
    p.pan = -1;
    p.reserved = -1;
    return p;
}

} // namespace

// ---- Showing and letting go ------------------------------------------------

MovieItemSprites::~MovieItemSprites()
{
    // Sprites go before patterns because they draw from them. With a sprite system both are handed
    // back to it; without one nothing else holds them, so they are deleted directly.
    VSS_System* system = GetSlideMovieState().spriteSystem;
    for (Sprite* s : sprites_) {
        if (system) system->RemoveSprite(s, 1);
        else delete s;
    }
    for (VSS_Pattern* p : patterns_) {
        if (system) system->FreePatternAfterUpdate(p);
        else delete p;
    }
}

// Takes over the sprite: from here on the destructor removes or deletes it. Place it before the
// call, since it becomes visible here.
void MovieItemSprites::Add(Sprite* sprite, int32_t priority)
{
    sprites_.push_back(sprite);
    sprite->Show();
    if (VSS_System* system = GetSlideMovieState().spriteSystem) system->AddSprite(priority, sprite);
}

void MovieItemSprites::Own(VSS_Pattern* pattern) { patterns_.push_back(pattern); }

// ---- Palette and sounds ------------------------------------------------------

SMoviePal::SMoviePal(MovieScript& script)
{
    // A byte cannot hold the full level 256, so 255 stands for it; 254 stays 254. The work is done
    // here, and the inherited Step answers 0 at once.
    const int32_t level = script.ReadU8();
    FadePalette(level == 255 ? 256 : level);
}

SMovieFXS::SMovieFXS(MovieScript& script)
{
    const int32_t volume = script.ReadI32();
    const std::string name = script.ReadText();
    // All parameters are read before the sound system is looked up, so the cursor ends behind this
    // item even when there is no sound.
    const PlayParams params = EffectParams(volume, 0);
    if (SoundSystem* sound = GetGameSoundSystem()) sound->PlaySample(name.c_str(), &params, -1);
}

SMovieFXL::SMovieFXL(MovieScript& script)
{
    const int32_t volume = script.ReadI32();
    framesLeft = script.ReadI32();
    const std::string name = script.ReadText();
    const PlayParams params = EffectParams(volume, -1);
    if (SoundSystem* sound = GetGameSoundSystem()) handle = sound->PlaySample(name.c_str(), &params, -1);
}

SMovieFXL::~SMovieFXL()
{
    // -1 means that no sound was started, for example because there was no sound system.
    if (handle == -1) return;
    if (SoundSystem* sound = GetGameSoundSystem()) sound->StopSound(handle);
}

int32_t SMovieFXL::Step()
{
    // With framesLeft 3, three calls answer 1 and the fourth 0, which stops the loop through the
    // destructor. A count of 0 or less ends at the first call.
    if (framesLeft > 0) {
        --framesLeft;
        return 1;
    }
    return 0;
}

// ---- Texts -------------------------------------------------------------------

SMovieTextBase::Lines SMovieTextBase::ReadLines(MovieScript& script, int32_t y)
{
    Lines lines;
    const uint8_t fontByte = script.ReadU8();
    if (fontByte > 2) script.Broken();
    lines.font = GetSlideMovieState().itemFonts[fontByte];
    if (!lines.font) script.Broken();
    // The empty text is the end mark, so a blank line cannot be written as an empty text.
    for (;;) {
        std::string text = script.ReadText();
        if (text.empty()) break;
        // Sixteen lines are accepted; a seventeenth breaks the script.
        if (static_cast<int>(lines.texts.size()) == kMaxLines) script.Broken();
        lines.texts.push_back(std::move(text));
    }
    int32_t at = y;
    for (size_t i = 0; i < lines.texts.size(); ++i) {
        // The first line sits at y itself, and a later one moves down by its own height plus 1.
        // From y 100 with heights of 10 the lines stand at 100, 111 and 122.
        if (i > 0) at += lines.font->TextHeight(lines.texts[i].c_str()) + 1;
        lines.ys.push_back(at);
    }
    return lines;
}

SMovieText::SMovieText(MovieScript& script)
{
    framesLeft = script.ReadI32();
    int32_t x = script.ReadI32();
    int32_t y = script.ReadI32();
    // x doubles and y grows by 2.4 (0x26666 in 16.16), rounded to nearest: 160, 100 becomes 320,
    // 240. The scaling comes before ReadLines, so that line spacing follows the real font height
    // and is not stretched.
    if (GetSlideMovieState().scaleCoordinates) {
        x = static_cast<int32_t>(static_cast<uint32_t>(x) * 2u);
        y = static_cast<int32_t>((int64_t{y} * 0x26666 + 0x8000) >> 16);
    }
    Lines lines = ReadLines(script, y);
    lineCount = static_cast<int32_t>(lines.texts.size());

    int32_t widest = 0;
    for (const std::string& t : lines.texts) widest = std::max(widest, lines.font->TextWidth(t.c_str()));
    // The box is 4 wider than the widest line and 6 higher than the text. Two lines of LineHeight
    // 15 make a text height of 32 and a box height of 38.
    boxWidth = std::max(widest + 4, 1);
    const int32_t textHeight = lineCount * (lines.font->LineHeight() + 1);
    boxHeight = textHeight + 6;

    auto* box = new MapPatternA(boxWidth, boxHeight, nullptr);
    box->pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(boxWidth) * static_cast<size_t>(boxHeight)));
    box->external = 0; // the pattern frees them
    std::memset(box->pixels, kBoxColour, static_cast<size_t>(boxWidth) * static_cast<size_t>(boxHeight));
    box->level = kBoxLevel;
    shown_.Own(box);
    auto* boxSprite = new CSprite(box, -1, 4);
    boxSprite->SetAlignment(1, 1);
    boxX = x;
    // The middle of the text height, which leaves the 6 spare rows split above and below the
    // lines.
    boxY = y + textHeight / 2;
    boxSprite->MoveTo(boxX, boxY, 0);
    shown_.Add(boxSprite, kBoxPriority);

    for (int32_t i = 0; i < lineCount; ++i) {
        auto* pattern = new TextPattern();
        pattern->Init(lines.font);
        pattern->SetText(lines.texts[static_cast<size_t>(i)].c_str());
        shown_.Own(pattern);
        auto* sprite = new CSprite(pattern, -1, 4);
        sprite->SetAlignment(1, 0);
        sprite->MoveTo(x, lines.ys[static_cast<size_t>(i)], 0);
        // Borrowed pointers: shown_ owns the sprites.
        lineSprites.push_back(sprite);
        shown_.Add(sprite, kLinePriority);
    }
}

int32_t SMovieText::Step()
{
    if (framesLeft > 0) {
        --framesLeft;
        return 1;
    }
    return 0;
}

SMovieTextA::SMovieTextA(MovieScript& script)
{
    const int32_t fade = script.ReadI32();
    hold = script.ReadI32();
    const int32_t x = script.ReadI32();
    const int32_t y = script.ReadI32();
    Lines lines = ReadLines(script, y);
    // A fade of no frames would divide by 0.
    if (fade == 0) script.Broken();
    fadeIn = fade;
    fadeOut = fade;
    // One length serves both fades. The division drops the remainder: 10 frames give steps of 25
    // and reach only 250, which Step then corrects to 254.
    levelStep = 256 / fade;
    level = 0;
    lineCount = static_cast<int32_t>(lines.texts.size());
    for (int32_t i = 0; i < lineCount; ++i) {
        auto* pattern = new TextPatternA();
        pattern->Init(lines.font);
        pattern->SetText(lines.texts[static_cast<size_t>(i)].c_str());
        // The text must start invisible, because Add shows the sprite before the first Step.
        pattern->SetLevel(0, 0);
        shown_.Own(pattern);
        patterns.push_back(pattern);
        auto* sprite = new CSprite(pattern, -1, 4);
        sprite->SetAlignment(1, 0);
        sprite->MoveTo(x, lines.ys[static_cast<size_t>(i)], 0);
        shown_.Add(sprite, kLinePriority);
    }
}

void SMovieTextA::SetLevel(int32_t value)
{
    // The clamp keeps the last fade-in step from wrapping: 8 frames of 32 reach 256, which would
    // be 0 as a byte and blank the text.
    const uint8_t byte = static_cast<uint8_t>(std::clamp(value, 0, 254));
    for (TextPatternA* p : patterns) p->SetLevel(byte, 1);
}

int32_t SMovieTextA::Step()
{
    // The phases run in order, and -1 in fadeIn or hold marks one as done. A fade of 4 and a hold
    // of 2 answer 1 ten times (4 + 2 + 4), then 0. Passing from one phase to the next costs no
    // frame of its own.
    if (fadeIn > 0) {
        level += levelStep;
        SetLevel(level);
        --fadeIn;
        return 1;
    }
    if (fadeIn == 0) {
        SetLevel(254);
        fadeIn = -1;
    }
    if (hold > 0) {
        --hold;
        return 1;
    }
    if (hold == 0) {
        // The fade-out starts from the full 256, not from the rounded level that the fade-in
        // reached.
        level = 256;
        hold = -1;
    }
    if (fadeOut <= 0) return 0;
    level -= levelStep;
    SetLevel(level);
    --fadeOut;
    return 1;
}

SMovieBText::SMovieBText(MovieScript& script)
{
    framesLeft = script.ReadI32();
    const int32_t x = script.ReadI32();
    const int32_t y = script.ReadI32();
    Lines lines = ReadLines(script, y);
    lineCount = static_cast<int32_t>(lines.texts.size());
    for (int32_t i = 0; i < lineCount; ++i) {
        auto* pattern = new TextPattern();
        pattern->Init(lines.font);
        pattern->SetText(lines.texts[static_cast<size_t>(i)].c_str());
        shown_.Own(pattern);
        auto* sprite = new Sprite(pattern, -1, 4);
        // No alignment is set here, unlike for the other two text items, and the coordinates are
        // used as read.
        sprite->SetPosition(x, lines.ys[static_cast<size_t>(i)], 0);
        shown_.Add(sprite, kPlainLinePriority);
    }
}

int32_t SMovieBText::Step()
{
    if (framesLeft > 0) {
        --framesLeft;
        return 1;
    }
    return 0;
}

// ---- Pictures ----------------------------------------------------------------

SMovieCredits::SMovieCredits(MovieScript& script)
{
    const uint8_t band = script.ReadU8();
    fadeIn = script.ReadI32();
    hold = script.ReadI32();
    fadeOut = script.ReadI32();
    const int32_t x = script.ReadI32();
    const int32_t y = script.ReadI32();
    const std::string name = script.ReadText();
    // Bands 0 to 6 fit in the palette; the fades divide by their frames.
    if (band > 6 || fadeIn == 0 || fadeOut == 0) script.Broken();
    // Band 0 covers entries 32 to 63 and band 6 entries 224 to 255; entries 0 to 31 are left
    // alone.
    firstEntry = 32 * band + 32;
    // 0x1000000 is 256 in 16.16. Three frames give 5592405 a step, shown as levels 85, 171 and
    // 256.
    fadeInStep = 0x1000000 / fadeIn;
    fadeOutStep = 0x1000000 / fadeOut;
    level = 0;

    auto* picture = new SprPattern_();
    shown_.Own(picture);
    picture->Load(name.c_str());
    auto* sprite = new Sprite(picture, -1, 4);
    sprite->SetPosition(x, y, 0);
    shown_.Add(sprite, firstEntry + 16);
}

void SMovieCredits::Apply(int32_t whole)
{
    // Only this band's 32 entries change, so pictures in different bands can fade independently.
    // Two live items in one band would overwrite each other's level.
    if (PaletteSystem* palette = GetGamePalette()) palette->FadeRange(whole, firstEntry, firstEntry, 32);
}

int32_t SMovieCredits::Step()
{
    auto rounded = [this] { return static_cast<int32_t>((int64_t{level} + 0x8000) >> 16); };
    if (fadeIn > 0) {
        level += fadeInStep;
        Apply(rounded());
        --fadeIn;
        return 1;
    }
    if (fadeIn == 0) {
        Apply(256);
        fadeIn = -1;
    }
    if (hold > 0) {
        --hold;
        return 1;
    }
    if (hold == 0) {
        level = 0x1000000;
        hold = -1;
    }
    if (fadeOut <= 0) {
        // The band is left at exactly 0, whatever the divisions dropped.
        Apply(0);
        return 0;
    }
    level -= fadeOutStep;
    Apply(rounded());
    --fadeOut;
    return 1;
}

SMovieBSpr::SMovieBSpr(MovieScript& script, bool transparent)
{
    framesLeft = script.ReadI32();
    const int32_t x = script.ReadI32();
    const int32_t y = script.ReadI32();
    frameDelay = script.ReadI32();
    delayCounter = frameDelay;
    const uint8_t priority = script.ReadU8();
    const std::string name = script.ReadText();
    pattern = transparent ? new SprPatternD() : new SprPatternDNT();
    shown_.Own(pattern);
    pattern->Load(name.c_str());
    auto* sprite = new Sprite(pattern, -1, 4);
    sprite->SetPosition(x, y, 0);
    shown_.Add(sprite, kPicturePriority + priority);
}

int32_t SMovieBSpr::Step()
{
    if (framesLeft <= 0) return 0;
    delayCounter = Decrement(delayCounter);
    // The picture changes every frameDelay + 1 calls: a delay of 3 counts 2, 1, 0 and changes on
    // the fourth call, a delay of 0 on every call.
    if (delayCounter < 0) {
        delayCounter = frameDelay;
        pattern->SetFrame(-1, 1);
    }
    --framesLeft;
    return 1;
}

SMovieBPal::SMovieBPal(MovieScript& script)
{
    // Only the sign of direction counts: negative fades out, 0 or more fades in.
    const int32_t direction = script.ReadI32();
    framesLeft = script.ReadI32();
    if (framesLeft == 0) script.Broken();
    levelStep = 256 / framesLeft;
    if (direction < 0) levelStep = -levelStep;
    if (levelStep > 0) {
        level = 0;
        FadePalette(0);
    } else {
        level = 256;
        FadePalette(256);
    }
}

int32_t SMovieBPal::Step()
{
    // Counting before the test makes the last frame also the final answer. Fading in over 10
    // frames shows 25 to 225 in nine calls, then the tenth sets 256 and answers 0.
    framesLeft = Decrement(framesLeft);
    level = static_cast<int32_t>(static_cast<uint32_t>(level) + static_cast<uint32_t>(levelStep));
    if (framesLeft > 0) {
        FadePalette(level);
        return 1;
    }
    FadePalette(levelStep > 0 ? 256 : 0);
    return 0;
}

// ---- The codes ---------------------------------------------------------------

std::unique_ptr<SMovieItem> MakeMovieItem(uint8_t code, MovieScript& script)
{
    switch (code) {
    case 1: return std::make_unique<SMoviePal>(script);
    case 2: return std::make_unique<SMovieFXS>(script);
    case 3: return std::make_unique<SMovieFXL>(script);
    case 4: return std::make_unique<SMovieText>(script);
    case 5: return std::make_unique<SMovieTextA>(script);
    case 6: return std::make_unique<SMovieCredits>(script);
    case 7: return std::make_unique<SMovieBText>(script);
    case 8: return std::make_unique<SMovieBSpr>(script, false);
    case 9: return std::make_unique<SMovieBPal>(script);
    case 10: return std::make_unique<SMovieBSprT>(script);
    // Broken does not return, so this path needs no item to hand back.
    default: script.Broken();
    }
}
