/*
 * Plays a movie while working through a binary script of palette and volume commands tied to frame
 * numbers. PlayDescribedMovie loads the script, holds its sounds and sets the screen mode; then,
 * for each frame, it steps a running fade, shows the frame and runs that frame's block. The script
 * keeps its read position between calls, so frames must be asked for in ascending order.
 * RunMovieTokens finds the movie and script now playing through the engine context.
 */
#include "frontend/menus/described_movie.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/movie_player.h"
#include "engine/vss/palette_system.h"
#include "frontend/menus/palette_fade.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kModule = "vornmisc";
constexpr int32_t kSharedLockedFile = 5;
constexpr int32_t kCursorMoved = 7;

// The movie playing now, for RunMovieTokens.
struct DescribedMovieState {
    // Borrowed pointers: PlayDescribedMovie owns both objects and clears these when it ends.
    MovieDescription* description = nullptr;
    CompleteMovie* movie = nullptr;
};

DescribedMovieState& State() { return CurrentEngine().Get<DescribedMovieState>(); }

void FadeGamePalette(int32_t level)
{
    if (PaletteSystem* palette = GetGamePalette()) palette->Fade(level, 0);
}

} // namespace

MovieDescription::MovieDescription(std::string resourceName, std::vector<uint8_t> bytes)
    : name_(std::move(resourceName)), bytes_(std::move(bytes))
{
    // The bytes "AB", 0, "CD", 0, 0 give the names AB and CD: p goes 0, 3, 6, the empty text at 6
    // ends the list, and position_ becomes 7, where the first block starts.
    size_t p = 0;
    for (;;) {
        size_t end = p;
        while (end < bytes_.size() && bytes_[end] != 0) ++end;
        // A text without its closing zero is broken data, and so is an empty description, since
        // even an empty list needs its zero.
        if (end >= bytes_.size()) Broken();
        if (end == p) break;
        soundNames_.emplace_back(reinterpret_cast<const char*>(bytes_.data() + p), end - p);
        p = end + 1;
    }
    position_ = p + 1;
}

void MovieDescription::Broken() const
{
    // The callers go on as if their data were good, so this must not return.
    char text[160];
    std::snprintf(text, sizeof text, "Broken movie data %s!", name_.c_str());
    FatalError(text, kModule, __LINE__);
}

void MovieDescription::RunTokens(int32_t frame, CompleteMovie* movie)
{
    // The data ending after a block ends the blocks.
    if (position_ >= bytes_.size()) return;
    vorn::ByteReader r(bytes_.data(), bytes_.size());
    r.seek(position_);
    const int32_t blockFrame = r.i32();
    if (!r.ok()) Broken();
    // The position stays put on a mismatch, so the block waits for its frame. A block whose frame
    // has passed, such as a second one for the same frame, also holds up the blocks behind it.
    if (blockFrame != frame) return;
    for (;;) {
        const uint8_t code = r.u8();
        if (!r.ok()) Broken();
        if (code == 0) break;
        switch (code) {
        case 1: {
            const int32_t level = r.u8();
            if (!r.ok()) Broken();
            FadeGamePalette(level == 255 ? 256 : level);
            break;
        }
        case 4: {
            const int32_t volume = r.i32();
            if (!r.ok()) Broken();
            if (movie) movie->SetSoundVolume(volume);
            break;
        }
        case 5: {
            int32_t steps = r.u8();
            const uint8_t direction = r.u8();
            if (!r.ok()) Broken();
            // A fade of no steps is a fade of one.
            if (steps < 1) steps = 1;
            // Ten steps give 25 a frame for a fade in (0 up to 250) and -25 for a fade out (256
            // down to 6); StepFade sets the exact end level with the last step. A byte holds at
            // most 255 steps, so neither increment rounds to 0.
            fadeSteps_ = steps;
            fadeIn_ = direction == 1;
            fadeLevel_ = fadeIn_ ? 0 : 256;
            fadeIncrement_ = fadeIn_ ? 256 / steps : -(255 / steps);
            break;
        }
        case 6: {
            size_t end = r.pos();
            while (end < bytes_.size() && bytes_[end] != 0) ++end;
            if (end >= bytes_.size()) Broken();
            const std::string palette(reinterpret_cast<const char*>(bytes_.data() + r.pos()), end - r.pos());
            r.seek(end + 1);
            if (PaletteSystem* p = GetGamePalette()) p->Load(palette.c_str());
            break;
        }
        default:
            FatalError("Token!", kModule, __LINE__);
        }
    }
    position_ = r.pos();
}

