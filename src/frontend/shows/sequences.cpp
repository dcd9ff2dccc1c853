/*
 * Plays the intro, the final sequence and the short credits, each as a run of screens shown
 * through one sprite system and timed by the shared movie tick count. The two long sequences keep
 * their archives, fonts and system in a scope object and attach a new screen for each part. The
 * logo movie finds its system, screen and fonts through the movie state, so that scope has to be
 * set up first. A logo frame is due when three ticks have come in, and the script then runs for
 * the same frame number. A screen is detached from the system before it is destroyed.
 */
#include "frontend/shows/sequences.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/movie_player.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vesa_screen.h"
#include "engine/vss/vss_system.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/shows/credits_roll.h"
#include "frontend/shows/show_support.h"
#include "frontend/shows/slide_movie.h"
#include "frontend/shows/slide_movie_items.h"
#include "frontend/shows/slide_show.h"
#include "game/command_line.h"
#include "game/data_location.h"
#include "game/text_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kKeyRelease = 0x8000;
constexpr int kMaxPreload = 48;
// The logo loop stops before this number, so the intro's last script frame is 524.
constexpr int32_t kIntroFrames = 525;
constexpr int32_t kFinalFrames = 594;

// LogoScreen and PlayLogoMovie both ask this, which keeps the screen mode and the movie's layout
// in step.
bool LowResModeAvailable() { return (CurrentEngine().shell.displayCapabilities & 1) != 0; }

// What the intro and the final sequence open, load and install for their
// length: the movie clock, the intro archives, the movie sprite system and
// the seven fonts.
class SequenceScope {
public:
    // Locks the system and leaves it locked until the destructor; in between, RefreshMovieSprites
    // and RemoveAndDelete open it only for a moment.
    explicit SequenceScope(int32_t capacity)
    {
        slot_ = AddTimerSlot(MovieTick, 4);
        ResourceFileSystem& fs = *GetResourceFileSystem();
        intro_ = OpenArchive(fs, ArchivePath(GameArchive::Intro).c_str());
        introT_ = OpenArchive(fs, ArchivePath(GameArchive::IntroT).c_str());
        system_ = std::make_unique<VSS_System>(RectXYWH{-1, -1, 3, 3}, 16, 0x10000, capacity);
        // Only the fonts at 2, 3 and 4 depend on this option; they are the ones PlayLogoMovie
        // hands to the script's items.
        const bool four = Options().fourSpeed;
        const char* names[7] = {"TU_Font",
                                "RX_Font",
                                four ? "Font_1.HR" : "Font_1.LR",
                                four ? "Font_2.HR" : "Font_2.LR",
                                four ? "Font_3.HR" : "Font_3.LR",
                                "CreditsFont0",
                                "CreditsFont1"};
        SlideMovieState& s = GetSlideMovieState();
        for (int i = 0; i < 7; ++i) {
            fonts_[static_cast<size_t>(i)].Load(names[i]);
            table_[i] = &fonts_[static_cast<size_t>(i)];
            // The state gets plain pointers into fonts_, so they are good only while this object
            // lives.
            s.sequenceFonts[static_cast<size_t>(i)] = table_[i];
        }
        s.spriteSystem = system_.get();
        system_->Lock();
    }
    // The movie items go first, while the system and the fonts are still installed. The pointers
    // in the state are cleared before the fonts are released and the system is destroyed, so
    // nothing can reach them through the state afterwards.
    ~SequenceScope()
    {
        SlideMovieState& s = GetSlideMovieState();
        ClearMovieItems();
        s.spriteSystem = nullptr;
        s.itemFonts = {};
        s.sequenceFonts = {};
        for (Font& f : fonts_) f.Release();
        if (slot_ >= 0) FreeTimerSlot(slot_);
        ResourceFileSystem& fs = *GetResourceFileSystem();
        CloseArchive(fs, introT_);
        CloseArchive(fs, intro_);
        system_->Unlock();
        system_.reset();
    }
    SequenceScope(const SequenceScope&) = delete;
    SequenceScope& operator=(const SequenceScope&) = delete;

    VSS_System* System() { return system_.get(); }
    Font* const* Fonts() { return table_; }

private:
    int slot_ = -1;
    int32_t intro_ = -1;
    int32_t introT_ = -1;
    std::unique_ptr<VSS_System> system_;
    std::array<Font, 7> fonts_;
    Font* table_[7] = {};
};

