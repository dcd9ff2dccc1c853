/*
 * Plays a briefing on the hub's screen: a movie runs in a frame sprite while lines of text are
 * typed with a blinking cursor, until the player goes on or declines. The constructor resolves the
 * resource names, wraps the whole text and places the sprites; Run then steps movie and text from
 * the shared tick counter, and the destructor releases them and brings back the hub's own sprites.
 * Input before both have finished leads through Skip to EndWait, where a further input decides;
 * once both are done, the first input decides.
 */
#include "frontend/briefing/briefing_movie.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/movie_player.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/shows/show_support.h"
#include "frontend/text_layout.h"
#include "game/campaign.h"
#include "game/text_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "vn_brief";
constexpr int kMaxLines = 32;
constexpr size_t kLineArea = 65536;
constexpr size_t kTextPoolStart = 896;
constexpr int32_t kF1 = 0x3B;
constexpr int32_t kKeyRelease = 0x8000;
constexpr int32_t kCursorMoved = 7;

[[noreturn]] void Broken(const std::string& name)
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken briefing data %s!", name.c_str());
    FatalError(text, kModule, __LINE__);
}

// The fallback is returned unchecked, also when there is no file system, so whoever opens it meets
// its absence.
std::string Existing(const std::string& first, const std::string& fallback)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    return fs && ResourceExists(*fs, first.c_str()) ? first : fallback;
}

// A key press or a command event other than a cursor move, with its code;
// with helpF1, F1 calls the help hook instead. False when none waits.
bool TakeDecisionInput(int32_t* code, bool helpF1)
{
    // At most one key is taken per call. A release (0x8000 and up) or a help key is used up and
    // falls through to the command events, so one call can handle a key and a command.
    if (HasKeyStroke()) {
        const int32_t key = WaitKeyStroke();
        if (helpF1 && key == kF1) {
            ShowHelpScreen();
        } else if (key < kKeyRelease) {
            *code = key;
            return true;
        }
    } else {
        FetchKeyStrokes();
    }
    if (HasCommandEvent()) {
        MouseState mouse{};
        const int32_t c = WaitCommandEvent(&mouse);
        if (c != kCursorMoved) {
            *code = c;
            return true;
        }
        return false;
    }
    FetchCommandEvents();
    return false;
}

// Codes that decline: Esc, the hub's Esc command, the right button (and the
// key with that code).
bool Declines(int32_t code) { return code == 1 || code == 0 || code == 9; }

void Place(VSS_System* system, Sprite* sprite, int32_t x, int32_t y, int32_t priority)
{
    sprite->SetPosition(x, y, 0);
    sprite->Show();
    if (system) system->AddSprite(priority, sprite);
}

// Clearing both pointers makes a second call do nothing: EndWait lets the end picture go, and the
// destructor calls this for it again.
void LetGo(VSS_System* system, Sprite*& sprite, VSS_Pattern*& pattern)
{
    if (system) {
        if (sprite) system->RemoveSprite(sprite, 1);
        if (pattern) system->FreePatternAfterUpdate(pattern);
    } else {
        delete sprite;
        delete pattern;
    }
    sprite = nullptr;
    pattern = nullptr;
}

} // namespace

