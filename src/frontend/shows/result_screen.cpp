/*
 * Builds and runs the full-screen mission result: it loads a palette, pictures, a title and a
 * two-row table, fades them in, waits for a key or a click and fades out. The won and the failed
 * entry both go through a helper that holds the intro and mission archives open around
 * ShowMissionResult, which loads by name and opens no archive itself. A scoped holder owns the
 * sprites and patterns and has to be gone before the font, the screen and the sprite system they
 * use. The fades are paced by the movie tick count that a timer slot feeds.
 */
#include "frontend/shows/result_screen.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vesa_screen.h"
#include "engine/vss/vss_system.h"
#include "frontend/disc_prompt.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/shows/sequences.h"
#include "frontend/shows/slide_movie.h"
#include "game/campaign.h"
#include "game/data_location.h"
#include "game/mission_result.h"
#include "game/text_table.h"
#include "world/core/mission_world.h"
#include "world/core/world_services.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The number in the CD piece's name comes from this: a failed mission plays MM05, a won one MM06.
constexpr int32_t kMissionMusicCount = 5;
constexpr int32_t kLastMissionFlag = 2;
constexpr int32_t kF1 = 0x3B;
// A key value from this one up is a release; the wait loop ends on a smaller value other than F1.
constexpr int32_t kKeyRelease = 0x8000;
constexpr int32_t kCursorMoved = 7;
constexpr int32_t kWonTitle = 200;
constexpr int32_t kRowThisRun = 205;
constexpr int32_t kRowLeaders = 206;

// The screen's sprites and their patterns, all taken out at the end.
class Shown {
public:
    explicit Shown(VSS_System* system) : system_(system) {}
    // The sprites leave the system before their patterns are given up, since a sprite still in it
    // would need its pattern. The patterns go through the system and are not deleted here, so the
    // system has to outlive this object.
    ~Shown()
    {
        for (Sprite* s : sprites_) system_->RemoveSprite(s, 1);
        for (VSS_Pattern* p : patterns_) system_->FreePatternAfterUpdate(p);
    }
    // A copy would remove and free the same sprites and patterns a second time.
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    // A sprite of the pattern with its top-left at (x, y).
    void Plain(VSS_Pattern* pattern, int32_t x, int32_t y, int32_t priority)
    {
        auto* s = new Sprite(pattern, -1, 4);
        s->SetPosition(x, y, 0);
        Add(s, pattern, priority);
    }
    // A text with its hot spot at (x, y): alignment h across, top.
    void Text(Font* font, const char* text, int32_t x, int32_t y, uint8_t align)
    {
        auto* p = new TextPattern();
        p->Init(font);
        p->SetText(text);
        auto* s = new CSprite(p, -1, 4);
        s->SetAlignment(align, 0);
        s->MoveTo(x, y, 0);
        Add(s, p, 4);
    }

private:
    // Takes over the sprite and the pattern for both callers. A pattern may be passed in only
    // once, as the destructor frees one pattern for each entry.
    void Add(Sprite* s, VSS_Pattern* p, int32_t priority)
    {
        s->Show();
        system_->AddSprite(priority, s);
        sprites_.push_back(s);
        patterns_.push_back(p);
    }
    VSS_System* system_;
    std::vector<Sprite*> sprites_;
    std::vector<VSS_Pattern*> patterns_;
};

// Holds the archives open for the whole screen, its streamed music included, which
// ShowMissionResult stops before it returns. They are closed in the reverse order of opening.
void OpenIntroArchivesAnd(const MissionParams& params, const MissionResult& result, int32_t won)
{
    ResourceFileSystem& fs = *GetResourceFileSystem();
    const int32_t intro = OpenArchive(fs, ArchivePath(GameArchive::Intro).c_str());
    const int32_t introT = OpenArchive(fs, ArchivePath(GameArchive::IntroT).c_str());
    (void)OpenMissionArchives(params.missionId, nullptr);
    ShowMissionResult(params, result, won);
    CloseMissionArchives();
    CloseArchive(fs, introT);
    CloseArchive(fs, intro);
}

} // namespace