void MovieDescription::StepFade()
{
    if (fadeSteps_ == -1) return;
    fadeLevel_ += fadeIncrement_;
    FadeGamePalette(fadeLevel_ > 0 ? fadeLevel_ : 0);
    if (--fadeSteps_ == 0) {
        FadeGamePalette(fadeIn_ ? 256 : 0);
        fadeSteps_ = -1;
    }
}

void RunMovieTokens(int32_t frame)
{
    DescribedMovieState& s = State();
    if (s.description) s.description->RunTokens(frame, s.movie);
}

int32_t PlayDescribedMovie(const char* name, std::atomic<int32_t>* tickWord, int32_t frameTicks, int32_t fullSize,
                           int32_t fadeIn)
{
    PaletteSystem* palette = GetGamePalette();
    DirectXScreen screen(palette);

    // The description and the sounds it holds.
    std::unique_ptr<MovieDescription> description;
    std::vector<SharedKey> heldSounds;
    char dataName[128];
    std::snprintf(dataName, sizeof dataName, "%s.Data", name);
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (fs && ResourceExists(*fs, dataName)) {
        FileResource file;
        file.Open(dataName, FileResource::kMemoryMode);
        std::vector<uint8_t> bytes(file.data, file.data + file.size);
        file.Close();
        description = std::make_unique<MovieDescription>(dataName, std::move(bytes));
    }
    // Declared after the description and before the movie, so on leaving the function the movie
    // goes first, then the sounds are released and the state is cleared, and the description goes
    // last.
    struct Cleanup {
        std::vector<SharedKey>* keys;
        ~Cleanup()
        {
            for (SharedKey key : *keys)
                if (key) ReleaseSharedData(kSharedLockedFile, key);
            State() = {};
        }
    } cleanup{&heldSounds};
    if (description) {
        for (const std::string& sound : description->SoundNames()) {
            void* record = nullptr;
            heldSounds.push_back(GetSharedData(kSharedLockedFile, sound.c_str(), &record));
        }
    }
    FlushInput();

    const bool lowRes = (CurrentEngine().shell.displayCapabilities & 1) != 0;
    if (fullSize == 0 && lowRes) screen.SetMode(320, 200, 8, 1);
    else screen.SetMode(640, 480, 8, 1);
    if (palette) palette->Black();

    SoundSystem* sound = GetGameSoundSystem();
    std::unique_ptr<CompleteMovie> movie;
    if (lowRes || fullSize) {
        auto dx = std::make_unique<CompleteMovieDX>(name, sound);
        dx->screen = &screen;
        dx->SetTarget(uint32_t{0});
        movie = std::move(dx);
    } else {
        movie = std::make_unique<CompleteMovieDXWin>(name, sound, &screen, 140);
    }
    State() = {description.get(), movie.get()};
    movie->NextFrameRestartSound();

    if (fadeIn != -1) RunPaletteFade(1, 1, tickWord);
    RunMovieTokens(0);
    // The palette fade was handed this word too, so it restarts from 0 for the first frame.
    tickWord->store(0);

    int32_t answer = 1;
    const uint32_t frames = movie->GetFrameCount();
    // Frame 0 is already up, so the count starts at 1; a movie of one frame or none answers 1 at
    // once.
    for (uint32_t f = 1; f < frames;) {
        if (HasCommandEvent()) {
            MouseState mouse{};
            if (WaitCommandEvent(&mouse) != kCursorMoved) {
                answer = 0;
                break;
            }
        } else {
            FetchCommandEvents();
        }
        PollPoint();
        if (tickWord->load() > frameTicks) {
            // Going back to 0 drops ticks past the limit, so a late pass does not make the movie
            // catch up. As StepFade runs before the tokens, a fade started by a block takes its
            // first step with the next frame.
            tickWord->store(0);
            if (description) description->StepFade();
            movie->NextFrame();
            RunMovieTokens(static_cast<int32_t>(f));
            ++f;
        } else {
            IdleWaitWithoutPoll();
        }
    }

    State() = {};
    movie.reset();
    FlushInput();
    return answer;
}