BriefingMovie::BriefingMovie(int32_t mode, int32_t day, int32_t mission, EOM_Data* hub)
    : hub_(hub), system_(hub ? hub->sprites : nullptr), tick_(CurrentFrontend().hubTickCounter)
{
    FrontendContext& f = CurrentFrontend();
    mouse_ = GetMouseCursor();
    if (hub_ && hub_->cursorSprite) hub_->cursorSprite->Hide();
    for (Sprite* s : f.briefingDayLabels) s->Hide();
    if (f.briefingDayBar) f.briefingDayBar->Hide();

    const char* language = TextString(kTextLanguageSuffix);
    const Campaign* campaign = f.briefingCampaign;
    // Without a campaign the id is 0 and the map name empty; names that do not exist then fall
    // back to the 0.0 set.
    const int32_t c = campaign ? campaign->id : 0;
    char name[192];
    std::string movieName, textName;
    if (mode == 1) {
        // Day and mission share one word for the lookup: day 2, mission 3 gives 0x203.
        const char* map = campaign ? GetMissionMapNameIn(*campaign, (day << 8) | mission) : "";
        std::snprintf(name, sizeof name, "%s.M_BriefingMovie", map);
        movieName = Existing(name, "M_WarUpdateMovie.0.0");
        std::snprintf(name, sizeof name, "%s.M_BriefingMovie.E", map);
        endPictureName_ = Existing(name, "M_WarUpdateMovie.E.0.0");
        std::snprintf(name, sizeof name, "%s.M_BriefingText.%s", map, language);
        textName = name;
    } else {
        std::snprintf(name, sizeof name, "M_WarUpdateMovie.%i.%i", c, day);
        movieName = Existing(name, "M_WarUpdateMovie.0.0");
        std::snprintf(name, sizeof name, "M_WarUpdateMovie.E.%i.%i", c, day);
        endPictureName_ = Existing(name, "M_WarUpdateMovie.E.0.0");
        std::snprintf(name, sizeof name, "M_WarUpdateText.%i.%i.%s", c, day, language);
        textName = name;
    }
    std::snprintf(name, sizeof name, "M_WarUpdateText.0.0.%s", language);
    textName = Existing(textName, name);

    // The text first, laid out block after block into one line area, so that
    // a broken one stops before anything is made.
    const std::vector<uint8_t> text = ReadWholeResource(textName.c_str());
    vorn::ByteReader r(text);
    // The text resource starts with the block count and the typing period, followed by six 32-bit
    // words and a zero-terminated body for each block.
    const int32_t blocks = r.i32();
    period_ = r.i32();
    if (!r.ok() || blocks < 1) Broken(textName);
    if (period_ < 1) period_ = 1;
    lines_.resize(kMaxLines);
    // The pool below holds raw pointers to both ends of these 64640 bytes, so pool_ must not be
    // resized once it is made.
    pool_.resize(kLineArea - kTextPoolStart);
    TextPool pool{pool_.data(), pool_.data() + pool_.size()};
    std::vector<Font*> fonts;
    // The fonts come only from the hub. Without one the list is empty and the first block's font
    // check ends in Broken.
    if (hub_)
        for (int32_t i = 0; i < hub_->fontCount; ++i) fonts.push_back(hub_->fonts[i]);
    for (int32_t b = 0; b < blocks; ++b) {
        TextBlock block;
        block.x = r.i32();
        block.y = r.i32();
        block.width = r.i32();
        block.callerWord1 = r.i32();
        block.font = r.i32();
        block.callerWord2 = r.i32();
        if (!r.ok()) Broken(textName);
        // The terminator is searched for within the data, so a body that runs off the end is
        // refused. For a first block with body "Go", the body starts at 32, end is 34 and reading
        // resumes at 35.
        size_t end = r.pos();
        while (end < text.size() && text[end] != 0) ++end;
        if (end >= text.size()) Broken(textName);
        if (block.font < 0 || block.font >= static_cast<int32_t>(fonts.size()) || !fonts[size_t(block.font)])
            Broken(textName);
        const std::string body(reinterpret_cast<const char*>(text.data() + r.pos()), end - r.pos());
        r.seek(end + 1);
        // Once 32 lines are filled, further blocks are still read and checked but add nothing;
        // WrapText is given just the lines left over.
        if (lineCount_ < kMaxLines) {
            lineCount_ += WrapText(std::span<TextLine>(lines_.data() + lineCount_, kMaxLines - lineCount_), pool,
                                   block, body.c_str(), std::span<Font* const>(fonts.data(), fonts.size()));
        }
    }
    if (lineCount_ < 1) Broken(textName);
    lines_.resize(static_cast<size_t>(lineCount_));
    // A null pattern marks a line that has not been started; Show ignores such a line.
    patterns_.assign(lines_.size(), nullptr);
    sprites_.assign(lines_.size(), nullptr);

    // The movie draws into the frame's own pixels.
    movie_ = std::make_unique<CompleteMovie>(movieName.c_str(), FrontendSound());
    uint32_t w = 0, h = 0;
    movie_->GetSize(&w, &h);
    framePattern_ = new MapPatternNT(static_cast<int32_t>(w), static_cast<int32_t>(h), nullptr);
    framePattern_->external = 0;
    // At least one byte is asked for, even when the movie reports a zero size.
    framePattern_->pixels = static_cast<uint8_t*>(MemAlloc(std::max<size_t>(size_t{w} * h, 1)));
    std::memset(framePattern_->pixels, 0, size_t{w} * h);
    movie_->SetTarget(framePattern_->pixels);
    frameSprite_ = new Sprite(framePattern_, -1, 4);
    // The target has to be set by now, because this draws the first frame into it before the
    // sprite is placed.
    movie_->NextFrameRestartSound();
    Place(system_, frameSprite_, 160, 20, 0xF00);
    auto* decoration = new SprPatternNT();
    decoration->Load("Briefing_MVBack");
    decoration_ = decoration;
    decorationSprite_ = new Sprite(decoration_, -1, 4);
    Place(system_, decorationSprite_, 156, 16, 0xEFF);

    // The first line's pause is used as it stands, unlike later ones, which get one added. Zero
    // becomes 1 because p_ at 0 means a line is already being typed, and none is yet.
    p_ = lines_[0].callerWord2;
    if (p_ == 0) p_ = 1;
    next_ = lines_[0].text;
    periodCountdown_ = period_;

    // Keys pressed while loading are dropped, or they would skip the briefing as soon as Run
    // starts.
    FlushInput();
    tick_.store(0);
    DrawScreen();
    RunPaletteFade(8, 1, &tick_);
}