// Counts the set bits of the mask, not the bit positions, so the messages need no gaps for unused
// bits. With failingMask 0x16 and state 0x14, bit 1 is counted as 1 but is not in the state, bit 2
// is counted as 2 and is, so strings[2] is the answer. Except for the empty literal the result
// points into messages, so it is good only as long as that buffer.
const char* ChooseFailureMessage(const char* messages, size_t size, uint32_t state, uint32_t failingMask)
{
    // The strings of the resource, each ended by a zero inside it.
    std::vector<const char*> strings;
    // An empty string between two zeros is kept, since it holds a place in the numbering; a tail
    // without its closing zero is dropped.
    for (size_t p = 0; p < size;) {
        const void* end = std::memchr(messages + p, 0, size - p);
        if (!end) break;
        strings.push_back(messages + p);
        p = static_cast<size_t>(static_cast<const char*>(end) - messages) + 1;
    }
    // The last line falls back on strings[0], so an empty list has to leave here.
    if (strings.empty()) return "";
    size_t chosen = 0;
    if (state & failingMask) {
        size_t n = 0;
        for (int bit = 0; bit < 32; ++bit) {
            if (!(failingMask & (1u << bit))) continue;
            ++n;
            if (state & (1u << bit)) {
                chosen = n;
                break;
            }
        }
    }
    return chosen < strings.size() ? strings[chosen] : strings[0];
}

void FormatMissionTime(char* out, size_t size, int32_t steps)
{
    // For example, 402300 steps are 3725 seconds; without the whole hour 125 are left, printed as
    // 02:05.
    const int32_t seconds = (steps / 108) % 3600;
    std::snprintf(out, size, "%02i:%02i", seconds / 60, seconds % 60);
}

void ShowMissionWon(const MissionParams& params, const MissionResult& result)
{
    // PlayFinal opens the intro archives in its own scope, so this branch goes past the helper.
    if (GetMissionFlags(params.missionId) & kLastMissionFlag) {
        PlayFinal();
        return;
    }
    OpenIntroArchivesAnd(params, result, 1);
}

void ShowMissionFailed(const MissionParams& params, const MissionResult& result)
{
    OpenIntroArchivesAnd(params, result, 0);
}