// A null screen detaches the system. The refresh works on the system installed in the movie state,
// so the system passed here should be that one.
void Attach(VSS_System* system, VSS_Screen* screen)
{
    system->SetScreen(screen);
    RefreshMovieSprites();
}

// The movie sprite system shows a screen for the scope, also when a fatal
// error unwinds it in a test.
class Attached {
public:
    // Has to be declared after its screen: locals are destroyed in reverse order, so the system
    // lets go of the screen before the screen is destroyed.
    Attached(VSS_System* system, VSS_Screen* screen) : system_(system) { Attach(system_, screen); }
    ~Attached() { Attach(system_, nullptr); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    VSS_System* system_;
};

// The screen of a logo movie: 320 by 200 where the display offers it and
// the 640 by 480 movie is not wanted, else 640 by 480.
std::unique_ptr<DirectXScreen> LogoScreen(const char* palette)
{
    auto screen = std::make_unique<DirectXScreen>(GetGamePalette());
    // The same choice as smallScreen in PlayLogoMovie, whose callers pass fourSpeed as high.
    // Changing one without the other would lay the movie out for the wrong screen size.
    if (!Options().fourSpeed && LowResModeAvailable()) screen->SetMode(320, 200, 8, 1);
    else screen->SetMode(640, 480, 8, 1);
    if (PaletteSystem* p = GetGamePalette()) {
        p->Black();
        p->Load(palette);
    }
    return screen;
}

void WaitMovieTick()
{
    // Ticks that piled up before the call count as one: with 5 waiting it returns at once and
    // drops all 5.
    SlideMovieState& s = GetSlideMovieState();
    while (s.movieTickCount.load() == 0) IdleWait();
    s.movieTickCount.store(0);
}

void FadeTo(int32_t level)
{
    if (PaletteSystem* p = GetGamePalette()) p->Fade(level, 0);
    RefreshMovieSprites();
}

// Takes over the sprite and the pattern. With a system the sprite is removed first, and the unlock
// and lock then give the system the update that the freeing of the pattern waits for. Without one
// nothing else holds them, so they are deleted directly.
void RemoveAndDelete(VSS_System* system, Sprite* sprite, VSS_Pattern* pattern)
{
    if (system) {
        system->RemoveSprite(sprite, 1);
        system->FreePatternAfterUpdate(pattern);
        system->Unlock();
        system->Lock();
    } else {
        delete sprite;
        delete pattern;
    }
}

} // namespace