BriefingMovie::~BriefingMovie()
{
    FlushInput();
    for (size_t i = 0; i < lines_.size(); ++i) {
        // LetGo clears the pointer it is given, here a copy; the vectors go away with the object,
        // so their stale entries are not used again.
        VSS_Pattern* p = patterns_[i];
        LetGo(system_, sprites_[i], p);
    }
    LetGo(system_, endSprite_, endPicture_);
    LetGo(system_, decorationSprite_, decoration_);
    if (system_) system_->RemoveSprite(frameSprite_, 1);
    else delete frameSprite_;
    // The movie goes before the frame pattern, since it was given that pattern's pixels to draw
    // into.
    movie_.reset();
    if (SoundSystem* sound = FrontendSound()) sound->StopAllSounds();
    if (system_) system_->FreePatternAfterUpdate(framePattern_);
    else delete framePattern_;
    SetMouseCursor(mouse_.x, mouse_.y);
    FrontendContext& f = CurrentFrontend();
    if (hub_ && hub_->cursorSprite) hub_->cursorSprite->Show();
    for (Sprite* s : f.briefingDayLabels) s->Show();
    if (f.briefingDayBar) f.briefingDayBar->Show();
}

void BriefingMovie::DrawScreen()
{
    if (hub_) hub_->Draw();
}

void BriefingMovie::Show(int32_t line, const std::string& text)
{
    if (line < 0 || line >= lineCount_ || !patterns_[size_t(line)]) return;
    patterns_[size_t(line)]->SetText(text.c_str());
}

void BriefingMovie::StartLine(bool whole)
{
    // Sets the previous line to its bare typed text, which takes off the cursor character Blink
    // may have added.
    if (started_ > 0) Show(started_ - 1, typed_);
    const TextLine& line = lines_[size_t(started_)];
    auto* pattern = new TextPattern();
    pattern->Init(hub_ ? hub_->GetFont(line.font) : nullptr);
    const char* t = line.text ? line.text : "";
    if (whole) {
        typed_ = t;
        next_ = t + std::strlen(t);
    } else if (*t) {
        typed_ = std::string(1, *t);
        next_ = t + 1;
    } else {
        typed_.clear();
        next_ = t;
    }
    pattern->SetText(typed_.c_str());
    auto* sprite = new Sprite(pattern, -1, 4);
    patterns_[size_t(started_)] = pattern;
    sprites_[size_t(started_)] = sprite;
    // Lines get priorities 0xF10 to 0xF2F, between the movie's 0xF00 and the end picture's 0x1000.
    Place(system_, sprite, line.x, line.y, 0xF10 + started_);
    ++started_;
}