// The nested blocks fix the order of the teardown: the sprites and patterns, the font, the timer
// slot, the system's hold on the screen, the screen, and the system last.
void ShowMissionResult(const MissionParams& params, const MissionResult& result, int32_t won)
{
    SlideMovieState& ticks = GetSlideMovieState();
    const int slot = AddTimerSlot(MovieTick, 4);
    Font font;
    font.Load("MW_Font");

    SoundSystem* sound = GetGameSoundSystem();
    // True only with a sound system, so the later uses of sound under cd need no null test. It
    // also rules out the stream below, so CD and streamed music do not play together.
    const bool cd = sound && sound->GetCdState() == -2;
    // Stays -1 when no stream is started, which keeps StopSound from being called at the end.
    SoundHandle music = -1;
    ResourceFileSystem& fs = *GetResourceFileSystem();
    if (sound && !cd && ResourceExists(fs, "WinMusic")) {
        PlayParams p;
        p.loop = 1;
        p.loopStart = 0;
        p.loopLength = 0;
        p.panMode = 2;
        p.volume = 32767;
        p.frequency = -1;
        p.pan = -1;
        p.reserved = -1;
        music = sound->PlayStream(won ? "WinMusic" : "ReplayMusic", 250000, &p, 1);
    }

    PaletteSystem* palette = GetGamePalette();
    VSS_System system({-1, -1, 3, 3}, 16, 0x10000, 100);
    system.Lock();
    {
        VESAScreen screen(palette);
        // VESA mode 0x101 is 640 by 480 with 256 colours, the size the fixed positions below count
        // on.
        screen.SetVesaMode(0x101, 1);
        system.SetScreen(&screen);
        if (palette) palette->Black();
        {
            Shown shown(&system);
            char name[160];
            // A failure loads DEF.MW_Palette.Fail and DEF.MW_Picture.Fail, a win the same names
            // without the ending.
            const char* suffix = won ? "" : ".Fail";
            std::snprintf(name, sizeof name, "%s.MW_Palette%s", "DEF", suffix);
            if (palette) palette->Load(name);
            // Fills the whole screen, so it has to lie under the rest: priority 1, against 2 for
            // the large picture and 4 for the small pictures and texts.
            auto* background = new SolidPattern();
            background->colour = 0x01010101;
            background->width = 640;
            background->height = 480;
            shown.Plain(background, 0, 0, 1);
            auto* picture = new SprPatternNT();
            std::snprintf(name, sizeof name, "%s.MW_Picture%s", "DEF", suffix);
            picture->Load(name);
            shown.Plain(picture, 0, 42, 2);

            std::string title;
            if (won) {
                title = TextString(kWonTitle);
            } else {
                std::snprintf(name, sizeof name, "%s.FailMsg.%s", GetMissionMapName(params.missionId),
                              TextString(kTextLanguageSuffix));
                FileResource file;
                file.Open(name, FileResource::kMemoryMode);
                // The chosen message lies inside the file's data, so it is copied into title
                // before Close.
                title = ChooseFailureMessage(reinterpret_cast<const char*>(file.data), file.size, result.state,
                                             result.failingMask);
                file.Close();
            }
            shown.Text(&font, title.c_str(), 320, 11, 1);

            const int32_t smallX[3] = {143, 316, 469};
            for (int i = 0; i < 3; ++i) {
                std::snprintf(name, sizeof name, "DebriefPict.%i", i);
                auto* small = new SprPattern_();
                small->Load(name);
                shown.Plain(small, smallX[i], 417, 4);
            }

            const int32_t rowY[2] = {425, 444};
            // Time, kills and score, in the order of the columns. Both times are in steps, as both
            // go through FormatMissionTime.
            const int32_t values[2][3] = {{result.steps, result.kills, result.score},
                                          {params.bestTime, params.mostKills, params.bestScore}};
            const int32_t labels[2] = {kRowThisRun, kRowLeaders};
            for (int r = 0; r < 2; ++r) {
                char text[32];
                shown.Text(&font, TextString(labels[r]), 95, rowY[r], 2);
                FormatMissionTime(text, sizeof text, values[r][0]);
                shown.Text(&font, text, 270, rowY[r], 2);
                std::snprintf(text, sizeof text, "%i", values[r][1]);
                shown.Text(&font, text, 427, rowY[r], 2);
                std::snprintf(text, sizeof text, "%i", values[r][2]);
                shown.Text(&font, text, 620, rowY[r], 2);
            }
            // Lets the system take in the new sprites before the fade makes them visible.
            system.Unlock();
            system.Lock();
            if (cd) {
                std::snprintf(name, sizeof name, "MM%02i", won ? kMissionMusicCount + 1 : kMissionMusicCount);
                sound->PlayCdMusic(name, 1);
            }

            RunPaletteFade(8, 1, &ticks.movieTickCount);
            // Input from before or during the fade would otherwise end the screen at once.
            FlushInput();
            for (bool done = false; !done;) {
                bool waited = false;
                if (HasKeyStroke()) {
                    const int32_t key = WaitKeyStroke();
                    waited = true;
                    if (key == kF1) {
                        ShowHelpScreen();
                        // Starts the pass over after the help screen; the mouse gets its turn once
                        // no F1 is waiting.
                        continue;
                    }
                    // A press leaves the loop here. A release only counts as input taken and goes
                    // on to the mouse test.
                    if (key < kKeyRelease) break;
                } else {
                    FetchKeyStrokes();
                }
                if (HasCommandEvent()) {
                    MouseState mouse{};
                    waited = true;
                    if (WaitCommandEvent(&mouse) != kCursorMoved) done = true;
                } else {
                    FetchCommandEvents();
                }
                // Idles only in a pass that took no input, so waiting events are worked off
                // without a pause between them.
                if (!waited) IdleWait();
            }
            FlushInput();
            RunPaletteFade(8, 0, &ticks.movieTickCount);
        }
        font.Release();
        if (slot >= 0) FreeTimerSlot(slot);
        system.SetScreen(nullptr);
    }
    system.Unlock();

    if (cd) sound->StopCdMusic();
    else if (music != -1) sound->StopSound(music);
}