int32_t PlayLogoMovie(int32_t high, int32_t intro)
{
    SlideMovieState& s = GetSlideMovieState();
    VSS_System* system = s.spriteSystem;
    // Null when there is no system or its screen is of another class; a screen that is not null
    // therefore means there is a system too.
    auto* screen = dynamic_cast<DirectXScreen*>(system ? system->Screen() : nullptr);
    const char* prefix = intro ? "INTRO" : "FINAL";
    const bool lowRes = LowResModeAvailable();
    int32_t result = 1;

    SprPatternNT* picture = nullptr;
    if (intro) {
        // Held here until the common cleanup at the end, which gives it up whether or not it was
        // ever shown.
        picture = new SprPatternNT();
        picture->Load("INTRO.VORN_Logo.Pict");
    }
    char name[160];
    std::unique_ptr<CompleteMovie> movie;
    SoundSystem* sound = GetGameSoundSystem();
    std::snprintf(name, sizeof name, high ? "%s.VORN_Logo.SVGA" : "%s.VORN_Logo", prefix);
    // There are three cases: the large movie when high is set, the small movie in 320 by 200 where
    // the display offers that, and otherwise the small movie on a 640 by 480 screen, played by
    // CompleteMovieDXWin.
    const bool smallScreen = !high && lowRes;
    if (high || smallScreen) {
        auto dx = std::make_unique<CompleteMovieDX>(name, sound);
        dx->screen = screen;
        movie = std::move(dx);
    } else {
        movie = std::make_unique<CompleteMovieDXWin>(name, sound, screen, 140);
    }

    auto* backdrop = new SolidPattern();
    backdrop->colour = 0;
    // Script coordinates are scaled on the 640 by 480 screen and taken as they are on the small
    // one.
    s.scaleCoordinates = smallScreen ? 0 : 1;
    backdrop->width = smallScreen ? 320 : 640;
    backdrop->height = smallScreen ? 100 : 200;
    auto* backdropSprite = new Sprite(backdrop, -1, 4);

    const int32_t limit = intro ? kIntroFrames : kFinalFrames;
    std::snprintf(name, sizeof name, "%s.VORN_Logo.Data.%s", prefix, TextString(kTextLanguageSuffix));
    // The buffer is used again below, while the script needs this name for its error message.
    const std::string scriptName = name;
    std::vector<uint8_t> script = ReadWholeResource(name);
    std::vector<uint8_t> picturePalette;
    if (intro) picturePalette = ReadWholeResource("INTRO.VORN_Logo.Pict.Pal");

    // The movie centred in the free rows, the backdrop right below it.
    uint32_t w = 0, h = 0;
    movie->GetSize(&w, &h);
    const int32_t rows = smallScreen ? 194 : 480;
    const int32_t pitch = smallScreen ? 320 : 640;
    // A 320 by 160 movie on the small screen gets row (194 - 160) / 2 = 17 and column 0, so the
    // target is 17 * 320 = 5440 and the backdrop starts at 160 + 17 = 177. For a movie larger than
    // the free space, max holds both at 0, so no negative offset reaches the unsigned cast.
    const int32_t row = std::max<int32_t>((rows - static_cast<int32_t>(h)) / 2, 0);
    const int32_t column = std::max<int32_t>((pitch - static_cast<int32_t>(w)) / 2, 0);
    if (auto* dx = dynamic_cast<CompleteMovieDX*>(movie.get()))
        dx->SetTarget(static_cast<uint32_t>(row * pitch + column));
    backdropSprite->SetPosition(0, static_cast<int32_t>(h) + (rows - static_cast<int32_t>(h)) / 2, 0);

    std::snprintf(name, sizeof name, "%s.VORN_Logo.Alpha", prefix);
    LoadColorTables(name);
    s.itemFonts = {s.sequenceFonts[2], s.sequenceFonts[3], s.sequenceFonts[4]};
    // The preload list and the frame blocks share one read position, so the script is installed
    // before the list is read. The empty name that closes the list leaves the position at the
    // first frame block.
    StartMovieScript(MovieScript(scriptName, std::move(script)));
    std::vector<SharedKey> preloaded;
    for (;;) {
        const std::string item = s.script.ReadText();
        if (item.empty()) break;
        // Tested before the name is fetched, so 48 names pass and one more stops the program.
        if (static_cast<int>(preloaded.size()) == kMaxPreload) s.script.Broken();
        void* record = nullptr;
        preloaded.push_back(GetSharedData(static_cast<int32_t>(SharedTypeId::File), item.c_str(), &record));
    }

    // Ticks that came in while loading are dropped, so the first wait is a real one.
    s.movieTickCount.store(0);
    WaitMovieTick();
    FadeTo(0);
    WaitMovieTick();
    FadeTo(256);

    // Frame 0 and its script block are dealt with here, ahead of the clock, which is why the loop
    // starts at 1.
    movie->NextFrameRestartSound();
    backdropSprite->Show();
    if (system) system->AddSprite(2, backdropSprite);
    RunMovieScript(0);
    RefreshMovieSprites();
    FlushInput();
    // The time spent on the setup must not count towards the next frame.
    s.movieTickCount.store(0);

    for (int32_t n = 1; n < limit;) {
        // The event is only noticed and not taken; the FlushInput after the loop is there for what
        // is left waiting.
        if (HasCommandEvent()) {
            result = 0;
            break;
        }
        FetchCommandEvents();
        if (HasKeyStroke()) {
            if (WaitKeyStroke() < kKeyRelease) {
                result = 0;
                break;
            }
        } else {
            FetchKeyStrokes();
        }
        PollPoint();
        // The count is set to 0 and not lowered by 3, so after a delay of 7 ticks one frame
        // follows, not two. The movie gets later but skips no frame.
        if (s.movieTickCount.load() >= 3) {
            s.movieTickCount.store(0);
            movie->NextFrame();
            // Has to be called for each n in turn, because a block runs only when its number
            // equals the frame.
            RunMovieScript(n);
            RefreshMovieSprites();
            ++n;
        } else {
            IdleWaitWithoutPoll();
        }
    }
    FlushInput();
    // Both ways out of the loop come through here, so the backdrop is gone before the closing
    // picture can appear.
    RemoveAndDelete(system, backdropSprite, backdrop);

    // A movie that was cut short goes straight to the cleanup.
    if (intro && result == 1) {
        auto* pictureSprite = new Sprite(picture, -1, 4);
        // The movie runs on under the picture for its sound, and without this its frames would be
        // drawn over the picture.
        movie->noDraw = 1;
        if (screen && screen->ModeWidth() == 320) {
            // The system lets go of the screen while the mode changes and takes it back at the new
            // size. It needs no null test, as the screen came from it.
            system->SetScreen(nullptr);
            RefreshMovieSprites();
            screen->SetMode(640, 480, 8, 1);
            system->SetScreen(screen);
        }
        if (PaletteSystem* p = GetGamePalette()) p->Black();
        pictureSprite->Show();
        if (system) system->AddSprite(1, pictureSprite);
        RefreshMovieSprites();
        if (PaletteSystem* p = GetGamePalette()) {
            // 768 bytes are 256 colours of three bytes each and are used as they are; a shorter
            // resource goes to LoadBytes.
            if (picturePalette.size() >= 768) p->SetSource(picturePalette.data(), 256);
            else p->LoadBytes(picturePalette.data(), picturePalette.size());
        }
        // Five levels, 0, 64, 128, 192 and 256, one for each wait; the fade-out below goes by 32
        // and takes nine.
        for (int32_t level = 0; level <= 256; level += 64) {
            WaitMovieTick();
            FadeTo(level);
        }
        s.movieTickCount.store(0);
        // Holds the picture for 60 rounds of three ticks; a key press ends the hold early and
        // makes the result 0.
        for (int32_t c = 0; c < 60;) {
            if (HasKeyStroke()) {
                if (WaitKeyStroke() < kKeyRelease) {
                    result = 0;
                    break;
                }
            } else {
                FetchKeyStrokes();
            }
            PollPoint();
            if (s.movieTickCount.load() >= 3) {
                s.movieTickCount.store(0);
                if (c > 45) movie->SetSoundVolume(0x7FFF - (c - 45) * 0xC00);
                movie->NextFrame();
                ++c;
            } else {
                IdleWaitWithoutPoll();
            }
        }
        for (int32_t level = 256; level >= 0; level -= 32) {
            WaitMovieTick();
            FadeTo(level);
        }
        if (system) {
            // Only the sprite goes here. Its pattern is still needed until then and is given up in
            // the cleanup below.
            system->RemoveSprite(pictureSprite, 1);
            RefreshMovieSprites();
        } else {
            delete pictureSprite;
        }
    }

    // The movie was given a plain pointer to the screen, so it goes while the screen is still
    // there.
    movie.reset();
    if (sound) sound->StopAllSounds();
    ClearMovieItems();
    if (system) {
        system->SetScreen(nullptr);
        RefreshMovieSprites();
    }
    // Comes after ClearMovieItems, so that no item is left that could still use a preloaded file.
    // A zero key is passed over.
    for (SharedKey key : preloaded)
        if (key) ReleaseSharedData(static_cast<int32_t>(SharedTypeId::File), key);
    if (picture) {
        if (system) system->FreePatternAfterUpdate(picture);
        else delete picture;
    }
    // The movie state outlives this call, so the script and the scaling are put back for whoever
    // plays next.
    s.script = MovieScript();
    s.scaleCoordinates = 0;
    FlushInput();
    return result;
}

