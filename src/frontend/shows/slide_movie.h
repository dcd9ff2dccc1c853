// Slide movies: a full-screen movie with a script that, frame by frame, fades
// the palette, plays sounds and puts texts and sprites over the picture. The
// intro, the final sequence, the logo movies and the short credits play this
// way; the movie clock MovieTickCount paces them and the slide show and
// credits roll too.
//
// Script (read whole, little-endian, 32-bit signed numbers, zero-ended
// texts): blocks of a u32 frame number and commands up to the code 0. A
// block runs in the RunMovieScript call whose frame equals its number; one
// call runs at most one block. Codes 1 to 10 make the items of
// slide_movie_items.h, 11 loads a palette source, 100 ends the script. Any
// other code, a read past the end, or an item's broken parameters is the
// fatal error "Broken movie script <name>!".
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Font;
class SMovieItem;
class VSS_System;

// The script being played and its cursor.
class MovieScript {
public:
    MovieScript() = default;
    MovieScript(std::string name, std::vector<uint8_t> bytes);

    int32_t ReadI32();
    uint8_t ReadU8();
    // A zero-ended text; the cursor ends behind its zero.
    std::string ReadText();
    int32_t PeekI32() const;
    bool AtEnd() const { return position_ >= bytes_.size(); }
    size_t Position() const { return position_; }
    const std::string& Name() const { return name_; }
    [[noreturn]] void Broken() const;

private:
    std::string name_;
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

constexpr int kMovieItemSlots = 5;

// One set for the whole program, shared by the player, the items and the
// sequences.
struct SlideMovieState {
    // Movie ticks not consumed yet: MovieTick adds on the timer thread, the
    // screens read and clear it on the game thread.
    std::atomic<int32_t> movieTickCount{0};
    // Where the items place their sprites; refreshed by unlocking and locking.
    VSS_System* spriteSystem = nullptr;
    std::array<Font*, 3> itemFonts{};
    // The seven fonts the intro and the final sequence load, in order.
    std::array<Font*, 7> sequenceFonts{};
    // Set: text items scale their place from 320 by 200 to 640 by 480.
    int32_t scaleCoordinates = 0;
    std::array<std::unique_ptr<SMovieItem>, kMovieItemSlots> items;
    MovieScript script;
    bool scriptEnded = false;

    SlideMovieState();
    ~SlideMovieState();
};
SlideMovieState& GetSlideMovieState();

// Timer slot callback (interval 4): adds count to MovieTickCount.
void MovieTick(int32_t count);
// Unlocks and locks the movie sprite system: its changes are drawn.
void RefreshMovieSprites();
// Points the cursor at the script's first byte and empties the slots.
void StartMovieScript(MovieScript script);
// Deletes the live items.
void ClearMovieItems();
// Fades the palette from 256 down to 0 by step, one level a movie tick, each
// followed by a refresh.
void FadeOutOnMovieTicks(int32_t step);

// Steps the live items, then runs the block of this frame when it is the
// next one. 1 when this call met the end of the script.
int32_t RunMovieScript(int32_t frame);
// 0 once n movie ticks have passed; else the key code of the press that ended
// the wait, or 57 for a command event (left queued). F1 calls the help hook.
int32_t WaitMovieTicks(int32_t n);
// Plays "INTRO.<name>" with its script "INTRO.<name>.Data" and palette
// "INTRO.<name>.Pal" from the intro archives on a 640 by 480 screen, then
// waits `wait` movie ticks (fading out) or -wait ticks (no fade). 1 when it
// ran to its last frame, 0 when a key or a command event stopped it.
int32_t PlaySlideMovie(const char* name, int32_t wait);