// One step of the text, steered by p_: above 1 it counts a pause down, 1 starts a line with its
// first character, negative starts it whole, and 0 types on. While typing, a character is added
// every period_ steps, so a period of 3 adds one on each third step.
void BriefingMovie::TypingStep()
{
    if (p_ > 1) {
        --p_;
        return;
    }
    if (p_ == 1) {
        StartLine(false);
        p_ = 0;
        blink_ = 4;
        return;
    }
    if (p_ < 0) {
        StartLine(true);
        p_ = 0;
        // With the whole line shown, the next step finds its end at once instead of waiting out a
        // period.
        periodCountdown_ = 1;
        return;
    }
    if (--periodCountdown_ > 0) return;
    periodCountdown_ = period_;
    // The end of a line is noticed one full period after its last character, and only then does
    // the next line's pause begin.
    if (*next_ == 0) {
        if (started_ >= lineCount_) {
            Show(started_ - 1, typed_);
            textFinished_ = true;
        } else {
            // Any negative pause shows the line whole; each line types anew.
            const int32_t pause = lines_[size_t(started_)].callerWord2;
            // A pause of 5 gives 6: five steps count down and the sixth starts the line. A pause
            // of 0 gives 1, which starts it on the next step.
            p_ = pause < 0 ? -1 : pause + 1;
            next_ = lines_[size_t(started_)].text;
        }
        return;
    }
    typed_ += *next_++;
    Show(started_ - 1, typed_);
    blink_ = 4;
}

// Toggles the cursor on every fifth call. Typing sets blink_ to 4, so the call in the same tick
// toggles at once and redraws the line with the new character.
void BriefingMovie::Blink()
{
    if (++blink_ <= 4) return;
    blink_ = 0;
    phase_ ^= 1;
    if (started_ > 0) Show(started_ - 1, typed_ + (phase_ ? " " : "_"));
}

void BriefingMovie::Skip()
{
    if (started_ > 0) {
        const TextLine& current = lines_[size_t(started_ - 1)];
        Show(started_ - 1, current.text ? current.text : "");
    }
    while (started_ < lineCount_) StartLine(true);
    textFinished_ = true;
    // The end picture covers a movie that was cut short; a finished one already shows its last
    // frame. The size is checked first because exactly 64000 bytes are copied.
    if (!movieFinished_) {
        const std::vector<uint8_t> bytes = ReadWholeResource(endPictureName_.c_str());
        if (bytes.size() < 320 * 200) Broken(endPictureName_);
        auto* picture = new MapPatternNT(320, 200, nullptr);
        picture->external = 0;
        picture->pixels = static_cast<uint8_t*>(MemAlloc(320 * 200));
        std::memcpy(picture->pixels, bytes.data(), 320 * 200);
        endPicture_ = picture;
        endSprite_ = new Sprite(picture, -1, 4);
        Place(system_, endSprite_, 160, 20, 0x1000);
    }
}

// Waits without stepping movie or text, so one draw is enough. Pending input is flushed first, so
// that a burst of keys that caused the skip does not also answer here. F1 opens help here, whereas
// during playback it skips like other keys.
int32_t BriefingMovie::EndWait()
{
    DrawScreen();
    FlushInput();
    for (;;) {
        int32_t code = 0;
        if (TakeDecisionInput(&code, true)) {
            FlushInput();
            LetGo(system_, endSprite_, endPicture_);
            return Declines(code) ? 0 : 1;
        }
        IdleWait();
    }
}

int32_t BriefingMovie::Run()
{
    for (;;) {
        DrawScreen();
        int32_t code = 0;
        if (TakeDecisionInput(&code, false)) {
            // The code counts as an answer only when movie and text are both done. Before that
            // even Esc merely skips, and its code is dropped.
            if (movieFinished_ && textFinished_) return Declines(code) ? 0 : 1;
            Skip();
            return EndWait();
        }
        PollPoint();
        if (tick_.load() > 0) {
            // Ticks that piled up during a slow draw count as one step, so playback slows down
            // rather than jumping ahead.
            tick_.store(0);
            if (!movieFinished_) {
                // The movie advances on every third step, while the text is stepped on each one.
                if (++frameTimer_ > 2) {
                    frameTimer_ = 0;
                    if (movie_->currentFrame < movie_->GetFrameCount()) {
                        movie_->NextFrame();
                        framePattern_->Changed();
                    }
                }
                // Tested on every step, not just after an advance, so a movie whose first frame
                // was its last ends without waiting for the timer.
                if (movie_->currentFrame >= movie_->GetFrameCount()) movieFinished_ = true;
            }
            if (!textFinished_) {
                TypingStep();
                Blink();
            }
        } else {
            IdleWaitWithoutPoll();
        }
    }
}

int32_t PlayBriefingMovie(int32_t mode, int32_t day, int32_t mission, EOM_Data* hub)
{
    // The player lives on the stack, so its destructor has restored the hub by the time the caller
    // gets the answer: 1 to go on, 0 to decline.
    BriefingMovie player(mode, day, mission, hub);
    return player.Run();
}
