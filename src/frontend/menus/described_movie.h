// Described movies: a movie resource shown full screen while its companion
// description "<name>.Data" changes the palette, fades it and sets the
// movie's sound volume at given frames. The base hub plays its transition
// movies this way.
//
// Description (read whole, little-endian):
//   sound names      zero-terminated texts, ended by an empty text; each is
//                    held as a locked shared file while the movie plays
//   frame blocks     in ascending frame order: u32 frame number, then
//                    commands until code 0:
//                      1 level (u8)            fade to level at once; 255 is 256
//                      4 volume (u32)          the movie sound's volume
//                      5 steps (u8), dir (u8)  gradual fade over steps frames,
//                                              dir 1 in from 0, else out from 256
//                      6 name (text)           palette resource as the source
//                    any other code is the fatal error "Token!"
// The sound list is checked when the description is read; each block when
// the movie reaches it: a cut-short block is "Broken movie data <name>!".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CompleteMovie;

class MovieDescription {
public:
    // Reads the sound list; the blocks wait until their frames come.
    MovieDescription(std::string resourceName, std::vector<uint8_t> bytes);

    const std::vector<std::string>& SoundNames() const { return soundNames_; }

    // Runs the block of this frame when it is the next one; a block whose
    // frame has passed is never run. The commands act on the game palette
    // and on movie (which may be null).
    void RunTokens(int32_t frame, CompleteMovie* movie);
    // One frame of a running gradual fade.
    void StepFade();
    bool FadeRunning() const { return fadeSteps_ != -1; }

private:
    [[noreturn]] void Broken() const;

    std::string name_;
    std::vector<uint8_t> bytes_;
    std::vector<std::string> soundNames_;
    size_t position_ = 0;
    int32_t fadeSteps_ = -1;
    int32_t fadeLevel_ = 0;
    int32_t fadeIncrement_ = 0;
    bool fadeIn_ = false;
};

// Plays the movie at one frame per (frameTicks + 1) units of the tick word,
// which a timer slot advances. Answers 1 when it ran to its last frame, 0
// when a command event other than a cursor move stopped it. fullSize 0 uses
// the 320 by 200 mode where the display offers it, else a 640 by 480 screen
// with the movie centred at row 140; fadeIn -1 leaves the palette black.
int32_t PlayDescribedMovie(const char* name, std::atomic<int32_t>* tickWord, int32_t frameTicks, int32_t fullSize,
                           int32_t fadeIn);

// Runs the description's block for frame in the movie playing now; nothing
// when none plays or it has no description.
void RunMovieTokens(int32_t frame);