void PlayIntro(int32_t slides)
{
    SequenceScope scope(256);
    VSS_System* system = scope.System();
    // The chords are not part of the scope, so ClearKeyChords at the end has to match these calls.
    AddSingleKeyChord(8, 0x88, 1, 0);
    AddSingleKeyChord(9, 0x8A, 1, 0);
    SetMouseLimits(0, 0, 639, 479);

    // Makes its own screen and opens the intro archives for itself, so it runs before a screen is
    // attached to the system.
    PlaySlideMovie("QK_Logo", 10);

    {
        VESAScreen screen(GetGamePalette());
        screen.SetVesaMode(0x101, 1);
        Attached attached(system, &screen);
        ResourceFileSystem& fs = *GetResourceFileSystem();
        // The slides run only if the caller wants them, the text language is RUS and the resource
        // is there.
        if (slides && std::strcmp(TextString(kTextLanguageSuffix), "RUS") == 0 &&
            ResourceExists(fs, "INTRO.Slides"))
            RunSlideShow("INTRO.Slides", system, scope.Fonts(), &GetSlideMovieState().movieTickCount, 0);
    }
    {
        std::unique_ptr<DirectXScreen> screen = LogoScreen("INTRO.VORN_Logo.Pal");
        Attached attached(system, screen.get());
        const int32_t ran = PlayLogoMovie(Options().fourSpeed ? 1 : 0, 1);
        // Only a movie that was cut short needs this fade; one that ran through has already taken
        // its closing picture down to 0.
        if (ran == 0) FadeOutOnMovieTicks(16);
    }
    ClearKeyChords();
}

