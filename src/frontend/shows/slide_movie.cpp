/*
 * Reads and runs timed movie scripts and plays the slide movies they belong to. A script is a row
 * of blocks, each a frame number followed by codes; as frames pass, RunMovieScript steps the live
 * items and runs the next block when its number comes up. The script, the items, the sprite system
 * and the tick count sit in one state object of the current engine, shared by these functions. A
 * timer slot has to feed MovieTick during play, or the frames and the fades stand still.
 */
#include "frontend/shows/slide_movie.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/movie_player.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/vss_system.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/shows/show_support.h"
#include "frontend/shows/slide_movie_items.h"
#include "game/data_location.h"

#include <cstdio>

namespace {

constexpr const char* kModule = "vn_slides";
constexpr uint8_t kEndOfBlock = 0;
constexpr uint8_t kLoadPalette = 11;
constexpr uint8_t kEndOfScript = 100;
constexpr int32_t kF1 = 0x3B;
constexpr int32_t kSpaceBar = 57;
constexpr int32_t kKeyRelease = 0x8000;

} // namespace

// ---- The script ----------------------------------------------------------------

MovieScript::MovieScript(std::string name, std::vector<uint8_t> bytes) : name_(std::move(name)), bytes_(std::move(bytes))
{
}

// The readers go on to use the bytes straight after calling this, so they count on FatalError not
// returning.
void MovieScript::Broken() const
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken movie script %s!", name_.c_str());
    FatalError(text, kModule, __LINE__);
}

int32_t MovieScript::PeekI32() const
{
    // Without min, a position past the end would make the unsigned subtraction wrap round to a
    // huge size and pass the test.
    if (bytes_.size() - std::min(position_, bytes_.size()) < 4) Broken();
    const uint8_t* p = bytes_.data() + position_;
    // The lowest byte comes first: the bytes 0D 02 00 00 give 525.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int32_t MovieScript::ReadI32()
{
    const int32_t v = PeekI32();
    position_ += 4;
    return v;
}

uint8_t MovieScript::ReadU8()
{
    if (position_ >= bytes_.size()) Broken();
    return bytes_[position_++];
}

std::string MovieScript::ReadText()
{
    // Looks for the closing zero and steps past it. A text without one is a broken script, while a
    // lone zero gives an empty text and moves on by one byte.
    size_t end = position_;
    while (end < bytes_.size() && bytes_[end] != 0) ++end;
    if (end >= bytes_.size()) Broken();
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), end - position_);
    position_ = end + 1;
    return text;
}

// ---- The state -----------------------------------------------------------------

SlideMovieState::SlideMovieState() = default;
SlideMovieState::~SlideMovieState() = default;

SlideMovieState& GetSlideMovieState() { return CurrentEngine().Get<SlideMovieState>(); }

// The timer callback. It adds to an atomic count, so ticks gather until a waiting loop sets it
// back to 0.
void MovieTick(int32_t count) { GetSlideMovieState().movieTickCount.fetch_add(count); }

// Expects the system locked and leaves it locked again; the moment between lets it update. With no
// system installed it does nothing.
void RefreshMovieSprites()
{
    if (VSS_System* system = GetSlideMovieState().spriteSystem) {
        system->Unlock();
        system->Lock();
    }
}

void ClearMovieItems()
{
    for (auto& item : GetSlideMovieState().items) item.reset();
}

// The old script's items go before the new one is installed. If scriptEnded stayed set from the
// last script, RunMovieScript would run no block of this one.
void StartMovieScript(MovieScript script)
{
    SlideMovieState& s = GetSlideMovieState();
    ClearMovieItems();
    s.script = std::move(script);
    s.scriptEnded = false;
}

void FadeOutOnMovieTicks(int32_t step)
{
    SlideMovieState& s = GetSlideMovieState();
    // A step of 16 gives 17 levels and 32 gives 9, one for each wait. The step has to be above 0
    // and divide 256 to end on black: 48 would stop at 16.
    for (int32_t level = 256; level >= 0; level -= step) {
        while (s.movieTickCount.load() == 0) IdleWait();
        if (PaletteSystem* palette = GetGamePalette()) palette->Fade(level, 0);
        s.movieTickCount.store(0);
        RefreshMovieSprites();
    }
}

// ---- The interpreter -----------------------------------------------------------