void PlayFinal()
{
    SequenceScope scope(256);
    VSS_System* system = scope.System();
    {
        std::unique_ptr<DirectXScreen> screen = LogoScreen("FINAL.VORN_Logo.Pal");
        Attached attached(system, screen.get());
        const int32_t ran = PlayLogoMovie(Options().fourSpeed ? 1 : 0, 0);
        if (ran == 0) FadeOutOnMovieTicks(16);
    }
    // A pause between the two screens. A key or a command event cuts it short, and the sequence
    // goes on in either case.
    WaitMovieTicks(50);
    {
        VESAScreen screen(GetGamePalette());
        screen.SetVesaMode(0x101, 1);
        Attached attached(system, &screen);
        if (PaletteSystem* p = GetGamePalette()) p->Black();
        std::atomic<int32_t>* ticks = &GetSlideMovieState().movieTickCount;
        // The slide show is optional and depends on its resource; the credits roll runs without
        // such a test.
        if (ResourceExists(*GetResourceFileSystem(), "FINAL.Slides"))
            RunSlideShow("FINAL.Slides", system, scope.Fonts(), ticks, 1);
        RunCreditsRoll("FINAL.Credits", system, scope.Fonts(), ticks);
    }
}

// Sets up by hand a smaller form of SequenceScope, without archives or fonts, so the teardown
// order rests on this function: sprite, pattern, screen, timer slot, and the system last.
void PlayShortCredits()
{
    SlideMovieState& s = GetSlideMovieState();
    const int slot = AddTimerSlot(MovieTick, 4);
    auto system = std::make_unique<VSS_System>(RectXYWH{-1, -1, 3, 3}, 16, 0x10000, 40);
    s.spriteSystem = system.get();
    system->Lock();
    {
        VESAScreen screen(GetGamePalette());
        screen.SetVesaMode(0x101, 1);
        AddSingleKeyChord(8, 0x88, 1, 0);
        AddSingleKeyChord(9, 0x8A, 1, 0);
        SetMouseLimits(0, 0, 639, 479);
        PaletteSystem* palette = GetGamePalette();
        if (palette) palette->Black();
        system->SetScreen(&screen);

        auto* picture = new SprPatternNT();
        picture->Load("INTRO.ShortCredits");
        auto* sprite = new CSprite(picture, -1, 4);
        sprite->SetAlignment(0, 0);
        sprite->MoveTo(0, 0, 0);
        sprite->Show();
        system->AddSprite(1, sprite);
        if (palette) palette->Load("INTRO.ShortCredits.Pal");

        RefreshMovieSprites();
        FlushInput();
        RunPaletteFade(12, 1, &s.movieTickCount);
        // All key values waiting after the fade-in are taken here, and releases do not count. A
        // press skips both the pause and the fade-out.
        bool pressed = false;
        FetchKeyStrokes();
        while (HasKeyStroke()) {
            if (WaitKeyStroke() < kKeyRelease) pressed = true;
        }
        if (!pressed) {
            WaitMovieTicks(30);
            RunPaletteFade(12, 0, &s.movieTickCount);
        }
        FlushInput();
        system->RemoveSprite(sprite, 1);
        system->FreePatternAfterUpdate(picture);
        // The screen is a local of this block, so the system has to let go of it before the block
        // ends.
        system->SetScreen(nullptr);
        RefreshMovieSprites();
    }
    ClearKeyChords();
    if (slot >= 0) FreeTimerSlot(slot);
    system->Unlock();
    // RefreshMovieSprites locks whatever system the state names, so the pointer is cleared before
    // the system is destroyed.
    s.spriteSystem = nullptr;
    system.reset();
}