int32_t RunMovieScript(int32_t frame)
{
    // Items from earlier frames are stepped before the block is read, so an item made in this call
    // gets only its first step here. Returns 1 in the call that reaches the end code, else 0.
    SlideMovieState& s = GetSlideMovieState();
    PollPoint();
    for (auto& item : s.items) {
        if (item && item->Step() == 0) item.reset();
    }
    if (s.scriptEnded) return 0;
    // Compared for equality, so the blocks must be in rising order and the caller must not skip a
    // frame: a block whose number was passed over holds up all that follow. Before the end code is
    // reached, running out of bytes here is a broken script.
    if (s.script.PeekI32() != frame) return 0;
    s.script.ReadI32();
    for (;;) {
        const uint8_t code = s.script.ReadU8();
        if (code == kEndOfBlock) return 0;
        if (code == kEndOfScript) {
            s.scriptEnded = true;
            return 1;
        }
        if (code == kLoadPalette) {
            const std::string name = s.script.ReadText();
            if (PaletteSystem* palette = GetGamePalette()) palette->Load(name.c_str());
            continue;
        }
        // Codes 1 to 10 make items; 0, 11 and 100 were dealt with above.
        if (code > 10) s.script.Broken();
        std::unique_ptr<SMovieItem> item = MakeMovieItem(code, s.script);
        // An item that is finished after its first step never takes a slot.
        if (item->Step() == 0) continue;
        for (auto& slot : s.items) {
            if (!slot) {
                slot = std::move(item);
                break;
            }
        }
        // With every slot taken the new item goes after its first step.
    }
}

int32_t WaitMovieTicks(int32_t n)
{
    // Returns the key pressed, the space bar's code for a command event, or 0 when n ticks were
    // counted. F1 only shows the help screen and the wait goes on.
    SlideMovieState& s = GetSlideMovieState();
    s.movieTickCount.store(0);
    if (n <= 0) return 0;
    int32_t counted = 0;
    for (;;) {
        if (HasKeyStroke()) {
            const int32_t key = WaitKeyStroke();
            if (key == kF1) ShowHelpScreen();
            else if ((key & kKeyRelease) == 0) return key;
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) return kSpaceBar;
        FetchCommandEvents();
        if (s.movieTickCount.load() != 0) {
            // Adds one however many ticks came in, so time spent in the help screen counts as a
            // single tick.
            ++counted;
            s.movieTickCount.store(0);
            RefreshMovieSprites();
        } else {
            IdleWaitWithoutPoll();
        }
        if (counted >= n) return 0;
    }
}

// ---- The player ----------------------------------------------------------------

int32_t PlaySlideMovie(const char* name, int32_t wait)
{
    // The result tells only whether the frames ran to their end; a key during the closing wait
    // does not change it.
    SlideMovieState& s = GetSlideMovieState();
    ResourceFileSystem& fs = *GetResourceFileSystem();
    const int32_t intro = OpenArchive(fs, ArchivePath(GameArchive::Intro).c_str());
    const int32_t introT = OpenArchive(fs, ArchivePath(GameArchive::IntroT).c_str());

    int32_t result = 1;
    {
        DirectXScreen screen(GetGamePalette());
        screen.SetMode(640, 480, 8, 1);

        char movieName[160];
        std::snprintf(movieName, sizeof movieName, "INTRO.%s", name);
        CompleteMovieDX movie(movieName, GetGameSoundSystem());
        movie.screen = &screen;
        movie.SetTarget(uint32_t{0});
        char resource[176];
        std::snprintf(resource, sizeof resource, "%s.Data", movieName);
        MovieScript script(resource, ReadWholeResource(resource));
        std::snprintf(resource, sizeof resource, "%s.Pal", movieName);
        if (PaletteSystem* palette = GetGamePalette()) palette->Load(resource);

        movie.NextFrameRestartSound();
        FlushInput();
        StartMovieScript(std::move(script));
        RunMovieScript(0);
        // More than the 2 ticks a frame needs, so the first pass of the loop goes on to a frame
        // without waiting.
        s.movieTickCount.store(10);

        const uint32_t frames = movie.GetFrameCount();
        for (uint32_t k = 0; k < frames;) {
            if (HasCommandEvent()) {
                result = 0;
                break;
            }
            FetchCommandEvents();
            if (HasKeyStroke()) {
                if ((WaitKeyStroke() & kKeyRelease) == 0) {
                    result = 0;
                    break;
                }
            } else {
                FetchKeyStrokes();
            }
            PollPoint();
            if (s.movieTickCount.load() >= 2) {
                s.movieTickCount.store(0);
                movie.NextFrame();
                // Frame 0 is passed a second time here when k is 0; its block was used up by the
                // call before the loop, so as a rule this only steps the items.
                RunMovieScript(static_cast<int32_t>(k));
                ++k;
            } else {
                IdleWaitWithoutPoll();
            }
        }

        // Input during the movie or the wait brings the quick fade by 32, a wait that ran out the
        // slow one by 16. A wait of 0 or less pauses for -wait ticks and does not fade.
        if (result == 0) {
            FadeOutOnMovieTicks(32);
        } else if (wait > 0) {
            if (WaitMovieTicks(wait) != 0) FadeOutOnMovieTicks(32);
            else FadeOutOnMovieTicks(16);
        } else {
            WaitMovieTicks(-wait);
        }
        // The items go while the screen still exists; it is destroyed at the end of this block,
        // before the archives are closed.
        ClearMovieItems();
    }
    CloseArchive(fs, introT);
    CloseArchive(fs, intro);
    return result;
}
